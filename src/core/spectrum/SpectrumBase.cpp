/*
 * Holds the state common to the spectrum classes and the switching between datasets. Allocate
 * checks the sizes and renews the per-dataset lists; a subclass then fills in roots with
 * AppendRoot and moves between datasets with SelectDataset. Components are created, labelled and
 * destroyed through static hooks, each tested before its call because it may not be installed. The
 * energy methods work on EnergyTable in the file's own scale.
 */
#include "spectrum/SpectrumBase.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "spectrum/SpectrumDocument.h"

namespace kiv {

// ComponentBase is only declared here, so the default deleter could not destroy it; the installed
// function does.
void ComponentDelete::operator()(ComponentBase* component) const {
    if (component && SpectrumBase::DestroyComponent) SpectrumBase::DestroyComponent(component);
}

std::function<ComponentPtr(SpectrumBase&, int)> SpectrumBase::RootFactory;
std::function<void(SpectrumBase&, int)> SpectrumBase::RootSetUp;
std::function<std::string(const ComponentBase&)> SpectrumBase::ComponentLabel;
void (*SpectrumBase::DestroyComponent)(ComponentBase*) = nullptr;

SpectrumBase::SpectrumBase() {
    CountAxis.Unit = "Counts";
    CountAxis.Name = "Intensity";
    EnergyAxis.Unit = "arb.u.";
    EnergyAxis.Name = "Energy";
}

SpectrumBase::~SpectrumBase() = default;

bool SpectrumBase::Allocate(SpectrumDocument* document) {
    // PointCount starts at -1, so a call before the sizes are set is refused with nothing changed.
    // The product is taken in 64 bits: with 65536 datasets, at most 2048 points each fit within
    // MaxPoints.
    if (PointCount < 1 || PointCount > MaxPoints || DatasetCount < 1 || DatasetCount > MaxDatasets ||
        RegionCount < 1 || RegionCount > MaxRegions ||
        static_cast<int64_t>(PointCount) * DatasetCount > MaxPoints)
        return false;
    CountAxis = AxisCalibration{0.0, 1.0, "Counts", "Intensity", 0, 0};
    EnergyAxis = AxisCalibration{0.0, 1.0, "arb.u.", "Energy", 0, 0};
    Document = document;
    // Clearing first destroys the old components; resize alone would keep them in the entries that
    // remain.
    ComponentLists.clear();
    ExclusionLists.clear();
    ComponentLists.resize(DatasetCount);
    ExclusionLists.resize(DatasetCount);
    RootSettingsList.assign(DatasetCount, RootSettings{});
    SavedComponent.assign(DatasetCount, 0);
    CurrentDataset = DatasetCount - 1;
    CurrentComponent = 0;
    EnergyTable.assign(PointCount, 0.0f);
    Regions.assign(RegionCount, Region{});
    for (int i = 0; i < RegionCount; ++i) Regions[i].Name = "Reg#" + std::to_string(i);
    CurrentRegion = RegionCount - 1;
    return true;
}

// Appends to a list that Allocate has already sized. Without a factory, or when it answers null,
// the list stays empty and has no entry 0.
void SpectrumBase::AppendRoot(int dataset) {
    if (RootFactory) {
        auto root = RootFactory(*this, dataset);
        if (root) ComponentLists[dataset].push_back(std::move(root));
    }
}

bool SpectrumBase::CanRead(const std::string& path, ViewKind) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error_code overload reports a file system error as false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

uint8_t SpectrumBase::ReadByte(std::istream& in) { return Document ? Document->ReadByte(in) : 0; }
double SpectrumBase::ReadDouble(std::istream& in) { return Document ? Document->ReadDouble(in) : 0.0; }
float SpectrumBase::ReadFloat(std::istream& in) { return Document ? Document->ReadFloat(in) : 0.0f; }
int32_t SpectrumBase::ReadInt32(std::istream& in) { return Document ? Document->ReadInt32(in) : 0; }
int16_t SpectrumBase::ReadInt16(std::istream& in) { return Document ? Document->ReadInt16(in) : 0; }

// An index out of range is ignored. The component index of the old dataset is saved before the
// switch, so leaving dataset 0 at component 3 and coming back selects component 3 again.
// DatasetSelected runs last, so an override sees the new indices.
void SpectrumBase::SelectDataset(int index) {
    if (index < 0 || index >= static_cast<int>(ComponentLists.size())) return;
    if (CurrentDataset >= 0 && CurrentDataset < static_cast<int>(SavedComponent.size()))
        SavedComponent[CurrentDataset] = CurrentComponent;
    CurrentDataset = index;
    CurrentComponent = SavedComponent[index];
    DatasetSelected();
}

double SpectrumBase::ConvertEnergy(double value, bool bindingScale, double excitation) const {
    // With an excitation of 1000, a binding energy of 200 shows as 800 on the kinetic scale, and
    // 800 converts back to 200.
    if (bindingScale != EnergiesAreBinding && excitation > 0.0) return excitation - value;
    return value;
}

// Bisects down to two neighbouring channels and takes the closer one, the lower channel on a tie.
// In a table 10, 20, 30, 40, the energy 24 narrows to channels 1 and 2 and answers 1. The table
// must run in one direction; energies beyond its ends answer the first or last channel. An empty
// table answers 0, which is then no valid index.
int SpectrumBase::NearestChannel(double energy) const {
    const int n = static_cast<int>(EnergyTable.size());
    if (n <= 0) return 0;
    int lo = 0, hi = n - 1;
    if (hi > 1) {
        const bool ascending = EnergyTable[hi] > EnergyTable[lo];
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (ascending ? EnergyTable[mid] > energy : EnergyTable[mid] < energy)
                hi = mid;
            else
                lo = mid;
        }
    }
    return std::fabs(EnergyTable[lo] - energy) > std::fabs(EnergyTable[hi] - energy) ? hi : lo;
}

