/*
 * Reads a text format whose header gives the mode letters, the column count and the extra columns,
 * from which the number of datasets follows. ReadHeader runs twice: CanRead uses it as a short
 * probe that sets the counts, and ReadData repeats it in full to collect the names, axis values
 * and comments and to stand at the first data row. ReadData refuses a file whose counts differ
 * between the two passes. The order of reads in the header and in each row is the file's layout
 * and must not be changed.
 */
#include "spectrum/readers/Trv21Reader.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "spectrum/SpectrumDocument.h"
#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/ReaderSupport.h"

namespace kiv {

namespace {
// Whole-text integer conversion.
bool ToInt(const std::string& text, int& value) {
    // from_chars takes no plus sign, so one is skipped. Trailing characters make the conversion
    // fail.
    if (text.empty()) return false;
    const char* b = text.data();
    const char* e = b + text.size();
    if (*b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, value);
    return ec == std::errc() && ptr == e;
}

bool ReadDescriptor(SpectrumDocument& doc, std::istream& in, Trv21Reader::LineDescriptor& d) {
    std::string symbol = doc.ReadText(in, 2);
    // A second letter that repeats the first, in the same or in lower case, is dropped: "CC" and
    // "Cc" become "C", while "Al" stays.
    if (symbol.size() == 2 &&
        (symbol[1] == symbol[0] || symbol[1] == static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[0])))))
        symbol.resize(1);
    d.Symbol = symbol;
    std::string n1 = doc.ReadText(in, 2);
    for (auto& c : n1)
        if (c == ' ') c = '0';
    std::string n2 = doc.ReadText(in, 3);
    // A blank in front stands for the sign and later ones for zeros, so "  5" becomes "+05" and
    // gives 5.
    for (size_t i = 0; i < n2.size(); ++i)
        if (n2[i] == ' ') n2[i] = i == 0 ? '+' : '0';
    int a = 0, b = 0;
    if (!ToInt(n1, a) || !ToInt(n2, b)) return false;
    d.Number1 = ClampInt16(a);
    d.Number2 = ClampInt16(b);
    return true;
}
}  // namespace

Trv21Reader::Trv21Reader() { TypeName = "Spectrum1Dim TRV-21"; }

// Works back from the column count. One column is the energy; an extra B or C takes two columns
// when it has errors. In mode R with 6 columns, extra A and extra B with errors, 5 - 1 - 2 leaves
// 2. Other modes are halved at the end, as each dataset has a count and an uncertainty column.
int Trv21Reader::BaseDatasets() const {
    auto reduce = [&](int n) {
        if (ExtraA) n -= 1;
        if (ExtraB) n -= ExtraBErrors ? 2 : 1;
        if (ExtraC) n -= ExtraCErrors ? 2 : 1;
        return n;
    };
    if (ModeLetter == 'X' || (ModeLetter == 'N' && SubModeLetter == 'D')) return 1;
    if (ModeLetter == 'R') return reduce(ColumnCount - 1);
    int n = ColumnCount - 1;
    if (SubModeLetter == 'A') n = reduce(n);
    return n / 2;
}

// An extra adds one dataset whether or not it has an error column, as its errors are stored as
// that dataset's uncertainties. The R example above has 2 + 2 = 4.
int Trv21Reader::TotalDatasets() const {
    int n = BaseDatasets();
    if (ModeLetter == 'R' || (ModeLetter == 'N' && SubModeLetter == 'A'))
        n += (ExtraA ? 1 : 0) + (ExtraB ? 1 : 0) + (ExtraC ? 1 : 0);
    return n;
}

