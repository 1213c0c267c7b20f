/*
 * Sets up the loss cross-section from a material table and evaluates the resulting Tougaard
 * background by convolution. The dialog stores the material in the low four bits of Option and the
 * chosen terms in Terms; the estimate lays out the parameters in bit order and evaluation must
 * read them in that order. Channels are handled in kinetic-energy order during the convolution and
 * mapped back when the values are stored.
 */
#include "components/kinds/backgrounds/TougaardBackground.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/BackgroundSupport.h"
#include "components/kinds/backgrounds/TermsDialogs.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

using namespace bgsupport;

// The FFT workspace belongs to one component; a copy makes its own on use.
TougaardBackground::TougaardBackground(const TougaardBackground& other) : BackgroundKind(other) {}

std::unique_ptr<TermsDialogSpec> TougaardBackground::CreateTermsDialog() {
    auto d = BackgroundKind::CreateTermsDialog();
    TermsRadioBox r;
    r.Label = "Material &Type";
    r.X = 113;
    r.Y = 5;
    r.Width = 125;
    r.Height = 140;
    r.Columns = 1;
    r.Items = {"&Polymers", "Silicon &dioxide", "&Silicon", "&Germanium", "&Aluminium"};
    r.Selection = 0;
    // No material can be picked until OnMaterialBox sees the D term's box checked.
    r.Enabled = false;
    d->Radios.push_back(r);
    return d;
}

void TougaardBackground::OnMaterialBox(TermsDialogSpec& dialog) {
    if (dialog.Boxes.size() > 2 && !dialog.Radios.empty()) dialog.Radios[0].Enabled = dialog.Boxes[2].Checked;
}

void TougaardBackground::ReadTermsDialog() {
    if (!TermsDialog) return;
    Terms = termsdlg::ReadBoxes(TermsDialog.get());
    int t = 0;
    // Selections 0 to 4 become types 1 to 5, leaving 0 to mean that no material is chosen.
    if ((Terms & 4u) && !TermsDialog->Radios.empty()) t = std::clamp(TermsDialog->Radios[0].Selection, 0, 4) + 1;
    // The upper bits of Option survive: 0x23 with t = 2 becomes 0x22.
    Option = (Option & ~0xf) | t;
}

bool TougaardBackground::EstimateFromMarkers() {
    if (!Background::EstimateFromMarkers()) return false;
    AllocateParameters(CountTerms());
    const Spectrum1Dim* s = Data();
    const int t = MaterialType();
    const auto preset = bgmath::TougaardPreset(t);
    int index = 0;
    // Limits and steps scale with the table value, which is held fixed at first: p = 3000 gives
    // 1500 to 6000 in steps of 30.
    auto defineCross = [&](const char* name, double p) {
        DefineParameter(index++, {.Name = name, .Value = p, .Low = 0.5 * p, .High = 2 * p, .Step = 0.01 * p,
                                  .DiffBase = 0.001 * p, .Width = 7, .Precision = 1, .Flags = FixedValue});
    };
    defineCross("Univ B", preset.b);
    defineCross("Univ C", preset.c);
    if (Terms & 4u) {
        if (t > 0) defineCross("Univ D", preset.d);
        else ++index;  // no material chosen: the record keeps its defaults
    }
    // The cross-section records above need only the material table, so they are filled even
    // without spectrum data.
    if (!s || ChannelCount(*this) == 0) return true;
    const int fs = ClampChannel(*this, FirstShown), ls = ClampChannel(*this, LastShown);
    const int m1 = ClampChannel(*this, FirstMarker), m2 = ClampChannel(*this, LastMarker);
    // The base level is the level on the high-kinetic-energy side, where no
    // losses add to it.
    double m = MeanResidual(*this, m2, ls), sm = UncertaintyAt(*this, m2);
    if (LossTowardsHigherChannels()) {
        m = MeanResidual(*this, fs, m1);
        sm = UncertaintyAt(*this, m1);
    }
    if (Terms & 8u)
        DefineParameter(index++, {.Name = "BaseLevel", .Value = m, .Low = m - 10 * sm, .High = m + 10 * sm,
                                  .Step = sm, .DiffBase = 0.1 * sm, .Width = s->CountAxis.Width,
                                  .Precision = s->CountAxis.Precision, .Unit = Quantity::Counts});
    if (Terms & 16u)
        DefineParameter(index++, {.Name = "Energy Gap", .Value = 5, .Low = 0, .High = 10.0, .Step = 0.1,
                                  .DiffBase = 0.1, .Width = s->EnergyAxis.Width,
                                  .Precision = s->EnergyAxis.Precision, .Flags = FixedLow, .Unit = Quantity::Energy});
    return true;
}

void TougaardBackground::Compute() {
    Background::Compute();
    if (Values.empty() || ChannelCount(*this) == 0) return;
    const int t = MaterialType();
    const auto preset = bgmath::TougaardPreset(t);
    bgmath::TougaardSetup set;
    int index = 0;
    set.b = ParameterValue(index++);
    set.c = ParameterValue(index++);
    // The type field can hold up to 15; types above 5 use the universal form, like 0.
    set.threeParameter = t > 0 && t <= 5;
    set.d = preset.d;  // a material chosen without its D term keeps the table's D
    if (Terms & 4u) {
        // Read even when t is 0, because the index has to move past the D record before the base
        // level and gap are read.
        const double d = ParameterValue(index++);
        if (t > 0) set.d = d;
    }
    set.base = (Terms & 8u) ? ParameterValue(index++) : 0.0;
    set.gap = (Terms & 16u) ? ParameterValue(index++) : 0.0;
    const int lo = std::max({FirstChannel, ValueFirst, 0});
    const int hi = std::min({LastChannel, ValueFirst + ValueCount() - 1, ChannelCount(*this) - 1});
    if (hi < lo) return;
    // The loss integral runs from the high-kinetic-energy end, whichever way
    // the channels go.
    set.lo = std::min(KineticIndex(*this, lo), KineticIndex(*this, hi));
    // The mapping can reverse the order of lo and hi, so both ends are compared. The convolver
    // writes its results from kinetic index set.lo onwards, which is why set.lo is subtracted when
    // they are stored.
    set.hi = std::max(KineticIndex(*this, lo), KineticIndex(*this, hi));
    FillKineticOrder(*this, energy_, counts_);
    values_.resize(size_t(set.hi - set.lo + 1));
    // Made on first use and then kept, so later runs of the same length can reuse its transform
    // plans.
    if (!convolver_) convolver_ = std::make_unique<bgmath::TougaardConvolver>();
    convolver_->Compute(energy_, counts_, set, values_);
    for (int c = lo; c <= hi; ++c)
        Values[size_t(c - ValueFirst)] = StoreValue(values_[size_t(KineticIndex(*this, c) - set.lo)]);
}

}  // namespace kiv
