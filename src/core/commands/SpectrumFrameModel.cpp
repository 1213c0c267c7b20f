#include "commands/SpectrumFrameModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "batch/BatchProcessor.h"
#include "commands/AdjustDialogModel.h"
#include "commands/Corrections.h"
#include "commands/QuantCommands.h"
#include "commands/KindLists.h"
#include "commands/Reports.h"
#include "commands/ResultFiles.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "spectrum/SpectrumLoader.h"
#include "fit/FitDriver.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "plot/SpectrumPlot.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "ui/Confirm.h"

namespace kiv {

namespace {

std::vector<SpectrumFrameModel*>& FrameList() {
    static std::vector<SpectrumFrameModel*> frames;
    return frames;
}

// Frames an adjusted component's change with the envelope operations.
class ComponentHost : public AdjustHost {
public:
    ComponentHost(ComponentBase& component, SpectrumFrameModel& frame) : c_(component), f_(frame) {}
    void RemoveFromEnvelope() override { kiv::RemoveFromEnvelope(c_); }
    void AddToEnvelope() override { kiv::AddToEnvelope(c_); }
    void Refresh() override { f_.RefreshView(); }

private:
    ComponentBase& c_;
    SpectrumFrameModel& f_;
};

// True when `to` can be reached from `from` through Dependents lists (a new
// entry from `to` back to `from` would then close a circle).
bool DependsOn(wxParameters* from, const wxParameters* to, std::vector<wxParameters*>& seen) {
    if (from == to) return true;
    if (std::find(seen.begin(), seen.end(), from) != seen.end()) return false;
    seen.push_back(from);
    for (wxParameters* d : from->Dependents)
        if (d && DependsOn(d, to, seen)) return true;
    return false;
}

const char* const kNotImplementedCaption = "SpectrumView : Very sorry, but ...";

// Batch answers that stand for energies, counts or axis limits.
template <std::size_t N>
bool AllFinite(const double (&v)[N], double limit = std::numeric_limits<double>::max()) {
    return std::all_of(std::begin(v), std::end(v), [&](double x) { return std::fabs(x) <= limit; });
}

// An excitation energy is negative (no source) or one the dialog offers.
constexpr double kMaxExcitation = 100000;
const char* const kExcitationRange = "X energy must be negative (none) or at most 100000";
bool ExcitationInRange(double e) { return e < 0 ? std::isfinite(e) : e <= kMaxExcitation; }

}  // namespace

// ------------------------------------------------------------------ basics

SpectrumFrameModel::SpectrumFrameModel(std::unique_ptr<SpectrumBase> spectrum, std::string name, Ui& ui,
                                       CommandFrame* parent)
    : spectrum_(std::move(spectrum)), name_(std::move(name)), ui_(ui), parent_(parent) {
    spectrum_->View = this;
    FrameList().push_back(this);
    Batch().InitBatchMenu(*this);
    if (Component1Dim* c = Current1D()) c->UpdateMenus(*this);
}

SpectrumFrameModel::~SpectrumFrameModel() {
    auto& frames = FrameList();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    Batch().FrameClosed(this);
}

const std::vector<SpectrumFrameModel*>& SpectrumFrameModel::OpenFrames() { return FrameList(); }

const MenuBar& SpectrumFrameModel::Menus() const {
    return IsOneDim() ? Spectrum1DimMenuBar() : Spectrum2DimMenuBar();
}

Spectrum1Dim* SpectrumFrameModel::Data() const { return dynamic_cast<Spectrum1Dim*>(spectrum_.get()); }

int SpectrumFrameModel::CurrentIndex() const {
    const auto& list = spectrum_->CurrentComponents();
    return std::clamp(spectrum_->CurrentComponent, 0, std::max(0, static_cast<int>(list.size()) - 1));
}

void SpectrumFrameModel::SetCurrentIndex(int index) { spectrum_->CurrentComponent = index; }

ComponentBase& SpectrumFrameModel::Current() const { return *spectrum_->CurrentComponents()[CurrentIndex()]; }

Component1Dim* SpectrumFrameModel::Current1D() const {
    if (spectrum_->ComponentLists.empty() || spectrum_->CurrentComponents().empty()) return nullptr;
    return Current().As1Dim();
}

bool SpectrumFrameModel::Executing() const { return Batch().Executing(); }

void SpectrumFrameModel::Record(int id, std::initializer_list<std::string> answers) {
    Batch().Record(this, id, answers);
}

void SpectrumFrameModel::Refuse(const std::string& problem) { kiv::Refuse(ui_, problem); }

bool SpectrumFrameModel::HasMenuEntry(int id) const { return FindEntry(Menus(), id) != nullptr; }

std::string SpectrumFrameModel::EnergyText(int channel) const {
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    double e = spectrum_->ChannelEnergy(channel);
    if (const Component1Dim* c = Current1D()) e = c->GetEnergy(channel);
    return FormatNumber(e, ea.Precision, ea.Width, false);
}

int SpectrumFrameModel::ChannelOfShownEnergy(double energy) const {
    if (const Component1Dim* c = Current1D())
        energy = spectrum_->ConvertEnergy(energy, (c->ScaleFlags & ScaleFlagBinding) != 0, c->Excitation);
    return spectrum_->NearestChannel(energy);
}

std::string SpectrumFrameModel::Title() const {
    std::string t = name_;
    if (spectrum_->DatasetCount > 1)
        t += ", dataset #" + FormatNumber(spectrum_->CurrentDataset, 0, 2, false) + " of " +
             FormatNumber(spectrum_->DatasetCount, 0, 2, false);
    return t;
}

std::string SpectrumFrameModel::StatusText(int field) const {
    const ComponentBase& c = Current();
    if (field == 0) {
        std::string s;
        if (spectrum_->DatasetCount > 1)
            s += "Dataset " + FormatNumber(spectrum_->CurrentDataset, 0, 2, true) + " of " +
                 FormatNumber(spectrum_->DatasetCount, 0, 2, true) + "; ";
        s += "Component#" + FormatNumber(c.WindowNumber, 0, 4, true);
        const int n = static_cast<int>(spectrum_->CurrentComponents().size());
        if (n > 1) s += "/" + FormatNumber(n, 0, 3, false);
        s += ": " + c.Label + " (of class " + c.KindName + ")";
        return s;
    }
    const bool shown = c.Contributes || c.IsRoot();
    if (field == 1) return "X^2=" + (shown ? FormatNumber(c.GetChiSquare(), 3, 6, false) : "n.a.");
    return "AC1=" + (shown ? FormatNumber(c.GetAutocorrelation(), 4, 6, false) : "n.a.");
}

void SpectrumFrameModel::RefreshView() {
    Current().UpdateMenus(*this);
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

bool SpectrumFrameModel::HandleCommand(int id) {
    switch (id) {
        // The view's own not-implemented entries, and three ids no menu uses.
        case kIdReserved1095:
        case kIdReserved1097:
        case kIdReserved1099:
            NotImplemented();
            return true;
        case kIdBatchNew:
        case kIdBatchAppend:
        case kIdBatchClose:
        case kIdBatchExecute:
        case kIdBatchRemark:
            return Batch().HandleMenuCommand(*this, id);
        case kIdClose:
            if (!onClose) return false;
            onClose();
            return true;
        default: break;
    }
    // Everything else only when this frame's menus carry it.
    if (!HasMenuEntry(id)) return false;
    switch (id) {
        case kIdEnergyCalibrate:
        case kIdSmoothFourier:
        case kIdSmoothSpline:
        case kIdVanCittertDifference:
        case kIdVanCittertRatio:
        case kIdDeconvolveFourier:
        case kIdRemoveDataset:
        case kIdComponentPreview:
        case kIdComponentSetup: NotImplemented(); return true;
        case kIdSmoothQuadraticClassic: SmoothClassic(); return true;
        case kIdSmoothQuadraticWindowed: return true;  // changes nothing, records nothing
        case kIdEnergyAdjust: CalibrateEnergy(); return true;
        case kIdDeadtimeLinear: DeadTime(false); return true;
        case kIdDeadtimeExponential: DeadTime(true); return true;
        case kIdTransmissionExponential: Transmission(); return true;
        case kIdExclude: Exclude(); return true;
        case kIdFit: Fit(); return true;
        case kIdSelectDataset: SelectDataset(); return true;
        case kIdPrintSpectrum: PrintSpectrum(); return true;
        case kIdExportPlot: ExportPlotFile(); return true;
        case kIdSaveParameters: SaveParameterFile(); return true;
        case kIdSaveComponents: SaveComponentTable(); return true;
        case kIdSavePeaks: SavePeakTable(); return true;
        case kIdNewComponent: NewComponent(); return true;
        case kIdDeleteComponent: DeleteComponent(); return true;
        case kIdSubtract: SubtractComponent(); return true;
        case kIdBackground:
        case kIdPeak:
        case kIdMultiLine:
        case kIdTail: CreateOfClass(id); return true;
        case kIdLabel: LabelComponent(); return true;
        case kIdAdjust: AdjustComponent(); return true;
        case kIdSelectComponent: SelectComponent(); return true;
        case kIdNext:
        case kIdPrevious:
        case kIdRoot:
        case kIdLast: Navigate(id); return true;
        case kIdLinkParameter: LinkParameter(); return true;
        case kIdLinkMultiLine:
        case kIdLinkTail: AttachSupplement(id); return true;
        case kIdComponentPrint: PrintComponent(); return true;
        case kIdAllComponents: ToggleAllComponents(); return true;
        case kIdMarker: Markers(); return true;
        case kIdZoom: Zoom(); return true;
        case kIdTextMode: ToggleTextMode(); return true;
        case kIdAxisMode: AxisMode(); return true;
        case kIdAxisRange: AxisRange(); return true;
        case kIdSelectXEnergy: SelectXEnergy(); return true;
        case kIdAdjustXEnergy: AdjustXEnergyCommand(); return true;
        case kIdBindingEnergyScale: BindingScale(); return true;
        case kIdConfigureXSource: ConfigureXSource(); return true;
        case kIdAssign: AssignLevel(); return true;
        case kIdQuantSettings: QuantSettingsCommand(); return true;
        case kIdQuantAllRegions: QuantAllRegions(); return true;
        case kIdSaveQuant: SaveQuantification(); return true;
        case kIdQuantPanel: ui_.ShowQuantification(this); return true;  // display only: not recorded
        default: return false;  // no handler here: the framework or the main frame
    }
}

// ------------------------------------------------------- data corrections

// Components follow the data (backgrounds are computed from the counts, all
// kinds from the energies); then the root's axes and the view.
void SpectrumFrameModel::AfterDataChange() {
    if (Spectrum1Dim* s = Data(); s && s->HasEnvelope()) {
        RebuildEnvelope(*s);
        UpdateComponentFits(*s);
    }
    if (Component1Dim* root = spectrum_->CurrentComponents().front()->As1Dim()) root->FitAxesToData();
    RefreshView();
}

void SpectrumFrameModel::CalibrateEnergy() {
    Spectrum1Dim* s = Data();
    if (!s) return;
    double a, b;
    if (Executing()) {
        a = Batch().ReadReal();
        b = Batch().ReadReal();
    } else {
        wxParameters set(2, "E scale calibration");
        set.DefineParameter(0, {.Name = "Intercept", .Value = 0, .Low = -20, .High = 20, .Step = 0.01,
                                .DiffBase = 0.001, .Width = 6, .Precision = 4});
        set.DefineParameter(1, {.Name = "Slope", .Value = 1, .Low = -2, .High = 2, .Step = 0.01,
                                .DiffBase = 0.001, .Width = 8, .Precision = -1});
        if (ui_.AdjustParameters(set, nullptr, "Adjust transmission exponent") != DialogOk) return;
        a = set[0].Value;
        b = set[1].Value;
    }
    CorrectionResult r = CalibrateEnergyScale(*s, a, b);
    if (r.status == CorrectionStatus::Refused) {
        Refuse(r.problem);
        return;
    }
    Record(kIdEnergyAdjust, {FormatNumber(a, 4, 6, false), FormatNumber(b, -1, 8, false)});
    AfterDataChange();
}

void SpectrumFrameModel::Transmission() {
    Spectrum1Dim* s = Data();
    if (!s) return;
    double x = -100;
    if (Executing()) {
        x = Batch().ReadReal();
    } else {
        wxParameters set(1, "Transmission exponent");
        set.DefineParameter(0, {.Name = "Exponent", .Value = -1, .Low = -2, .High = 2, .Step = 0.01,
                                .DiffBase = 0.001, .Width = 6, .Precision = 4});
        if (ui_.AdjustParameters(set, nullptr, "Adjust transmission exponent") == DialogOk) x = set[0].Value;
    }
    CorrectionResult r = CorrectTransmission(*s, x);
    if (r.status == CorrectionStatus::Skipped) {
        // Cancel in the dialog; in a batch a line that asks for nothing.
        if (Executing()) Refuse("Transmission exponent must be above -10");
        return;
    }
    if (r.status == CorrectionStatus::Refused) {
        Refuse(r.problem);
        return;
    }
    Record(kIdTransmissionExponential, {FormatNumber(x, 4, 6, false)});
    AfterDataChange();
}

void SpectrumFrameModel::DeadTime(bool exponential) {
    Spectrum1Dim* s = Data();
    if (!s) return;
    double tau = -1;
    if (Executing()) {
        tau = Batch().ReadReal();
    } else {
        wxParameters set(1, "Deadtime (usec)");
        set.DefineParameter(0, {.Name = "Deadtime", .Value = 0.75, .Low = 0.001, .High = 1000, .Step = 0.1,
                                .DiffBase = 0.01, .Width = 8, .Precision = -1,
                                .Flags = FixedLow | FixedHigh | LogMode});
        if (ui_.AdjustParameters(set, nullptr, "Adjust deadtime") == DialogOk) tau = set[0].Value;
    }
    CorrectionResult r = CorrectDeadTime(*s, tau, exponential);
    if (r.status == CorrectionStatus::Skipped) {
        if (Executing()) Refuse("Deadtime must be positive");
        return;
    }
    if (r.status == CorrectionStatus::Refused) {
        Refuse(r.problem);
        return;
    }
    Record(exponential ? kIdDeadtimeExponential : kIdDeadtimeLinear, {FormatNumber(tau, -1, 8, false)});
    AfterDataChange();
}

void SpectrumFrameModel::SmoothClassic() {
    Spectrum1Dim* s = Data();
    if (!s) return;
    int n;
    if (Executing()) {
        n = static_cast<int>(Batch().ReadInt());
    } else {
        wxParameters set(1, "Points to smooth");
        set.DefineParameter(0, {.Name = "No of points in smooth", .Value = 5, .Low = 5, .High = 51, .Step = 2,
                                .DiffBase = 2, .Width = 5, .Precision = 0, .Flags = FixedLow | FixedHigh});
        if (ui_.AdjustParameters(set, nullptr, "Points to smooth") != DialogOk) return;
        n = static_cast<int>(set[0].Value);
    }
    int used = 0;
    CorrectionResult r = SmoothQuadraticClassic(*s, n, &used);
    if (!r.Done()) {
        if (r.status == CorrectionStatus::Refused || Executing())
            Refuse(r.problem.empty() ? "Smoothing needs at least 5 points" : r.problem);
        return;
    }
    Record(kIdSmoothQuadraticClassic, {FormatNumber(used, 0, 4, true)});
    AfterDataChange();
}

void SpectrumFrameModel::SelectDataset() {
    int d;
    if (Executing()) {
        d = static_cast<int>(Batch().ReadInt());
        if (d < 0 || d >= spectrum_->DatasetCount) {
            Refuse("No dataset #" + std::to_string(d));
            return;
        }
    } else {
        std::vector<std::string> names;
        for (int i = 0; i < spectrum_->DatasetCount; ++i) names.push_back("Dataset #" + std::to_string(i));
        d = ui_.SingleChoice("Select a dataset", "Dataset selection dialog", names, spectrum_->CurrentDataset);
        if (d < 0 || d >= spectrum_->DatasetCount) return;
    }
    spectrum_->SelectDataset(d);
    Record(kIdSelectDataset, {std::to_string(d)});
    RefreshView();
}

void SpectrumFrameModel::Exclude() {
    Component1Dim* c = Current1D();
    if (!c) return;
    int first = c->FirstMarker, last = c->LastMarker;
    if (Executing()) {
        const double from = Batch().ReadReal(), to = Batch().ReadReal();
        if (!std::isfinite(from) || !std::isfinite(to)) {
            Refuse("Energies to exclude must be finite");
            return;
        }
        first = ChannelOfShownEnergy(from);
        last = ChannelOfShownEnergy(to);
    }
    if (first > last) std::swap(first, last);
    ExcludeRange(spectrum_->CurrentExclusions(), first, last, c->FirstShown, c->LastShown);
    Record(kIdExclude, {EnergyText(first), EnergyText(last)});
    UpdateComponentFits(*spectrum_);
    RefreshView();
}

void SpectrumFrameModel::Fit() {
    if (!Data()) return;
    RunFit(*spectrum_, ui_, this);
    Record(kIdFit);
    RefreshView();
}

// ---------------------------------------------------------------- reports

void SpectrumFrameModel::PrintSpectrum() {
    std::vector<std::string> lines;
    SpectrumReport(*spectrum_, name_, lines);
    AppendQuantReport(*this, lines);
    for (const std::string& l : lines) ui_.AppendPrint(l + "\n");
}

void SpectrumFrameModel::PrintComponent() {
    std::vector<std::string> lines;
    ComponentBase& c = Current();
    if (c.IsRoot())
        SpectrumReport(*spectrum_, name_, lines);
    else
        c.GetInfo(lines);
    for (const std::string& l : lines) ui_.AppendPrint(l + "\n");
}

void SpectrumFrameModel::ExportPlotFile() {
    std::string path;
    if (Executing()) {
        path = Batch().ReadText();
    } else {
        auto chosen = ui_.FileChoice("Export the plot", resultDirectory, "plot.png", "png",
                                     "PNG (*.png)|*.png|SVG (*.svg)|*.svg|PDF (*.pdf)|*.pdf", true);
        if (!chosen) return;
        path = *chosen;
    }
    if (path.empty()) {
        if (Executing()) Refuse("No file named to export the plot to");
        return;
    }
    if (const std::string recording = Batch().RecordingAt(path); !recording.empty()) {
        Refuse("Cannot write " + path + " over " + recording);
        return;
    }
    ExportResult r = ExportSpectrumPlot(path, *spectrum_);
    if (!r.ok) {
        Refuse(r.error.empty() ? "Cannot export the plot" : r.error);
        return;
    }
    Record(kIdExportPlot, {path});
}

// A result file that could not be written is refused and not recorded.
void SpectrumFrameModel::SaveComponentTable() {
    std::string problem;
    if (Spectrum1Dim* s = Data(); s && !WriteComponentTable(*s, ResultPath(resultDirectory, "comps.dat"), &problem))
        return Refuse(problem);
    Record(kIdSaveComponents);
}

void SpectrumFrameModel::SaveParameterFile() {
    std::string problem;
    if (!WriteParameterFile(*spectrum_, Menus(), ResultPath(resultDirectory, "params.lrn"), &problem))
        return Refuse(problem);
    Record(kIdSaveParameters);
}

void SpectrumFrameModel::SavePeakTable() {
    std::vector<std::string> rows;
    std::string problem;
    if (Spectrum1Dim* s = Data();
        s && !WritePeakTable(*s, Menus(), ResultPath(resultDirectory, "peaks.dat"), &rows, &problem))
        return Refuse(problem);
    for (const std::string& r : rows) ui_.AppendLog(r + "\n");
    Record(kIdSavePeaks);
}

// ------------------------------------------------------ component commands

void SpectrumFrameModel::Navigate(int id) {
    const int n = static_cast<int>(spectrum_->CurrentComponents().size());
    const int cur = CurrentIndex();
    switch (id) {
        case kIdRoot: SetCurrentIndex(0); break;
        case kIdLast: SetCurrentIndex(n - 1); break;
        case kIdNext: SetCurrentIndex((cur + 1) % n); break;
        case kIdPrevious: SetCurrentIndex((cur - 1 + n) % n); break;
        default: return;
    }
    Record(id);
    RefreshView();
}

void SpectrumFrameModel::SelectComponent() {
    auto& list = spectrum_->CurrentComponents();
    int index = -1;
    long w = 0;
    if (Executing()) {
        w = Batch().ReadInt();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->WindowNumber == w) index = static_cast<int>(i);
    } else {
        std::vector<std::string> entries;
        for (const auto& c : list) entries.push_back("(" + std::to_string(c->WindowNumber) + "): " + c->Label);
        index = ui_.SingleChoice("Available components", "Component selection dialog", entries, CurrentIndex());
    }
    if (index < 0 || index >= static_cast<int>(list.size())) {
        // A typo in a batch (20 for 2) must not leave the next command on another window.
        if (Executing()) Refuse("No component with window number " + std::to_string(w));
        return;
    }
    SetCurrentIndex(index);
    Record(kIdSelectComponent, {std::to_string(list[index]->WindowNumber)});
    RefreshView();
}

void SpectrumFrameModel::NewComponent() {
    Spectrum1Dim* s = Data();
    if (s) s->EnsureEnvelope();
    auto& list = spectrum_->CurrentComponents();
    int number;
    if (Executing()) {
        const long read = Batch().ReadInt();
        if (read <= 0 || read > 32767) {  // 0 is the root's; window numbers are 16-bit
            Refuse("Window numbers run from 1 to 32767");
            return;
        }
        number = static_cast<int>(read);
        // Window numbers are unique: an existing window is made current
        // (this is how a saved parameter file reaches its windows).
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->WindowNumber == number) {
                SetCurrentIndex(static_cast<int>(i));
                Record(kIdNewComponent, {std::to_string(number)});
                RefreshView();
                return;
            }
        }
    } else {
        number = FreeWindowNumber(*spectrum_);
    }
    std::unique_ptr<ComponentBase> fresh;
    if (s)
        fresh = std::make_unique<Component1Dim>(spectrum_.get(), number, "Empty");
    else
        fresh = std::make_unique<Component2Dim>(spectrum_.get(), number, "Empty");
    const int at = CurrentIndex() + 1;
    list.insert(list.begin() + at, std::move(fresh));
    SetCurrentIndex(at);
    Record(kIdNewComponent, {std::to_string(number)});
    RefreshView();
}

