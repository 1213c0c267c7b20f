/*
 * Turns the peaks of a frame's current dataset into CSV text, and the doubts of its last fit into
 * sentences. SummaryRows brings the component fits up to date, then combines the peak report with
 * the quantification into one record per peak, which SummaryLine writes out. SummaryHeader and
 * SummaryLine list the columns separately, so a change to one needs the same change in the other.
 */
#include "commands/spectrum/SummaryTable.h"

#include <charconv>
#include <cmath>

#include "commands/SpectrumFrameModel.h"
#include "commands/quant/QuantCommands.h"
#include "components/ComponentTree.h"
#include "components/kinds/Peak.h"
#include "fit/FitDoubts.h"
#include "quant/SpectrumQuant.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

namespace {

std::string Number(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return "nan";
    return std::string(buffer, end);
}

std::string Pair(const ReportedValue& v) { return Number(v.Value) + "," + Number(v.Uncertainty); }

}  // namespace

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        // A quote inside the text is doubled, so 5" pipe becomes "5"" pipe".
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

std::string SummaryHeader() {
    return "file,region,dataset,label,area,area_uncertainty,position,position_uncertainty,fwhm,"
           "fwhm_uncertainty,lorentz_fwhm,lorentz_fwhm_uncertainty,gauss_fwhm,gauss_fwhm_uncertainty,height,"
           "height_uncertainty,chi_square," +
           QuantSummaryHeader() + ",flags";
}

// Other kinds get three commas in place of the four Voigt width fields, which keeps later columns
// in place. Quant already holds several fields with their commas, so it must not pass through
// CsvField.
std::string SummaryLine(const SummaryRow& r) {
    return CsvField(r.File) + "," + CsvField(r.Region) + "," + std::to_string(r.Dataset) + "," + CsvField(r.Label) +
           "," + Pair(r.Area) + "," + Pair(r.Position) + "," + Pair(r.Fwhm) + "," +
           (r.VoigtWidths ? Pair(r.LorentzFwhm) + "," + Pair(r.GaussFwhm) : std::string(",,,")) + "," +
           Pair(r.Height) + "," + Number(r.ChiSquare) + "," + r.Quant + "," + CsvField(r.Flags);
}

std::string RegionName(const SpectrumFrameModel& frame) {
    const SpectrumBase& s = frame.Spectrum();
    if (s.CurrentRegion < 0 || static_cast<size_t>(s.CurrentRegion) >= s.Regions.size()) return {};
    return s.Regions[static_cast<size_t>(s.CurrentRegion)].Name;
}

std::vector<SummaryRow> SummaryRows(SpectrumFrameModel& frame) {
    std::vector<SummaryRow> rows;
    if (!frame.Data()) return rows;
    Spectrum1Dim& s = *frame.Data();
    auto& list = s.CurrentComponents();
    if (list.empty()) return rows;
    // Comes before the chi-square and the peak report are read, so that both reflect the present
    // model.
    UpdateComponentFits(s);
    const double chiSquare = list[0]->GetChiSquare();
    const std::string region = RegionName(frame);
    // Computed once for the whole frame; each row then picks its fields by its source peak.
    const QuantResult quant = QuantifyFrame(frame);
    for (const PeakReportRow& peak : MakePeakReport(s).Rows) {
        SummaryRow r;
        r.File = frame.Name();
        r.Region = region;
        r.Dataset = s.CurrentDataset + 1;
        r.Label = peak.Label;
        r.Area = peak.Area;
        r.Position = peak.Position;
        r.Fwhm = peak.Fwhm;
        r.Height = peak.Height;
        r.VoigtWidths = peak.VoigtWidths;
        r.LorentzFwhm = peak.LorentzFwhm;
        r.GaussFwhm = peak.GaussFwhm;
        r.ChiSquare = chiSquare;
        r.Quant = QuantSummaryFields(quant, peak.Source);
        r.Flags = FlagField(peak);
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> FitDoubtLines(SpectrumFrameModel& frame) {
    std::vector<std::string> lines;
    const SpectrumBase& s = frame.Spectrum();
    // The order of the tests matters: the current list is asked for only when lists exist, and its
    // first entry only when there is one.
    if (s.ComponentLists.empty() || s.CurrentComponents().empty() || !s.CurrentComponents()[0]) return lines;
    if (const FitOutcome* fit = s.CurrentComponents()[0]->LastFit.get())
        for (const FitDoubt& d : FitDoubts(*fit)) lines.push_back(d.Text);
    return lines;
}

}  // namespace kiv
