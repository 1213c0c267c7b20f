// The view unit: the display commands of a spectrum window (the check
// items, markers, zoom, axis mode and range, the excitation energy), each
// an ask and an apply function registered with its row of the table.
#include "commands/view/ViewCommands.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "batch/Answers.h"
#include "batch/BatchProcessor.h"
#include "batch/Fields.h"
#include "commands/CommandTable.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "params/Parameters.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

namespace {

// Batch answers that stand for energies, counts or axis limits.
template <std::size_t N>
bool AllFinite(const double (&v)[N], double limit = std::numeric_limits<double>::max()) {
    // The comparison is false for NaN and for infinities, so both fail without a test of their
    // own. A smaller limit also keeps a later cast to float in range.
    return std::all_of(std::begin(v), std::end(v), [&](double x) { return std::fabs(x) <= limit; });
}

// An excitation energy is negative (no source) or one the dialog offers.
constexpr double kMaxExcitation = 100000;
const char* const kExcitationRange = "X energy must be negative (none) or at most 100000";
// Zero and positive values up to the limit pass, and so does any finite negative one. NaN fails
// both comparisons and is refused.
bool ExcitationInRange(double e) { return e < 0 ? std::isfinite(e) : e <= kMaxExcitation; }

using Fields = std::vector<std::string>;

// -------------------------------------------------------- display commands

// The check items: the answer is the new state, the opposite of the present one.
bool AskToggle(SpectrumFrameModel& f, int id, Fields& fields) {
    // For AllComponents a window without a one-dimensional component gives "1"; ApplyToggle then
    // leaves without doing anything.
    const ComponentBase& c = f.Current();
    bool on = false;
    if (id == kIdAllComponents) on = !(c.As1Dim() && c.As1Dim()->AllComponents);
    if (id == kIdTextMode) on = !c.TextMode;
    if (id == kIdBindingEnergyScale) on = (c.ScaleFlags & ScaleFlagBinding) == 0;
    fields.push_back(on ? "1" : "0");
    return true;
}

// Serves three commands and tells them apart by id. The answer is read and checked before anything
// changes, then the menu check and the record are made, and only then does the switch set the
// state.
void ApplyToggle(SpectrumFrameModel& f, int id, Answers& answers) {
    ComponentBase& c = f.Current();
    Component1Dim* c1 = f.Current1D();
    if (id == kIdAllComponents && !c1) return;
    const bool on = answers.Int() != 0;
    if (!answers.Ok()) return;
    f.Check(id, on);
    // Records the state and not the answer as given: an answer of 5 counts as on and is recorded
    // as 1.
    f.GetBatch().Record(&f, id, {on ? "1" : "0"});
    switch (id) {
        case kIdAllComponents:
            c1->AllComponents = on;
            // Only the root's switch asks for a redraw here; on another component the flag changes
            // silently.
            if (c.IsRoot()) f.GetUi().Redraw(&f);
            break;
        case kIdTextMode:
            c.TextMode = on;
            f.GetUi().Redraw(&f);
            break;
        case kIdBindingEnergyScale:
            if (on)
                c.ScaleFlags |= ScaleFlagBinding;
            else
                c.ScaleFlags &= ~ScaleFlagBinding;
            // The flag is already changed here, so the axes are fitted with the new scale in
            // force.
            if (c1) c1->FitAxesToData();
            // The kinds compute on the scale: the envelope follows, or the
            // next change of any component would find other values in it.
            if (Spectrum1Dim* s = f.Data(); s && s->HasEnvelope()) {
                // The envelope is rebuilt first, so that the component fits are updated with the
                // new one in place.
                RebuildEnvelope(*s);
                UpdateComponentFits(*s);
            }
            f.RefreshView();
            break;
        default: break;
    }
}

bool AskMarkers(SpectrumFrameModel& f, int, Fields& fields) {
    Component1Dim* c = f.Current1D();
    Spectrum1Dim* s = f.Data();
    // Returning true without fields is not a cancel; it leaves the outcome to ApplyMarkers, which
    // does nothing under the same conditions.
    if (!c || !s || s->PointCount < 1) return true;
    const int last = s->PointCount - 1;
    // The adjusting step is the distance between the first two channels. A spectrum of one channel
    // has no second energy to compare with, so it uses 1.
    const double d = last > 0 ? std::fabs(c->GetEnergy(0) - c->GetEnergy(1)) : 1.0;
    const AxisCalibration& ea = s->EnergyAxis;
    ParameterSet set(2, "Component markers");
    set.DefineParameter(0, {.Name = "Left marker", .Value = c->GetEnergy(c->FirstMarker),
                            .Low = c->GetEnergy(0),
                            .High = c->GetEnergy(last), .Step = d,
                            .DiffBase = d, .Width = ea.Width, .Precision = ea.Precision,
                            .Flags = FixedLow | FixedHigh});
    set.DefineParameter(1, {.Name = "Right marker", .Value = c->GetEnergy(c->LastMarker),
                            .Low = c->GetEnergy(0),
                            .High = c->GetEnergy(last), .Step = d,
                            .DiffBase = d, .Width = ea.Width, .Precision = ea.Precision,
                            .Flags = FixedLow | FixedHigh});
    return f.AskSet(set, "Adjust marker positions", fields);
}

void ApplyMarkers(SpectrumFrameModel& f, int id, Answers& answers) {
    Component1Dim* c = f.Current1D();
    Spectrum1Dim* s = f.Data();
    if (!c || !s || s->PointCount < 1) return;
    // The declarators are evaluated from left to right, so the first answer is the left marker.
    const double left = answers.Real(), right = answers.Real();
    if (!answers.Ok()) return;
    // Has to come before the energies are turned into channels, which NaN or infinity could not
    // name.
    if (!std::isfinite(left) || !std::isfinite(right)) {
        f.Refuse("Marker energies must be finite");
        return;
    }
    // The left energy may belong to the higher channel, depending on the direction of the axis and
    // on the input. Channels 40 and 12 become 12 and 40, so FirstMarker never exceeds LastMarker.
    int first = f.ChannelOfShownEnergy(left), last = f.ChannelOfShownEnergy(right);
    if (first > last) std::swap(first, last);
    c->FirstMarker = first;
    c->LastMarker = last;
    // The answers are recorded as given, not as swapped; a replay passes through the same swap.
    f.Record(id, answers);
    f.GetUi().Redraw(&f);
}

bool AskZoom(SpectrumFrameModel& f, int, Fields& fields) {
    Component1Dim* c = f.Current1D();
    Spectrum1Dim* s = f.Data();
    if (!c || !s || s->PointCount < 1 || c->IsRoot()) return true;  // refused by the command
    const int lastChannel = s->PointCount - 1;
    const double d = lastChannel > 0 ? std::fabs(c->GetEnergy(0) - c->GetEnergy(1)) : 1.0;
    const AxisCalibration& ea = s->EnergyAxis;
    const AxisCalibration& ca = s->CountAxis;
    // The whole spectrum's lowest and highest count bound both count limits in the dialog.
    const double lo = s->MinCount(0, lastChannel, false), hi = s->MaxCount(0, lastChannel, false);
    ParameterSet set(4, "Component zooming");
    set.DefineParameter(0, {.Name = "Left energy", .Value = c->EnergyAxisStart,
                            .Low = c->GetEnergy(0),
                            .High = c->GetEnergy(lastChannel),
                            .Step = d, .DiffBase = d,
                            .Width = ea.Width, .Precision = ea.Precision, .Flags = FixedLow | FixedHigh});
    set.DefineParameter(1, {.Name = "Right energy", .Value = c->EnergyAxisEnd,
                            .Low = c->GetEnergy(0),
                            .High = c->GetEnergy(lastChannel),
                            .Step = d, .DiffBase = d,
                            .Width = ea.Width, .Precision = ea.Precision, .Flags = FixedLow | FixedHigh});
    set.DefineParameter(2, {.Name = "Bottom count", .Value = c->IntensityAxisStart,
                            .Low = lo, .High = hi,
                            .Step = 10 * s->MinCountStep,
                            .DiffBase = s->MinCountStep, .Width = ca.Width,
                            .Precision = ca.Precision, .Flags = FixedLow | FixedHigh});
    set.DefineParameter(3, {.Name = "Top count", .Value = c->IntensityAxisEnd,
                            .Low = lo, .High = hi,
                            .Step = 10 * s->MinCountStep,
                            .DiffBase = s->MinCountStep, .Width = ca.Width,
                            .Precision = ca.Precision, .Flags = FixedLow | FixedHigh});
    if (f.GetUi().AdjustParameters(set, nullptr, "Adjust zooming limits") != DialogOk) return false;
    // The shown range: the whole spectrum again when the markers already
    // show, the markers' range otherwise. The line names it, so a replay
    // shows the same channels.
    int first = c->FirstMarker, last = c->LastMarker;
    // With 200 channels, markers at 10 and 50 while 10 to 50 is shown give 0 to 199; if any other
    // range is shown they give 10 to 50.
    if (c->FirstMarker == c->FirstShown && c->LastMarker == c->LastShown) first = 0, last = lastChannel;
    // The two energies come from the channel range chosen just above, the two counts from the
    // dialog.
    fields = {f.EnergyAnswer(first), f.EnergyAnswer(last), RecordedNumber(set[2].Value), RecordedNumber(set[3].Value)};
    return true;
}

void ApplyZoom(SpectrumFrameModel& f, int id, Answers& answers) {
    Component1Dim* c = f.Current1D();
    Spectrum1Dim* s = f.Data();
    if (!c || !s || s->PointCount < 1) return;
    // The root is refused before any answer is read, so its markers and shown range stay as they
    // are.
    if (c->IsRoot()) {
        f.Refuse("Cannot zoom root window");
        return;
    }
    double v[4];
    // The order is left energy, right energy, bottom count, top count, the same in which AskZoom
    // and MouseZoom give them.
    for (double& x : v) x = answers.Real();
    if (!answers.Ok()) return;
    // The limits are kept as float.
    if (!AllFinite(v, std::numeric_limits<float>::max())) {
        f.Refuse("Zooming limits must be finite");
        return;
    }
    // The channels are ordered on their own, apart from the energies: on an axis whose energy
    // falls with the channel, the lower energy belongs to the higher channel.
    int first = f.ChannelOfShownEnergy(v[0]), last = f.ChannelOfShownEnergy(v[1]);
    if (first > last) std::swap(first, last);
    // A zoom line names the range to show and puts the markers on it;
    // repeating it (as the recorded creation of a component does) must not
    // toggle back to the whole.
    c->FirstMarker = first;
    c->LastMarker = last;
    c->FirstShown = first;
    c->LastShown = last;
    // Puts each pair in ascending order before the axes are computed. Answers of 290, 280, 0, 500
    // lead to ComputeAxes(280, 0, 290, 500), which takes both lower limits first and then both
    // upper ones.
    if (v[0] > v[1]) std::swap(v[0], v[1]);
    if (v[2] > v[3]) std::swap(v[2], v[3]);
    c->ComputeAxes(v[0], v[2], v[1], v[3]);
    f.Record(id, answers);
    f.GetUi().Redraw(&f);
}





bool AskAxisMode(SpectrumFrameModel& f, int, Fields& fields) {
    Component1Dim* c = f.Current1D();
    std::uint16_t e = f.Current().DisplayFlags;
    // Without a one-dimensional component the intensity flags start at 0; ApplyAxisMode still
    // expects two answers but then drops the second.
    std::uint16_t i = c ? c->IntensityAxisFlags : 0;
    if (!f.GetUi().ChooseAxisMode(e, i)) {
        f.GetUi().Redraw(&f);
        return false;
    }
    fields = {FormatHex(e), FormatHex(i)};
    return true;
}

void ApplyAxisMode(SpectrumFrameModel& f, int id, Answers& answers) {
    Component1Dim* c = f.Current1D();
    const int energyFlags = answers.Int(), intensityFlags = answers.Int();
    if (!answers.Ok()) return;
    // Checked while still int, because the casts below keep only 16 bits: 65536 would silently
    // turn into 0.
    if (energyFlags < 0 || energyFlags > 0xFFFF || intensityFlags < 0 || intensityFlags > 0xFFFF) {
        f.Refuse("Axis flags must be from 0 to 0xffff");
        return;
    }
    const auto e = static_cast<std::uint16_t>(energyFlags);
    const auto i = static_cast<std::uint16_t>(intensityFlags);
    f.Current().DisplayFlags = e;
    if (c) c->IntensityAxisFlags = i;
    f.Record(id, answers);
    f.GetUi().Redraw(&f);
}

bool AskAxisRange(SpectrumFrameModel& f, int, Fields& fields) {
    Component1Dim* c = f.Current1D();
    if (!c) return true;
    ParameterSet set(4, "Component axes size");
    auto define = [&](int k, const char* name, double value, double low, double high, double start, double end) {
        // The step is a hundredth of the axis span and the difference base a tenth of that. An
        // energy axis from 280 to 300 gives 0.2 and 0.02.
        const double step = std::fabs(end - start) * 0.01;
        set.DefineParameter(k, {.Name = name, .Value = value,
                                .Low = low, .High = high,
                                .Step = step, .DiffBase = step * 0.1,
                                .Width = 7, .Precision = 3});
    };
    const double es = c->EnergyAxisStart, ee = c->EnergyAxisEnd;
    const double is = c->IntensityAxisStart, ie = c->IntensityAxisEnd;
    // Each limit may run up to its partner on one side, and to half or double its own value on the
    // other. For an axis from 280 to 300 the minimum gets 140 to 300 and the maximum 280 to 600.
    define(0, "E minimum", es, es * 0.5, ee, es, ee);
    define(1, "E maximum", ee, es, ee * 2, es, ee);
    define(2, "C minimum", is, is * 0.5, ie, is, ie);
    define(3, "C maximum", ie, is, ie * 2, is, ie);
    return f.AskSet(set, "Adjust display axes", fields);
}

void ApplyAxisRange(SpectrumFrameModel& f, int id, Answers& answers) {
    Component1Dim* c = f.Current1D();
    if (!c) return;
    double v[4];
    for (double& x : v) x = answers.Real();
    if (!answers.Ok()) return;
    // The limits are kept as float.
    if (!AllFinite(v, std::numeric_limits<float>::max())) {
        f.Refuse("Axis limits must be finite");
        return;
    }
    // The four limits are stored in the order given, with no swap. Markers and shown channels are
    // left alone, which is the difference from a zoom.
    c->EnergyAxisStart = static_cast<float>(v[0]);
    c->EnergyAxisEnd = static_cast<float>(v[1]);
    c->IntensityAxisStart = static_cast<float>(v[2]);
    c->IntensityAxisEnd = static_cast<float>(v[3]);
    f.Record(id, answers);
    f.GetUi().Redraw(&f);
}

// ------------------------------------------------------- excitation energy


bool AskAdjustXEnergy(SpectrumFrameModel& f, int, Fields& fields) {
    Component1Dim* c = f.Current1D();
    if (!c) return true;
    const double before = c->Excitation;
    const double e = f.AdjustXEnergy(before);
    // AdjustXEnergy returns its argument when the dialog is cancelled, so an equal value means no
    // change. Confirming the old value counts as a cancel too, and nothing is recorded.
    if (e == before) return false;  // cancelled
    fields.push_back(RecordedNumber(e));
    return true;
}

bool AskSelectXEnergy(SpectrumFrameModel& f, int, Fields& fields) {
    Component1Dim* c = f.Current1D();
    if (!c) return true;
    // The position in this list carries the meaning below: 0 is no source, 1 a freely chosen
    // energy, and k + 2 the source at index k of energies.
    std::vector<std::string> names{"None", "Continuous"};
    std::vector<double> energies;
    for (const XSourceEntry& x : f.Context().XSources()) {
        names.push_back(x.name);
        energies.push_back(x.energy);
    }
    const double current = c->Excitation;
    int initial = current >= 0 ? 1 : 0;
    // Excitation is kept as float, so it seldom equals a table value exactly. The tolerance is
    // relative: at 1000 an entry less than 0.1 away matches. Without a match the choice stays on
    // Continuous.
    if (current >= 0)
        for (std::size_t k = 0; k < energies.size(); ++k)
            if (std::fabs(energies[k] - current) < 1e-4 * std::fabs(current)) {
                initial = static_cast<int>(k) + 2;
                break;
            }
    const int k = f.GetUi().SingleChoice("Available eXcitation sources", "Select X energy dialog", names, initial);
    if (k < 0) return false;
    // Stays -1 for None, since a negative energy stands for no source.
    double e = -1;
    if (k == 1)
        e = f.AdjustXEnergy(current);
    else if (k >= 2)
        e = energies[static_cast<std::size_t>(k - 2)];
    fields.push_back(RecordedNumber(e));
    return true;
}

// Shared by the two energy commands, which both come down to one number. A value out of range is
// refused before anything is stored or recorded.
void ApplyXEnergy(SpectrumFrameModel& f, int id, Answers& answers) {
    Component1Dim* c = f.Current1D();
    if (!c) return;
    const double e = answers.Real();
    if (!answers.Ok()) return;
    if (!ExcitationInRange(e)) return f.Refuse(kExcitationRange);
    c->Excitation = static_cast<float>(e);
    f.Record(id, answers);
    // Comes after the new energy is stored, so that the axes are fitted with it.
    c->FitAxesToData();
    f.RefreshView();
}

}  // namespace

