#pragma once
// Everything the one-dimensional plot draws, as plain values, so the geometry
// does not depend on how spectra and components are stored.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiv {

struct PlotAxisText {
    std::string name;
    std::string unit;
    int width = 8;      // print width of numbers on this axis
    int precision = 2;  // decimals; negative: exponent notation
    friend bool operator==(const PlotAxisText&, const PlotAxisText&) = default;
};

// A component's computed intensities over its channel range; channels
// outside the range have the value 0.
struct PlotCurve {
    int firstChannel = 0;
    int lastChannel = -1;
    std::vector<float> values;  // values[j - firstChannel]
    int componentClass = 0;     // 1 background, 2 peak, 3 multiline, 4 tail
    bool contributes = false;
    bool allComponents = false;
    int windowNumber = 0;  // keeps a component's colour the same in every window
    std::string label = {};  // legend text: label and kind
    std::string kind = {};

    float Value(long channel) const {
        const long i = channel - firstChannel;
        return (channel <= lastChannel && i >= 0 && i < long(values.size())) ? values[std::size_t(i)] : 0.0f;
    }
};

struct PlotData {
    // Per channel: energy on the current component's scale, count, uncertainty
    // and (when the dataset has one) the envelope.
    std::vector<double> energies;
    std::vector<float> counts;
    std::vector<float> uncertainties;
    std::vector<float> envelope;                    // empty: no envelope
    std::vector<std::pair<int, int>> excluded;      // inclusive channel ranges

    PlotAxisText energyAxis{"Energy", "arb.u."};
    PlotAxisText countAxis{"Intensity", "Counts"};

    // Axis state of the current component.
    double energyStart = 0, energyEnd = 1;
    std::uint16_t energyFlags = 0x41;
    double intensityStart = 0, intensityEnd = 1;
    std::uint16_t intensityFlags = 0x41;
    bool bindingScale = false;  // the component shows binding energies
    double excitation = -1.0;   // excitation energy, -1 when there is none

    int firstShown = 0, lastShown = -1;
    int firstMarker = 0, lastMarker = -1;
    int markerStyle = 1;  // 1 circle, 2 cross

    // Any component of the dataset has a kind: the residual strip is shown.
    bool anyComponentFilled = false;
    bool currentIsRoot = true;
    bool allComponents = false;            // the current component's flag
    std::optional<PlotCurve> current;      // the current component when it has a kind
    std::vector<PlotCurve> others;         // further components with a kind, in list order

    bool textMode = false;
    std::vector<std::string> textLines;

    int ChannelCount() const;
};

}  // namespace kiv
