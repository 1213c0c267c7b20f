/*
 * Builds a loss step for one peak from the running sum of that peak's own values, scaled by a
 * height fraction and optionally delayed by an energy gap and bent by an exponential slope. The
 * term bits chosen in the dialog take effect in EstimateFromMarkers, which allocates the
 * parameters and sets the flags that the accessors rely on. ApplyTo and GetValue then read those
 * parameters through UpdateGap, which turns the gap from energy into channels.
 */
#include "components/kinds/tails/ShirleyTail.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "components/kinds/Peak.h"
#include "components/kinds/backgrounds/BackgroundSupport.h"
#include "components/kinds/backgrounds/TermsDialogs.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

using namespace bgsupport;

Tail::Tail() {
    ComponentClass = ClassTail;
    KindName = "Tail";
}

// The base constructor has already set KindName to "Tail", so appending here gives "Tail|Shirley".
ShirleyTail::ShirleyTail() {
    KindName += "|Shirley";
    KindNumber = 1;
    Terms = 1;
    Option = 0;
}

// Bit 0 is forced on because the height always takes a parameter: Terms = 4 becomes 5, hence two
// parameters.
int ShirleyTail::CountTerms() const { return std::popcount((Terms | 1u) & 7u); }

std::unique_ptr<TermsDialogSpec> ShirleyTail::CreateTermsDialog() {
    return termsdlg::Make(KindName, {"&Height", "&Gap", "&Slope"}, 0x1);
}

void ShirleyTail::InitTermsDialog() {
    Terms = 1;
    Option = 0;
    termsdlg::SetBoxes(TermsDialog.get(), Terms);
    if (TermsDialog && !TermsDialog->Boxes.empty()) TermsDialog->Boxes[0].Enabled = false;
}

// Only Terms changes here; HasGap, HasSlope and the parameter layout keep their old state until
// EstimateFromMarkers runs.
void ShirleyTail::ReadTermsDialog() { Terms = termsdlg::ReadBoxes(TermsDialog.get()); }

double ShirleyTail::GapEnergy() const { return HasGap && Count() > 1 ? ParameterValue(1) : 0.0; }

// Parameters are packed without holes, so the slope moves down to index 1 when there is no gap.
// This must match the order of definition in EstimateFromMarkers.
double ShirleyTail::SlopeParameter() const {
    if (!HasSlope) return SlopeValue;
    return ParameterValue(HasGap ? 2 : 1);
}

bool ShirleyTail::EstimateFromMarkers() {
    if (!Tail::EstimateFromMarkers()) return false;
    AllocateParameters(CountTerms());
    const Spectrum1Dim* s = Data();
    int index = 0;
    DefineParameter(index++, {.Name = "Tail Height", .Value = 0.05, .Low = 0.01, .High = 0.25, .Step = 0.0005,
                              .DiffBase = 0.00005, .Width = 8, .Precision = 6, .Unit = Quantity::Counts});
    ReferenceChannel = s ? 2 * s->PointCount / 3 : 0;
    HasGap = (Terms & 2u) != 0;
    HasSlope = (Terms & 4u) != 0;
    if (HasGap)
        DefineParameter(index++, {.Name = "Energy Gap", .Value = 5, .Low = 0, .High = 10.0, .Step = 0.1,
                                  .DiffBase = 0.1, .Width = s ? s->EnergyAxis.Width : 8,
                                  .Precision = s ? s->EnergyAxis.Precision : 2, .Flags = FixedLow, .Unit = Quantity::Energy});
    if (HasSlope) {
        DefineParameter(index++, {.Name = "Slope", .Value = 0.02, .Low = -0.1, .High = 0.1, .Step = 0.001,
                                  .DiffBase = 0.0001, .Width = 8, .Precision = 6, .Flags = FixedLow});
        SlopeValue = 0.02;
    }
    return true;
}

void ShirleyTail::UpdateGap() {
    GapChannels = 0;
    const double g = GapEnergy();
    const int n = ChannelCount(*this);
    if (g > 0 && n > 1) {
        const int lo = std::clamp(FirstChannel, 0, n - 2);
        const double step = std::abs(GetEnergy(lo + 1) - GetEnergy(lo));
        // Adding 0.99 before truncation rounds nearly every fraction up: a gap of 0.25 with steps
        // of 0.1 gives 3.49, so 3 channels. A zero step gives infinity and hence no gap, and the
        // cap at n keeps the conversion to int in range.
        const double gc = g / step + 0.99;
        GapChannels = std::isfinite(gc) ? int(std::min(gc, double(n))) : 0;
    }
    if (HasSlope) SlopeValue = SlopeParameter();
}

