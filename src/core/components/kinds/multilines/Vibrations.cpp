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
    DefineParameter(0, "Distance", 0.4f, 0, 0.2, 0.8, 0.02, 0.002, 7, 3);
    DefineParameter(1, "S factor", 0.4f, 0, 0.05, 0.95, 0.05, 0.005, 7, 3);
    DefineParameter(2, "Multiplicity", 4, 0x82, 2, 8, 1, 1, 4, 0);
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

bool LinearVibrations::Reset() {
    if (!Vibrations::Reset()) return false;
    AllocateParameters(3);
    using namespace bgsupport;
    const Spectrum1Dim* s = Data();
    double dE = 0.4, S = 0.4000000059604645;
    if (s && ChannelCount(*this) > 0) {
        const int fs = ClampChannel(*this, FirstShown), ls = ClampChannel(*this, LastShown);
        const int m1 = ClampChannel(*this, FirstMarker), m2 = ClampChannel(*this, LastMarker);
        if (!(FirstMarker == FirstShown || LastMarker == LastShown)) {
            const double r1 = ResidualAt(*this, m1, false), r2 = ResidualAt(*this, m2, false);
            S = r1 == 0 ? 0.4000000059604645 : r2 / r1;
            if (S > 1) S = 1 / S;
            dE = GetEnergy(m2) - GetEnergy(m1);
            if (dE == 0) dE = 1.0;
        }
        ReferenceChannel = s->PointCount / 2;
        const double range = double(s->EnergyTable[size_t(ls)]) - double(s->EnergyTable[size_t(fs)]);
        const double ratio = range != 0 ? dE / range : 0.0;
        SupplementCount = std::isfinite(ratio) && std::abs(ratio) < 1e6 ? 2 * ReferenceChannel * int(ratio) : 0;
        DefineParameter(0, "Energy Difference", dE, 0, 0.2 * dE, 5 * dE, 0.1 * dE, 0.01 * dE, s->EnergyAxis.Width,
                        s->EnergyAxis.Precision);
    } else {
        DefineParameter(0, "Energy Difference", dE, 0, 0.2 * dE, 5 * dE, 0.1 * dE, 0.01 * dE, 7, 3);
    }
    DefineParameter(1, "S factor(damping)", S, 0, 0.2 * S, 0.999, 0.1 * S, 0.01 * S, 6, 5);
    DefineParameter(2, "Multiplicity", 4, 0x82, 2, 12, 1, 1, 4, 0);
    if (Component1Dim* root = Root()) {
        FirstChannel = root->FirstShown;
        LastChannel = root->LastShown;
    }
    return true;
}

void LinearVibrations::TakeLineCount() {
    if (Count() < 3) return;
    const double m = ParameterValue(2);
    LineCount = std::isfinite(m) ? std::clamp(int(m), 1, 1000) : 1;
    (*this)[2].Flags |= FixedValue;
}

int LinearVibrations::Adjust(Ui& ui, AdjustHost* host) {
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
    for (const Stick& st : Sticks())
        if (st.Channel == channel) return float(st.Height);
    return 0.0f;
}

}  // namespace kiv