// The mouse takes the same way as the menu command, so ApplyZoom checks its values and records
// them. Energies come first, then counts, as that function reads them.
bool SpectrumFrameModel::MouseZoom(double e1, double e2, double i1, double i2) {
    return RunCommand(kIdZoom, {RecordedNumber(e1), RecordedNumber(e2), RecordedNumber(i1), RecordedNumber(i2)});
}

// The channels are turned into energies because ApplyMarkers expects energies and converts them
// back.
bool SpectrumFrameModel::MouseMarkers(int first, int last) {
    return RunCommand(kIdMarker, {EnergyAnswer(first), EnergyAnswer(last)});
}

// Maps the scale bits to a position in a choice list; AxisScaleBits is the reverse and the two
// must change together. Bits 2, 3 and 1 are choices 1, 2 and 3, so choice 2 gives bits 3, which
// lead back to 2. Any other value counts as choice 0.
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
    // A choice outside 0 to 3, such as -1, gives 0 and never reads past the table.
    return choice >= 0 && choice < 4 ? bits[choice] : 0;
}

double SpectrumFrameModel::AdjustXEnergy(double energy) {
    const AxisCalibration& ea = spectrum_->EnergyAxis;
    ParameterSet set(1, "Energy of excitation");
    // A negative energy stands for no source and lies below the dialog's lower limit, so the
    // dialog then starts at 100.
    set.DefineParameter(0, {.Name = "X energy", .Value = energy < 0 ? 100 : energy, .Low = 0.001,
                            .High = 100000, .Step = 0.001, .DiffBase = 0.001, .Width = ea.Width,
                            .Precision = ea.Precision,
                            .Flags = FixedLow | FixedHigh | FixedStep | FixedDiffBase});
    // On a cancel the caller gets its own value back, negative or not, and has to compare to
    // notice it.
    if (ui_.AdjustParameters(set, nullptr, "Adjust") != DialogOk) return energy;
    return set[0].Value;
}

void AddViewCommands(CommandTable<SpectrumFrameModel>& table) {
    // Each row pairs a command id with the function that asks for its answers and the one that
    // applies them; the answers must match in number and order. The toggles share one pair that
    // branches on the id, so another toggle needs a branch in both functions as well as a row
    // here.
    table.Add({
        {kIdAllComponents, &AskToggle, &ApplyToggle},
        {kIdTextMode, &AskToggle, &ApplyToggle},
        {kIdBindingEnergyScale, &AskToggle, &ApplyToggle},
        {kIdMarker, &AskMarkers, &ApplyMarkers},
        {kIdZoom, &AskZoom, &ApplyZoom},
        {kIdAxisMode, &AskAxisMode, &ApplyAxisMode},
        {kIdAxisRange, &AskAxisRange, &ApplyAxisRange},
        {kIdSelectXEnergy, &AskSelectXEnergy, &ApplyXEnergy},
        {kIdAdjustXEnergy, &AskAdjustXEnergy, &ApplyXEnergy},
    });
}

}  // namespace kiv
