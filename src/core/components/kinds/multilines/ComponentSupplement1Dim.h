#pragma once
// Base of the supplements that act on a peak they are attached to
// (multilines and tails). A supplement never enters the envelope itself.
#include <cstdint>

#include "components/Component1Dim.h"

namespace kiv {

class ComponentSupplement1Dim : public Component1Dim {
public:
    ComponentSupplement1Dim() { Contributes = false; }
    ComponentSupplement1Dim(const ComponentSupplement1Dim&) = default;
    const char* ClassName() const override { return "ComponentSupplement1Dim"; }
    std::unique_ptr<ComponentBase> Clone() const override {
        return std::make_unique<ComponentSupplement1Dim>(*this);
    }

    // The supplements compute GetValue from the peak they are attached to,
    // not from a value array of their own.
    bool DirectValues(ValueSpan&) override { return false; }

    // Channel at which the supplement draws itself in its own window.
    std::int32_t ReferenceChannel = 0;
    // A second channel quantity of the subclass (the stick spacing of a progression).
    std::int32_t SupplementCount = 0;
};

}  // namespace kiv
