/*
 * Carries out the commands of a spectrum window. An id from a menu, a batch line or RunCommand is
 * looked up in one static table; its ask function turns a person's choices into text answers, and
 * its apply function reads the answers, checks them, changes the spectrum or its components,
 * records the line and refreshes the view. Checks come before changes and recording comes after
 * them, so a refused command leaves no line. The functions share the spectrum's current component
 * list and index. The end of the code opens, finds and numbers spectrum frames and passes the
 * choice of a window to the batch.
 */
#include "commands/SpectrumFrameModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>

#include "batch/Answers.h"
#include "batch/BatchProcessor.h"
#include "batch/Fields.h"
#include "commands/CommandTable.h"
#include "commands/model/AdjustCommand.h"
#include "commands/model/AdjustDialogModel.h"
#include "commands/model/ComponentCommands.h"
#include "commands/spectrum/Corrections.h"
#include "commands/quant/QuantCommands.h"
#include "commands/model/ModelFileCheck.h"
#include "commands/spectrum/Reports.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/view/ViewCommands.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "spectrum/SpectrumLoader.h"
#include "fit/FitDoubts.h"
#include "fit/FitDriver.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "plot/SpectrumPlot.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "settings/Confirmation.h"
#include "ui/Refuse.h"

namespace kiv {

namespace {

// Frames an adjusted component's change with the envelope operations.
class ComponentHost : public AdjustHost {
public:
    ComponentHost(ComponentBase& component, SpectrumFrameModel& frame) : c_(component), f_(frame) {}
    void RemoveFromEnvelope() override { kiv::RemoveFromEnvelope(c_); }
    void AddToEnvelope() override { kiv::AddToEnvelope(c_); }
    void Refresh() override { f_.RefreshView(); }

private:
    // Both are plain references: the host is meant to live only as long as one dialog, on the
    // stack of AskAdjust.
    ComponentBase& c_;
    SpectrumFrameModel& f_;
};

// True when `to` can be reached from `from` through Dependents lists (a new
// entry from `to` back to `from` would then close a circle).
bool DependsOn(ParameterSet* from, const ParameterSet* to, std::vector<ParameterSet*>& seen) {
    // Equal ends count as reached, so this test also catches a component that is to be attached to
    // itself.
    if (from == to) return true;
    // Each set is walked once. Without the list, sets reached by several ways would be searched
    // again each time, and a circle already present would never end.
    if (std::find(seen.begin(), seen.end(), from) != seen.end()) return false;
    seen.push_back(from);
    for (ParameterSet* d : from->Dependents)
        if (d && DependsOn(d, to, seen)) return true;
    return false;
}

const char* const kNotImplementedCaption = "SpectrumView : Very sorry, but ...";

}  // namespace

// ------------------------------------------------------------------ basics

SpectrumFrameModel::SpectrumFrameModel(std::unique_ptr<SpectrumBase> spectrum, std::string name, Ui& ui,
                                       CommandFrame* parent, CommandContext& context)
    : spectrum_(std::move(spectrum)), name_(std::move(name)), ui_(ui), parent_(parent), context_(context) {
    // The spectrum gets a bare pointer back to its frame, so it must not be null here.
    spectrum_->View = this;
    context_.AddFrame(this);
    GetBatch().InitBatchMenu(*this);
    // Current() indexes the component list without a check, so the spectrum has to arrive with at
    // least one component in its current list.
    UpdateComponentMenus(*this, Current());
}

SpectrumFrameModel::~SpectrumFrameModel() {
    // The context's list holds bare pointers, so the frame has to leave it before its memory goes;
    // the batch is told for the same reason. Both must therefore outlive the frame.
    context_.RemoveFrame(this);
    GetBatch().FrameClosed(this);
}

const MenuBar& SpectrumFrameModel::Menus() const {
    return IsOneDim() ? Spectrum1DimMenuBar() : Spectrum2DimMenuBar();
}

// Null for a spectrum that is not one-dimensional. The correction commands test this first and
// then do nothing.
Spectrum1Dim* SpectrumFrameModel::Data() const { return dynamic_cast<Spectrum1Dim*>(spectrum_.get()); }

int SpectrumFrameModel::CurrentIndex() const {
    const auto& list = spectrum_->CurrentComponents();
    // The stored index may lie outside the list, for instance after a removal. With 3 components a
    // stored 7 gives 2 and a stored -1 gives 0. An empty list also gives 0, which is then no valid
    // position.
    return std::clamp(spectrum_->CurrentComponent, 0, std::max(0, static_cast<int>(list.size()) - 1));
}

void SpectrumFrameModel::SetCurrentIndex(int index) { spectrum_->CurrentComponent = index; }

ComponentBase& SpectrumFrameModel::Current() const { return *spectrum_->CurrentComponents()[CurrentIndex()]; }

Component1Dim* SpectrumFrameModel::Current1D() const {
    // The lists are tested before Current(), which would index an empty one. Callers have to
    // expect null here as well as for components that are not one-dimensional.
    if (spectrum_->ComponentLists.empty() || spectrum_->CurrentComponents().empty()) return nullptr;
    return Current().As1Dim();
}

void SpectrumFrameModel::Refuse(const std::string& problem) { kiv::Refuse(ui_, problem); }

bool SpectrumFrameModel::HasMenuEntry(int id) const { return FindEntry(Menus(), id) != nullptr; }

std::string SpectrumFrameModel::EnergyText(int channel) const {
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    double e = spectrum_->ChannelEnergy(channel);
    // The component's own scale wins over the spectrum's, so the text matches what the current
    // window shows. ChannelOfShownEnergy goes the opposite way.
    if (const Component1Dim* c = Current1D()) e = c->GetEnergy(channel);
    return FormatNumber(e, ea.Precision, ea.Width, false);
}

int SpectrumFrameModel::ChannelOfShownEnergy(double energy) const {
    // The energy is taken as one on the current component's scale, binding or not, and converted
    // to the spectrum's before the nearest channel is looked up. Without a component it is used as
    // it stands.
    if (const Component1Dim* c = Current1D())
        energy = spectrum_->ConvertEnergy(energy, (c->ScaleFlags & ScaleFlagBinding) != 0, c->Excitation);
    return spectrum_->NearestChannel(energy);
}

std::string SpectrumFrameModel::Title() const {
    std::string t = name_;
    // A region of a file that holds several names the file and the region
    // ("0-150W.vms: C 1s"), so every window can be told apart and selected.
    const auto& regions = spectrum_->Regions;
    const int r = spectrum_->CurrentRegion;
    // The index is checked at both ends because a spectrum may have no regions or none chosen; the
    // plain name then stays, as it does for a region without a name.
    if (r >= 0 && r < static_cast<int>(regions.size()) && !regions[static_cast<std::size_t>(r)].Name.empty()) {
        const std::string& path = sourcePath.empty() ? name_ : sourcePath;
        // Both kinds of slash are accepted, whatever the platform, as a path may come from a batch
        // written elsewhere.
        const std::size_t slash = path.find_last_of("/\\");
        t = (slash == std::string::npos ? path : path.substr(slash + 1)) + ": " +
            regions[static_cast<std::size_t>(r)].Name;
    }
    // Datasets count from 0 here as in the selection dialog, so the last of 3 is shown as number 2
    // of 3.
    if (spectrum_->DatasetCount > 1)
        t += ", dataset #" + FormatNumber(spectrum_->CurrentDataset, 0, 2, false) + " of " +
             FormatNumber(spectrum_->DatasetCount, 0, 2, false);
    return t;
}

std::string SpectrumFrameModel::StatusText(int field) const {
    const ComponentBase& c = Current();
    // Field 0 describes the component, field 1 gives chi-square, and any other number gives the
    // autocorrelation.
    if (field == 0) {
        std::string s;
        if (spectrum_->DatasetCount > 1)
            s += "Dataset " + FormatNumber(spectrum_->CurrentDataset, 0, 2, true) + " of " +
                 FormatNumber(spectrum_->DatasetCount, 0, 2, true) + "; ";
        s += "Component#" + FormatNumber(c.WindowNumber, 0, 4, true);
        const int n = static_cast<int>(spectrum_->CurrentComponents().size());
        if (n > 1) s += "/" + FormatNumber(n, 0, 3, false);
        s += ": " + c.Label + " (of class " + c.KindName + ")";
        // The warning stays in sight until the next fit.
        const auto& list = spectrum_->CurrentComponents();
        // The last fit is kept with the first component of the list, so the warning shows
        // whichever component is current. Only the first of several doubts is given.
        if (!list.empty() && list.front() && list.front()->LastFit) {
            const std::vector<FitDoubt> doubts = FitDoubts(*list.front()->LastFit);
            if (!doubts.empty()) s += "; Doubtful fit: " + doubts.front().Text;
        }
        return s;
    }
    // A component that does not contribute has no figures of its own to show; the root shows them
    // regardless.
    const bool shown = c.Contributes || c.IsRoot();
    if (field == 1) return "X^2=" + (shown ? FormatNumber(c.GetChiSquare(), 3, 6, false) : "n.a.");
    return "AC1=" + (shown ? FormatNumber(c.GetAutocorrelation(), 4, 6, false) : "n.a.");
}

void SpectrumFrameModel::RefreshView() {
    // Menus, status texts and drawing all depend on the current component, so commands call this
    // last, after index and data have their final values.
    UpdateComponentMenus(*this, Current());
    for (int f = 0; f < 3; ++f) {
        status[static_cast<std::size_t>(f)] = StatusText(f);
        ui_.SetStatus(this, f, status[static_cast<std::size_t>(f)]);
    }
    ui_.Redraw(this);
}

void SpectrumFrameModel::NotImplemented() {
    ui_.Message(kNotImplementedCaption, "this is not (yet) implemented", Icon::Information, false);
}

// ----------------------------------------------------------------- routing

// One entry per command of the spectrum frames: ask gathers the answers from
// a person (nullptr: the command asks nothing), apply reads them, whatever
// their source, carries the command out and records what it read.
const CommandTable<SpectrumFrameModel>& SpectrumFrameModel::Commands() {
    using M = SpectrumFrameModel;
    // Built once, on the first call, and shared by all spectrum frames. The rows must therefore
    // hold nothing that belongs to a single frame; the frame comes in as an argument.
    static const CommandTable<SpectrumFrameModel> table = [] {
        CommandTable<SpectrumFrameModel> t;
        // A row without a check function lets its line pass in a model file, since CheckModelLine
        // then answers with an empty text. Where several ids share an apply function, the id
        // passed along tells them apart.
        t.Add({
            {kIdReserved1095, nullptr, &M::ApplyNotImplemented},
            {kIdReserved1097, nullptr, &M::ApplyNotImplemented},
            {kIdReserved1099, nullptr, &M::ApplyNotImplemented},
            {kIdEnergyCalibrate, nullptr, &M::ApplyNotImplemented},
            {kIdSmoothFourier, nullptr, &M::ApplyNotImplemented},
            {kIdSmoothSpline, nullptr, &M::ApplyNotImplemented},
            {kIdVanCittertDifference, nullptr, &M::ApplyNotImplemented},
            {kIdVanCittertRatio, nullptr, &M::ApplyNotImplemented},
            {kIdDeconvolveFourier, nullptr, &M::ApplyNotImplemented},
            {kIdRemoveDataset, nullptr, &M::ApplyNotImplemented},
            {kIdComponentPreview, nullptr, &M::ApplyNotImplemented},
            {kIdComponentSetup, nullptr, &M::ApplyNotImplemented},
            {kIdSmoothQuadraticClassic, &M::AskSmooth, &M::ApplySmooth},
            {kIdSmoothQuadraticWindowed, nullptr, &M::ApplyNothing},
            {kIdEnergyAdjust, &M::AskCalibrate, &M::ApplyCalibrate},
            {kIdDeadtimeLinear, &M::AskDeadTime, &M::ApplyDeadTime},
            {kIdDeadtimeExponential, &M::AskDeadTime, &M::ApplyDeadTime},
            {kIdTransmissionExponential, &M::AskTransmission, &M::ApplyTransmission},
            {kIdExclude, &M::AskExclude, &M::ApplyExclude},
            {kIdFit, nullptr, &M::ApplyFit},
            {kIdSelectDataset, &M::AskDataset, &M::ApplyDataset},
            {kIdPrintSpectrum, nullptr, &M::ApplyPrintSpectrum},
            {kIdExportPlot, &M::AskExportPlot, &M::ApplyExportPlot},
            {kIdSaveParameters, nullptr, &M::ApplySave},
            {kIdSaveComponents, nullptr, &M::ApplySave},
            {kIdSavePeaks, nullptr, &M::ApplySave},
            {kIdSaveModel, nullptr, &M::ApplySave},
            {kIdNewComponent, &M::AskNewComponent, &M::ApplyNewComponent, &CheckNewComponent},
            {kIdDeleteComponent, &M::AskDelete, &M::ApplyDelete},
            {kIdSubtract, nullptr, &M::ApplySubtract},
            {kIdBackground, &M::AskCreate, &M::ApplyCreate, &CheckCreate},
            {kIdPeak, &M::AskCreate, &M::ApplyCreate, &CheckCreate},
            {kIdMultiLine, &M::AskCreate, &M::ApplyCreate, &CheckCreate},
            {kIdTail, &M::AskCreate, &M::ApplyCreate, &CheckCreate},
            {kIdLabel, &M::AskLabel, &M::ApplyLabel},
            {kIdAdjust, &M::AskAdjust, &M::ApplyAdjust, &CheckAdjust},
            {kIdSelectComponent, &M::AskSelectComponent, &M::ApplySelectComponent, &CheckSelectComponent},
            {kIdNext, nullptr, &M::ApplyNavigate},
            {kIdPrevious, nullptr, &M::ApplyNavigate},
            {kIdRoot, nullptr, &M::ApplyNavigate, &CheckRoot},
            {kIdLast, nullptr, &M::ApplyNavigate},
            {kIdLinkParameter, &M::AskLink, &M::ApplyLink, &CheckLink},
            {kIdLinkMultiLine, &M::AskAttach, &M::ApplyAttach, &CheckAttach},
            {kIdLinkTail, &M::AskAttach, &M::ApplyAttach, &CheckAttach},
            {kIdComponentPrint, nullptr, &M::ApplyPrintComponent},
            {kIdConfigureXSource, &M::AskConfigureXSource, &M::ApplyConfigureXSource, &CheckConfigureXSource},
            {kIdAssign, &M::AskAssign, &M::ApplyAssign},
            {kIdQuantSettings, &M::AskQuantSettings, &M::ApplyQuantSettings},
            {kIdQuantAllRegions, &M::AskQuantAllRegions, &M::ApplyQuantAllRegions},
            {kIdSaveQuant, nullptr, &M::ApplySaveQuantification},
            {kIdQuantPanel, nullptr, &M::ApplyQuantPanel},
        });
        // Find returns the first row with an id, so a row added here could not replace one from
        // the list above.
        AddViewCommands(t);
        return t;
    }();
    return table;
}

// Answers true when the id was dealt with, even if the command then refused or was cancelled;
// false leaves the id to the caller.
bool SpectrumFrameModel::HandleCommand(int id) {
    switch (id) {
        case kIdBatchNew:
        case kIdBatchAppend:
        case kIdBatchClose:
        case kIdBatchExecute:
        case kIdBatchRemark:
            // The batch menu steers the recording itself, so its ids bypass the table.
            return GetBatch().HandleMenuCommand(*this, id);
        case kIdClose:
            // Whoever closes the window records the line, once it closes
            // (the window may still ask and be kept).
            if (!onClose) return false;
            onClose();
            return true;
        default: break;
    }
    const CommandRow<SpectrumFrameModel>* command = Commands().Find(id);
    // The three reserved ids reach the not-implemented message from anywhere;
    // everything else only when this frame's menus carry it.
    const bool reserved = id == kIdReserved1095 || id == kIdReserved1097 || id == kIdReserved1099;
    if (!command || (!reserved && !HasMenuEntry(id))) return false;
    Commands().Handle(*this, GetBatch(), *command);
    return true;
}

// Skips the ask function and gives the answers straight to apply. Unlike HandleCommand it makes no
// exception for the reserved ids. True means the command was found and run, not that it accepted
// its answers.
bool SpectrumFrameModel::RunCommand(int id, std::vector<std::string> answers) {
    const CommandRow<SpectrumFrameModel>* command = Commands().Find(id);
    if (!command || !HasMenuEntry(id)) return false;
    Commands().Run(*this, GetBatch(), *command, std::move(answers));
    return true;
}

// An empty text means no objection, which includes ids without a row and rows without a check.
std::string SpectrumFrameModel::CheckModelLine(int id, ModelShape& shape, Answers& fields) const {
    const CommandRow<SpectrumFrameModel>* command = Commands().Find(id);
    return command && command->check ? command->check(shape, id, fields) : std::string();
}

// Call this after the last answer has been read, since the line is made from the answers the
// command has taken.
void SpectrumFrameModel::Record(int id, const Answers& answers) { GetBatch().Record(this, id, answers.CommandTaken()); }

void SpectrumFrameModel::ApplyNotImplemented(int, Answers&) { NotImplemented(); }

void SpectrumFrameModel::ApplyNothing(int, Answers&) {}

// ------------------------------------------------------- data corrections

// Components follow the data (backgrounds are computed from the counts, all
// kinds from the energies); then the root's axes and the view.
void SpectrumFrameModel::AfterDataChange() {
    if (Spectrum1Dim* s = Data(); s && s->HasEnvelope()) {
        // The fit figures are compared against the envelope, so it has to be rebuilt from the
        // changed data first.
        RebuildEnvelope(*s);
        UpdateComponentFits(*s);
    }
    // Two-dimensional spectra skip the rebuilding above and have no axes to fit here; for them
    // only the view is refreshed.
    if (Component1Dim* root = spectrum_->CurrentComponents().front()->As1Dim()) root->FitAxesToData();
    RefreshView();
}

// A correction's outcome: refused with its problem, or recorded and shown. A
// skipped one is Cancel in the dialog, and in a batch a line that asks for
// nothing: refused there with the given text.
void SpectrumFrameModel::FinishCorrection(int id, Answers& answers, const CorrectionResult& r, const char* skipped) {
    if (r.status == CorrectionStatus::Skipped) {
        if (answers.FromBatch()) Refuse(skipped);
        return;
    }
    if (r.status == CorrectionStatus::Refused) {
        Refuse(r.problem);
        return;
    }
    // Only a correction that was carried out gets this far, so replaying the lines repeats just
    // the changes that took effect.
    Record(id, answers);
    AfterDataChange();
}

// The answers of a one-off parameter set shown in the adjusting dialog.
bool SpectrumFrameModel::AskSet(ParameterSet& set, const std::string& title, Fields& fields) {
    // No host is passed: the set belongs to no component, so nothing in the plot has to follow
    // while the values move.
    if (ui_.AdjustParameters(set, nullptr, title) != DialogOk) return false;
    for (int k = 0; k < set.Count(); ++k) {
        const double v = set[k].Value;
        // Integer parameters are written without a fraction or exponent so that they read back as
        // integers; the others get the shortest text that gives the same double.
        fields.push_back(set[k].IsIntegerValued() ? std::to_string(static_cast<long long>(v)) : RecordedNumber(v));
    }
    return true;
}

bool SpectrumFrameModel::AskCalibrate(int, Fields& fields) {
    // True without answers hands over to ApplyCalibrate, which returns before reading any. The
    // other correction questions do the same.
    if (!Data()) return true;
    ParameterSet set(2, "E scale calibration");
    set.DefineParameter(0, {.Name = "Intercept", .Value = 0, .Low = -20, .High = 20, .Step = 0.01,
                            .DiffBase = 0.001, .Width = 6, .Precision = 4});
    set.DefineParameter(1, {.Name = "Slope", .Value = 1, .Low = -2, .High = 2, .Step = 0.01, .DiffBase = 0.001,
                            .Width = 8, .Precision = -1});
    return AskSet(set, "Adjust energy scale", fields);
}

void SpectrumFrameModel::ApplyCalibrate(int id, Answers& answers) {
    Spectrum1Dim* s = Data();
    if (!s) return;
    // The reading order is the field order of the batch line: intercept first, then slope, as
    // AskCalibrate defines its parameters.
    const double a = answers.Real();
    const double b = answers.Real();
    if (!answers.Ok()) return;
    FinishCorrection(id, answers, CalibrateEnergyScale(*s, a, b), "");
}

// Cancel does not answer false here. It sends -100, below the limit of -10, through
// ApplyTransmission, and FinishCorrection ends a skipped correction silently when the answer came
// from the dialog.
bool SpectrumFrameModel::AskTransmission(int, Fields& fields) {
    if (!Data()) return true;
    ParameterSet set(1, "Transmission exponent");
    set.DefineParameter(0, {.Name = "Exponent", .Value = -1, .Low = -2, .High = 2, .Step = 0.01,
                            .DiffBase = 0.001, .Width = 6, .Precision = 4});
    // Cancel gives the value the correction skips.
    if (!AskSet(set, "Adjust transmission exponent", fields)) fields = {"-100"};
    return true;
}

void SpectrumFrameModel::ApplyTransmission(int id, Answers& answers) {
    Spectrum1Dim* s = Data();
    if (!s) return;
    const double x = answers.Real();
    if (!answers.Ok()) return;
    FinishCorrection(id, answers, CorrectTransmission(*s, x), "Transmission exponent must be above -10");
}

bool SpectrumFrameModel::AskDeadTime(int, Fields& fields) {
    if (!Data()) return true;
    ParameterSet set(1, "Deadtime (usec)");
    set.DefineParameter(0, {.Name = "Deadtime", .Value = 0.75, .Low = 0.001, .High = 1000, .Step = 0.1,
                            .DiffBase = 0.01, .Width = 8, .Precision = -1,
                            .Flags = FixedLow | FixedHigh | LogMode});
    // Cancel becomes -1, which no setting of the dialog can give because its range of 0.001 to
    // 1000 is fixed at both ends. As with the transmission exponent, the skipped correction then
    // ends without a message.
    if (!AskSet(set, "Adjust deadtime", fields)) fields = {"-1"};
    return true;
}

void SpectrumFrameModel::ApplyDeadTime(int id, Answers& answers) {
    Spectrum1Dim* s = Data();
    if (!s) return;
    const double tau = answers.Real();
    if (!answers.Ok()) return;
    // Linear and exponential dead time share question and reading; only the id chooses the
    // formula.
    FinishCorrection(id, answers, CorrectDeadTime(*s, tau, id == kIdDeadtimeExponential), "Deadtime must be positive");
}

bool SpectrumFrameModel::AskSmooth(int, Fields& fields) {
    if (!Data()) return true;
    ParameterSet set(1, "Points to smooth");
    // Starting at 5 in steps of 2, the dialog offers 5, 7, 9 and so on up to 51, so the count
    // stays odd.
    set.DefineParameter(0, {.Name = "No of points in smooth", .Value = 5, .Low = 5, .High = 51, .Step = 2,
                            .DiffBase = 2, .Width = 5, .Precision = 0, .Flags = FixedLow | FixedHigh});
    // Cancel answers false here, so ApplySmooth is not run at all.
    if (ui_.AdjustParameters(set, nullptr, "Points to smooth") != DialogOk) return false;
    fields.push_back(std::to_string(static_cast<int>(set[0].Value)));
    return true;
}

void SpectrumFrameModel::ApplySmooth(int id, Answers& answers) {
    Spectrum1Dim* s = Data();
    if (!s) return;
    const int n = answers.Int();
    if (!answers.Ok()) return;
    int used = 0;
    // The smoothing reports back the number of points it really used, which need not be the number
    // asked for.
    CorrectionResult r = SmoothQuadraticClassic(*s, n, &used);
    if (!r.Done()) {
        // A skipped smoothing is silent after a dialog but refused in a batch, where a line
        // without effect should be noticed. A skipped result may carry no text of its own, hence
        // the default.
        if (r.status == CorrectionStatus::Refused || answers.FromBatch())
            Refuse(r.problem.empty() ? "Smoothing needs at least 5 points" : r.problem);
        return;
    }
    // Records the count used instead of the answer read, so the line states what was done to the
    // data.
    GetBatch().Record(this, id, {std::to_string(used)});
    AfterDataChange();
}

bool SpectrumFrameModel::AskDataset(int, Fields& fields) {
    std::vector<std::string> names;
    // The entry's position is also the dataset number, counted from 0, so the choice can serve as
    // the answer directly.
    for (int i = 0; i < spectrum_->DatasetCount; ++i) names.push_back("Dataset #" + std::to_string(i));
    const int d = ui_.SingleChoice("Select a dataset", "Dataset selection dialog", names, spectrum_->CurrentDataset);
    if (d < 0 || d >= spectrum_->DatasetCount) return false;
    fields.push_back(std::to_string(d));
    return true;
}

void SpectrumFrameModel::ApplyDataset(int id, Answers& answers) {
    const int d = answers.Int();
    if (!answers.Ok()) return;
    // Checked again although the dialog did so, because a batch line can hold any number.
    if (d < 0 || d >= spectrum_->DatasetCount) {
        Refuse("No dataset #" + std::to_string(d));
        return;
    }
    spectrum_->SelectDataset(d);
    Record(id, answers);
    RefreshView();
}

// The energies of two channels on the current component's scale, as the
// marker, exclude and zoom answers carry them.
std::string SpectrumFrameModel::EnergyAnswer(int channel) const {
    // Written with full precision instead of the shown digits, so that the energy leads back to
    // the same channel when it is read.
    if (const Component1Dim* c = Current1D()) return RecordedNumber(c->GetEnergy(channel));
    return RecordedNumber(spectrum_->ChannelEnergy(channel));
}

bool SpectrumFrameModel::AskExclude(int, Fields& fields) {
    Component1Dim* c = Current1D();
    if (!c) return true;
    // The markers are channels, but the answers carry energies on the current component's scale.
    // ApplyExclude turns them back with ChannelOfShownEnergy, which uses the same component.
    fields = {EnergyAnswer(c->FirstMarker), EnergyAnswer(c->LastMarker)};
    return true;
}

void SpectrumFrameModel::ApplyExclude(int id, Answers& answers) {
    Component1Dim* c = Current1D();
    if (!c) return;
    // The two declarations are evaluated from left to right, so the first field is always the
    // start.
    const double from = answers.Real(), to = answers.Real();
    if (!answers.Ok()) return;
    // A number too large for a double, such as 1e999, arrives as an infinity and has no nearest
    // channel.
    if (!std::isfinite(from) || !std::isfinite(to)) {
        Refuse("Energies to exclude must be finite");
        return;
    }
    int first = ChannelOfShownEnergy(from);
    int last = ChannelOfShownEnergy(to);
    // The answers may come in either order, and channel numbers can fall while the shown energy
    // rises, so the range is sorted only after the conversion to channels.
    if (first > last) std::swap(first, last);
    ExcludeRange(spectrum_->CurrentExclusions(), first, last, c->FirstShown, c->LastShown);
    Record(id, answers);
    // Counts and energies are untouched, so the fit figures are renewed without the envelope
    // rebuilding of AfterDataChange.
    UpdateComponentFits(*spectrum_);
    RefreshView();
}

void SpectrumFrameModel::ApplyFit(int id, Answers&) {
    if (!Data()) return;
    RunFit(*spectrum_, ui_, this);
    // The line is recorded whatever came of the fit; it has no answers, so a replay fits again
    // from the state reached by then.
    GetBatch().Record(this, id);
    RefreshView();
}

// ------------------------------------------------------ component commands

void SpectrumFrameModel::ApplyNavigate(int id, Answers&) {
    const int n = static_cast<int>(spectrum_->CurrentComponents().size());
    const int cur = CurrentIndex();
    switch (id) {
        case kIdRoot: SetCurrentIndex(0); break;
        case kIdLast: SetCurrentIndex(n - 1); break;
        // Next and previous run in a ring. With 4 components, next from 3 gives 0 and previous
        // from 0 gives (0 - 1 + 4) % 4 = 3. Adding n matters because % of a negative number is
        // negative in C++. The list must not be empty, or this divides by zero.
        case kIdNext: SetCurrentIndex((cur + 1) % n); break;
        case kIdPrevious: SetCurrentIndex((cur - 1 + n) % n); break;
        default: return;
    }
    GetBatch().Record(this, id);
    RefreshView();
}

bool SpectrumFrameModel::AskSelectComponent(int, Fields& fields) {
    const auto& list = spectrum_->CurrentComponents();
    std::vector<std::string> entries;
    for (const auto& c : list) entries.push_back("(" + std::to_string(c->WindowNumber) + "): " + c->Label);
    const int index = ui_.SingleChoice("Available components", "Component selection dialog", entries, CurrentIndex());
    if (index < 0 || index >= static_cast<int>(list.size())) return false;
    // The answer is the window number, not the position in the list, since positions shift when
    // components are inserted or removed.
    fields.push_back(std::to_string(list[static_cast<std::size_t>(index)]->WindowNumber));
    return true;
}

void SpectrumFrameModel::ApplySelectComponent(int id, Answers& answers) {
    auto& list = spectrum_->CurrentComponents();
    const int w = answers.Int();
    if (!answers.Ok()) return;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->WindowNumber == w) {
            SetCurrentIndex(static_cast<int>(i));
            Record(id, answers);
            RefreshView();
            return;
        }
    // A typo in a batch (20 for 2) must not leave the next command on another window.
    Refuse("No component with window number " + std::to_string(w));
}