bool Trv21Reader::ReadHeader(std::istream& in, SpectrumDocument& doc, bool full) {
    doc.ResetLine();
    const std::string head = doc.ReadText(in, 4);
    if (head.size() != 4) return false;
    const auto u = [&](int i) { return static_cast<unsigned char>(head[i]); };
    ModeLetter = head[0];
    SubModeLetter = head[1];
    if (ModeLetter != 'R' && ModeLetter != 'N' && ModeLetter != 'X') return false;
    // Bytes three and four must complete the first two to a multiple of 128: 'N' is 78, so the
    // third byte may be 50. This turns away ordinary text that happens to start with a mode
    // letter.
    if ((u(0) + u(2)) % 128 != 0 || (u(1) + u(3)) % 128 != 0) return false;
    if (!ReadDescriptor(doc, in, SourceLine)) return false;
    if (!full) {
        // The probe stops checking line 1 here.
    } else {
        // The second descriptor may be unreadable; it is then reset and the header still counts as
        // good.
        if (!ReadDescriptor(doc, in, AnalysedLine)) AnalysedLine = LineDescriptor{};
    }
    if (full) {
        std::string id = doc.ReadText(in, 5);
        double value = 0.0;
        // A first character other than a blank means a five-character id and a six-character
        // number; otherwise the id has six characters and the number is read freely. Cutting the
        // six characters out first keeps following digits from joining the number.
        const bool firstCase = !id.empty() && id[0] != ' ';
        if (firstCase) {
            std::string text = TrimText(doc.ReadText(in, 6));
            SpectrumDocument one;
            std::istringstream s(text);
            value = one.ReadReal(s);
        } else {
            id += doc.ReadText(in, 1);
            value = doc.ReadReal(in);
        }
        SpectrumId = TrimText(id);
        if ((firstCase && SourceLine.Symbol == "e") || (!firstCase && SourceLine.Symbol == "El")) value *= 0.001;
        SourceLine.Values.assign(2, 0.0f);
        SourceLine.Values[0] = ToFloat(value);
    }
    doc.ResetLine();
    doc.ReadStatus = ReadOk;
    PointCount = doc.ReadInteger(in);
    ColumnCount = ClampInt16(doc.ReadInteger(in));
    EnergyAxis.Unit = "eV";
    const double offset = doc.ReadReal(in);
    const double factor = doc.ReadReal(in);
    doc.ReadReal(in);
    ExtraA = ClampInt16(doc.ReadInteger(in));
    const int comments = doc.ReadInteger(in);
    doc.ResetLine();
    const int dwell = doc.ReadInteger(in);
    for (auto& k : Kept) k = doc.ReadInteger(in);
    const int regions = doc.ReadInteger(in);
    if (doc.ReadStatus == ReadNothingLeft) return false;
    if (regions < 1 || regions > MaxRegions || PointCount < 1 || comments < 0) return false;
    RegionCount = regions;
    std::vector<Region> regionList;
    for (int i = 0; i < regions; ++i) {
        doc.ResetLine();
        Region r;
        r.Start = ToFloat(doc.ReadReal(in));
        r.Step = ToFloat(doc.ReadReal(in));
        const double end = doc.ReadReal(in);
        doc.ReadReal(in);
        r.DwellTime = static_cast<float>(dwell);
        // Both ends count: start 0, end 10 and step 0.5 give 21 points. A zero step means one
        // point and avoids the division.
        r.PointCount = r.Step != 0.0f ? TruncInt((end - r.Start) / r.Step) + 1 : 1;
        if (full) regionList.push_back(r);
        if (!in.good() && doc.ReadStatus == ReadNothingLeft) return false;
    }
    doc.ResetLine();
    for (int i = 0; i < 9; ++i) doc.ReadReal(in);
    doc.ResetLine();
    ExtraB = ClampInt16(doc.ReadInteger(in));
    ExtraBErrors = ClampInt16(doc.ReadInteger(in));
    ExtraC = ClampInt16(doc.ReadInteger(in));
    ExtraCErrors = ClampInt16(doc.ReadInteger(in));
    const double second = doc.ReadReal(in);
    if (doc.ReadStatus == ReadNothingLeft) return false;
    // Has to wait until the extra columns are known, as both dataset counts depend on them.
    DatasetCount = TotalDatasets();
    // The second test is needed too: mode R with 4 columns and extras B and C with errors gives a
    // base of -1 but a total of 1.
    if (DatasetCount < 1 || BaseDatasets() < 0) return false;
    if (full) {
        if (SourceLine.Values.size() < 2) SourceLine.Values.assign(2, 0.0f);
        SourceLine.Values[1] = ToFloat(second);
        EnergyAxis.Offset = offset;
        EnergyAxis.Factor = factor;
        for (int i = 0; i < regions && i < static_cast<int>(Regions.size()); ++i) {
            // The region already in place keeps its name, since the header read here supplies
            // none.
            regionList[i].Name = Regions[i].Name;
            Regions[i] = regionList[i];
        }
        doc.ResetLine();
        for (int i = 0; i < comments; ++i) {
            bool ok = false;
            const std::string line = doc.ReadLine(in, &ok);
            // Fewer comment lines than announced end the loop without failing the header.
            if (!ok) break;
            Comments.push_back(TrimText(line));
        }
    }
    return true;
}

