#pragma once
// Everything read from one spectrum file: channel energies, datasets of
// counts, regions, identifiers, comments, axis calibrations, and per dataset
// the component list (entry 0 is the root) and the excluded channel ranges.
//
// Energies. EnergyTable holds every channel's energy in the file's own scale
// and ascends after SetUp. EnergiesAreBinding says that this scale is the
// binding-energy scale (a VAMAS block with a "binding" abscissa, a column
// file with a "binding" header or descending energies, a Scienta region
// measured in binding mode). What a user sees on a scale (binding or
// kinetic) with an excitation energy hv is GetEnergy(channel, binding, hv):
// the table value when the shown scale is the table's own scale or hv is not
// known (hv <= 0), otherwise hv minus the table value. A binding-energy file
// therefore always shows its own binding energies on the binding scale, with
// or without a known hv, and hv - BE on the kinetic scale once hv is known.
// ConvertEnergy is its own inverse, so shown energies (marker and zoom
// input) map back to table energies with the same call.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "spectrum/AxisFlags.h"

namespace kiv {

class ComponentBase;  // the component module's; a spectrum holds them only
class SpectrumDocument;
class Spectrum1Dim;

// Linear calibration of one axis: calibrated = raw * Factor + Offset.
struct AxisCalibration {
    double Offset = 0.0;
    double Factor = 1.0;
    std::string Unit;
    std::string Name;
    int16_t Width = 0;      // print width, set by SetUp
    int16_t Precision = 0;  // digits after the point; -1 exponent notation
};

// How one energy region was measured. Point and cycle counts are 32-bit so
// that large single-block files keep their sizes.
struct Region {
    // What the file calls the region: a SPECS or text-export region name, or
    // for VAMAS species and transition ("Ni 2p") with both kept apart too.
    // Empty when the file names none.
    std::string Name;
    std::string Species, Transition;
    float Start = 0.0f;
    float Step = 0.0f;
    float DwellTime = 0.0f;
    int32_t PointCount = 0;
    int32_t CycleCount = 0;
};

// Inclusive channel range excluded from the fit.
struct ExcludedRange {
    int32_t First = 0;
    int32_t Last = 0;
    bool operator==(const ExcludedRange&) const = default;
};

// What a reader and SetUp decide for a dataset's root component. The
// component module copies these into the root through RootSetUp (called by
// SetUp for every dataset), so readers never touch component code.
struct RootSettings {
    uint32_t ScaleFlags = 0;      // 0x10: binding-energy scale
    uint16_t DisplayFlags = 0;    // bits to set on the root's energy axis flags (0x80 reversed, 0x03 log)
    int16_t IntensityScale = -1;  // new scale bits 0-1 of the intensity axis flags; -1 leaves them
    float Excitation = -1.0f;     // excitation (photon) energy; -1 when unknown
    int32_t FirstMarker = -1;     // -1: leave the root's markers as they are
    int32_t LastMarker = -1;
};

enum : uint32_t { ScaleBinding = 0x10 };
// Axis flags a reader or SetUp asks the roots for (see AxisFlags.h).
inline constexpr uint16_t DisplayLogScale = axisflags::ScaleMask;
inline constexpr uint16_t DisplayReversed = axisflags::Reversed;

// The view kind a template shows: its index among the two spectrum templates.
enum class ViewKind { OneDim = 0, TwoDim = 1 };

// Deletes a component through SpectrumBase::DestroyComponent, which the
// component module installs: this module holds components without knowing
// them. Converts from std::default_delete so that
// std::unique_ptr<ComponentBase> moves into a component list unchanged.
struct ComponentDelete {
    constexpr ComponentDelete() noexcept = default;
    template <class T>
    ComponentDelete(const std::default_delete<T>&) noexcept {}
    void operator()(ComponentBase* component) const;
};
using ComponentPtr = std::unique_ptr<ComponentBase, ComponentDelete>;

class SpectrumBase {
public:
    using ComponentList = std::vector<ComponentPtr>;
    using ExclusionList = std::vector<ExcludedRange>;

    // Creates the root component of a dataset; set by the component module.
    // Called by Allocate for every dataset, in order.
    // (A function answering std::unique_ptr<ComponentBase> fits as well.)
    static std::function<ComponentPtr(SpectrumBase&, int dataset)> RootFactory;
    // Hands a dataset's RootSettings to its root and lets the root compute its
    // axes; called by SetUp for every dataset with that dataset selected.
    static std::function<void(SpectrumBase&, int dataset)> RootSetUp;
    // The label of a component, for UniqueComponentLabel.
    static std::function<std::string(const ComponentBase&)> ComponentLabel;
    // Destroys a component; installed by the component module as soon as
    // it is linked (a program without components never holds one).
    static void (*DestroyComponent)(ComponentBase* component);

    SpectrumBase();
    virtual ~SpectrumBase();
    SpectrumBase(const SpectrumBase&) = delete;
    SpectrumBase& operator=(const SpectrumBase&) = delete;

    // Class name as the toolkit's class records would answer
    // ("SpectrumBase", "Spectrum1Dim", "Spectrum2Dim"; readers answer their base).
    virtual const char* ClassName() const { return "SpectrumBase"; }
    // This spectrum as one of one dimension, or null: components ask for
    // it per channel, where a dynamic_cast would cost more than their sums.
    virtual Spectrum1Dim* As1Dim() { return nullptr; }