bool SpectrumFrameModel::AskNewComponent(int, Fields& fields) {
    // Nobody is asked: the menu command takes a free number, and only a batch line or a caller of
    // RunCommand names its own.
    fields.push_back(std::to_string(FreeWindowNumber(*spectrum_)));
    return true;
}

void SpectrumFrameModel::ApplyNewComponent(int id, Answers& answers) {
    Spectrum1Dim* s = Data();
    if (s) s->EnsureEnvelope();
    auto& list = spectrum_->CurrentComponents();
    const int number = answers.Int();
    if (!answers.Ok()) return;
    if (number <= 0 || number > 32767) {  // 0 is the root's; window numbers are 16-bit
        Refuse("Window numbers run from 1 to 32767");
        return;
    }
    // Window numbers are unique: an existing window is made current (this is
    // how a saved parameter file reaches its windows).
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->WindowNumber == number) {
            SetCurrentIndex(static_cast<int>(i));
            Record(id, answers);
            RefreshView();
            return;
        }
    }
    // The component has to match the dimension of the spectrum; Data() was null above for anything
    // not one-dimensional.
    std::unique_ptr<ComponentBase> fresh;
    if (s)
        fresh = std::make_unique<Component1Dim>(spectrum_.get(), number, "Empty");
    else
        fresh = std::make_unique<Component2Dim>(spectrum_.get(), number, "Empty");
    // The new component goes right behind the current one. With current index 1 in a list of 3 it
    // lands at 2, and the former 2 becomes 3. Behind the last one this is the end of the list,
    // which insert accepts.
    const int at = CurrentIndex() + 1;
    list.insert(list.begin() + at, std::move(fresh));
    SetCurrentIndex(at);
    Record(id, answers);
    RefreshView();
}

