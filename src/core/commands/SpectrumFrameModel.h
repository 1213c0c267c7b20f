#pragma once
// A spectrum frame as a command receiver: one open spectrum (one- or
// two-dimensional) with its menu bar, and every command of its menus, each
// taking its answers from batch fields while a batch file executes and from
// the Ui otherwise, and recording its batch line afterwards. The GUI's
// spectrum view forwards menu events here; batch lines reach it through
// the routing of the batch processor.
//
// The frame keeps no copy of the spectrum's state: the current dataset and
// component, and the display state (all components, markers, shown range,
// text mode, axis flags and limits) live in the spectrum and its components.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menus/CommandFrame.h"
#include "spectrum/SpectrumBase.h"
#include "ui/Ui.h"

namespace kiv {

class Component1Dim;
class Spectrum1Dim;
class wxParameters;

class SpectrumFrameModel : public CommandFrame {
public:
    // name: the document's printable name (the path as loaded).
    SpectrumFrameModel(std::unique_ptr<SpectrumBase> spectrum, std::string name, Ui& ui,
                       CommandFrame* parent = nullptr);
    ~SpectrumFrameModel() override;
    SpectrumFrameModel(const SpectrumFrameModel&) = delete;
    SpectrumFrameModel& operator=(const SpectrumFrameModel&) = delete;

    const MenuBar& Menus() const override;
    CommandFrame* Parent() const override { return parent_; }
    bool HandleCommand(int id) override;

    SpectrumBase& Spectrum() { return *spectrum_; }
    const SpectrumBase& Spectrum() const { return *spectrum_; }
    Spectrum1Dim* Data() const;  // nullptr for a two-dimensional spectrum
    bool IsOneDim() const { return Data() != nullptr; }
    ComponentBase& Current() const;
    Component1Dim* Current1D() const;
    const std::string& Name() const { return name_; }
    Ui& GetUi() const { return ui_; }

    // Frame title and the three status fields as the view shows them.
    std::string Title() const;
    std::string StatusText(int field) const;
    // Menu state from the current component, status fields, redraw.
    void RefreshView();

    // Directory of the result files; empty: the working directory.
    std::string resultDirectory;
    // The document framework's Close (5001); unset: not handled here.
    std::function<void()> onClose;

    // Every open spectrum frame, in opening order (the link command lists
    // their datasets).
    static const std::vector<SpectrumFrameModel*>& OpenFrames();

    // --- Commands (public so that the GUI and tests call them directly) -----
    void NotImplemented();
    // Data corrections.
    void CalibrateEnergy();            // 1078
    void Transmission();               // 1086
    void DeadTime(bool exponential);   // 1071, 1072
    void SmoothClassic();              // 1081
    void SelectDataset();              // 1090
    void Exclude();                    // 1093
    void Fit();                        // 1094
    // Reports and result files.
    void PrintSpectrum();              // 1098
    void PrintComponent();             // 1036
    void ExportPlotFile();             // 1110: PNG, SVG or PDF by the file's extension
    void SaveComponentTable();         // 1102
    void SaveParameterFile();          // 1103
    void SavePeakTable();              // 1104
    // Component commands.
    void Navigate(int id);             // 1013-1016
    void SelectComponent();            // 1017
    void NewComponent();               // 1019
    void DeleteComponent();            // 1020
    void SubtractComponent();          // 1028
    void LabelComponent();             // 1021
    void AdjustComponent();            // 1022
    void CreateOfClass(int id);        // 1023, 1024, 1026, 1027
    void AttachSupplement(int id);     // 1031, 1033
    void LinkParameter();              // 1032
    // Display commands.
    void ToggleAllComponents();        // 1043
    void ToggleTextMode();             // 1042
    void Markers();                    // 1041
    void Zoom();                       // 1044
    void AxisMode();                   // 1045
    void AxisRange();                  // 1046
    // Excitation energy.
    void AdjustXEnergyCommand();       // 1061
    void SelectXEnergy();              // 1062
    void BindingScale();               // 1063
    void ConfigureXSource();           // 1064
    // Quantification (QuantCommands.cpp).
    void AssignLevel();                // 1180
    void QuantSettingsCommand();       // 1181
    void QuantAllRegions();            // 1182
    void SaveQuantification();         // 1183
    // The excitation-energy dialog: the new energy on OK, the given on Cancel.
    double AdjustXEnergy(double energy);

    // The energy text of a channel on the current component's scale, as
    // batch lines carry it.
    std::string EnergyText(int channel) const;
    // A shown energy (current component's scale) to the nearest channel.
    int ChannelOfShownEnergy(double energy) const;
    // Index of the current component in the current dataset's list.
    int CurrentIndex() const;
    void SetCurrentIndex(int index);

private:
    bool Executing() const;
    void Record(int id, std::initializer_list<std::string> answers = {});
    void Refuse(const std::string& problem);
    void AfterDataChange();
    bool HasMenuEntry(int id) const;

    std::unique_ptr<SpectrumBase> spectrum_;
    std::string name_;
    Ui& ui_;
    CommandFrame* parent_;
};

// Axis mode dialog helpers: the four scale choices "&Linear", "Sq&rt",
// "&Log", "&Transform" in radio order and the scale bits each stands for
// (0 linear, 2 square root, 3 logarithmic, 1 transform: linear through the
// axis's own factor and offset).
int AxisScaleChoice(std::uint16_t flags);
std::uint16_t AxisScaleBits(int choice);

}  // namespace kiv

namespace kiv {

// Reads the spectrum file at path and makes one frame per spectrum it holds
// (children of parent); records the load line in parent's menus. Empty when
// the file could not be read (the loader said why through ui).
std::vector<std::unique_ptr<SpectrumFrameModel>> OpenSpectrumFrames(const std::string& path, Ui& ui,
                                                                    CommandFrame* parent);

// Registers the component kinds and the spectrum report once per process.
void PrepareSpectrumCommands();

}  // namespace kiv
