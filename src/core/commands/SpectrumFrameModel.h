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

#include "commands/CommandContext.h"
#include "commands/model/ModelFileCheck.h"
#include "menus/CommandFrame.h"
#include "spectrum/SpectrumBase.h"
#include "ui/Ui.h"

namespace kiv {

class Answers;
class BatchProcessor;
class Component1Dim;
class Spectrum1Dim;
class ParameterSet;
struct CorrectionResult;

template <class Frame>
class CommandTable;

class SpectrumFrameModel : public CommandFrame {
public:
    // name: the document's printable name (the path as loaded). The frame
    // lists itself among the context's open frames while it lives.
    SpectrumFrameModel(std::unique_ptr<SpectrumBase> spectrum, std::string name, Ui& ui,
                       CommandFrame* parent, CommandContext& context);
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
    CommandContext& Context() const { return context_; }
    BatchProcessor& GetBatch() const { return context_.Batch(); }

    // Frame title and the three status fields as the view shows them.
    std::string Title() const;
    std::string StatusText(int field) const;
    // Menu state from the current component, status fields, redraw.
    void RefreshView();

    // The file the spectrum was read from (the name may carry a suffix).
    std::string sourcePath;
    // Directory of the result files; empty: the working directory.
    std::string resultDirectory;
    // The document framework's Close (5001); unset: not handled here.
    std::function<void()> onClose;

    // --- Commands ---------------------------------------------------------------
    // Carries out command id with the given answers, exactly as a batch line
    // holding them would, and records it (the mouse, the GUI's tables, tests).
    // False when this frame's menus have no such command.
    bool RunCommand(int id, std::vector<std::string> answers);
    // The mouse's zoom (energies and counts of the dragged rectangle) and
    // marker drag (the two channels), through the same commands.
    bool MouseZoom(double e1, double e2, double i1, double i2);
    bool MouseMarkers(int first, int last);
    // The model-file check of command id on its answers (nothing to check:
    // empty); see commands/model/ModelFileCheck.h.
    std::string CheckModelLine(int id, ModelShape& shape, Answers& fields) const;
    void NotImplemented();
    void PrintSpectrum();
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

    // --- What the command units use ------------------------------------------
    using Fields = std::vector<std::string>;
    // Records command id with the answers it read.
    void Record(int id, const Answers& answers);
    // The refusal box.
    void Refuse(const std::string& problem);
    // The answers of a one-off parameter set shown in the adjusting dialog
    // titled title; false for Cancel.
    bool AskSet(ParameterSet& set, const std::string& title, Fields& fields);
    // A channel's energy as an answer, every digit.
    std::string EnergyAnswer(int channel) const;

private:
    // The commands of the spectrum windows: the frame's own rows and those
    // the units add (commands/view/ViewCommands.h).
    static const CommandTable<SpectrumFrameModel>& Commands();
    std::vector<SpectrumBase::ComponentList*> LinkDatasets(std::vector<std::string>* names) const;

    void ApplyNotImplemented(int id, Answers& answers);
    void ApplyNothing(int id, Answers& answers);
    bool AskCalibrate(int id, Fields& answers);
    void ApplyCalibrate(int id, Answers& answers);
    bool AskTransmission(int id, Fields& answers);
    void ApplyTransmission(int id, Answers& answers);
    bool AskDeadTime(int id, Fields& answers);
    void ApplyDeadTime(int id, Answers& answers);
    bool AskSmooth(int id, Fields& answers);
    void ApplySmooth(int id, Answers& answers);
    bool AskDataset(int id, Fields& answers);
    void ApplyDataset(int id, Answers& answers);
    bool AskExclude(int id, Fields& answers);
    void ApplyExclude(int id, Answers& answers);
    void ApplyFit(int id, Answers& answers);
    void ApplyPrintSpectrum(int id, Answers& answers);
    void ApplyPrintComponent(int id, Answers& answers);
    bool AskExportPlot(int id, Fields& answers);
    void ApplyExportPlot(int id, Answers& answers);
    void ApplySave(int id, Answers& answers);
    void ApplyNavigate(int id, Answers& answers);
    bool AskSelectComponent(int id, Fields& answers);
    void ApplySelectComponent(int id, Answers& answers);
    bool AskNewComponent(int id, Fields& answers);
    void ApplyNewComponent(int id, Answers& answers);
    bool AskDelete(int id, Fields& answers);
    void ApplyDelete(int id, Answers& answers);
    void ApplySubtract(int id, Answers& answers);
    bool AskLabel(int id, Fields& answers);
    void ApplyLabel(int id, Answers& answers);
    bool AskAdjust(int id, Fields& answers);
    void ApplyAdjust(int id, Answers& answers);
    // Creation and X source configuration (model/ComponentCommands.cpp).
    bool AskCreate(int id, Fields& answers);
    void ApplyCreate(int id, Answers& answers);
    bool AskAttach(int id, Fields& answers);
    void ApplyAttach(int id, Answers& answers);
    bool AskLink(int id, Fields& answers);
    void ApplyLink(int id, Answers& answers);
    bool AskConfigureXSource(int id, Fields& answers);
    void ApplyConfigureXSource(int id, Answers& answers);
    // Quantification (quant/QuantCommands.cpp).
    bool AskAssign(int id, Fields& answers);
    void ApplyAssign(int id, Answers& answers);
    bool AskQuantSettings(int id, Fields& answers);
    void ApplyQuantSettings(int id, Answers& answers);
    bool AskQuantAllRegions(int id, Fields& answers);
    void ApplyQuantAllRegions(int id, Answers& answers);
    void ApplySaveQuantification(int id, Answers& answers);
    void ApplyQuantPanel(int id, Answers& answers);

    void RenewEnvelope(ComponentBase& c);
    void AfterDataChange();
    void FinishCorrection(int id, Answers& answers, const CorrectionResult& r, const char* skipped);
    bool HasMenuEntry(int id) const;

    std::unique_ptr<SpectrumBase> spectrum_;
    std::string name_;
    Ui& ui_;
    CommandFrame* parent_;
    CommandContext& context_;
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
std::vector<std::unique_ptr<SpectrumFrameModel>> OpenSpectrumFrames(CommandContext& context, const std::string& path,
                                                                    Ui& ui, CommandFrame* parent);

// A Load line naming a file that a frame already shows: that frame (the
// first of the file's regions) becomes the batch target and the line is
// recorded as an opening would record it, so that a batch does the same
// whether its spectrum was open or not. False when no frame shows the file.
bool TargetOpenSpectrum(CommandContext& context, const std::string& path, CommandFrame* parent);

// Registers the component kinds and the spectrum report once per process.
void PrepareSpectrumCommands();

// The open spectrum frame a Select... answer names: N counts the open frames
// from 1 in the order they opened; any other text is a frame's title.
// nullptr when no frame fits.
SpectrumFrameModel* FindSpectrumFrame(const CommandContext& context, const std::string& answer);
// The frame's N in that count (0 when it is not open).
int SpectrumFrameNumber(const SpectrumFrameModel& frame);
// Makes frame the target of the batch lines that follow (Select..., and the
// runner that evaluates every region of a file).
void MakeBatchTarget(BatchProcessor& batch, SpectrumFrameModel& frame);
// A window activated by a person: it becomes the target, and a change of
// window is recorded as its Select... line.
void SpectrumFrameActivated(BatchProcessor& batch, SpectrumFrameModel& frame);

}  // namespace kiv
