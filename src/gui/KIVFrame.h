#pragma once
// The main frame: Log, Print and Batch pages, the main menu bar built from the
// core's table, tool bar and status bar; drives batch execution from idle time.
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/cmndata.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "WxUi.h"

namespace kiv {
class CommandFrame;
}

namespace kivgui {

class KIVFrame : public wxDocParentFrame, public MainPages {
    wxDECLARE_CLASS(KIVFrame);

public:
    KIVFrame(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
             const wxPoint& pos, const wxSize& size, long style = wxDEFAULT_FRAME_STYLE);
    ~KIVFrame() override;

    // Start-up steps, in this order.
    void SetupPages();
    void BuildMenuBar();
    void BuildToolBar();
    void BuildStatusBar();

    // The Log page, with what was logged up to now on it.
    wxTextCtrl* LogText() const {
        FlushLog();
        return logText_;
    }
    // Adds text to the Log page within a quarter of a second: every append
    // makes GTK lay out the whole frame again (the text grew higher), so
    // the lines of a batch replay or a fit go onto the page together.
    void AppendLog(const wxString& text) override;
    void FlushLog() const override;
    void AppendPrint(const wxString& text) override;
    wxWindow* PagesWindow() override { return this; }
    wxTextCtrl* PrintText() const { return printText_; }

    // The core side of this frame: the target of its commands.
    kiv::CommandFrame* Model() const;

    // Cut, copy, paste, undo, redo on the selected page.
    void EditCommand(int id);
    // Opens a spectrum file as if chosen in the file dialog.
    bool OpenSpectrum(const std::string& path);
    // Label of the selected page and the text of a page.
    wxString SelectedLabel() const override;
    std::string PageText(const wxString& label) const override;

    // Sends a standard id to the document framework (print set-up, preview,
    // open). False when the framework does not take it.
    bool ForwardToFramework(int id);

    // True once the frame has agreed to close: the spectrum windows then go
    // without asking.
    bool IsClosing() const { return closing_; }

    // Close without asking.

private:
    bool TryBefore(wxEvent& event) override;
    void OnMenu(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnUpdateEdit(wxUpdateUIEvent& event);

    wxTextCtrl* SelectedText() const;

    wxPanel* panel_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    wxTextCtrl* logText_ = nullptr;
    wxTextCtrl* printText_ = nullptr;
    wxTextCtrl* batchText_ = nullptr;
    wxLog* previousLog_ = nullptr;
    wxLog* pageLog_ = nullptr;
    mutable wxString pendingLog_;
    wxTimer logTimer_;
    bool closing_ = false;
    wxPageSetupDialogData pageSetup_;
    struct Core;
    std::unique_ptr<Core> core_;
};

// The one main frame (null before start-up and after its destruction).
KIVFrame* MainFrame();

}  // namespace kivgui