// Adds to the values the peak already holds, so a second call without freshly computed peak values
// would build a tail on the tailed peak.
void ShirleyTail::ApplyTo(ComponentBase& component) {
    Component1Dim* p = component.As1Dim();
    const Spectrum1Dim* s = Data();
    const int n = ChannelCount(*this);
    if (!p || !s || n == 0 || !HasParameters()) return;
    const double h = Height();
    UpdateGap();
    const int g = GapChannels;
    const double slope = SlopeValue;

    double sp = 0;
    for (int c = p->FirstChannel; c <= p->LastChannel; ++c) sp += p->GetValue(c);
    double height = p->Count() > 1 ? p->ParameterValue(1) : 0.0;
    double centre = p->Count() > 0 ? p->ParameterValue(0) : 0.0;
    // A peak's intensity parameter can be an area, as in the Voigt kinds, so the height and centre
    // come from the peak's own fields instead.
    if (const Peak* peak = dynamic_cast<const Peak*>(p)) {
        height = peak->PeakHeightValue;
        centre = peak->CentreEnergy;
    }
    // Dividing by the sum makes the step reach h * height once q equals sp: a fraction of 0.05 on
    // a height of 1000 gives 50.
    double k = h * height / sp;
    if (!std::isfinite(k)) k = 0;  // a peak without values has no tail

    // The tail accumulates the peak from its high-kinetic-energy end and
    // grows towards lower kinetic energy, whichever way the channels go.
    const int lo = std::clamp(FirstChannel, 0, n - 1), hi = std::clamp(LastChannel, 0, n - 1);
    const bool lossUp = LossTowardsHigherChannels();
    const double kinetic = KineticSign();
    // The tail is collected in a buffer first, because with a gap the later sources would
    // otherwise include tail already added to the peak.
    tail_.assign(size_t(n), 0.0);
    double q = 0;
    auto add = [&](int j, int source) {
        // The source counts even when its target j lies off the grid, so the sum stays complete
        // for the channels that follow.
        q += p->GetValue(source);
        if (j < 0 || j > n - 1) return;
        double v = k * q;
        if (HasSlope) v *= std::exp(kinetic * (GetEnergy(j) - centre) * slope);
        tail_[size_t(j)] = std::isfinite(v) ? v : 0.0;
    };
    if (lossUp)
        for (int j = p->FirstChannel + g; j <= hi; ++j) add(j, j - g);
    else
        for (int j = p->LastChannel - g; j >= lo; --j) add(j, j + g);
    // Without a count resolution (flat counts) the tail reaches a millionth of its step.
    const double minStep = s->MinCountStep < 1e29f ? double(s->MinCountStep)
                                                   : 1e-6 * *std::max_element(tail_.begin(), tail_.end());
    // Finds the outermost channels where the tail still matters and only ever widens the peak's
    // range to them; if none exceeds minStep, markers and range stay as they are.
    for (int c = hi; c >= lo; --c)
        if (tail_[size_t(c)] > minStep) {
            LastMarker = c;
            p->LastChannel = std::max(p->LastChannel, c);
            break;
        }
    for (int c = lo; c <= hi; ++c)
        if (tail_[size_t(c)] > minStep) {
            FirstMarker = c;
            p->FirstChannel = std::min(p->FirstChannel, c);
            break;
        }
    for (int c = p->FirstChannel; c <= p->LastChannel; ++c)
        if (c >= 0 && c < n) p->SetValueAt(c, StoreValue(double(p->GetValue(c)) + tail_[size_t(c)]));
    p->SetModified(false);
}

float ShirleyTail::GetValue(int channel) {
    if (!HasParameters()) return 0.0f;
    if (Modified) {
        UpdateGap();
        Modified = false;
    }
    // A unit step at the reference channel falling off towards lower
    // kinetic energy after the gap.
    const int r = ReferenceChannel;
    const int away = LossTowardsHigherChannels() ? channel - r : r - channel;
    if (away < 0) return 0.0f;
    if (away == 0) return 1.0f;
    const double slope = HasSlope ? SlopeValue : 0.0;
    // With GapChannels = 3, distances 1 to 3 give 0 and distance 4 is the first on the step. The
    // slope acts per channel here, but per unit of energy from the centre in ApplyTo.
    if (away > GapChannels) return StoreValue(Height() * std::exp(-away * slope));
    return 0.0f;
}

}  // namespace kiv
