/*
 * Keeps one component of a spectrum as a table of values per channel, together with its markers
 * and its intensity axis. Set-up runs through EstimateFromMarkers, which takes the display
 * settings from the root component or the defaults and then zeroes the table. Reading is lazy:
 * GetValue and DirectValues recompute through BringUpToDate while Modified is set, and the fit
 * figures are refreshed in the same way while FitStale is set. DataRange supplies the limits that
 * ComputeAxes turns into rounded axes. GetInfo and CreationLines put the state into words and into
 * replayable command lines. Spectrum may be null, and the methods here then fall back to empty or
 * neutral results.
 */
#include "components/Component1Dim.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "batch/Fields.h"
#include "components/AxisRounding.h"
#include "components/ComponentTree.h"
#include "components/DisplayDefaults.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

Component1Dim::Component1Dim() = default;

// A derived class's override of EstimateFromMarkers does not run here, because the derived part
// does not exist yet during this constructor.
Component1Dim::Component1Dim(SpectrumBase* spectrum, int windowNumber, const std::string& label)
    : ComponentBase(spectrum, windowNumber, label) {
    Component1Dim::EstimateFromMarkers();
    // The markers are set last, after the base estimate has had its chance to change the shown
    // range, and also when the estimate returned false.
    FirstMarker = FirstShown;
    LastMarker = LastShown;
}

// The members are listed by hand, so a new field must be added here too; otherwise copies,
// including those from Clone, get only its default initialization.
Component1Dim::Component1Dim(const Component1Dim& other)
    : ComponentBase(other),
      IntensityAxisStart(other.IntensityAxisStart),
      IntensityTickStep(other.IntensityTickStep),
      IntensityAxisEnd(other.IntensityAxisEnd),
      IntensityAxisFactor(other.IntensityAxisFactor),
      IntensityAxisOffset(other.IntensityAxisOffset),
      Terms(other.Terms),
      Option(other.Option),
      AllComponents(other.AllComponents),
      FirstMarker(other.FirstMarker),
      LastMarker(other.LastMarker),
      IntensityAxisFlags(other.IntensityAxisFlags),
      Values(other.Values),
      ValueFirst(other.ValueFirst),
      Excitation(other.Excitation),
      FitStale(other.FitStale) {
    std::copy(std::begin(other.DisplayState), std::end(other.DisplayState), DisplayState);
}

// The envelope is not touched here: the spectrum may be half destroyed when
// its lists go. Whoever takes a component out of a live spectrum removes it
// from the envelope first (RemoveComponent, ReplaceComponent).
Component1Dim::~Component1Dim() = default;

Spectrum1Dim* Component1Dim::Data() const { return Spectrum ? Spectrum->As1Dim() : nullptr; }

Component1Dim* Component1Dim::Root() const {
    ComponentBase* root = RootComponent();
    return root ? root->As1Dim() : nullptr;
}

// When the base estimate fails, nothing below runs: values, label and display settings stay as
// they were.
bool Component1Dim::EstimateFromMarkers() {
    if (!ComponentBase::EstimateFromMarkers()) return false;
    if (WindowNumber != 0) {
        if (Component1Dim* root = Root()) {
            std::copy(std::begin(root->DisplayState), std::end(root->DisplayState), DisplayState);
            Excitation = root->Excitation;
            IntensityAxisFlags = root->IntensityAxisFlags;
            // With KeepsWindowRange set, as AttachToSpectrum leaves it, the intensity limits and
            // tick step survive; flags, factor and offset still come from the root.
            if (!KeepsWindowRange) {
                IntensityAxisStart = root->IntensityAxisStart;
                IntensityTickStep = root->IntensityTickStep;
                IntensityAxisEnd = root->IntensityAxisEnd;
            }
            IntensityAxisFactor = root->IntensityAxisFactor;
            IntensityAxisOffset = root->IntensityAxisOffset;
        }
        AllComponents = false;
    } else {
        Excitation = -1.0f;
        const DisplayDefaultsData& d = DisplayDefaults();
        std::copy(std::begin(d.DisplayState), std::end(d.DisplayState), DisplayState);
        IntensityAxisFlags = d.IntensityAxisFlags;
        IntensityAxisFactor = 1.0f;
        IntensityAxisOffset = 0.0f;
        AllComponents = true;
    }
    // Without a spectrum the range is 0 to -1, which AllocateValues turns into an empty table.
    AllocateValues(0, Spectrum ? Spectrum->PointCount - 1 : -1);
    GiveUniqueLabel();
    return true;
}