void SpectrumFrameModel::DeleteComponent() {
    ComponentBase& c = Current();
    if (c.IsRoot()) {
        Refuse("Cannot remove root component");
        return;
    }
    if (c.IsMaster()) {
        Refuse("Cannot remove a master component");
        return;
    }
    if (!Executing() && Confirm(ui_, 1, "Delete component '" + c.Label + "'?") != Answer::Ok) return;
    RemoveComponent(*spectrum_, CurrentIndex());
    if (Component1Dim* now = Current1D()) now->FitAxesToData();
    Record(kIdDeleteComponent);
    RefreshView();
}

void SpectrumFrameModel::SubtractComponent() {
    ComponentBase& c = Current();
    if (c.ComponentClass == ClassEmpty || c.IsRoot()) {  // the entry is disabled then
        if (Executing()) Refuse("Nothing to subtract in this component");
        return;
    }
    Spectrum1Dim* s = Data();
    if (s && c.Contributes) {
        for (int ch = std::max(0, c.FirstChannel); ch <= c.LastChannel && ch < s->PointCount; ++ch)
            s->SetCount(ch, s->GetCount(ch) - c.GetValue(ch));
    }
    // Links of a subtracted master are released: its slaves keep the values
    // they show.
    RemoveComponent(*spectrum_, CurrentIndex());
    Record(kIdSubtract);
    AfterDataChange();
}

