#pragma once
// A Shirley-type step that belongs to one peak: attached to the peak, it adds
// to the peak's values a step proportional to the peak's own area above each
// channel. In its own window it shows the unit step around ReferenceChannel.
#include <vector>

#include "components/kinds/multilines/ComponentSupplement1Dim.h"

namespace kiv {

class Tail : public ComponentSupplement1Dim {
public:
    Tail();
    Tail(const Tail&) = default;
    const char* ClassName() const override { return "Tail"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<Tail>(*this); }
};

class ShirleyTail : public Tail {
public:
    ShirleyTail();
    ShirleyTail(const ShirleyTail&) = default;
    const char* ClassName() const override { return "ShirleyTail"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<ShirleyTail>(*this); }

    bool EstimateFromMarkers() override;
    void ApplyTo(ComponentBase& component) override;
    float GetValue(int channel) override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    // The height always exists.
    int CountTerms() const override;

    bool HasGap = false;
    bool HasSlope = false;
    int GapChannels = 0;
    double SlopeValue = 0.02;

private:
    double Height() const { return ParameterValue(0); }
    double GapEnergy() const;
    double SlopeParameter() const;
    void UpdateGap();
    std::vector<double> tail_;
};

}  // namespace kiv