// Tries the kind name with the window number and counts up until no other component in the current
// list has that label. In window 2, with X2 and X3 taken, the result is X4. The component's own
// label does not count as taken. Without a list to search, the first candidate is used unchecked.
void Component1Dim::GiveUniqueLabel() {
    std::string base = KindName;
    // CreationLines separates its fields with '|', so the label is built without that character.
    std::replace(base.begin(), base.end(), '|', '_');
    int n = WindowNumber;
    if (!Spectrum || Spectrum->ComponentLists.empty()) {
        Label = base + std::to_string(n);
        return;
    }
    const auto& list = Spectrum->CurrentComponents();
    for (;; ++n) {
        const std::string candidate = base + std::to_string(n);
        const bool used = std::any_of(list.begin(), list.end(), [&](const auto& c) {
            return c && c.get() != this && c->Label == candidate;
        });
        if (!used) {
            Label = candidate;
            return;
        }
    }
}

// Makes a zeroed table for the channels first to last, both included. Earlier values are lost even
// when the range is unchanged.
void Component1Dim::AllocateValues(int first, int last) {
    const int n = last - first + 1;
    if (n <= 0)
        Values.clear();
    else
        Values.assign(static_cast<std::size_t>(n), 0.0f);  // keeps the capacity
    // Entry i of Values belongs to channel ValueFirst + i; whoever indexes the table must subtract
    // ValueFirst.
    ValueFirst = first;
}

// At this level the result is zero in every channel of the spectrum.
void Component1Dim::Compute() {
    // Cleared before the work, so that a GetValue on this component from here on, for instance
    // while an attachment is being applied, reads the table instead of starting another
    // computation.
    Modified = false;
    AllocateValues(0, Spectrum ? Spectrum->PointCount - 1 : -1);
}

std::unique_ptr<ComponentBase> Component1Dim::Clone() const {
    return std::make_unique<Component1Dim>(*this);
}

// The order matters: attachments act on finished values, and Compute would wipe their effect if it
// ran after them.
void Component1Dim::BringUpToDate() {
    if (!Modified) return;
    PrepareCompute();
    Compute();
    ApplyAttachments();
}

float Component1Dim::GetValue(int channel) {
    if (Parameters.empty()) return 0.0f;
    // Must precede the index arithmetic, since a recomputation can replace both Values and
    // ValueFirst.
    BringUpToDate();
    const int i = channel - ValueFirst;
    if (i < 0 || i >= static_cast<int>(Values.size()) || channel < FirstChannel ||
        channel > LastChannel)
        return 0.0f;
    return Values[static_cast<std::size_t>(i)];
}

// Gives direct access to the part of the table that lies inside FirstChannel to LastChannel. With
// channels 10 to 50 and 40 values starting at channel 0, the span covers 10 to 39 and Data points
// at entry 10. If nothing overlaps, the span stays at its defaults and the result is still true.
// The pointer holds only until Values is next reallocated, and a recomputation overwrites what it
// points to.
bool Component1Dim::DirectValues(ValueSpan& span) {
    span = ValueSpan{};
    if (Parameters.empty()) return true;
    BringUpToDate();
    const int first = std::max(FirstChannel, ValueFirst);
    const int last = std::min(LastChannel, ValueFirst + static_cast<int>(Values.size()) - 1);
    if (first <= last) {
        span.Data = &Values[static_cast<std::size_t>(first - ValueFirst)];
        span.First = first;
        span.Last = last;
    }
    return true;
}

void Component1Dim::FitAxesToData() {
    const DataRangeResult r = DataRange();
    // Both minima come first, then both maxima; all four are doubles, so the compiler will not
    // notice a mix-up.
    ComputeAxes(r.EnergyMin, r.IntensityMin, r.EnergyMax, r.IntensityMax);
}

double Component1Dim::GetEnergy(int channel) const {
    // An out-of-range channel gives 0.0, which a caller cannot tell from a real energy of 0.
    if (!Spectrum || channel < 0 || channel >= static_cast<int>(Spectrum->EnergyTable.size()))
        return 0.0;
    return Spectrum->GetEnergy(channel, (ScaleFlags & ScaleFlagBinding) != 0, Excitation);
}

