#pragma once
// A multiline turns a peak into a family of lines: line 0 is the peak as it
// is, line k the peak computed again with shifted energy and scaled intensity
// and width. It acts only through ApplyTo on the peaks it is attached to.
#include <cstdint>
#include <vector>

#include "components/kinds/multilines/ComponentSupplement1Dim.h"

namespace kiv {

class CommandFrame;

struct LineShape {
    double Offset = 0;     // energy offset from the peak
    double Intensity = 1;  // factor on the peak's intensity
    double Width = 1;      // factor on the peak's width
};

class MultiLine : public ComponentSupplement1Dim {
public:
    MultiLine();
    MultiLine(const MultiLine&) = default;
    const char* ClassName() const override { return "MultiLine"; }
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<MultiLine>(*this); }

    void ApplyTo(ComponentBase& component) override;
    // Description of line k; the subclasses give the real ones.
    virtual LineShape GetLine(int k) const { return {}; }

    std::int32_t LineCount = 1;

private:
    std::vector<float> sum_;  // ApplyTo's sum of the lines over the spectrum
};

// A stick of a supplement's own display: height at a channel.
struct Stick {
    int Channel = 0;
    double Height = 0;
};

}  // namespace kiv