    // A fresh object of the same class with copies of sizes, identifiers,
    // axes, regions, comments, energies and data. Base: none.
    virtual std::unique_ptr<SpectrumBase> CloneSpectrum() const { return nullptr; }

    // Storage for PointCount channels, RegionCount regions, DatasetCount
    // datasets; every list and array fresh. False on absurd sizes.
    virtual bool Allocate(SpectrumDocument* document);
    // Content probe; base: the file exists.
    virtual bool CanRead(const std::string& path, ViewKind view);
    virtual bool ReadData(const std::string& path) { return true; }
    // Why the last CanRead or ReadData failed, for the load message
    // ("unreadable number '6#82' at line 120"). A probe that refuses a file
    // of its own format that it cannot read sets it: recognition goes on,
    // and when no later reader takes the file this is the reason given.
    std::string ReadError;
    // Further spectra a reader made of the same file (VAMAS regions far
    // apart, the regions of a SPECS xy export), in order; they become the
    // windows path_1, path_2, ...
    std::vector<std::unique_ptr<SpectrumBase>> TakeFurtherSpectra() { return std::move(FurtherSpectra); }
    virtual bool SetUp() { return true; }

    // Binary helpers forwarded to the document (little-endian).
    uint8_t ReadByte(std::istream& in);
    double ReadDouble(std::istream& in);
    float ReadFloat(std::istream& in);
    int32_t ReadInt32(std::istream& in);
    int16_t ReadInt16(std::istream& in);

    void SelectDataset(int index);

    // Energies (see the note at the top of this file).
    float ChannelEnergy(int channel) const { return EnergyTable[channel]; }
    double ConvertEnergy(double value, bool bindingScale, double excitation) const;
    double GetEnergy(int channel, bool bindingScale, double excitation) const {
        return ConvertEnergy(EnergyTable[channel], bindingScale, excitation);
    }
    // Channel whose table energy is nearest; the table may run either way.
    int NearestChannel(double energy) const;

    // base + n, with n raised until no component of the current dataset has
    // that label.
    std::string UniqueComponentLabel(const std::string& base, int firstNumber) const;

    ComponentList& CurrentComponents() { return ComponentLists[CurrentDataset]; }
    const ComponentList& CurrentComponents() const { return ComponentLists[CurrentDataset]; }
    ExclusionList& CurrentExclusions() { return ExclusionLists[CurrentDataset]; }
    const ExclusionList& CurrentExclusions() const { return ExclusionLists[CurrentDataset]; }
    RootSettings& CurrentRootSettings() { return RootSettingsList[CurrentDataset]; }

    // Calls f(from, to) for each run of channels from..to-1 that a fit uses:
    // firstShown..lastShown (-1 = from channel 0) without the excluded
    // ranges of the current dataset, in order, each run non-empty.
    template <class F>
    void ForEachFittedRun(int firstShown, int lastShown, F f) const {
        const int last = std::min(lastShown, PointCount - 1);
        auto run = [&](int from, int to) {
            from = std::max(from, 0);
            if (to > from) f(from, to);
        };
        int position = firstShown == -1 ? 0 : firstShown;
        for (const ExcludedRange& range : CurrentExclusions()) {
            run(position, std::min(range.First, last + 1));
            position = std::max(position, range.Last + 1);
        }
        run(position, last + 1);
    }

    AxisCalibration CountAxis;
    AxisCalibration EnergyAxis;
    float MinCountStep = 0.1f;
    void* View = nullptr;                   // opaque handle of the view showing this spectrum
    SpectrumDocument* Document = nullptr;   // tokenizer and binary readers for the readers
    std::vector<std::string> Comments;
    std::string TypeName = "Spectrum 1Dim";
    int32_t PointCount = -1;
    int32_t RegionCount = 1;
    int32_t DatasetCount = 1;
    int32_t CurrentRegion = 0;
    int32_t CurrentDataset = 0;
    int32_t CurrentComponent = 0;
    std::vector<Region> Regions;
    std::vector<int32_t> SavedComponent;
    uint16_t ReportFlags = 254;
    std::string SpectrumId;
    int32_t SpectrometerId = -1;
    int32_t SpectrumType = -1;  // 1 one count per energy, 2 one matrix per energy
    int16_t ChannelDigits = 1;
    bool EnergiesAreBinding = false;
    // The reader knows whether its abscissa is kinetic or binding, so SetUp
    // does not take descending energies for binding energies.
    bool EnergyScaleKnown = false;
    std::vector<float> EnergyTable;
    std::vector<ExclusionList> ExclusionLists;
    std::vector<ComponentList> ComponentLists;
    std::vector<RootSettings> RootSettingsList;
    std::vector<std::unique_ptr<SpectrumBase>> FurtherSpectra;

    // Largest sizes Allocate accepts; a header announcing more is refused.
    static constexpr int64_t MaxPoints = 1 << 27;
    static constexpr int32_t MaxDatasets = 1 << 16;
    static constexpr int32_t MaxRegions = 1 << 16;

protected:
    // Creates dataset i's lists and its root (through RootFactory).
    void AppendRoot(int dataset);
    // Copies the base part into a fresh object (for CloneSpectrum).
    void CopyBaseTo(SpectrumBase& copy) const;
    // Lets subclasses switch their current arrays.
    virtual void DatasetSelected() {}
};

}  // namespace kiv