// Reads intercept and slope off the conversion by evaluating it at 0 and 1. If 0 becomes 1000 and
// 1 becomes 999, offset is 1000 and sign is -1. This describes the whole scale only as long as the
// conversion is a straight line.
void Component1Dim::EnergyMapping(double& offset, double& sign) const {
    if (!Spectrum) {
        offset = 0.0;
        sign = 1.0;
        return;
    }
    const bool binding = (ScaleFlags & ScaleFlagBinding) != 0;
    offset = Spectrum->ConvertEnergy(0.0, binding, Excitation);
    sign = Spectrum->ConvertEnergy(1.0, binding, Excitation) - offset;
}

bool Component1Dim::LossTowardsHigherChannels() const {
    // The table ascends in its own scale: binding energies grow as kinetic
    // energies fall.
    return Spectrum && Spectrum->EnergiesAreBinding;
}

// EnergyMapping's slope refers to the table's own scale. When the table holds binding energies,
// which fall as kinetic energies rise, the slope is negated to refer to kinetic energy.
double Component1Dim::KineticSign() const {
    double offset = 0.0, sign = 1.0;
    EnergyMapping(offset, sign);
    return LossTowardsHigherChannels() ? -sign : sign;
}

// One term per set bit: Terms of 0x0B gives 3.
int Component1Dim::CountTerms() const { return std::popcount(Terms); }

void Component1Dim::ApplyAttachments() {
    // Works on a copy of the list, so that an ApplyTo that changes Attachments cannot invalidate
    // the loop. The pointers are copied, not the components, which must stay alive until the loop
    // ends.
    const std::vector<ParameterSet*> attachments = Attachments;
    for (ParameterSet* a : attachments)
        if (a && a != this) AsComponent(a)->ApplyTo(*this);
}

// Takes over window, shown range, axes and markers from the spectrum's current component, if there
// is a one-dimensional one; otherwise the component keeps its own settings.
void Component1Dim::AttachToSpectrum(SpectrumBase* spectrum) {
    Spectrum = spectrum;
    if (spectrum && !spectrum->ComponentLists.empty()) {
        auto& list = spectrum->CurrentComponents();
        const int index = spectrum->CurrentComponent;
        if (index >= 0 && index < static_cast<int>(list.size()) && list[index]) {
            if (const Component1Dim* cur = list[index]->As1Dim()) {
                WindowNumber = cur->WindowNumber;
                FirstShown = cur->FirstShown;
                LastShown = cur->LastShown;
                TextMode = cur->TextMode;
                FirstChannel = cur->FirstChannel;
                LastChannel = cur->LastChannel;
                EnergyAxisFactor = cur->EnergyAxisFactor;
                EnergyAxisOffset = cur->EnergyAxisOffset;
                EnergyAxisStart = cur->EnergyAxisStart;
                EnergyTickStep = cur->EnergyTickStep;
                EnergyAxisEnd = cur->EnergyAxisEnd;
                IntensityAxisStart = cur->IntensityAxisStart;
                IntensityTickStep = cur->IntensityTickStep;
                IntensityAxisEnd = cur->IntensityAxisEnd;
                IntensityAxisFactor = cur->IntensityAxisFactor;
                IntensityAxisOffset = cur->IntensityAxisOffset;
                std::copy(std::begin(cur->DisplayState), std::end(cur->DisplayState), DisplayState);
                FirstMarker = cur->FirstMarker;
                LastMarker = cur->LastMarker;
                AllComponents = cur->AllComponents;
            }
        }
    }
    // Values belonging to an earlier spectrum must not be read under the new one's channel
    // numbers.
    Values.clear();
    ValueFirst = 0;
    Excitation = -1.0f;
    KeepsWindowRange = true;
}

// Channels outside the allocated table are ignored. Inside it, the valid range grows to take in
// the channel, since GetValue would otherwise return 0 for it: with a range of 10 to 20, writing
// channel 25 makes it 10 to 25.
void Component1Dim::SetValueAt(int channel, float value) {
    const int i = channel - ValueFirst;
    if (i < 0 || i >= static_cast<int>(Values.size())) return;
    Values[static_cast<std::size_t>(i)] = value;
    if (channel < FirstChannel) FirstChannel = channel;
    if (channel > LastChannel) LastChannel = channel;
}

void Component1Dim::ComputeAxes(double energyMin, double intensityMin, double energyMax,
                                double intensityMax) {
    ComponentBase::ComputeAxes(energyMin, intensityMin, energyMax, intensityMax);
    // A linear axis with the Rounded bit and counts from 0 to 950 gets start 0, step 100 and end
    // 1000. Without that bit the limits stay as given and only the step is rounded.
    const RoundedAxis c = RoundAxis(intensityMin, intensityMax, IntensityAxisFlags);
    IntensityAxisStart = static_cast<float>(c.start);
    IntensityTickStep = static_cast<float>(c.step);
    IntensityAxisEnd = static_cast<float>(c.end);
}

