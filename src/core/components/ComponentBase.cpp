/*
 * Gives components their shared default behaviour: start state, information lines, cloning and the
 * energy axis. A window's component copies its axis state from the root, which sits first in the
 * current dataset's list, while a root sets its own from the spectrum's point count and the
 * display defaults. The root must therefore be in the list before a window's component is
 * constructed or estimated again. Loading the module also installs the hook through which spectra
 * delete their components.
 */
#include "components/ComponentBase.h"

#include "components/AxisRounding.h"
#include "components/DisplayDefaults.h"
#include "format/FormatNumber.h"
#include "spectrum/SpectrumBase.h"
#include "ui/TermsDialog.h"
#include "ui/Ui.h"

namespace kiv {

namespace {

// Spectra destroy their components through this hook, knowing nothing of
// them; it is set whenever this module is linked.
[[maybe_unused]] const bool kDestroyInstalled = [] {
    SpectrumBase::DestroyComponent = [](ComponentBase* component) { delete component; };
    return true;
}();

}  // namespace

ComponentBase::ComponentBase() { Label = "None"; }

ComponentBase::ComponentBase(SpectrumBase* spectrum, int windowNumber, const std::string& label)
    : Spectrum(spectrum), WindowNumber(static_cast<std::int16_t>(windowNumber)) {
    // Must run before the lines below: it gives the default label that a non-empty argument
    // replaces, and it sets FirstShown and LastShown, from which the computed range is copied.
    ComponentBase::EstimateFromMarkers();
    if (!label.empty()) Label = label;
    FirstChannel = FirstShown;
    LastChannel = LastShown;
}

ComponentBase* ComponentBase::RootComponent() const {
    if (!Spectrum || Spectrum->ComponentLists.empty()) return nullptr;
    auto& list = Spectrum->CurrentComponents();
    // While the root itself is being built the list is empty or its first entry still null, and a
    // root asking for itself also gets nullptr, so it never copies from itself.
    if (list.empty() || !list.front() || list.front().get() == this) return nullptr;
    return list.front().get();
}

bool ComponentBase::EstimateFromMarkers() {
    SetModified(true);
    if (WindowNumber != 0) {
        if (ComponentBase* root = RootComponent()) {
            EnergyAxisFactor = root->EnergyAxisFactor;
            EnergyAxisOffset = root->EnergyAxisOffset;
            // Only the range and the rounded axis are spared in a zoomed window; factor, offset
            // and flags still follow the root. Without a root the fields keep the values they had.
            if (!KeepsWindowRange) {
                EnergyAxisStart = root->EnergyAxisStart;
                EnergyTickStep = root->EnergyTickStep;
                EnergyAxisEnd = root->EnergyAxisEnd;
                FirstShown = root->FirstShown;
                LastShown = root->LastShown;
            }
            ScaleFlags = root->ScaleFlags;
            DisplayFlags = root->DisplayFlags;
        }
        Label = "Empty";
    } else {
        FirstShown = 0;
        EnergyAxisFactor = 1.0f;
        EnergyAxisOffset = 0.0f;
        LastShown = Spectrum ? Spectrum->PointCount - 1 : 0;
        // With 200 points the last channel is 199; with 0 points the -1 becomes 0, so the range is
        // never reversed.
        if (LastShown < 0) LastShown = 0;
        Label = "Root";
        ScaleFlags = 0;
        DisplayFlags = DisplayDefaults().EnergyAxisFlags;
    }
    return true;
}

void ComponentBase::GetInfo(std::vector<std::string>& lines) {
    if (WindowNumber == 0) return;
    lines.push_back("Window#" + std::to_string(WindowNumber) + ":" + Label);
    if (!HasParameters()) return;
    lines.push_back("Contains component " + Label + " with " + FormatNumber(Count(), 0, 4, true) +
                    " parameters");
    for (int i = 0; i < Count(); ++i) {
        const Parameter& p = (*this)[i];
        std::string line = std::to_string(i) + ": " + p.Name + " " + p.GetFieldText(FieldValue);
        if (p.IsFixed())
            line += ",fixed ";
        else
            line += "+/-" + p.GetFieldText(FieldStep);
        line += " [" + p.GetFieldText(FieldLowLimit) + "," + p.GetFieldText(FieldHighLimit) + "]";
        if (p.IsIntegerValued()) line += " <Integer>";
        lines.push_back(line);
        // A linked parameter gets a second line with the link and its master's value; the value
        // stays blank when no master parameter is found.
        if (p.Master) {
            const Parameter* m = p.MasterParameter();
            lines.push_back("     (" + p.LinkText() + ":" +
                            (m ? m->GetFieldText(FieldValue, true) : std::string()) + ")");
        }
    }
}

int ComponentBase::Adjust(Ui& ui, AdjustHost* host) { return ui.AdjustParameters(*this, host, "Adjust"); }

std::unique_ptr<ComponentBase> ComponentBase::Clone() const {
    // The copy keeps the same Spectrum pointer and WindowNumber as this component and is not
    // entered in any list here.
    return std::make_unique<ComponentBase>(*this);
}

std::unique_ptr<TermsDialogSpec> ComponentBase::CreateTermsDialog() { return nullptr; }

void ComponentBase::ComputeAxes(double energyMin, double intensityMin, double energyMax,
                                double intensityMax) {
    // Only the energy limits are used, rounded as DisplayFlags ask; Component1Dim overrides this
    // to take the intensity limits too.
    const RoundedAxis e = RoundAxis(energyMin, energyMax, DisplayFlags);
    EnergyAxisStart = static_cast<float>(e.start);
    EnergyTickStep = static_cast<float>(e.step);
    EnergyAxisEnd = static_cast<float>(e.end);
}

Component2Dim::Component2Dim(SpectrumBase* spectrum, int windowNumber, const std::string& label)
    : ComponentBase(spectrum, windowNumber, label) {}

std::unique_ptr<ComponentBase> Component2Dim::Clone() const {
    return std::make_unique<Component2Dim>(*this);
}

}  // namespace kiv

namespace kiv {

ComponentBase::ParameterMeaning ComponentBase::DescribeParameter(int k) const {
    if (k < 0 || k >= Count()) return {};
    return {(*this)[k].Name, (*this)[k].Unit};
}

}  // namespace kiv
