#pragma once
// The core's user interface on wx dialogs and windows.
#include <chrono>
#include <memory>
#include <wx/frame.h>

#include "ui/Ui.h"

class wxWindowDisabler;

namespace kivgui {

// The main window's text pages as the Ui writes and reads them. The main
// frame provides them through SetMainPages, so the Ui needs nothing of it.
class MainPages {
public:
    virtual ~MainPages() = default;
    virtual wxWindow* PagesWindow() = 0;
    virtual void AppendLog(const wxString& text) = 0;
    virtual void FlushLog() const = 0;
    virtual void AppendPrint(const wxString& text) = 0;
    virtual wxString SelectedLabel() const = 0;
    virtual std::string PageText(const wxString& label) const = 0;
};
// nullptr when the main frame goes.
void SetMainPages(MainPages* pages);

class FitProgressDialog;

class WxUi : public kiv::Ui {
public:
    kiv::Answer Message(const std::string& caption, const std::string& text, kiv::Icon icon,
                        bool withCancel) override;
    std::optional<std::string> TextEntry(const std::string& message, const std::string& caption,
                                         const std::string& defaultValue) override;
    int SingleChoice(const std::string& message, const std::string& caption,
                     const std::vector<std::string>& choices, int initial) override;
    std::optional<std::string> FileChoice(const std::string& message,
                                          const std::string& directory,
                                          const std::string& defaultName,
                                          const std::string& extension,
                                          const std::string& filter, bool save) override;
    void AppendLog(const std::string& text) override;
    void AppendPrint(const std::string& text) override;
    void SetStatus(kiv::CommandFrame* frame, int field, const std::string& text) override;
    void Redraw(kiv::CommandFrame* frame) override;
    bool PumpEvents() override;
    bool ChooseTerms(kiv::TermsDialogSpec& dialog) override;
    int AdjustParameters(kiv::ParameterSet& set, kiv::AdjustHost* host,
                         const std::string& title) override;
    std::string SelectedPage() const override;
    std::string PageText(const std::string& label) const override;
    int RadioChoice(const std::string& title, const std::string& boxLabel,
                    const std::vector<std::string>& choices, int initial) override;
    int ConfigureXSource(kiv::XSourceConfig& dialog) override;
    bool ChooseAxisMode(std::uint16_t& energyFlags, std::uint16_t& intensityFlags) override;
    void FitBegin(const kiv::FitProgressInfo& info) override;
    void FitUpdate(const kiv::FitProgressInfo& info) override;
    void FitEnd() override;
    bool Interactive() const override { return true; }
    // A fit is running: the windows whose models it uses must stay.
    bool Fitting() const { return fitting_; }
    void ShowQuantification(kiv::CommandFrame* frame) override;

    ~WxUi() override;

private:
    using Clock = std::chrono::steady_clock;
    // A fit shorter than this shows no progress dialog.
    static constexpr std::chrono::milliseconds kProgressDelay{500};
    // Opens the progress dialog once the fit has run long enough to need it.
    void ShowFitProgressWhenDue();
    void FlushLog();
    // The tables and the plot of a frame after a command changed them.
    void ShowChanges(kiv::CommandFrame* frame);

    bool fitting_ = false;
    // The fit's latest state (its histories belong to the fit).
    kiv::FitProgressInfo fitInfo_;
    FitProgressDialog* progress_ = nullptr;
    // The other windows take no input while the progress dialog is up.
    std::unique_ptr<wxWindowDisabler> fitDisabler_;
    // Throttles of the work a running fit asks of the window.
    Clock::time_point fitStart_{}, lastFitRedraw_{}, lastPump_{};
    Clock::duration redrawCost_{}, pumpCost_{};
};

// The one GUI user interface.
WxUi& TheUi();

// Which wx frame shows a core command frame, and which window redraws it.
void RegisterFrame(kiv::CommandFrame* model, wxFrame* frame, wxWindow* canvas);
void UnregisterFrame(kiv::CommandFrame* model);
wxFrame* FrameOf(kiv::CommandFrame* model);

// Sets a status field; with KIV_STATUS_LOG naming a file, also appends
// "title<TAB>field<TAB>text" to it, so scripted runs can check what was shown.
void ShowStatus(wxFrame* frame, int field, const wxString& text);

// The window dialogs are centred on: the active frame, else the main frame.
wxWindow* DialogParent();
// Centres a dialog on its parent once it is on screen too: window managers
// may place a new window by their own rule and ignore the first position.
void CentreWhenShown(wxWindow& dialog);

}  // namespace kivgui