void SpectrumFrameModel::LabelComponent() {
    ComponentBase& c = Current();
    std::string label;
    if (Executing()) {
        label = Batch().ReadText();
    } else {
        auto answer = ui_.TextEntry("Component label setting", "Type in new label", c.Label);
        if (!answer) return;
        label = *answer;
    }
    // A '|' would split the recorded line into further fields on replay.
    if (label.find('|') != std::string::npos) {
        Refuse("A label must not contain '|'");
        return;
    }
    c.Label = label;
    Record(kIdLabel, {label});
    RefreshView();
}

void SpectrumFrameModel::AdjustComponent() {
    ComponentBase& c = Current();
    if (!c.HasParameters()) {
        Refuse("Nothing can be adjusted");
        return;
    }
    const std::string path = Batch().MenuPath(this, kIdAdjust);
    if (Executing()) {
        const long index = Batch().ReadInt();
        if (index < 0 || index >= c.Count()) {
            Refuse("No parameter #" + std::to_string(index) + " in this component");
            return;
        }
        // Read into a copy: a refused answer leaves the component as it was.
        Parameter read = c[static_cast<int>(index)];
        if (const std::string problem = read.ReadParameterFromBatch(); !problem.empty()) {
            Refuse(problem);
            return;
        }
        RemoveFromEnvelope(c);
        c[static_cast<int>(index)] = read;
        c.SetModified(true);
        AddToEnvelope(c);
        // The line that was carried out, so that a replay of the log adjusts too.
        c.RecordParameter(path, static_cast<int>(index));
        RefreshView();
        return;
    }
    ComponentHost host(c, *this);
    if (c.Adjust(ui_, IsOneDim() ? &host : nullptr) == DialogOk) c.RecordParameters(path);
    RefreshView();
}

