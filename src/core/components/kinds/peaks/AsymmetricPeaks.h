#pragma once
// Peak kinds asymmetric by their physics: the metallic line shape after
// Doniach and Sunjic, the post-collision interaction profile after Kuchiev,
// and a Drude-Lorentz oscillator.
#include "components/kinds/Peak.h"

namespace kiv {

class DoniachSunjicPeak : public Peak {
public:
    DoniachSunjicPeak();
    DoniachSunjicPeak(const DoniachSunjicPeak&) = default;
    const char* ClassName() const override { return "DoniachSunjicPeak"; }
    int CountTerms() const override { return 4; }  // the asymmetry is part of the shape
    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<DoniachSunjicPeak>(*this); }
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
};

class PciKuchievPeak : public Peak {
public:
    PciKuchievPeak();
    PciKuchievPeak(const PciKuchievPeak&) = default;
    const char* ClassName() const override { return "PciKuchievPeak"; }
    int CountTerms() const override { return 4; }  // the asymmetry is part of the shape
    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<PciKuchievPeak>(*this); }
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
};

class DrudePeak : public Peak {
public:
    DrudePeak();
    DrudePeak(const DrudePeak&) = default;
    const char* ClassName() const override { return "DrudePeak"; }
    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<DrudePeak>(*this); }
    void InitTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
};

}  // namespace kiv
