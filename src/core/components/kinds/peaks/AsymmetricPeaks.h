#pragma once
// Peak kinds asymmetric by their physics: the metallic line shape after
// Doniach and Sunjic, the post-collision interaction profile after Kuchiev,
// and a Drude-Lorentz oscillator.
#include "components/kinds/Kind.h"
#include "components/kinds/Peak.h"

namespace kiv {

class DoniachSunjicPeak : public Kind<DoniachSunjicPeak, Peak> {
public:
    static constexpr KindInfo Info{.Class = "DoniachSunjicPeak", .Tag = "|Doniach-Sunjic", .Number = 5};
    int CountTerms() const override { return 4; }  // the asymmetry is part of the shape
    bool EstimateFromMarkers() override;
    void Compute() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    double ShapeAt(double energy) const override;
    ParameterMeaning DescribeParameter(int k) const override;
};

class PciKuchievPeak : public Kind<PciKuchievPeak, Peak> {
public:
    static constexpr KindInfo Info{.Class = "PciKuchievPeak", .Tag = "|PCI-Kuchiev", .Number = 4};
    int CountTerms() const override { return 4; }  // the asymmetry is part of the shape
    bool EstimateFromMarkers() override;
    void Compute() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    double ShapeAt(double energy) const override;
    ParameterMeaning DescribeParameter(int k) const override;
};

class DrudePeak : public Kind<DrudePeak, Peak> {
public:
    static constexpr KindInfo Info{.Class = "DrudePeak", .Tag = "|Drude", .Number = 8};
    bool EstimateFromMarkers() override;
    void Compute() override;
    void InitTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    double ShapeAt(double energy) const override;
    ParameterMeaning DescribeParameter(int k) const override;
    // In atomic units: energy and width in hartree, the intensity in hartree squared.
    ReportColumn ReportedParameter(int k) const override;
};

}  // namespace kiv