bool SpectrumFrameModel::AskDelete(int, Fields&) {
    ComponentBase& c = Current();
    // Refusals come from the command itself, without a question first.
    if (c.IsRoot() || c.IsMaster()) return true;
    return Confirm(ui_, 1, "Delete component '" + c.Label + "'?") == Answer::Ok;
}

void SpectrumFrameModel::ApplyDelete(int id, Answers&) {
    ComponentBase& c = Current();
    if (c.IsRoot()) {
        Refuse("Cannot remove root component");
        return;
    }
    // Other components still take values from a master, so it cannot go while they are linked to
    // it.
    if (c.IsMaster()) {
        Refuse("Cannot remove a master component");
        return;
    }
    // The reference c is dead after this call. The stored index is not adjusted here;
    // CurrentIndex() limits it to the shortened list.
    RemoveComponent(*spectrum_, CurrentIndex());
    if (Component1Dim* now = Current1D()) now->FitAxesToData();
    GetBatch().Record(this, id);
    RefreshView();
}

void SpectrumFrameModel::ApplySubtract(int id, Answers& answers) {
    ComponentBase& c = Current();
    if (c.ComponentClass == ClassEmpty || c.IsRoot()) {  // the entry is disabled then
        if (answers.FromBatch()) Refuse("Nothing to subtract in this component");
        return;
    }
    Spectrum1Dim* s = Data();
    // A component that does not contribute is removed below without changing any count.
    if (s && c.Contributes) {
        // The component's range is cut to the spectrum: channels -2 to 120 on 101 points become 0
        // to 100.
        for (int ch = std::max(0, c.FirstChannel); ch <= c.LastChannel && ch < s->PointCount; ++ch)
            s->SetCount(ch, s->GetCount(ch) - c.GetValue(ch));
    }
    // Links of a subtracted master are released: its slaves keep the values
    // they show.
    RemoveComponent(*spectrum_, CurrentIndex());
    GetBatch().Record(this, id);
    // The counts are different now, so the remaining components have to be recomputed as after a
    // correction; a plain refresh would show old values.
    AfterDataChange();
}

