#include "components/kinds/multilines/MultiLine.h"

#include <algorithm>
#include <optional>

#include "components/kinds/Peak.h"
#include "spectrum/SpectrumBase.h"

namespace kiv {

MultiLine::MultiLine() {
    ComponentClass = ClassMultiline;
    KindName = "MultiLine";
    ReferenceChannel = 100;
    SupplementCount = 5;
}

void MultiLine::ApplyTo(ComponentBase& component) {
    Component1Dim* p = component.As1Dim();
    if (!p || p->Count() < 3 || !Spectrum || Spectrum->PointCount <= 0) return;
    const int n = Spectrum->PointCount;
    // Line 0: the peak as computed. The lines are summed over the whole
    // spectrum in a scratch array kept between fit steps.
    sum_.assign(size_t(n), 0.0f);
    auto addPeak = [&]() {
        for (int i = 0; i < p->ValueCount(); ++i) {
            const int c = p->ValueFirst + i;
            if (c >= 0 && c < n) sum_[size_t(c)] += p->Values[size_t(i)];
        }
    };
    addPeak();
    const double e0 = (*p)[0].EffectiveValue(), i0 = (*p)[1].EffectiveValue(), w0 = (*p)[2].EffectiveValue();
    // The stored operands are put back as they were, so links in any mode
    // read exactly as before.
    const double stored[3] = {(*p)[0].Value, (*p)[1].Value, (*p)[2].Value};
    int lo = p->FirstChannel, hi = p->LastChannel;
    // The cached values of a peak describe its own parameters again afterwards
    // (a tail applied next reads the peak's intensity and centre from them).
    Peak* peak = dynamic_cast<Peak*>(p);
    struct Cached {
        double centre, height, width, asymmetry, shape;
        int channel;
    };
    std::optional<Cached> cached;
    if (peak)
        cached = Cached{peak->CentreEnergy, peak->PeakHeightValue, peak->PeakWidthValue, peak->AsymmetryValue,
                        peak->ShapeFactor, peak->CentreChannel};
    // Offsets are kinetic-energy offsets (a harder source line gives faster
    // electrons), so they change sign where energies fall as kinetic ones grow.
    const double kinetic = p->KineticSign();
    for (int k = 1; k < LineCount; ++k) {
        LineShape line = GetLine(k);
        line.Offset *= kinetic;
        (*p)[0].SetValue(e0 + line.Offset, true, false);
        (*p)[1].SetValue(i0 * line.Intensity, true, false);
        (*p)[2].SetValue(w0 * line.Width, true, false);
        p->Compute();
        lo = std::min(lo, p->FirstChannel);
        hi = std::max(hi, p->LastChannel);
        addPeak();
    }
    for (int i = 0; i < 3; ++i) (*p)[i].Value = stored[i];
    if (peak && cached) {
        peak->CentreEnergy = cached->centre;
        peak->PeakHeightValue = cached->height;
        peak->PeakWidthValue = cached->width;
        peak->AsymmetryValue = cached->asymmetry;
        peak->ShapeFactor = cached->shape;
        peak->CentreChannel = cached->channel;
    }
    p->FirstChannel = lo;
    p->LastChannel = hi;
    for (int i = 0; i < p->ValueCount(); ++i) {
        const int c = p->ValueFirst + i;
        p->Values[size_t(i)] = (c >= 0 && c < n) ? sum_[size_t(c)] : 0.0f;
    }
    p->SetModified(false);
}

}  // namespace kiv
