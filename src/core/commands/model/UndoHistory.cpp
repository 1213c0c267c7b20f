#include "commands/model/UndoHistory.h"

#include "batch/BatchProcessor.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "menus/CommandIds.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

namespace {

ModelSnapshot::Window WindowOf(const ComponentBase& c) {
    ModelSnapshot::Window w{};
    w.label = c.Label;
    for (const Parameter& p : c.Parameters)
        w.parameters.push_back({p.Value, p.LowLimit, p.HighLimit, p.Step, p.DiffBase, p.Flags});
    w.firstShown = c.FirstShown;
    w.lastShown = c.LastShown;
    w.energyStart = c.EnergyAxisStart;
    w.energyEnd = c.EnergyAxisEnd;
    w.displayFlags = c.DisplayFlags;
    w.scaleFlags = c.ScaleFlags;
    w.textMode = c.TextMode;
    if (const Component1Dim* one = c.As1Dim()) {
        w.firstMarker = one->FirstMarker;
        w.lastMarker = one->LastMarker;
        w.intensityStart = one->IntensityAxisStart;
        w.intensityEnd = one->IntensityAxisEnd;
        w.intensityFlags = one->IntensityAxisFlags;
        w.allComponents = one->AllComponents;
    }
    return w;
}

void PutBack(ComponentBase& c, const ModelSnapshot::Window& w) {
    c.Label = w.label;
    for (std::size_t i = 0; i < w.parameters.size() && i < c.Parameters.size(); ++i) {
        Parameter& p = c.Parameters[i];
        const ModelSnapshot::Numbers& n = w.parameters[i];
        p.Value = n.value;
        p.LowLimit = n.low;
        p.HighLimit = n.high;
        p.Step = n.step;
        p.DiffBase = n.diffBase;
        p.Flags = n.flags;
    }
    c.SetModified(true);
    c.FirstShown = w.firstShown;
    c.LastShown = w.lastShown;
    c.EnergyAxisStart = w.energyStart;
    c.EnergyAxisEnd = w.energyEnd;
    c.DisplayFlags = w.displayFlags;
    c.ScaleFlags = w.scaleFlags;
    c.TextMode = w.textMode;
    if (Component1Dim* one = c.As1Dim()) {
        one->FirstMarker = w.firstMarker;
        one->LastMarker = w.lastMarker;
        one->IntensityAxisStart = w.intensityStart;
        one->IntensityAxisEnd = w.intensityEnd;
        one->IntensityAxisFlags = w.intensityFlags;
        one->AllComponents = w.allComponents;
    }
}

// Runs lines on the model as a batch file would; they are recorded as they run.
bool Run(SpectrumFrameModel& model, std::vector<std::string> lines) {
    BatchProcessor& batch = model.GetBatch();
    CommandFrame* target = batch.Target();
    batch.SetTarget(&model);
    const bool pushed = batch.PushInput("undo", std::move(lines));
    for (int guard = 0; pushed && batch.Executing() && guard < 100000; ++guard) batch.Step();
    batch.SetTarget(target ? target : &model);
    return pushed;
}

}  // namespace

ModelSnapshot TakeSnapshot(SpectrumFrameModel& model) {
    ModelSnapshot s;
    SpectrumBase& spectrum = model.Spectrum();
    s.dataset = spectrum.CurrentDataset;
    s.current = model.CurrentIndex();
    if (spectrum.ComponentLists.empty()) return s;
    s.lines = ParameterFileLines(spectrum, model.Menus());
    for (const auto& c : spectrum.CurrentComponents())
        if (c) s.windows.push_back(WindowOf(*c));
    if (Spectrum1Dim* one = model.Data()) {
        s.counts.assign(one->Counts(), one->Counts() + one->PointCount);
        s.uncertainties.assign(one->Uncertainties(), one->Uncertainties() + one->PointCount);
    }
    return s;
}

bool RestoreSnapshot(SpectrumFrameModel& model, const ModelSnapshot& s) {
    if (model.GetBatch().Executing()) return false;
    SpectrumBase& spectrum = model.Spectrum();
    if (spectrum.ComponentLists.empty()) return false;
    if (spectrum.CurrentDataset != s.dataset) spectrum.SelectDataset(s.dataset);

    // Counts first: the components are computed on them.
    Spectrum1Dim* one = model.Data();
    if (one && int(s.counts.size()) == one->PointCount) {
        for (int j = 0; j < one->PointCount; ++j) {
            one->SetCount(j, s.counts[std::size_t(j)]);
            one->SetUncertainty(j, s.uncertainties[std::size_t(j)]);
        }
    }
    // Every window but the root goes, the last first, with the lines that
    // say so; then the parameter file's lines build the snapshot's windows.
    const std::string select = model.GetBatch().MenuPath(&model, kIdSelectComponent) + "|";
    const std::string remove = model.GetBatch().MenuPath(&model, kIdDeleteComponent);
    for (int i = int(spectrum.CurrentComponents().size()) - 1; i >= 1; --i) {
        model.GetBatch().RecordLine(select + std::to_string(spectrum.CurrentComponents()[std::size_t(i)]->WindowNumber));
        RemoveComponent(spectrum, i);
        model.GetBatch().RecordLine(remove);
    }
    std::vector<std::string> lines;
    for (const std::string& l : s.lines)
        if (!l.empty() && l[0] != '#') lines.push_back(l);
    if (!lines.empty()) Run(model, std::move(lines));

    auto& list = spectrum.CurrentComponents();
    const bool complete = list.size() == s.windows.size();
    for (std::size_t i = 0; i < list.size() && i < s.windows.size(); ++i) {
        if (!list[i]) continue;
        RemoveFromEnvelope(*list[i]);
        PutBack(*list[i], s.windows[i]);
        AddToEnvelope(*list[i]);
    }
    if (one) RebuildEnvelope(*one);
    if (s.current >= 0 && s.current < int(list.size())) {
        model.SetCurrentIndex(s.current);
        model.GetBatch().RecordLine(select + std::to_string(list[std::size_t(s.current)]->WindowNumber));
    }
    model.RefreshView();
    return complete;
}

void UndoHistory::Begin(SpectrumFrameModel& model) {
    if (open_++ == 0) before_ = TakeSnapshot(model);
}

void UndoHistory::End(SpectrumFrameModel& model) {
    if (open_ == 0 || --open_ > 0) return;
    ModelSnapshot after = TakeSnapshot(model);
    if (after == before_) return;
    undo_.push_back(std::move(before_));
    if (undo_.size() > kDepth) undo_.pop_front();
    redo_.clear();
}

bool UndoHistory::Undo(SpectrumFrameModel& model) {
    if (undo_.empty() || model.GetBatch().Executing()) return false;
    ModelSnapshot now = TakeSnapshot(model);
    const bool ok = RestoreSnapshot(model, undo_.back());
    undo_.pop_back();
    redo_.push_back(std::move(now));
    return ok;
}

bool UndoHistory::Redo(SpectrumFrameModel& model) {
    if (redo_.empty() || model.GetBatch().Executing()) return false;
    ModelSnapshot now = TakeSnapshot(model);
    const bool ok = RestoreSnapshot(model, redo_.back());
    redo_.pop_back();
    undo_.push_back(std::move(now));
    return ok;
}

}  // namespace kiv