#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
std::string SpectrumBase::UniqueComponentLabel(const std::string& base, int firstNumber) const {
    // Ends because the list is finite: with Peak1 and Peak2 taken, base "Peak" and first number 1
    // give Peak3. Without the ComponentLabel hook, the first candidate is answered.
    for (int n = firstNumber;; ++n) {
        std::string label = base + std::to_string(n);
        bool used = false;
        if (ComponentLabel && CurrentDataset >= 0 && CurrentDataset < static_cast<int>(ComponentLists.size()))
            for (const auto& c : ComponentLists[CurrentDataset])
                if (c && ComponentLabel(*c.get()) == label) {
                    used = true;
                    break;
                }
        if (!used) return label;
    }
}

// View and Document are copied as plain pointers, so both spectra refer to the same objects.
// ReadError and FurtherSpectra stay behind. An Allocate on the copy resets the axes, regions,
// energies and exclusions set here.
void SpectrumBase::CopyBaseTo(SpectrumBase& copy) const {
    copy.CountAxis = CountAxis;
    copy.EnergyAxis = EnergyAxis;
    copy.MinCountStep = MinCountStep;
    copy.View = View;
    copy.Document = Document;
    copy.Comments = Comments;
    copy.TypeName = TypeName;
    copy.PointCount = PointCount;
    copy.RegionCount = RegionCount;
    copy.DatasetCount = DatasetCount;
    copy.CurrentRegion = CurrentRegion;
    copy.CurrentDataset = CurrentDataset;
    copy.CurrentComponent = CurrentComponent;
    copy.Regions = Regions;
    copy.SavedComponent = SavedComponent;
    copy.ReportFlags = ReportFlags;
    copy.SpectrumId = SpectrumId;
    copy.SpectrometerId = SpectrometerId;
    copy.SpectrumType = SpectrumType;
    copy.ChannelDigits = ChannelDigits;
    copy.EnergiesAreBinding = EnergiesAreBinding;
    copy.EnergyScaleKnown = EnergyScaleKnown;
    copy.EnergyTable = EnergyTable;
    copy.ExclusionLists = ExclusionLists;
    copy.RootSettingsList = RootSettingsList;
    // Components are owned by exactly one list; the copy gets empty lists of
    // the same count (Allocate follows every copy and gives fresh roots).
    copy.ComponentLists.clear();
    copy.ComponentLists.resize(ComponentLists.size());
}

}  // namespace kiv
