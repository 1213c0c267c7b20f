#pragma once
// Every component (root, background, peak, multiline, tail) of a dataset's
// component list: a parameter set with a kind, a channel range and the axis
// and display state of the window it lives in.
//
// The spectrum module owns the lists but does not link this module: it only
// destroys components (the destructor is inline and virtual) and calls
// virtual operations and reads fields. Casts from ParameterSet* (the
// Dependents and Attachments lists) to ComponentBase* are static_casts to
// plain data; use AsComponent() where a set may be free-standing.
//
// The whole interface of one-dimensional components is declared here with
// neutral defaults, so callers holding a ComponentBase need no casts;
// Component1Dim gives the real behaviour.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/FitOutcome.h"
#include "components/ValueDerivatives.h"
#include "params/Parameters.h"
#include "spectrum/AxisFlags.h"

namespace kiv {

class SpectrumBase;
class Spectrum1Dim;
class Ui;
class CommandFrame;
class AdjustHost;
class Component1Dim;
struct TermsDialogSpec;

// ComponentClass values.
enum ComponentClassValue : int {
    ClassEmpty = 0,  // empty window and the root
    ClassBackground = 1,
    ClassPeak = 2,
    ClassMultiline = 3,
    ClassTail = 4,
};

// ScaleFlags bit: the binding-energy scale is used.
inline constexpr std::uint32_t ScaleFlagBinding = 0x10;

class ComponentBase : public ParameterSet {
public:
    // Created by class name: no spectrum, label "None".
    ComponentBase();
    // Component of a spectrum in window windowNumber (0 = root). A non-empty
    // label replaces the one EstimateFromMarkers gives.
    ComponentBase(SpectrumBase* spectrum, int windowNumber, const std::string& label);
    ComponentBase(const ComponentBase& other) = default;
    ComponentBase& operator=(const ComponentBase&) = delete;
    ~ComponentBase() override {}

    const char* ClassName() const override { return "ComponentBase"; }
    // This component as a one-dimensional component, or nullptr.
    virtual Component1Dim* As1Dim() { return nullptr; }
    virtual const Component1Dim* As1Dim() const { return nullptr; }

    // -- the component interface, in order -------------------------------
    void SetModified(bool flag) override { Modified = flag; }
    virtual double ComputeChiSquare() { return 0.0; }
    virtual double GetAutocorrelation() const { return Autocorrelation; }
    virtual double GetChiSquare() const { return ChiSquare; }
    virtual void GetInfo(std::vector<std::string>& lines);
    // Start values: the axis state from the root, then (in the kinds) the
    // parameters estimated from the data between the markers.
    virtual bool EstimateFromMarkers();
    // Opens the parameter adjusting dialog titled "Adjust"; 5100 OK, 5101 Cancel.
    virtual int Adjust(Ui& ui, AdjustHost* host);
    // An attachment adds its effect to the component it is attached to.
    virtual void ApplyTo(ComponentBase& component) {}
    virtual void Compute() { Modified = false; }
    virtual std::unique_ptr<ComponentBase> Clone() const;
    virtual std::unique_ptr<TermsDialogSpec> CreateTermsDialog();
    virtual void ReadTermsDialog() {}
    virtual void InitTermsDialog() {}
    virtual float GetValue(int channel) { return 0.0f; }
    // The values GetValue answers, brought up to date, as one array over
    // channels First..Last (zero elsewhere), for loops over many channels.
    // False when the kind has no such array; a kind that overrides GetValue
    // must answer false here unless the array is what GetValue reads.
    struct ValueSpan {
        const float* Data = nullptr;  // Data[0] belongs to channel First
        int First = 0, Last = -1;
    };
    virtual bool DirectValues(ValueSpan& span) { return false; }
    virtual double GetEnergy(int channel) const { return 0.0; }
    virtual int CountTerms() const { return 0; }
    virtual void ApplyAttachments() {}
    virtual void OnCreated() {}
    // Derives what the kind keeps besides Terms and Option from them, once a
    // creation has set both (from its dialog or its batch fields alike).
    virtual void TermsChosen() {}
    virtual void PrepareCompute() {}
    virtual void AttachToSpectrum(SpectrumBase* spectrum) { Spectrum = spectrum; }
    virtual void SetValueAt(int channel, float value) {}
    virtual void ComputeAxes(double energyMin, double intensityMin, double energyMax,
                             double intensityMax);

    // -- what a kind answers for itself -----------------------------------
    // What parameter k means, in a few words, and what its number measures
    // (which decides its unit). Base: its name and the quantity its
    // definition gave it.
    struct ParameterMeaning {
        std::string Meaning;
        Quantity Unit = Quantity::None;
    };
    virtual ParameterMeaning DescribeParameter(int k) const;
    // Analytic derivatives of the values in the parameters' effective
    // values, for the component as last computed, on channels first..last of
    // its range (an empty range only asks whether they can be had). False
    // when the kind, in its present configuration, has none: the fit then
    // takes finite differences.
    virtual bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) { return false; }
    virtual bool HasValueDerivatives() const { return false; }

    bool IsRoot() const { return WindowNumber == 0; }
    // The root of the spectrum's current dataset, unless that is this one.
    ComponentBase* RootComponent() const;

    SpectrumBase* Spectrum = nullptr;  // not owned
    // Energy axis state: two values (1 and 0 on the root, copied to windows),
    // then the rounded axis start, tick step and end.
    float EnergyAxisFactor = 1.0f;
    float EnergyAxisOffset = 0.0f;
    float EnergyAxisStart = 0.0f;
    float EnergyTickStep = 1.0f;
    float EnergyAxisEnd = 1.0f;
    std::int32_t FirstShown = 0, LastShown = 0;
    std::int32_t FirstChannel = 0, LastChannel = 0;  // range of the computed values
    bool Contributes = false;  // values are part of the envelope
    bool TextMode = false;
    std::int16_t WindowNumber = 0;
    std::string KindName = "Nothing";
    std::uint8_t ComponentClass = ClassEmpty;
    std::uint8_t KindNumber = 0;
    std::uint32_t ScaleFlags = 0;
    // Core level a peak is assigned to ("O 1s"); empty: the one its label
    // names, if any.
    std::string Assignment;
    std::uint16_t DisplayFlags = 0;
    double ChiSquare = 0.0;
    double Autocorrelation = 0.0;
    // Set by AttachToSpectrum: EstimateFromMarkers keeps the window's shown
    // range and axis state (a component created in a zoomed window stays
    // zoomed) instead of taking the root's.
    bool KeepsWindowRange = false;
    // On a root: what the last fit of its dataset found, or nullptr (never
    // fitted, or nothing to fit). Every fit replaces it whole.
    std::shared_ptr<const FitOutcome> LastFit;
};

// A set from a Dependents or Attachments list as a component. Every set in
// those lists is a component in this program.
inline ComponentBase* AsComponent(ParameterSet* set) { return static_cast<ComponentBase*>(set); }

// Two-dimensional spectra hold components without a function.
class Component2Dim : public ComponentBase {
public:
    Component2Dim() = default;
    Component2Dim(SpectrumBase* spectrum, int windowNumber, const std::string& label);
    Component2Dim(const Component2Dim&) = default;
    const char* ClassName() const override { return "Component2Dim"; }
    std::unique_ptr<ComponentBase> Clone() const override;
    // The one operation after EstimateFromMarkers: does nothing.
    virtual void Nothing2Dim() {}
};

}  // namespace kiv