bool SpectrumFrameModel::AskLabel(int, Fields& fields) {
    auto answer = ui_.TextEntry("Component label setting", "Type in new label", Current().Label);
    // Only a missing answer cancels; an empty text is passed on as a label.
    if (!answer) return false;
    fields.push_back(*answer);
    return true;
}

void SpectrumFrameModel::ApplyLabel(int id, Answers& answers) {
    const std::string label = answers.Text();
    if (!answers.Ok()) return;
    Current().Label = label;
    Record(id, answers);
    RefreshView();
}

bool SpectrumFrameModel::AskAdjust(int, Fields& fields) {
    ComponentBase& c = Current();
    if (!c.HasParameters()) return true;  // refused by the command
    // The dialog shows its changes live; what it ends with is then carried
    // out from the records before it through the command's own path.
    const std::vector<Parameter> before = c.Parameters;
    ComponentHost host(c, *this);
    // A two-dimensional spectrum has no envelope to follow the dialog, so its components are
    // adjusted without a host.
    const bool ok = c.Adjust(ui_, IsOneDim() ? &host : nullptr) == DialogOk;
    // The fields of all parameters are put one after another. CommandTable::Run then calls
    // ApplyAdjust once for each group, so 3 parameters give 3 recorded lines.
    for (int i = 0; ok && i < c.Count(); ++i) {
        const std::vector<std::string> one = AdjustArgs::Of(c, i).ToFields();
        fields.insert(fields.end(), one.begin(), one.end());
    }
    // Has to follow the loop above, which reads the dialog's final values from c. It is done after
    // OK too, because ApplyAdjust must start from the old records.
    c.Parameters = before;
    RenewEnvelope(c);
    // After OK the refresh comes from ApplyAdjust; after Cancel no command runs, so the preview
    // has to be cleared from the view here.
    if (!ok) RefreshView();
    return ok;
}

