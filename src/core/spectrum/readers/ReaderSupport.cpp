/*
 * Gives the readers their common checks and the usual filling of counts and energies. The checks
 * serve the CanRead probes; ReadCounts runs later and relies on the PointCount and DatasetCount
 * those probes stored.
 */
#include "spectrum/readers/ReaderSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "spectrum/SpectrumMath.h"

namespace kiv {

int64_t FileSize(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return -1;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

bool PlausibleValueCount(int64_t values, int64_t fileSize) {
    // Allows about one value per byte plus a fixed margin, so a 1000-byte file may announce up to
    // 66536 values.
    return values >= 1 && values <= fileSize + 65536;
}

bool ReadCounts(Spectrum1Dim& spectrum, SpectrumDocument& doc, std::istream& in) {
    for (int d = 0; d < spectrum.DatasetCount; ++d) {
        spectrum.SelectDataset(d);
        for (int j = 0; j < spectrum.PointCount; ++j) spectrum.StoreCount(j, doc.ReadReal(in));
    }
    int j = 0;
    for (const Region& r : spectrum.Regions) {
        // k restarts in each region while j runs on over the whole table, and the bound on j keeps
        // regions that announce too many points from writing past PointCount.
        for (int k = 0; k < r.PointCount && j < spectrum.PointCount; ++k, ++j)
            spectrum.EnergyTable[j] = ToFloat(static_cast<double>(k) * r.Step + r.Start);
        if (j >= spectrum.PointCount) break;
    }
    return true;
}

double CountCheck(double s, double e, double t) {
    if (t == 0.0) return -1.0;
    const double q = (e - s) / t;
    if (!std::isfinite(q) || std::fabs(q) > 1e9) return -1.0;
    double k = std::trunc(q);
    // From 0 to 10 by 0.5 the answer is 20; from 10 to 0 by 1 the quotient -10 becomes -11 and the
    // answer 11.
    if (k < 0) k -= 1;
    const double f = std::fabs(k);
    return (f > 0 && f < 32000) ? f : -1.0;
}

std::string TrimText(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string UpperText(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string LowerText(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace kiv