void SpectrumFrameModel::CreateOfClass(int id) {
    Component1Dim* c = Current1D();
    if (!c) {
        NotImplemented();  // two-dimensional components hold no function
        return;
    }
    int cls = ClassBackground;
    if (id == kIdPeak) cls = ClassPeak;
    if (id == kIdMultiLine) cls = ClassMultiline;
    if (id == kIdTail) cls = ClassTail;
    const std::vector<Component1Dim*> prototypes = KindPrototypes(cls);
    if (prototypes.empty()) {
        NotImplemented();
        return;
    }
    if (Data()) Data()->EnsureEnvelope();
    c->CreateComponent(prototypes, ui_);
    RefreshView();
}

void SpectrumFrameModel::AttachSupplement(int id) {
    const int cls = id == kIdLinkMultiLine ? ClassMultiline : ClassTail;
    auto& list = spectrum_->CurrentComponents();
    ComponentBase& s = Current();
    ComponentBase* a = nullptr;
    if (Executing()) {
        const int w = Batch().ReadInt();
        a = FindComponentByWindow(*spectrum_, w);
        if (a && a->ComponentClass != cls) a = nullptr;
        if (!a) {
            Refuse(std::string(cls == ClassMultiline ? "No multiline" : "No tail") +
                   " with window number " + std::to_string(w));
            return;
        }
    } else {
        std::vector<ComponentBase*> candidates;
        std::vector<std::string> labels;
        for (auto& c : list)
            if (c->ComponentClass == cls) {
                candidates.push_back(c.get());
                labels.push_back(c->Label);
            }
        const int k = cls == ClassMultiline
                          ? ui_.SingleChoice("Available multilines", "Multiline selection dialog", labels, 0)
                          : ui_.SingleChoice("Available tails", "Tail selection dialog", labels, 0);
        if (k < 0 || k >= static_cast<int>(candidates.size())) return;
        a = candidates[static_cast<std::size_t>(k)];
    }
    if (!a) return;
    // A component acting on itself, or on something it depends on, would
    // recompute in a circle.
    std::vector<wxParameters*> seen;
    if (DependsOn(&s, a, seen)) {
        ui_.Message("Link error", "Must not link in a circle", Icon::None, false);
        return;
    }
    RemoveFromEnvelope(s);
    s.Attachments.push_back(a);
    s.SetModified(true);
    a->Dependents.push_back(&s);
    AddToEnvelope(s);
    Record(id, {std::to_string(a->WindowNumber)});
    RefreshView();
}

