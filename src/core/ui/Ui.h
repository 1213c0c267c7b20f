#pragma once
// The only way a command talks to a person. The GUI implements it with wx
// dialogs; the headless runner without a display. Everything beyond the basic
// boxes has a default, so a new dialog kind can be added without touching
// every implementation.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kiv {

class CommandFrame;
class ParameterSet;
class XSourceConfig;
struct TermsDialogSpec;  // ui/TermsDialog.h

// What the parameter adjusting dialog needs from the spectrum whose component
// it edits (Apply and OK frame the change with these). Absent for
// free-standing parameter sets, which disables Apply.
class AdjustHost {
public:
    virtual ~AdjustHost() = default;
    virtual void RemoveFromEnvelope() = 0;
    virtual void AddToEnvelope() = 0;
    virtual void Refresh() {}
};

// What the fit's progress dialog shows: three gauges (value and range), the
// title, and the histories of chi-square and autocorrelation for the plot
// (entries 0..IterationCount are valid). fit/FitHistoryPlot.h turns the
// histories into the plot's lines.
struct FitProgressInfo {
    std::string Title;
    int Parameter = 0, ParameterRange = 0;
    int Component = 0, ComponentRange = 0;
    int Iteration = 0, IterationRange = 0;
    int IterationCount = 0;
    int DisplayFrequency = 1;
    std::span<const float> ChiSquareHistory;
    std::span<const float> AutocorrelationHistory;
};

// Message-box answers carry the toolkit's codes so they can be compared with
// recorded values.
enum class Answer { Ok = 4, Cancel = 16 };

enum class Icon { None, Information, Exclamation, Error, Question };

// End codes of the program's dialogs.
inline constexpr int DialogOk = 5100;
inline constexpr int DialogCancel = 5101;

class Ui {
public:
    virtual ~Ui() = default;

    // Modal message box. withCancel adds a Cancel button; the answer is Ok
    // only when the user pressed OK.
    virtual Answer Message(const std::string& caption, const std::string& text, Icon icon,
                           bool withCancel) = 0;

    // Text entry box; nullopt when cancelled.
    virtual std::optional<std::string> TextEntry(const std::string& message,
                                                 const std::string& caption,
                                                 const std::string& defaultValue) = 0;

    // Single-choice list; the chosen index, or -1 when cancelled.
    virtual int SingleChoice(const std::string& message, const std::string& caption,
                             const std::vector<std::string>& choices, int initial) = 0;

    // File dialog; nullopt (or empty) when cancelled.
    virtual std::optional<std::string> FileChoice(const std::string& message,
                                                  const std::string& directory,
                                                  const std::string& defaultName,
                                                  const std::string& extension,
                                                  const std::string& filter, bool save) = 0;

    // Text pages of the main frame.
    virtual void AppendLog(const std::string& text) = 0;
    virtual void AppendPrint(const std::string& text) = 0;

    // Status field of a frame (0-based) and redraw requests.
    virtual void SetStatus(CommandFrame* frame, int field, const std::string& text) {}
    virtual void Redraw(CommandFrame* frame) {}

    // Lets the toolkit process pending events during a long computation
    // (the fit). Answers false when the user asked to stop.
    virtual bool PumpEvents() { return true; }

    // The parameter adjusting dialog on set, titled title + " " + the set's
    // label; answers 5100 (OK) or 5101 (Cancel). The GUI runs the dialog over
    // commands/model/AdjustDialogModel.h; without a display nothing is adjusted.
    virtual int AdjustParameters(ParameterSet& set, AdjustHost* host, const std::string& title) {
        return DialogCancel;
    }

    // The term selection dialog of a component kind, modal. Writes the
    // user's boxes and radio choices back into dialog and answers true for
    // OK (5100), false for Cancel. Without a display the kind's defaults are
    // taken as they are.
    virtual bool ChooseTerms(TermsDialogSpec& dialog) { return true; }

    // A fit shows its progress dialog (not modal) and the busy cursor at
    // FitBegin, reports every change of gauges, title or histories through
    // FitUpdate (repaint the plot) and ends with FitEnd (destroy the dialog,
    // restore the cursor). An abort the user confirmed in the dialog reaches
    // the fit as one PumpEvents() answering false; the request is consumed by
    // that answer.
    virtual void FitBegin(const FitProgressInfo& info) {}
    virtual void FitUpdate(const FitProgressInfo& info) {}
    virtual void FitEnd() {}

    // The main frame's notebook: the label of the selected page ("Log",
    // "Print", "Batch") and the whole text of a page. The Print page command
    // shows them.
    virtual std::string SelectedPage() const { return "Log"; }
    virtual std::string PageText(const std::string& label) const { return {}; }

    // A modal dialog with a one-column radio box labelled boxLabel (the
    // selection commands of the settings); the chosen index, or -1 for
    // Cancel. Without a dialog of its own a Ui offers a single choice.
    virtual int RadioChoice(const std::string& title, const std::string& boxLabel,
                            const std::vector<std::string>& choices, int initial) {
        return SingleChoice(boxLabel, title, choices, initial);
    }

    // The axis mode dialog of a spectrum window: radio choices "&Linear",
    // "Sq&rt", "&Log", "&Transform" and the boxes "Reversed" (0x80),
    // "Rounded" (0x40), "With error" (0x08), "Ticks inside" (0x10) for each
    // of the two flag words. Writes the new words and answers true on OK.
    // The scale bits of a choice: commands/SpectrumFrameModel.h,
    // AxisScaleChoice and AxisScaleBits.
    virtual bool ChooseAxisMode(std::uint16_t& energyFlags, std::uint16_t& intensityFlags) {
        return false;
    }

    // The X source configuration dialog (components/kinds/multilines/
    // XSourceConfig.h) on a source set, modal; answers its end code, 5100 or
    // 5101. Without a display nothing is configured.
    virtual int ConfigureXSource(XSourceConfig& dialog) { return DialogCancel; }

    // True when a person can answer dialogs (GUI); false in the headless runner.
    virtual bool Interactive() const { return false; }

    // Shows the frame's quantification panel (the composition of its
    // assigned peaks, kept up to date). Without a display there is none.
    virtual void ShowQuantification(CommandFrame* frame) {}
};

}  // namespace kiv
