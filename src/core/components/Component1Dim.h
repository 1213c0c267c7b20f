#pragma once
// Components of one-dimensional spectra: the base of every kind. Holds the
// computed intensities per channel, the axis and display state of its window
// and the optional terms chosen at creation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/ComponentTree.h"
#include "ui/TermsDialog.h"

namespace kiv {

class Spectrum1Dim;
struct MenuBar;

// Output of DataRange, the input of ComputeAxes.
struct DataRangeResult {
    double EnergyMin = 0.0;
    double IntensityMin = 0.0;
    double EnergyMax = 1.0;
    double IntensityMax = 1.0;
};

class Component1Dim : public ComponentBase {
public:
    // Created by class name (prototypes of the kinds): no spectrum.
    Component1Dim();
    // An empty window (or, with windowNumber 0, the root) of a spectrum.
    Component1Dim(SpectrumBase* spectrum, int windowNumber, const std::string& label);
    Component1Dim(const Component1Dim& other);
    ~Component1Dim() override;

    const char* ClassName() const override { return "Component1Dim"; }
    Component1Dim* As1Dim() override { return this; }
    const Component1Dim* As1Dim() const override { return this; }

    // -- the component interface ------------------------------------------
    double ComputeChiSquare() override;
    double GetAutocorrelation() const override;
    double GetChiSquare() const override;
    void GetInfo(std::vector<std::string>& lines) override;
    bool EstimateFromMarkers() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override;
    float GetValue(int channel) override;
    bool DirectValues(ValueSpan& span) override;
    double GetEnergy(int channel) const override;
    int CountTerms() const override;
    void ApplyAttachments() override;
    void AttachToSpectrum(SpectrumBase* spectrum) override;
    void SetValueAt(int channel, float value) override;
    void ComputeAxes(double energyMin, double intensityMin, double energyMax,
                     double intensityMax) override;

    // -- non-virtual operations -------------------------------------------
    // Zeroed values for channels first..last; ValueFirst = first.
    void AllocateValues(int first, int last);
    int ValueCount() const { return static_cast<int>(Values.size()); }
    // The spectrum as a one-dimensional spectrum, or nullptr.
    Spectrum1Dim* Data() const;
    // The root component of the spectrum's current dataset (nullptr when the
    // spectrum has none, or this is the root's own construction).
    Component1Dim* Root() const;
    // Data range of the shown channels, the input of ComputeAxes.
    DataRangeResult DataRange() const;
    // ComputeAxes over DataRange: the axes fitted to the shown data.
    void FitAxesToData();
    // The batch lines that make this component again in a new window: its
    // zoom and markers where they differ from the defaults, then the kind.
    std::vector<std::string> CreationLines(const MenuBar& bar) const;
    // The energy of a channel is Offset + Sign * table energy on this
    // component's scale; lets hot loops skip the virtual call.
    void EnergyMapping(double& offset, double& sign) const;
    // Inelastic losses lie at lower kinetic energy whatever the file's order
    // or the shown scale. KineticSign is +1 when this component's energies
    // grow with the electrons' kinetic energy and -1 when they fall (binding
    // energies); LossTowardsHigherChannels tells on which side of a channel
    // its lower kinetic energies lie.
    double KineticSign() const;
    bool LossTowardsHigherChannels() const;
    // Gives the label KindName (with '|' as '_') + the first free number
    // counting up from WindowNumber.
    void GiveUniqueLabel();

    // Intensity axis state: rounded start, tick step, end, then two values
    // (1 and 0 on the root, copied to windows).
    float IntensityAxisStart = 0.0f;
    float IntensityTickStep = 1.0f;
    float IntensityAxisEnd = 1.0f;
    float IntensityAxisFactor = 1.0f;
    float IntensityAxisOffset = 0.0f;
    std::uint32_t Terms = 0;
    std::int32_t Option = 0;
    bool AllComponents = false;
    std::int32_t FirstMarker = 0, LastMarker = 0;
    std::uint16_t IntensityAxisFlags = 0;
    std::vector<float> Values;  // Values[i] belongs to channel ValueFirst + i
    std::int32_t ValueFirst = 0;
    float Excitation = -1.0f;  // -1 when there is none
    std::int32_t DisplayState[4] = {0, 0, 0, 0};
    std::unique_ptr<TermsDialogSpec> TermsDialog;  // while the component is being created
    // ChiSquare and Autocorrelation are out of date (the envelope changed
    // since ComputeChiSquare); the readers compute them first.
    bool FitStale = false;

protected:
    // Resets the Component1Dim part only (the kinds call this first).
    bool ResetBase();

private:
    // Computes a modified component's values (and its attachments' effect).
    void BringUpToDate();
    // Brings ChiSquare and Autocorrelation up to date when FitStale.
    void RefreshFit() const;
};

}  // namespace kiv
