#pragma once
// Vibrational progressions: a peak repeated at equal energy steps with
// Poisson (Franck-Condon) intensities.
#include "components/kinds/multilines/MultiLine.h"

namespace kiv {

class Vibrations : public MultiLine {
public:
    Vibrations();
    Vibrations(const Vibrations&) = default;
    const char* ClassName() const override { return "Vibrations"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<Vibrations>(*this); }
};

class LinearVibrations : public Vibrations {
public:
    LinearVibrations();
    LinearVibrations(const LinearVibrations&) = default;
    const char* ClassName() const override { return "LinearVibrations"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<LinearVibrations>(*this); }

    bool EstimateFromMarkers() override;
    // The adjusting dialog, then the line count from "Multiplicity" (which is then fixed).
    int Adjust(Ui& ui, AdjustHost* host) override;
    LineShape GetLine(int k) const override;
    float GetValue(int channel) override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;

    // LineCount from the multiplicity parameter, which is fixed from then on.
    void TakeLineCount();
    std::vector<Stick> Sticks() const;
};

}  // namespace kiv
