/*
 * Builds a progression in which line k is shifted by k times parameter 0 and weighted by the
 * Poisson factor of parameter 1. GetLine supplies this to MultiLine::ApplyTo, which recomputes the
 * attached peak for the lines from 1 up. LineCount is a separate copy of parameter 2 that
 * TakeLineCount refreshes, which Adjust does after its dialog. Sticks and GetValue draw the same
 * intensities in the supplement's own window, SupplementCount channels apart.
 */
#include "components/kinds/multilines/Vibrations.h"

#include <algorithm>
#include <cmath>

#include "components/kinds/backgrounds/BackgroundSupport.h"
#include "components/kinds/backgrounds/TermsDialogs.h"
#include "components/kinds/multilines/LineTables.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

Vibrations::Vibrations() {
    KindName += "|Vibration";
    KindNumber = 1;
}

LinearVibrations::LinearVibrations() {
    KindName += "/linear";
    Label = "Linear Vibr.";
    AllocateParameters(3);
    DefineParameter(0, {.Name = "Distance", .Value = 0.4f, .Low = 0.2, .High = 0.8, .Step = 0.02,
                        .DiffBase = 0.002, .Width = 7, .Precision = 3, .Unit = Quantity::Energy});
    DefineParameter(1, {.Name = "S factor", .Value = 0.4f, .Low = 0.05, .High = 0.95, .Step = 0.05,
                        .DiffBase = 0.005, .Width = 7, .Precision = 3});
    DefineParameter(2, {.Name = "Multiplicity", .Value = 4, .Low = 2, .High = 8, .Step = 1, .DiffBase = 1,
                        .Width = 4, .Precision = 0, .Flags = FixedValue | IsInteger});
    // Matches the default of parameter 2, as TakeLineCount has not run yet.
    LineCount = 4;
    Terms = 7;
    Option = 0;
}

std::unique_ptr<TermsDialogSpec> LinearVibrations::CreateTermsDialog() {
    return termsdlg::Make(KindName, {"Energy Diff", "S (damping)", "Multiplicity"}, 0x7);
}

void LinearVibrations::InitTermsDialog() {
    Terms = 7;
    Option = 0;
    termsdlg::SetBoxes(TermsDialog.get(), Terms);
}

void LinearVibrations::ReadTermsDialog() { Terms = termsdlg::ReadBoxes(TermsDialog.get()) & 7u; }

// Takes the spacing from the energy distance between the markers and S from the ratio of the
// residuals there. Without data both stay at 0.4.
bool LinearVibrations::EstimateFromMarkers() {
    if (!Vibrations::EstimateFromMarkers()) return false;
    AllocateParameters(3);
    using namespace bgsupport;
    const Spectrum1Dim* s = Data();
    double dE = 0.4, S = 0.4000000059604645;
    if (s && ChannelCount(*this) > 0) {
        const int fs = ClampChannel(*this, FirstShown), ls = ClampChannel(*this, LastShown);
        const int m1 = ClampChannel(*this, FirstMarker), m2 = ClampChannel(*this, LastMarker);
        // A marker equal to its shown limit counts as not placed, and one such marker is enough to
        // keep the defaults.
        if (!(FirstMarker == FirstShown || LastMarker == LastShown)) {
            const double r1 = ResidualAt(*this, m1, false), r2 = ResidualAt(*this, m2, false);
            S = r1 == 0 ? 0.4000000059604645 : r2 / r1;
            if (S > 1) S = 1 / S;
            dE = GetEnergy(m2) - GetEnergy(m1);
            // A zero spacing would make the limits and steps derived from it zero as well.
            if (dE == 0) dE = 1.0;
        }
        ReferenceChannel = s->PointCount / 2;
        const double range = double(s->EnergyTable[size_t(ls)]) - double(s->EnergyTable[size_t(fs)]);
        const double ratio = range != 0 ? dE / range : 0.0;
        SupplementCount = std::isfinite(ratio) && std::abs(ratio) < 1e6 ? 2 * ReferenceChannel * int(ratio) : 0;
        DefineParameter(0, {.Name = "Energy Difference", .Value = dE, .Low = 0.2 * dE, .High = 5 * dE,
                            .Step = 0.1 * dE, .DiffBase = 0.01 * dE, .Width = s->EnergyAxis.Width,
                            .Precision = s->EnergyAxis.Precision, .Unit = Quantity::Energy});
    } else {
        DefineParameter(0, {.Name = "Energy Difference", .Value = dE, .Low = 0.2 * dE, .High = 5 * dE,
                            .Step = 0.1 * dE, .DiffBase = 0.01 * dE, .Width = 7, .Precision = 3, .Unit = Quantity::Energy});
    }
    DefineParameter(1, {.Name = "S factor(damping)", .Value = S, .Low = 0.2 * S, .High = 0.999,
                        .Step = 0.1 * S, .DiffBase = 0.01 * S, .Width = 6, .Precision = 5});
    DefineParameter(2, {.Name = "Multiplicity", .Value = 4, .Low = 2, .High = 12, .Step = 1, .DiffBase = 1,
                        .Width = 4, .Precision = 0, .Flags = FixedValue | IsInteger});
    if (Component1Dim* root = Root()) {
        FirstChannel = root->FirstShown;
        LastChannel = root->LastShown;
    }
    return true;
}

void LinearVibrations::TakeLineCount() {
    if (Count() < 3) return;
    const double m = ParameterValue(2);
    // A value that is not finite gives one line, since converting it to int is undefined. Others
    // are truncated before the clamp, so 4.9 gives 4 and 0.5 gives 1.
    LineCount = std::isfinite(m) ? std::clamp(int(m), 1, 1000) : 1;
    (*this)[2].Flags |= FixedValue;
}

int LinearVibrations::Adjust(Ui& ui, AdjustHost* host) {
    // The dialog has to come first, because TakeLineCount reads the multiplicity it may have
    // changed. The count is taken whatever the result is.
    const int result = Vibrations::Adjust(ui, host);
    TakeLineCount();
    return result;
}

LineShape LinearVibrations::GetLine(int k) const {
    LineShape l;
    l.Offset = k * ParameterValue(0);
    l.Intensity = lines::PoissonIntensity(ParameterValue(1), k);
    l.Width = 1.0;
    return l;
}

std::vector<Stick> LinearVibrations::Sticks() const {
    std::vector<Stick> sticks;
    const double s = ParameterValue(1);
    for (int k = 0; k < LineCount; ++k) {
        const int c = ReferenceChannel + k * SupplementCount;
        if (std::none_of(sticks.begin(), sticks.end(), [&](const Stick& st) { return st.Channel == c; }))
            sticks.push_back({c, lines::PoissonIntensity(s, k)});
    }
    return sticks;
}

float LinearVibrations::GetValue(int channel) {
    if (!HasParameters()) return 0.0f;
    // The sticks are rebuilt on each call, so changed parameters show at once; channels between
    // sticks read 0.
    for (const Stick& st : Sticks())
        if (st.Channel == channel) return float(st.Height);
    return 0.0f;
}

}  // namespace kiv