// The envelope summed anew after a change of c's records: it then holds the
// same numbers however the change came about (a dialog's live preview adds
// and takes away many times, a replayed line once).
void SpectrumFrameModel::RenewEnvelope(ComponentBase& c) {
    Spectrum1Dim* s = Data();
    if (s && s->HasEnvelope()) {
        RebuildEnvelope(*s);
        // The figures are only marked here, not computed, which keeps a series of Adjust lines
        // from working them out each time.
        MarkComponentFitsStale(*s);
        return;
    }
    // Without an envelope to rebuild only c itself is renewed. It is taken out before being marked
    // as modified and put back afterwards, the same order as in ApplyAttach.
    RemoveFromEnvelope(c);
    c.SetModified(true);
    AddToEnvelope(c);
}

void SpectrumFrameModel::ApplyAdjust(int id, Answers& answers) {
    ComponentBase& c = Current();
    if (!c.HasParameters()) {
        Refuse("Nothing can be adjusted");
        return;
    }
    const std::optional<AdjustArgs> args = AdjustArgs::Parse(answers);
    // Fields that cannot be read end the command before anything has changed.
    if (!args) return;
    // All checks run before ApplyTo, so a refused line leaves the parameter as it was and the
    // index is used only once it is validated.
    if (Status s = args->Validate(c); !s) return Refuse(s.error());
    args->ApplyTo(c[args->Index]);
    RenewEnvelope(c);
    // Written from the parsed values with the same ToFields as in AskAdjust, so lines from a
    // dialog and from a replay have one form.
    GetBatch().Record(this, id, args->ToFields());
    RefreshView();
}