void SpectrumFrameModel::LinkParameter() {
    ComponentBase& slaveSet = Current();
    if (!slaveSet.HasParameters()) {
        Refuse("No parameters to link");
        return;
    }
    auto listEntry = [](const Parameter& p) {
        std::string e = p.Name;
        if (p.Master) {
            const Parameter* m = p.MasterParameter();
            e += std::string("->(") + p.LinkMark() + ")" + p.Master->GetLabel() + "/" + (m ? m->Name : "");
        }
        return e;
    };
    const bool batch = Executing();
    int slave;
    if (batch) {
        slave = static_cast<int>(Batch().ReadInt());
        if (slave < 0 || slave >= slaveSet.Count()) {
            ui_.Message("Link error", "No such slave parameter", Icon::None, false);
            return;
        }
    } else {
        std::vector<std::string> entries;
        for (const Parameter& p : slaveSet.Parameters) entries.push_back(listEntry(p));
        slave = ui_.SingleChoice(slaveSet.Label, "Select slave parameter of", entries, 0);
        if (slave < 0 || slave >= slaveSet.Count()) return;
    }
    static const char marks[] = {'@', '=', '+', '*'};
    int mode = 0;
    if (batch) {
        const std::string field = Batch().ReadText();
        mode = -1;
        for (int m = 0; m < 4; ++m)
            if (!field.empty() && field[0] == marks[m]) mode = m;
        if (mode < 0) {
            ui_.Message("Link error", "Link mode must be one of @ = + *", Icon::None, false);
            return;
        }
    } else {
        mode = ui_.SingleChoice("Available link modes", "Select link mode",
                                {"@ No link", "= Replace", "+ Add", "* Multiply"}, 0);
        if (mode < 0 || mode > 3) return;
    }

    ComponentBase* masterSet = nullptr;
    int masterIndex = 0;
    int datasetEntry = -1;
    if (mode != 0) {
        // Candidate components: this spectrum's, or a chosen dataset's of any
        // open spectrum in the modes that span spectra.
        SpectrumBase::ComponentList* candidates = &spectrum_->CurrentComponents();
        if (Settings().EvaluationMode >= 2) {
            std::vector<std::string> entries;
            std::vector<SpectrumBase::ComponentList*> lists;
            for (SpectrumFrameModel* f : OpenFrames())
                for (int d = 0; d < f->Spectrum().DatasetCount; ++d) {
                    entries.push_back(f->Name() + "/" + std::to_string(d));
                    lists.push_back(&f->Spectrum().ComponentLists[static_cast<std::size_t>(d)]);
                }
            datasetEntry = batch ? static_cast<int>(Batch().ReadInt())
                                 : ui_.SingleChoice("Available datasets", "Select dataset", entries, 0);
            if (datasetEntry < 0 || datasetEntry >= static_cast<int>(lists.size())) {
                if (batch) ui_.Message("Link error", "No such dataset", Icon::None, false);
                return;
            }
            candidates = lists[static_cast<std::size_t>(datasetEntry)];
        }
        if (batch) {
            const long w = Batch().ReadInt();
            for (auto& c : *candidates)
                if (c->WindowNumber == w) masterSet = c.get();
            if (!masterSet) {
                ui_.Message("Link error", "No master component with that window number", Icon::None, false);
                return;
            }
            masterIndex = static_cast<int>(Batch().ReadInt());
        } else {
            std::vector<std::string> entries;
            int initial = 0;
            for (std::size_t i = 0; i < candidates->size(); ++i) {
                entries.push_back(std::to_string((*candidates)[i]->WindowNumber) + " " + (*candidates)[i]->Label);
                if ((*candidates)[i].get() == &slaveSet) initial = static_cast<int>(i);
            }
            const int k = ui_.SingleChoice("Available components", "Select master component", entries, initial);
            if (k < 0 || k >= static_cast<int>(candidates->size())) return;
            masterSet = (*candidates)[static_cast<std::size_t>(k)].get();
            std::vector<std::string> params;
            for (const Parameter& p : masterSet->Parameters) params.push_back(listEntry(p));
            masterIndex = ui_.SingleChoice(masterSet->Label, "Select master parameter of", params,
                                           std::min(slave, std::max(0, masterSet->Count() - 1)));
            if (masterIndex < 0) return;
        }
        if (masterIndex < 0 || masterIndex >= masterSet->Count()) {  // refused as SetLink would
            if (batch) ui_.Message("Link error", "No such master parameter", Icon::None, false);
            return;
        }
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
    if (!slaveSet[slave].SetLink(masterSet, masterIndex, mode, &slaveSet)) {
        ui_.Message("Link error", "This link cannot be made", Icon::None, false);
        return;
    }

    std::string line = Batch().MenuPath(this, kIdLinkParameter) + "|" + std::to_string(slave) + "|" + marks[mode];
    if (Settings().EvaluationMode >= 2 && datasetEntry >= 0) line += "|" + std::to_string(datasetEntry);
    if (mode != 0) line += "|" + std::to_string(masterSet->WindowNumber) + "|" + std::to_string(masterIndex);
    Batch().RecordLine(line);
    RefreshView();
}

// -------------------------------------------------------- display commands

void SpectrumFrameModel::ToggleAllComponents() {
    Component1Dim* c = Current1D();
    if (!c) return;
    const bool on = Executing() ? Batch().ReadInt() != 0 : !c->AllComponents;
    c->AllComponents = on;
    Check(kIdAllComponents, on);
    Record(kIdAllComponents, {on ? "1" : "0"});
    if (c->IsRoot()) ui_.Redraw(this);
}

void SpectrumFrameModel::ToggleTextMode() {
    ComponentBase& c = Current();
    const bool on = Executing() ? Batch().ReadInt() != 0 : !c.TextMode;
    c.TextMode = on;
    Check(kIdTextMode, on);
    Record(kIdTextMode, {on ? "1" : "0"});
    ui_.Redraw(this);
}

void SpectrumFrameModel::Markers() {
    Component1Dim* c = Current1D();
    Spectrum1Dim* s = Data();
    if (!c || !s || s->PointCount < 1) return;
    double left, right;
    if (Executing()) {
        left = Batch().ReadReal();
        right = Batch().ReadReal();
        if (!std::isfinite(left) || !std::isfinite(right)) {
            Refuse("Marker energies must be finite");
            return;
        }
    } else {
        const int last = s->PointCount - 1;
        const double d = last > 0 ? std::fabs(c->GetEnergy(0) - c->GetEnergy(1)) : 1.0;
        const AxisCalibration& ea = s->EnergyAxis;
        wxParameters set(2, "Component markers");
        set.DefineParameter(0, {.Name = "Left marker", .Value = c->GetEnergy(c->FirstMarker),
                                .Low = c->GetEnergy(0), .High = c->GetEnergy(last), .Step = d, .DiffBase = d,
                                .Width = ea.Width, .Precision = ea.Precision, .Flags = FixedLow | FixedHigh});
        set.DefineParameter(1, {.Name = "Right marker", .Value = c->GetEnergy(c->LastMarker),
                                .Low = c->GetEnergy(0), .High = c->GetEnergy(last), .Step = d, .DiffBase = d,
                                .Width = ea.Width, .Precision = ea.Precision, .Flags = FixedLow | FixedHigh});
        if (ui_.AdjustParameters(set, nullptr, "Adjust marker positions") != DialogOk) return;
        left = set[0].Value;
        right = set[1].Value;
    }
    int first = ChannelOfShownEnergy(left), last = ChannelOfShownEnergy(right);
    if (first > last) std::swap(first, last);
    c->FirstMarker = first;
    c->LastMarker = last;
    Record(kIdMarker, {EnergyText(first), EnergyText(last)});
    ui_.Redraw(this);
}

void SpectrumFrameModel::Zoom() {
    Component1Dim* c = Current1D();
    Spectrum1Dim* s = Data();
    if (!c || !s || s->PointCount < 1) return;
    if (c->IsRoot()) {
        Refuse("Cannot zoom root window");
        return;
    }
    const int lastChannel = s->PointCount - 1;
    double v[4];
    if (Executing()) {
        for (double& x : v) x = Batch().ReadReal();
        // The limits are kept as float.
        if (!AllFinite(v, std::numeric_limits<float>::max())) {
            Refuse("Zooming limits must be finite");
            return;
        }
        int first = ChannelOfShownEnergy(v[0]), last = ChannelOfShownEnergy(v[1]);
        if (first > last) std::swap(first, last);
        c->FirstMarker = first;
        c->LastMarker = last;
        // A zoom line names the range to show; repeating it (as the recorded
        // creation of a component does) must not toggle back to the whole.
        c->FirstShown = first;
        c->LastShown = last;
    } else {
        const double d = lastChannel > 0 ? std::fabs(c->GetEnergy(0) - c->GetEnergy(1)) : 1.0;
        const AxisCalibration& ea = s->EnergyAxis;
        const AxisCalibration& ca = s->CountAxis;
        const double lo = s->MinCount(0, lastChannel, false), hi = s->MaxCount(0, lastChannel, false);
        wxParameters set(4, "Component zooming");
        set.DefineParameter(0, {.Name = "Left energy", .Value = c->EnergyAxisStart, .Low = c->GetEnergy(0),
                                .High = c->GetEnergy(lastChannel), .Step = d, .DiffBase = d,
                                .Width = ea.Width, .Precision = ea.Precision, .Flags = FixedLow | FixedHigh});
        set.DefineParameter(1, {.Name = "Right energy", .Value = c->EnergyAxisEnd, .Low = c->GetEnergy(0),
                                .High = c->GetEnergy(lastChannel), .Step = d, .DiffBase = d,
                                .Width = ea.Width, .Precision = ea.Precision, .Flags = FixedLow | FixedHigh});
        set.DefineParameter(2, {.Name = "Bottom count", .Value = c->IntensityAxisStart, .Low = lo, .High = hi,
                                .Step = 10 * s->MinCountStep, .DiffBase = s->MinCountStep, .Width = ca.Width,
                                .Precision = ca.Precision, .Flags = FixedLow | FixedHigh});
        set.DefineParameter(3, {.Name = "Top count", .Value = c->IntensityAxisEnd, .Low = lo, .High = hi,
                                .Step = 10 * s->MinCountStep, .DiffBase = s->MinCountStep, .Width = ca.Width,
                                .Precision = ca.Precision, .Flags = FixedLow | FixedHigh});
        if (ui_.AdjustParameters(set, nullptr, "Adjust zooming limits") != DialogOk) return;
        for (int i = 0; i < 4; ++i) v[i] = set[i].Value;
        if (c->FirstMarker == c->FirstShown && c->LastMarker == c->LastShown) {
            c->FirstShown = 0;
            c->LastShown = lastChannel;
        } else {
            c->FirstShown = c->FirstMarker;
            c->LastShown = c->LastMarker;
        }
    }
    if (v[0] > v[1]) std::swap(v[0], v[1]);
    if (v[2] > v[3]) std::swap(v[2], v[3]);
    c->ComputeAxes(v[0], v[2], v[1], v[3]);
    // The shown range's energies, so that a replay shows the same channels.
    const AxisCalibration& ca = s->CountAxis;
    Record(kIdZoom, {EnergyText(c->FirstShown), EnergyText(c->LastShown),
                     FormatNumber(v[2], ca.Precision, ca.Width, false),
                     FormatNumber(v[3], ca.Precision, ca.Width, false)});
    ui_.Redraw(this);
}

int AxisScaleChoice(std::uint16_t flags) {
    switch (flags & axisflags::ScaleMask) {
        case 2: return 1;
        case 3: return 2;
        case 1: return 3;
        default: return 0;
    }
}

std::uint16_t AxisScaleBits(int choice) {
    static const std::uint16_t bits[] = {0, 2, 3, 1};
    return choice >= 0 && choice < 4 ? bits[choice] : 0;
}

void SpectrumFrameModel::AxisMode() {
    Component1Dim* c = Current1D();
    ComponentBase& base = Current();
    std::uint16_t e = base.DisplayFlags;
    std::uint16_t i = c ? c->IntensityAxisFlags : 0;
    if (Executing()) {
        const int energyFlags = Batch().ReadInt(), intensityFlags = Batch().ReadInt();
        if (energyFlags < 0 || energyFlags > 0xFFFF || intensityFlags < 0 || intensityFlags > 0xFFFF) {
            Refuse("Axis flags must be from 0 to 0xffff");
            return;
        }
        e = static_cast<std::uint16_t>(energyFlags);
        i = static_cast<std::uint16_t>(intensityFlags);
    } else {
        const bool ok = ui_.ChooseAxisMode(e, i);
        if (!ok) {
            ui_.Redraw(this);
            return;
        }
    }
    base.DisplayFlags = e;
    if (c) c->IntensityAxisFlags = i;
    Record(kIdAxisMode, {FormatHex(e), FormatHex(i)});
    ui_.Redraw(this);
}

void SpectrumFrameModel::AxisRange() {
    Component1Dim* c = Current1D();
    if (!c) return;
    double v[4];
    if (Executing()) {
        for (double& x : v) x = Batch().ReadReal();
        // The limits are kept as float.
        if (!AllFinite(v, std::numeric_limits<float>::max())) {
            Refuse("Axis limits must be finite");
            return;
        }
    } else {
        wxParameters set(4, "Component axes size");
        auto define = [&](int k, const char* name, double value, double low, double high, double start,
                          double end) {
            const double step = std::fabs(end - start) * 0.01;
            set.DefineParameter(k, {.Name = name, .Value = value, .Low = low, .High = high, .Step = step,
                                    .DiffBase = step * 0.1, .Width = 7, .Precision = 3});
        };
        const double es = c->EnergyAxisStart, ee = c->EnergyAxisEnd;
        const double is = c->IntensityAxisStart, ie = c->IntensityAxisEnd;
        define(0, "E minimum", es, es * 0.5, ee, es, ee);
        define(1, "E maximum", ee, es, ee * 2, es, ee);
        define(2, "C minimum", is, is * 0.5, ie, is, ie);
        define(3, "C maximum", ie, is, ie * 2, is, ie);
        if (ui_.AdjustParameters(set, nullptr, "Adjust display axes") != DialogOk) return;
        for (int k = 0; k < 4; ++k) v[k] = set[k].Value;
    }
    c->EnergyAxisStart = static_cast<float>(v[0]);
    c->EnergyAxisEnd = static_cast<float>(v[1]);
    c->IntensityAxisStart = static_cast<float>(v[2]);
    c->IntensityAxisEnd = static_cast<float>(v[3]);
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    const AxisCalibration& ca = spectrum_->CountAxis;
    Record(kIdAxisRange, {FormatNumber(v[0], ea.Precision, ea.Width, false),
                          FormatNumber(v[1], ea.Precision, ea.Width, false),
                          FormatNumber(v[2], ca.Precision, ca.Width, false),
                          FormatNumber(v[3], ca.Precision, ca.Width, false)});
    ui_.Redraw(this);
}

// ------------------------------------------------------- excitation energy

double SpectrumFrameModel::AdjustXEnergy(double energy) {
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    wxParameters set(1, "Energy of excitation");
    set.DefineParameter(0, {.Name = "X energy", .Value = energy < 0 ? 100 : energy, .Low = 0.001,
                            .High = 100000, .Step = 0.001, .DiffBase = 0.001, .Width = ea.Width,
                            .Precision = ea.Precision,
                            .Flags = FixedLow | FixedHigh | FixedStep | FixedDiffBase});
    if (ui_.AdjustParameters(set, nullptr, "Adjust") != DialogOk) return energy;
    return set[0].Value;
}


void SpectrumFrameModel::AdjustXEnergyCommand() {
    Component1Dim* c = Current1D();
    if (!c) return;
    double e;
    if (Executing()) {
        e = Batch().ReadReal();
        if (!ExcitationInRange(e)) return Refuse(kExcitationRange);
    } else {
        const double before = c->Excitation;
        e = AdjustXEnergy(before);
        if (e == before) return;  // cancelled
    }
    c->Excitation = static_cast<float>(e);
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    Record(kIdAdjustXEnergy, {FormatNumber(e, ea.Precision, ea.Width, false)});
    c->FitAxesToData();
    RefreshView();
}

void SpectrumFrameModel::SelectXEnergy() {
    Component1Dim* c = Current1D();
    if (!c) return;
    double e;
    if (Executing()) {
        e = Batch().ReadReal();
        if (!ExcitationInRange(e)) return Refuse(kExcitationRange);
    } else {
        std::vector<std::string> names{"None", "Continuous"};
        std::vector<double> energies;
        for (const XSourceEntry& x : XSources()) {
            names.push_back(x.name);
            energies.push_back(x.energy);
        }
        const double current = c->Excitation;
        int initial = current >= 0 ? 1 : 0;
        if (current >= 0)
            for (std::size_t k = 0; k < energies.size(); ++k)
                if (std::fabs(energies[k] - current) < 1e-4 * std::fabs(current)) {
                    initial = static_cast<int>(k) + 2;
                    break;
                }
        const int k = ui_.SingleChoice("Available eXcitation sources", "Select X energy dialog", names, initial);
        if (k < 0) return;
        if (k == 0)
            e = -1;
        else if (k == 1)
            e = AdjustXEnergy(current);
        else
            e = energies[static_cast<std::size_t>(k - 2)];
    }
    c->Excitation = static_cast<float>(e);
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    Record(kIdSelectXEnergy, {FormatNumber(e, ea.Precision, ea.Width, false)});
    c->FitAxesToData();
    RefreshView();
}

void SpectrumFrameModel::BindingScale() {
    ComponentBase& c = Current();
    const bool on = Executing() ? Batch().ReadInt() != 0 : (c.ScaleFlags & ScaleFlagBinding) == 0;
    if (on)
        c.ScaleFlags |= ScaleFlagBinding;
    else
        c.ScaleFlags &= ~ScaleFlagBinding;
    Check(kIdBindingEnergyScale, on);
    Record(kIdBindingEnergyScale, {on ? "1" : "0"});
    if (Component1Dim* c1 = Current1D()) c1->FitAxesToData();
    RefreshView();
}

void SpectrumFrameModel::ConfigureXSource() {
    Component1Dim* c = Current1D();
    if (!c) return;
    ComponentHost host(*c, *this);
    // The dialog records its own Insert and Delete lines.
    if (!ConfigureXSourceOf(*c, ui_, this, &host)) {
        Refuse("Current component is no X source");
        return;
    }
    RefreshView();
}

void PrepareSpectrumCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKinds();
    InstallSpectrumReport();
}

std::vector<std::unique_ptr<SpectrumFrameModel>> OpenSpectrumFrames(const std::string& path, Ui& ui,
                                                                    CommandFrame* parent) {
    PrepareSpectrumCommands();
    std::vector<std::unique_ptr<SpectrumFrameModel>> frames;
    LoadOutcome outcome = LoadSpectrumFile(path, &ui);
    if (!outcome.Ok) return frames;
    for (LoadedSpectrum& loaded : outcome.Spectra) {
        if (!loaded.Spectrum) continue;
        frames.push_back(std::make_unique<SpectrumFrameModel>(std::move(loaded.Spectrum), loaded.Name, ui, parent));
    }
    if (!frames.empty()) {
        CommandFrame* where = parent ? parent : frames.front().get();
        Batch().Record(where, kIdSpectrumLoad, {LoadBatchAnswer(path)});
    }
    for (auto& f : frames) f->RefreshView();
    return frames;
}

}  // namespace kiv
