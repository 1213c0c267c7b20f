/*
 * Undoes and redoes model changes by replaying command lines instead of copying objects back.
 * TakeSnapshot describes the current dataset as batch lines, together with window values and a
 * copy of the spectrum data for comparison. RestoreSnapshot deletes every window but the root and
 * runs those lines through the batch processor. Begin and End must be paired around a change; the
 * outermost End stores the earlier snapshot if the model differs. Undo and Redo then pass
 * snapshots between the two stacks.
 */
#include "commands/model/UndoHistory.h"

#include "batch/BatchProcessor.h"
#include "batch/Fields.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

namespace {

ModelSnapshot::Window WindowOf(const ComponentBase& c) {
    // The braces give the one-dimensional fields defined values even for a component without
    // As1Dim, so comparing two snapshots never reads unset ones. A restore uses only the number of
    // these windows; their contents come back through the lines.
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

// Runs lines on the model as a batch file would; they are recorded as they run.
bool Run(SpectrumFrameModel& model, std::vector<std::string> lines) {
    if (lines.empty()) return true;
    BatchProcessor& batch = model.GetBatch();
    // The batch's own target is put back after the run; if it had none, the model stays its
    // target.
    CommandFrame* target = batch.Target();
    batch.SetTarget(&model);
    // The problem list may already hold entries from earlier runs, so success means that it has
    // not grown.
    const std::size_t problems = batch.Problems().size();
    const bool pushed = batch.PushInput("undo", std::move(lines));
    // The lines are stepped through to the end before Run returns, as the callers look at the
    // model straight afterwards. The guard bounds the loop at 100000 steps.
    for (int guard = 0; pushed && batch.Executing() && guard < 100000; ++guard) batch.Step();
    batch.SetTarget(target ? target : &model);
    return pushed && batch.Problems().size() == problems;
}

// Lines that put back what a window shows: its scale, zoom, markers, axes
// and text mode, each only where its command exists in the frame's menus.
void DisplayLines(const SpectrumFrameModel& model, const ComponentBase& c, std::vector<std::string>& lines) {
    const MenuBar& bar = model.Menus();
    auto line = [&](int id, const std::vector<std::string>& answers) {
        std::string l = MenuPath(bar, id);
        if (l.empty()) return;
        for (const std::string& a : answers) l += "|" + a;
        lines.push_back(std::move(l));
    };
    // The selecting line has to come first, because the lines after it act on the current window.
    line(c.IsRoot() ? kIdRoot : kIdSelectComponent, c.IsRoot() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{std::to_string(c.WindowNumber)});
    line(kIdBindingEnergyScale, {(c.ScaleFlags & ScaleFlagBinding) ? "1" : "0"});
    if (const Component1Dim* one = c.As1Dim(); one && one->Spectrum) {
        auto energy = [&](int channel) { return RecordedNumber(one->GetEnergy(channel)); };
        // The root gets no zoom line; UpdateComponentMenus disables that command for it.
        if (!c.IsRoot())
            line(kIdZoom, {energy(c.FirstShown), energy(c.LastShown), RecordedNumber(one->IntensityAxisStart),
                           RecordedNumber(one->IntensityAxisEnd)});
        line(kIdMarker, {energy(one->FirstMarker), energy(one->LastMarker)});
        line(kIdAxisRange, {RecordedNumber(c.EnergyAxisStart), RecordedNumber(c.EnergyAxisEnd),
                            RecordedNumber(one->IntensityAxisStart), RecordedNumber(one->IntensityAxisEnd)});
        line(kIdAxisMode, {FormatHex(c.DisplayFlags), FormatHex(one->IntensityAxisFlags)});
    }
    line(kIdTextMode, {c.TextMode ? "1" : "0"});
}

// The comparison is exact, so a single altered count, uncertainty or channel energy makes the data
// differ.
bool SameData(const ModelSnapshot& a, const ModelSnapshot& b) {
    return a.dataset == b.dataset && a.counts == b.counts && a.uncertainties == b.uncertainties &&
           a.energies == b.energies;
}

}  // namespace

ModelSnapshot TakeSnapshot(SpectrumFrameModel& model) {
    ModelSnapshot s;
    SpectrumBase& spectrum = model.Spectrum();
    s.dataset = spectrum.CurrentDataset;
    s.current = model.CurrentIndex();
    // Without component lists the snapshot holds just the dataset and the current index, with no
    // lines and no data.
    if (spectrum.ComponentLists.empty()) return s;
    // The model file's lines, but for the excluded ranges: they are no part
    // of a snapshot, and excluding a range twice is no undo.
    const std::string exclude = MenuPath(model.Menus(), kIdExclude) + "|";
    for (std::string& l : ModelFileLines(spectrum, model.Menus()))
        if (!l.empty() && l[0] != '#' && l.rfind(exclude, 0) != 0) s.lines.push_back(std::move(l));
    for (const auto& c : spectrum.CurrentComponents())
        if (c) {
            s.windows.push_back(WindowOf(*c));
            DisplayLines(model, *c, s.lines);
        }
    const auto& list = spectrum.CurrentComponents();
    // The display lines select each window in turn, so one last line returns to the window that
    // was current. It is left out when the index names no window.
    if (s.current >= 0 && s.current < static_cast<int>(list.size()) && list[std::size_t(s.current)]) {
        const ComponentBase& c = *list[std::size_t(s.current)];
        s.lines.push_back(c.IsRoot() ? MenuPath(model.Menus(), kIdRoot)
                                     : MenuPath(model.Menus(), kIdSelectComponent) + "|" + std::to_string(c.WindowNumber));
    }
    // The data are copied only so that SameData can tell whether they changed; no line writes them
    // back.
    if (Spectrum1Dim* one = model.Data()) {
        s.counts.assign(one->Counts(), one->Counts() + one->PointCount);
        s.uncertainties.assign(one->Uncertainties(), one->Uncertainties() + one->PointCount);
        for (int ch = 0; ch < one->PointCount; ++ch) s.energies.push_back(one->ChannelEnergy(ch));
    }
    return s;
}

bool RestoreSnapshot(SpectrumFrameModel& model, const ModelSnapshot& s) {
    // Run steps the same batch processor until it stops executing, so a restore inside a running
    // batch would work through that batch's own lines as well.
    if (model.GetBatch().Executing()) return false;
    SpectrumBase& spectrum = model.Spectrum();
    if (spectrum.ComponentLists.empty() || spectrum.CurrentDataset != s.dataset) return false;
    if (!SameData(TakeSnapshot(model), s)) return false;

    // Every window but the root goes, each by its lines; a master only once
    // its slaves are gone, as the Delete command wants it.
    const std::string select = MenuPath(model.Menus(), kIdSelectComponent) + "|";
    const std::string remove = MenuPath(model.Menus(), kIdDeleteComponent);
    // Each pass deletes at most one window and then starts again from the end of the changed list.
    // If window 3 is the master of window 1, window 2 goes first, then 1, then 3. A pass that
    // removes nothing ends the loop, so a delete that fails cannot repeat forever.
    for (bool removed = true; removed && spectrum.CurrentComponents().size() > 1;) {
        removed = false;
        const auto& list = spectrum.CurrentComponents();
        for (std::size_t i = list.size() - 1; i >= 1 && !removed; --i) {
            if (!list[i] || list[i]->IsMaster()) continue;
            const std::size_t before = list.size();
            Run(model, {select + std::to_string(list[i]->WindowNumber), remove});
            removed = spectrum.CurrentComponents().size() < before;
        }
    }
    // Replaying onto leftover windows would mix two models, so the lines run only when the root
    // alone remains.
    if (spectrum.CurrentComponents().size() > 1) return false;
    const bool ran = Run(model, s.lines);
    model.RefreshView();
    // The numbers are those the lines give, as a replay of the log gives
    // them (a value an Adjust line sets may differ from the snapshot's in
    // its last bit).
    return ran && spectrum.CurrentComponents().size() == s.windows.size();
}

void UndoHistory::Begin(SpectrumFrameModel& model) {
    // Pairs may nest and then count as one step: in Begin, Begin, End, End the counter goes 1, 2,
    // 1, 0, and only the first and last calls take a snapshot.
    if (open_++ == 0) before_ = TakeSnapshot(model);
}

void UndoHistory::End(SpectrumFrameModel& model) {
    if (open_ == 0 || --open_ > 0) return;
    ModelSnapshot after = TakeSnapshot(model);
    // A command that leaves the model equal adds no step and keeps the redo stack.
    if (after == before_) return;
    if (!SameData(after, before_)) {
        // No line takes a correction back: the history ends here.
        undo_.clear();
        redo_.clear();
        return;
    }
    undo_.push_back(std::move(before_));
    if (undo_.size() > kDepth) undo_.pop_front();
    // The redo states followed from a model that this change has replaced.
    redo_.clear();
}

bool UndoHistory::Undo(SpectrumFrameModel& model) {
    if (undo_.empty() || model.GetBatch().Executing()) return false;
    // The present state must be taken before the restore changes the model. The used snapshot is
    // popped only afterwards, because RestoreSnapshot reads it by reference. Both stacks move one
    // step whatever the result.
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
    // The state goes straight onto the undo stack and not through End, which would clear the
    // remaining redo steps.
    undo_.push_back(std::move(now));
    return ok;
}

}  // namespace kiv