bool SpectrumFrameModel::AskAttach(int id, Fields& fields) {
    const int cls = id == kIdLinkMultiLine ? ClassMultiline : ClassTail;
    std::vector<ComponentBase*> candidates;
    std::vector<std::string> labels;
    for (auto& c : spectrum_->CurrentComponents())
        if (c->ComponentClass == cls) {
            // The two vectors grow together, so the chosen position in the labels is also the
            // position of the component.
            candidates.push_back(c.get());
            labels.push_back(c->Label);
        }
    const int k = cls == ClassMultiline
                      ? ui_.SingleChoice("Available multilines", "Multiline selection dialog", labels, 0)
                      : ui_.SingleChoice("Available tails", "Tail selection dialog", labels, 0);
    if (k < 0 || k >= static_cast<int>(candidates.size())) return false;
    fields.push_back(std::to_string(candidates[static_cast<std::size_t>(k)]->WindowNumber));
    return true;
}

void SpectrumFrameModel::ApplyAttach(int id, Answers& answers) {
    const int cls = id == kIdLinkMultiLine ? ClassMultiline : ClassTail;
    ComponentBase& s = Current();
    const int w = answers.Int();
    if (!answers.Ok()) return;
    ComponentBase* a = FindComponentByWindow(*spectrum_, w);
    // An unknown number and a component of the wrong class are refused alike, since a line for a
    // tail must not attach a multiline.
    if (!a || a->ComponentClass != cls) {
        Refuse(std::string(cls == ClassMultiline ? "No multiline" : "No tail") + " with window number " +
               std::to_string(w));
        return;
    }
    // A component acting on itself, or on something it depends on, would
    // recompute in a circle.
    std::vector<ParameterSet*> seen;
    // The search starts at s because a is about to list s as a dependent. If a is already reached
    // from s, for example because s acts on a, the new entry would close the circle.
    if (DependsOn(&s, a, seen)) {
        ui_.Message("Link error", "Must not link in a circle", Icon::None, false);
        return;
    }
    // The component leaves the envelope before its attachments change and returns when marked as
    // modified; otherwise its old contribution could stay in the sum.
    RemoveFromEnvelope(s);
    s.Attachments.push_back(a);
    s.SetModified(true);
    // The link is kept at both ends and both entries belong together: DependsOn follows only
    // Dependents, so a missing one would hide a circle.
    a->Dependents.push_back(&s);
    AddToEnvelope(s);
    Record(id, answers);
    RefreshView();
}