DataRangeResult Component1Dim::DataRange() const {
    DataRangeResult r;
    const Spectrum1Dim* s = Data();
    if (!s || s->PointCount <= 0) return r;
    const int last = s->PointCount - 1;
    const int first = std::clamp(FirstShown, 0, last);
    // The lower bound is the clamped first channel, so the range never runs backwards: with 100
    // points, 120 to 130 becomes 99 to 99.
    const int lastShown = std::clamp(LastShown, first, last);
    const bool withUncertainty = (IntensityAxisFlags & axisflags::WithError) != 0;
    r.IntensityMin = s->MinCount(first, lastShown, withUncertainty);
    r.IntensityMax = s->MaxCount(first, lastShown, withUncertainty);
    const int scale = IntensityAxisFlags & axisflags::ScaleMask;
    if (scale == axisflags::ScaleLogarithmic && r.IntensityMin <= 0.0) {
        // The smallest count step; flat or all-zero data have none below the
        // largest count, and nothing at all shows when no count is above 0.
        r.IntensityMin = s->MinCountStep;
        // The negated test also catches a step that is not a number. With a largest count of 500
        // and no usable step the minimum becomes 0.5; with no count above 0 it becomes 0.1, and
        // the next line then lifts the maximum to 1.
        if (!(r.IntensityMin > 0.0 && r.IntensityMin < r.IntensityMax))
            r.IntensityMin = r.IntensityMax > 0.0 ? r.IntensityMax * 1e-3 : 0.1;
        if (r.IntensityMax <= r.IntensityMin) r.IntensityMax = r.IntensityMin * 10.0;
    }
    if (scale == axisflags::ScaleSquareRoot && r.IntensityMin < 0.0) r.IntensityMin = 0.0;
    // Moves the limits half a channel outward, using the spacing to the neighbouring channel: with
    // energies 10.0 and 10.2 at the lower end, (30.0 - 10.2) / 2 gives 9.9. The test on last
    // ensures that a second channel exists.
    if ((DisplayFlags & 0x08) && last > 0) {
        const int next = first + 1 <= last ? first + 1 : first - 1;
        const int previous = lastShown - 1 >= 0 ? lastShown - 1 : lastShown + 1;
        r.EnergyMin = (3.0 * GetEnergy(first) - GetEnergy(next)) * 0.5;
        r.EnergyMax = (3.0 * GetEnergy(lastShown) - GetEnergy(previous)) * 0.5;
    } else {
        r.EnergyMin = GetEnergy(first);
        r.EnergyMax = GetEnergy(lastShown);
    }
    return r;
}

void Component1Dim::RefreshFit() const {
    // The values are a cache of the envelope's state; components are never
    // const objects themselves.
    if (FitStale) const_cast<Component1Dim*>(this)->ComputeChiSquare();
}

double Component1Dim::GetAutocorrelation() const {
    RefreshFit();
    return Autocorrelation;
}

double Component1Dim::GetChiSquare() const {
    RefreshFit();
    return ChiSquare;
}

// Sums squared weighted residuals and the products of neighbours over the fitted runs. Weighted
// residuals 1, 2, 1 in one run give s2 = 6 and s1 = 4, so chi-square is 2 and the autocorrelation
// about 0.67.
double Component1Dim::ComputeChiSquare() {
    // Cleared before the early return, so the zeros given without an envelope are also kept until
    // FitStale is set again.
    FitStale = false;
    ChiSquare = 0.0;
    Autocorrelation = 0.0;
    Spectrum1Dim* s = Data();
    if (!s || !s->HasEnvelope() || s->PointCount <= 0) return 0.0;

    double s1 = 0.0, s2 = 0.0;
    long used = 0;
    s->ForEachFittedRun(FirstShown, LastShown, [&](int from, int to) {
        // Starts anew for each run, so that channels on either side of a gap are not treated as
        // neighbours.
        double previous = 0.0;
        for (int c = from; c < to; ++c) {
            const double u = s->GetUncertainty(c);
            // A channel without uncertainty carries no weight, as in the plot.
            const double r = u != 0.0 ? s->GetResidual(c) / u : 0.0;
            s2 += r * r;
            s1 += r * previous;
            ++used;
            previous = r;
        }
    });

    // With all residuals zero the quotient is undefined, and 1 is reported.
    Autocorrelation = s2 > 0.0 ? s1 / s2 : 1.0;
    // The divisor is the number of channels visited, including those without uncertainty; the
    // number of active parameters is not subtracted.
    ChiSquare = used > 0 ? s2 / double(used) : 0.0;
    return ChiSquare;
}