bool Trv21Reader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    if (!ReadHeader(in, doc, false)) return false;
    // The product is formed in 64 bits, so large counts cannot overflow before they are weighed
    // against the file size.
    return PlausibleValueCount(static_cast<int64_t>(PointCount) * DatasetCount, FileSize(path));
}

bool Trv21Reader::ReadData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    // Saved first, because ReadHeader overwrites these members.
    const int regions = RegionCount, datasets = DatasetCount, points = PointCount;
    if (!ReadHeader(in, doc, true)) return false;
    if (RegionCount != regions || DatasetCount != datasets || PointCount != points) return false;
    doc.ResetLine();
    const int base = BaseDatasets();
    const bool rMode = ModeLetter == 'R';
    const bool extras = rMode || (ModeLetter == 'N' && SubModeLetter == 'A');
    for (int a = 0; a < PointCount; ++a) {
        for (int d = 0; d < base; ++d) {
            SelectDataset(d);
            const double v = doc.ReadReal(in);
            if (rMode)
                StoreCount(a, v);
            else
                SetCount(a, ToFloat(v));
        }
        // In the other modes the uncertainties follow as a block after all counts of the point, so
        // a second loop is needed.
        if (!rMode)
            for (int d = 0; d < base; ++d) {
                SelectDataset(d);
                SetUncertainty(a, ToFloat(doc.ReadReal(in)));
            }
        double e = doc.ReadReal(in);
        // Mode R stores the energy as a raw value that the header's factor and offset turn into
        // the axis value.
        if (rMode) e = e * EnergyAxis.Factor + EnergyAxis.Offset;
        EnergyTable[a] = ToFloat(e);
        if (extras) {
            // The extras are packed behind the base datasets: without extra A, extra B takes index
            // base.
            int d = base;
            if (ExtraA) {
                SelectDataset(d++);
                const double v = doc.ReadReal(in);
                SetCount(a, ToFloat(v));
                // This column has no errors in the file; one percent of the value is used, 2 for
                // 200, and 0.01 for values that are not positive.
                SetUncertainty(a, v > 0 ? ToFloat(0.01 * v) : 0.01f);
            }
            if (ExtraB) {
                SelectDataset(d++);
                // The value is stored as a hundredth of what is written, 250 as 2.5, but its error
                // is taken as it stands.
                SetCount(a, ToFloat(0.01 * doc.ReadReal(in)));
                SetUncertainty(a, ExtraBErrors ? ToFloat(doc.ReadReal(in)) : 1.0f);
            }
            if (ExtraC) {
                SelectDataset(d++);
                SetCount(a, ToFloat(doc.ReadReal(in)));
                SetUncertainty(a, ExtraCErrors ? ToFloat(doc.ReadReal(in)) : 1.0f);
            }
        }
    }
    // Leaves the last base dataset selected instead of an extra one.
    if (base > 0) SelectDataset(base - 1);
    return true;
}

}  // namespace kiv