namespace {

// The position is the link mode passed to SetLink: 0 for none, 1 for replace, 2 for add, 3 for
// multiply. The choices shown by AskLink must keep this order.
const char kLinkMarks[] = {'@', '=', '+', '*'};

std::string LinkListEntry(const Parameter& p) {
    std::string e = p.Name;
    if (p.Master) {
        const Parameter* m = p.MasterParameter();
        // A linked parameter reads like "Width->(=)Main/Width": its own name, the mark, then the
        // master's label and parameter. A master parameter that is not found leaves the part after
        // the slash empty.
        e += std::string("->(") + p.LinkMark() + ")" + p.Master->GetLabel() + "/" + (m ? m->Name : "");
    }
    return e;
}

}  // namespace

// The component lists a link may reach: this spectrum's current one, or in
// the modes that span spectra every dataset of every open spectrum.
std::vector<SpectrumBase::ComponentList*> SpectrumFrameModel::LinkDatasets(std::vector<std::string>* names) const {
    // Runs through the frames in opening order and the datasets within each. With frames of 2 and
    // 3 datasets, position 3 is dataset 1 of the second frame. That position is the recorded
    // answer, so it holds only while the same spectra are open in the same order.
    std::vector<SpectrumBase::ComponentList*> lists;
    for (SpectrumFrameModel* f : context_.SpectrumFrames())
        for (int d = 0; d < f->Spectrum().DatasetCount; ++d) {
            if (names) names->push_back(f->Name() + "/" + std::to_string(d));
            lists.push_back(&f->Spectrum().ComponentLists[static_cast<std::size_t>(d)]);
        }
    return lists;
}

bool SpectrumFrameModel::AskLink(int, Fields& fields) {
    ComponentBase& slaveSet = Current();
    if (!slaveSet.HasParameters()) return true;  // refused by the command
    std::vector<std::string> entries;
    for (const Parameter& p : slaveSet.Parameters) entries.push_back(LinkListEntry(p));
    const int slave = ui_.SingleChoice(slaveSet.Label, "Select slave parameter of", entries, 0);
    if (slave < 0 || slave >= slaveSet.Count()) return false;
    const int mode = ui_.SingleChoice("Available link modes", "Select link mode",
                                      {"@ No link", "= Replace", "+ Add", "* Multiply"}, 0);
    if (mode < 0 || mode > 3) return false;
    // The answers are the slave's index and the mark, then, unless the link is removed, the
    // dataset when the mode spans spectra, the master's window number and its parameter index.
    // ApplyLink reads them in this order.
    fields = {std::to_string(slave), std::string(1, kLinkMarks[mode])};
    if (mode == 0) return true;
    SpectrumBase::ComponentList* candidates = &spectrum_->CurrentComponents();
    if (context_.Settings().EvaluationMode >= 2) {
        std::vector<std::string> names;
        const auto lists = LinkDatasets(&names);
        const int d = ui_.SingleChoice("Available datasets", "Select dataset", names, 0);
        if (d < 0 || d >= static_cast<int>(lists.size())) return false;
        candidates = lists[static_cast<std::size_t>(d)];
        fields.push_back(std::to_string(d));
    }
    entries.clear();
    int initial = 0;
    for (std::size_t i = 0; i < candidates->size(); ++i) {
        entries.push_back(std::to_string((*candidates)[i]->WindowNumber) + " " + (*candidates)[i]->Label);
        // The list opens on the component itself when it is among the candidates, as links between
        // its own parameters are allowed.
        if ((*candidates)[i].get() == &slaveSet) initial = static_cast<int>(i);
    }
    const int k = ui_.SingleChoice("Available components", "Select master component", entries, initial);
    if (k < 0 || k >= static_cast<int>(candidates->size())) return false;
    ComponentBase* masterSet = (*candidates)[static_cast<std::size_t>(k)].get();
    std::vector<std::string> params;
    for (const Parameter& p : masterSet->Parameters) params.push_back(LinkListEntry(p));
    // The master parameter at the slave's own index is suggested, held within the list: slave 4
    // with a master of 3 parameters suggests 2, and a master without parameters gives 0.
    const int masterIndex = ui_.SingleChoice(masterSet->Label, "Select master parameter of", params,
                                             std::min(slave, std::max(0, masterSet->Count() - 1)));
    if (masterIndex < 0) return false;
    fields.push_back(std::to_string(masterSet->WindowNumber));
    fields.push_back(std::to_string(masterIndex));
    return true;
}