void Component1Dim::GetInfo(std::vector<std::string>& lines) {
    // Window 0 describes the spectrum instead of a component, through the SpectrumInfo hook if one
    // is set.
    if (WindowNumber == 0) {
        if (SpectrumInfo && Spectrum) SpectrumInfo(*Spectrum, lines);
        return;
    }
    ComponentBase::GetInfo(lines);
    if (!Spectrum) return;
    const AxisCalibration& ea = Spectrum->EnergyAxis;
    const AxisCalibration& ca = Spectrum->CountAxis;
    const std::string& E = ea.Unit;
    const std::string& I = ca.Unit;
    auto energy = [&](double e) { return FormatNumber(e, ea.Precision, ea.Width, false); };
    auto count = [&](double c) { return FormatNumber(c, ca.Precision, ca.Width, false); };
    auto channel = [](int c) { return FormatNumber(c, 0, 5, true); };

    if (ScaleFlags & ScaleFlagBinding) lines.push_back("BINDING energy scale is used");
    if (DisplayFlags & axisflags::Reversed) lines.push_back("E axis reversed");
    if (IntensityAxisFlags & axisflags::Reversed) lines.push_back("C axis reversed");
    const auto& list = Spectrum->CurrentComponents();
    if (list.size() > 1) {
        // Needed because ChiSquare and Autocorrelation are read directly below, not through their
        // getters.
        RefreshFit();
        int total = 0, active = 0;
        CountModelParameters(*Spectrum, total, active);
        lines.push_back("Normalized chisq = " + FormatNumber(ChiSquare, 2, 7, false) + " for " +
                        std::to_string(active) + " active parameters");
        lines.push_back("1st order autocorrelation = " + FormatNumber(Autocorrelation, 4, 6, false));
    }
    lines.push_back("Energy from " + energy(EnergyAxisStart) + " " + E + " to " +
                    energy(EnergyAxisEnd) + " " + E);
    lines.push_back("Intensity from " + count(IntensityAxisStart) + " " + I + " to " +
                    count(IntensityAxisEnd) + " " + I);
    lines.push_back("Displayed between " + energy(GetEnergy(FirstShown)) + E + " [" +
                    channel(FirstShown) + "]" + " and " + energy(GetEnergy(LastShown)) + E + " [" +
                    channel(LastShown) + "]");
    lines.push_back("Markers between " + energy(GetEnergy(FirstMarker)) + E + " [" +
                    channel(FirstMarker) + "]" + " and " + energy(GetEnergy(LastMarker)) + E + " [" +
                    channel(LastMarker) + "]");
}

std::vector<std::string> Component1Dim::CreationLines(const MenuBar& bar) const {
    std::vector<std::string> lines;
    if (!Spectrum) return lines;
    // Every digit, so that the lines give back the same channels and axes.
    auto energy = [&](int c) { return RecordedNumber(GetEnergy(c)); };
    auto count = [&](float c) { return RecordedNumber(c); };
    // The intensity limits travel only with this line; when the whole spectrum is shown, neither
    // they nor the energies are written.
    if (FirstShown != 0 || LastShown != Spectrum->PointCount - 1)
        lines.push_back(MenuPath(bar, kIdZoom) + "|" + energy(FirstShown) + "|" + energy(LastShown) + "|" +
                        count(IntensityAxisStart) + "|" + count(IntensityAxisEnd));
    // Markers equal to the shown range are the state the constructor sets up, so they need no
    // line.
    if (FirstMarker != FirstShown || LastMarker != LastShown)
        lines.push_back(MenuPath(bar, kIdMarker) + "|" + energy(FirstMarker) + "|" + energy(LastMarker));
    // Written for every component that has a spectrum, since kind, terms and option have no
    // default to fall back on here.
    lines.push_back(MenuPath(bar, kIdChange) + "|" + KindName + "|" + FormatHex(Terms) + "|" +
                    FormatHex(static_cast<std::uint32_t>(Option)));
    return lines;
}

}  // namespace kiv
