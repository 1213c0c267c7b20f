/*
 * Connects a spectrum window to the quantification code: it gathers the regions to combine, hands
 * them with the shared settings to QuantifyRegions, and turns the result into report lines or a
 * table file. Three of the commands come as pairs: the Ask method collects batch fields from
 * dialogs or the current state, and the Apply method reads them back through Answers, checks them,
 * changes the state and records the line. The settings belong to the context, so a change made
 * from one window holds for the other windows of that context. A refused or unreadable answer ends
 * an Apply method before it changes the state or records a line.
 */
#include "commands/quant/QuantCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "batch/Answers.h"
#include "batch/BatchProcessor.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"
#include "components/ComponentBase.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "params/Parameters.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/readers/ReaderSupport.h"

namespace kiv {

namespace {

// A setting as a batch field: no trailing zeros ("0.6", "0", "-1").
std::string SettingText(double x) {
    // Zeros are stripped only behind a decimal point and without an exponent; otherwise "10" would
    // shrink to "1". "2.0000" first becomes "2." and then "2".
    std::string s = FormatNumber(x, 4, 10, false);
    if (s.find('.') != std::string::npos && s.find('E') == std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative value that rounds to zero leaves "-0" after the stripping; it is written as
    // plain "0".
    return s == "-0" ? "0" : s;
}

// Looks through the current components of each region for a peak with a non-empty assignment and
// stops at the first. A region may carry a null spectrum, because QuantRegionsOf does not check
// the single frame's data.
bool AnyAssigned(const std::vector<QuantRegion>& regions) {
    for (const QuantRegion& r : regions) {
        if (!r.Spectrum) continue;
        for (const auto& c : r.Spectrum->CurrentComponents())
            if (c->ComponentClass == ClassPeak && !AssignmentOf(*c).empty()) return true;
    }
    return false;
}

}  // namespace

// An existing file of exactly this name wins, so a file really called "scan_2" is not cut.
// Otherwise digits behind the last underscore are dropped: "scan.dat_3" gives "scan.dat", while
// "scan_b" stays whole.
std::string SpectrumFileOf(const std::string& frameName) {
    // With an error code, exists() answers false on a file system error instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(frameName, ec)) return frameName;
    const std::size_t cut = frameName.find_last_of('_');
    // The test for a trailing underscore is needed because all_of is true for an empty range:
    // "scan_" would otherwise lose its underscore.
    if (cut == std::string::npos || cut + 1 == frameName.size()) return frameName;
    // The character is taken as unsigned because isdigit is undefined for negative values, which
    // bytes beyond ASCII can have as plain char.
    const bool number = std::all_of(frameName.begin() + static_cast<std::ptrdiff_t>(cut) + 1, frameName.end(),
                                    [](unsigned char ch) { return std::isdigit(ch) != 0; });
    return number ? frameName.substr(0, cut) : frameName;
}

std::vector<QuantRegion> QuantRegionsOf(SpectrumFrameModel& frame) {
    if (!frame.Context().Quant().AllRegions) return {QuantRegion{frame.Name(), frame.Data()}};
    std::vector<QuantRegion> regions;
    const std::string file = SpectrumFileOf(frame.Name());
    // Frames without data are left out here, unlike in the single-frame case above. Each
    // comparison runs SpectrumFileOf, which asks the file system.
    for (SpectrumFrameModel* f : frame.Context().SpectrumFrames())
        if (f->Data() && SpectrumFileOf(f->Name()) == file) regions.push_back({f->Name(), f->Data()});
    return regions;
}

QuantResult QuantifyFrame(SpectrumFrameModel& frame) {
    return QuantifyRegions(QuantRegionsOf(frame), frame.Context().Quant());
}

// The regions are collected once and serve both the test for assigned peaks and the calculation.
// The numbers take the precision and width of this frame's energy axis, also when other frames
// contribute regions.
void AppendQuantReport(SpectrumFrameModel& frame, std::vector<std::string>& lines) {
    const std::vector<QuantRegion> regions = QuantRegionsOf(frame);
    if (!AnyAssigned(regions)) return;
    const AxisCalibration& ea = frame.Spectrum().EnergyAxis;
    for (std::string& l : QuantReportLines(QuantifyRegions(regions, frame.Context().Quant()), ea.Precision, ea.Width))
        lines.push_back(std::move(l));
}

bool SpectrumFrameModel::AskAssign(int, Fields& fields) {
    ComponentBase& c = Current();
    if (c.ComponentClass != ClassPeak) {
        Refuse("Only a peak can be assigned to a core level");
        return false;
    }
    // The dialog starts with the present assignment. Cancelling returns no value and ends the
    // command, whereas an empty text is a valid answer that removes the assignment.
    std::optional<std::string> answer = ui_.TextEntry(
        "Core level of the peak, for example O 1s or Fe 2p3/2 (empty: none)", "Assign a core level", AssignmentOf(c));
    if (!answer) return false;
    fields.push_back(*answer);
    return true;
}

void SpectrumFrameModel::ApplyAssign(int id, Answers& answers) {
    ComponentBase& c = Current();
    std::string text = TrimText(answers.Text());
    if (!answers.Ok()) return;
    // The class is tested again although AskAssign did so, since the answers can also come from a
    // batch line.
    if (c.ComponentClass != ClassPeak) {
        Refuse("Only a peak can be assigned to a core level");
        return;
    }
    // An empty text skips the parser and clears the assignment. An unknown level returns before
    // the component is touched.
    if (!text.empty()) {
        const std::optional<CoreLevel> level = ParseCoreLevel(text);
        if (!level) {
            Refuse("Unknown core level \"" + text + "\"");
            return;
        }
        text = level->Text();
    }
    c.Assignment = text;
    // The level as understood ("o1s" becomes "O 1s").
    GetBatch().Record(this, id, {text});
    RefreshView();
}

// Runs two dialogs in turn and works on a local parameter set. The fields are filled only after
// both are confirmed, so cancelling either leaves them and the settings unchanged.
bool SpectrumFrameModel::AskQuantSettings(int, Fields& fields) {
    const QuantSettings& s = context_.Quant();
    std::optional<std::string> table = ui_.TextEntry(
        "Sensitivity factors: Scofield, or the name of a file of levels and factors", "Quantification", s.Table);
    if (!table) return false;
    ParameterSet set(3, "Quantification corrections");
    set.DefineParameter(0, {.Name = "Transmission exp. x", .Value = s.TransmissionExponent,
                            .Low = -2, .High = 2, .Step = 0.1, .DiffBase = 0.01, .Width = 6, .Precision = 2});
    set.DefineParameter(1, {.Name = "Free path exp. y", .Value = s.PathExponent, .Low = 0,
                            .High = 2, .Step = 0.05, .DiffBase = 0.01, .Width = 6, .Precision = 2});
    set.DefineParameter(2, {.Name = "Analyser angle", .Value = s.AngleDegrees, .Low = 0,
                            .High = 180, .Step = 1, .DiffBase = 0.1, .Width = 7, .Precision = 3});
    if (ui_.AdjustParameters(set, nullptr, "Adjust quantification") != DialogOk) return false;
    // The order of the fields is the order in which ApplyQuantSettings reads them: table,
    // transmission exponent, path exponent, then the optional angle.
    fields = {TrimText(*table), SettingText(set[0].Value), SettingText(set[1].Value)};
    if (set[2].Value != kMagicAngle) fields.push_back(SettingText(set[2].Value));
    return true;
}

// All answers go into a copy of the settings, which replaces the shared ones only after the angle
// and the table have passed their checks.
void SpectrumFrameModel::ApplyQuantSettings(int id, Answers& answers) {
    QuantSettings s = context_.Quant();
    s.Table = TrimText(answers.Text());
    s.TransmissionExponent = answers.Real();
    s.PathExponent = answers.Real();
    // The angle is written only when it is not the magic angle.
    const std::string angle = TrimText(answers.Rest());
    if (!answers.Ok()) return;
    // A missing angle field means the constant itself, so it comes back exactly, without a
    // rounding through text.
    s.AngleDegrees = kMagicAngle;
    if (!angle.empty()) {
        try {
            // std::stod throws for text that does not begin with a number and for a value out of
            // range; both end as a refusal.
            s.AngleDegrees = std::stod(angle);
        } catch (...) {
            Refuse("Analyser angle \"" + angle + "\" is no number");
            return;
        }
    }
    if (s.Table.empty()) s.Table = "Scofield";
    if (!UsesBuiltInTable(s)) {
        std::vector<std::string> errors;
        // The table is loaded here only to collect its errors. A single error keeps the old
        // settings in force, and no line is recorded.
        LoadSensitivityFile(s.Table, errors);
        if (!errors.empty()) {
            std::string text;
            // At most ten errors are shown in full: with 13, ten lines appear, followed by "...
            // and 3 more".
            for (std::size_t i = 0; i < errors.size() && i < 10; ++i) text += errors[i] + "\n";
            if (errors.size() > 10) text += "... and " + std::to_string(errors.size() - 10) + " more\n";
            ui_.Message("Sensitivity table " + s.Table + " not used", text, Icon::Error, false);
            return;
        }
    }
    context_.Quant() = s;
    std::vector<std::string> line = {s.Table, SettingText(s.TransmissionExponent), SettingText(s.PathExponent)};
    if (s.AngleDegrees != kMagicAngle) line.push_back(SettingText(s.AngleDegrees));
    GetBatch().Record(this, id, line);
}

// The field holds the opposite of the present setting, so the menu command toggles, while the
// recorded line names the resulting state and replays the same whatever the setting was before.
bool SpectrumFrameModel::AskQuantAllRegions(int, Fields& fields) {
    fields.push_back(context_.Quant().AllRegions ? "0" : "1");
    return true;
}

void SpectrumFrameModel::ApplyQuantAllRegions(int id, Answers& answers) {
    const int on = answers.Int();
    if (!answers.Ok()) return;
    context_.Quant().AllRegions = on != 0;
    // The setting is shared by the frames, so the menu mark has to be updated in each of them and
    // not just in this one.
    for (SpectrumFrameModel* f : context_.SpectrumFrames()) f->Check(kIdQuantAllRegions, on != 0);
    GetBatch().Record(this, id, {on != 0 ? "1" : "0"});
}

// The composition is calculated first, so a failed quantification writes no file. The skipped
// peaks are logged and the command recorded only after the table has been written.
void SpectrumFrameModel::ApplySaveQuantification(int id, Answers&) {
    if (!Data()) return;
    const QuantResult r = QuantifyFrame(*this);
    if (!r.ok()) {
        Refuse(r.error());
        return;
    }
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    if (const Status written =
            WriteLinesWhole(ResultPath(resultDirectory, "quant.dat"), QuantTableLines(r, ea.Precision, ea.Width));
        !written) {
        Refuse(written.error());
        return;
    }
    for (const QuantRow& row : r.Peaks)
        if (row.Skip != QuantSkip::None)
            ui_.AppendLog("quant.dat: " + row.Assignment + " (" + row.Label + ") left out: " + SkipText(row.Skip) +
                          "\n");
    GetBatch().Record(this, id);
}

// Display only: not recorded.
void SpectrumFrameModel::ApplyQuantPanel(int, Answers&) { ui_.ShowQuantification(this); }

}  // namespace kiv