void SpectrumFrameModel::ApplyLink(int id, Answers& answers) {
    ComponentBase& slaveSet = Current();
    if (!slaveSet.HasParameters()) {
        Refuse("No parameters to link");
        return;
    }
    const int slave = answers.Int();
    if (!answers.Ok()) return;
    if (slave < 0 || slave >= slaveSet.Count()) {
        ui_.Message("Link error", "No such slave parameter", Icon::None, false);
        return;
    }
    const std::string mark = answers.Text();
    int mode = -1;
    // Only the first character counts, so "=" and "= Replace" mean the same. An empty text leaves
    // the mode at -1 and is refused below.
    for (int m = 0; m < 4; ++m)
        if (!mark.empty() && mark[0] == kLinkMarks[m]) mode = m;
    if (mode < 0) {
        ui_.Message("Link error", "Link mode must be one of @ = + *", Icon::None, false);
        return;
    }

    ComponentBase* masterSet = nullptr;
    int masterIndex = 0;
    if (mode != 0) {
        SpectrumBase::ComponentList* candidates = &spectrum_->CurrentComponents();
        // The evaluation mode decides whether a dataset field is expected. A line recorded under
        // one kind of mode and replayed under the other would have its fields read in the wrong
        // places.
        if (context_.Settings().EvaluationMode >= 2) {
            const auto lists = LinkDatasets(nullptr);
            const int d = answers.Int();
            if (!answers.Ok()) return;
            if (d < 0 || d >= static_cast<int>(lists.size())) {
                ui_.Message("Link error", "No such dataset", Icon::None, false);
                return;
            }
            candidates = lists[static_cast<std::size_t>(d)];
        }
        const int w = answers.Int();
        for (auto& c : *candidates)
            if (c->WindowNumber == w) masterSet = c.get();
        masterIndex = answers.Int();
        // One test covers both numbers. The search above may have run with a failed one, but its
        // result is not used before this point.
        if (!answers.Ok()) return;
        if (!masterSet) {
            ui_.Message("Link error", "No master component with that window number", Icon::None, false);
            return;
        }
        if (masterIndex < 0 || masterIndex >= masterSet->Count()) {  // refused as SetLink would
            ui_.Message("Link error", "No such master parameter", Icon::None, false);
            return;
        }
        // Links are one level deep: a master has to hold its own value. Together with the test for
        // slaves below, this also rules out circles of links.
        if ((*masterSet)[masterIndex].IsLinked()) {
            ui_.Message("Link error", "Must not link to a linked parameter", Icon::None, false);
            return;
        }
        if (masterSet == &slaveSet && masterIndex == slave) {
            ui_.Message("Link error", "Must not link to itself", Icon::None, false);
            return;
        }
        // A slave that is itself a master would make links two levels deep.
        if (slaveSet[slave].SlaveCount > 0) {
            ui_.Message("Link error", "Must not link to a linked parameter", Icon::None, false);
            return;
        }
    }
    // For "@" the master is still null and the index 0, so the same call releases an existing
    // link.
    if (!slaveSet[slave].SetLink(masterSet, masterIndex, mode, &slaveSet)) {
        ui_.Message("Link error", "This link cannot be made", Icon::None, false);
        return;
    }
    Record(id, answers);
    RefreshView();
}

void PrepareSpectrumCommands() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a call made from within the registration returns at once. Later
    // loads pass through here without registering anything twice.
    done = true;
    RegisterKinds();
    InstallSpectrumReport();
}

std::vector<std::unique_ptr<SpectrumFrameModel>> OpenSpectrumFrames(CommandContext& context, const std::string& path,
                                                                    Ui& ui, CommandFrame* parent) {
    PrepareSpectrumCommands();
    std::vector<std::unique_ptr<SpectrumFrameModel>> frames;
    LoadOutcome outcome = LoadSpectrumFile(path, &ui);
    // A failed load gives an empty vector and records nothing.
    if (!outcome.Ok) return frames;
    for (LoadedSpectrum& loaded : outcome.Spectra) {
        if (!loaded.Spectrum) continue;
        // Each frame adds itself to the context when built, so the spectra of a file are numbered
        // in the order the file gives them.
        frames.push_back(std::make_unique<SpectrumFrameModel>(std::move(loaded.Spectrum), loaded.Name, ui, parent,
                                                                    context));
        frames.back()->sourcePath = path;
    }
    if (!frames.empty()) {
        // One line stands for the whole file, however many spectra it holds. Without a parent it
        // is recorded for the first of the new frames.
        CommandFrame* where = parent ? parent : frames.front().get();
        context.Batch().Record(where, kIdSpectrumLoad, {LoadBatchAnswer(path)});
    }
    for (auto& f : frames) f->RefreshView();
    return frames;
}

bool TargetOpenSpectrum(CommandContext& context, const std::string& path, CommandFrame* parent) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Brings different spellings of a path, relative or with "..", to one form, so that the
    // comparison below finds the same file. The file need not exist for this.
    const fs::path wanted = fs::weakly_canonical(path, ec);
    if (ec || path.empty()) return false;
    for (SpectrumFrameModel* f : context.SpectrumFrames()) {
        if (f->sourcePath.empty()) continue;
        const fs::path shown = fs::weakly_canonical(f->sourcePath, ec);
        // A frame whose path cannot be resolved is passed over. If several frames show the same
        // file, the one opened first is taken.
        if (ec || shown != wanted) continue;
        MakeBatchTarget(context.Batch(), *f);
        // Records the same line as a real load, although the file is already open and is not read
        // again.
        context.Batch().Record(parent ? parent : f, kIdSpectrumLoad, {LoadBatchAnswer(path)});
        return true;
    }
    return false;
}

SpectrumFrameModel* FindSpectrumFrame(const CommandContext& context, const std::string& answer) {
    const auto frames = context.SpectrumFrames();
    int number = 0;
    std::string rest;
    // An answer counts as a number only if it is one from end to end. "2" picks the second frame,
    // while "0-150W.vms: C 1s" stops after the 0 and is compared with the titles. The empty text
    // is excluded beforehand because ParseIntField accepts it as 0.
    if (!answer.empty() && ParseIntField(answer, number, rest))
        return number >= 1 && number <= static_cast<int>(frames.size()) ? frames[static_cast<std::size_t>(number - 1)]
                                                                          : nullptr;
    for (SpectrumFrameModel* f : frames)
        if (f->Title() == answer) return f;
    return nullptr;
}

int SpectrumFrameNumber(const SpectrumFrameModel& frame) {
    const auto frames = frame.Context().SpectrumFrames();
    const auto it = std::find(frames.begin(), frames.end(), &frame);
    // Counts from 1, as FindSpectrumFrame reads it; 0 stands for a frame that is not in its
    // context's list.
    return it == frames.end() ? 0 : static_cast<int>(it - frames.begin()) + 1;
}

void MakeBatchTarget(BatchProcessor& batch, SpectrumFrameModel& frame) { batch.Choose(&frame); }

void SpectrumFrameActivated(BatchProcessor& batch, SpectrumFrameModel& frame) {
    // A running batch chooses by its own lines.
    if (batch.Executing()) {
        batch.FrameActivated(&frame);
        return;
    }
    // Focus comes back after every dialog; only a change of window is a
    // choice worth a line. Back on the chosen window, a click elsewhere that
    // led to no command is forgotten (ChooseLater records nothing then).
    // Numbered when recorded: windows closed meanwhile shift the numbers.
    batch.ChooseLater(&frame, [&frame] {
        return MenuPath(MainFrameMenuBar(), kIdSelectSpectrum) + "|" + std::to_string(SpectrumFrameNumber(frame));
    });
}

}  // namespace kiv
