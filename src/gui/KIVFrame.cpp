#include "KIVFrame.h"
#include "KIVApp.h"
#include "HelpWindow.h"
#include "KIVDocManager.h"
#include "ToolkitAnimations.h"
#include "WxText.h"

#include <wx/datetime.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>


#include "MenuBuilder.h"
#include "Resources.h"
#include "StatusBar.h"
#include "SpectrumView.h"
#include "WxUi.h"
#include "settings/Confirmation.h"
#include "app/MainFrameModel.h"
#include "base/Version.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"

namespace kivgui {

namespace {
KIVFrame* gMainFrame = nullptr;

constexpr int kNotebookId = 1000;
constexpr int kToolBarId = 1109;
}  // namespace

KIVFrame* MainFrame() { return gMainFrame; }

void KIVFrame::AppendPrint(const wxString& text) {
    if (printText_) printText_->AppendText(text);
}

// The main frame as the core sees it: the target of its menu commands and of
// batch lines. Ids the core leaves alone go to the document framework.
struct KIVFrame::Core : kiv::MainFrameModel {
    explicit Core(KIVFrame* f) : kiv::MainFrameModel(TheUi(), TheContext()), frame(f) {
        interactiveLoad = [f] { f->ForwardToFramework(wxID_OPEN); };
        openSpectrum = [f](const std::string& path) { return f->OpenSpectrum(path); };
        editCommand = [f](int id) { f->EditCommand(id); };
        onExit = [f] { f->CallAfter([f] { f->Close(true); }); };
        // A command (a screenshot, say) sees the windows as the commands
        // before it left them: GTK paints only at its next frame, which may
        // come after the command has run.
        runCommand = [](const std::string& command) {
            for (wxWindow* window : wxTopLevelWindows) window->Update();
            return kiv::RunShellCommand(command);
        };
    }
    bool HandleCommand(int id) override {
        if (kiv::MainFrameModel::HandleCommand(id)) return true;
        return frame->ForwardToFramework(id);
    }
    KIVFrame* frame;
};

wxIMPLEMENT_CLASS(KIVFrame, wxDocParentFrame);

KIVFrame::KIVFrame(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos, const wxSize& size, long style)
    : wxDocParentFrame(manager, parent, id, title, pos, size, style),
      core_(std::make_unique<Core>(this)) {
    gMainFrame = this;
    SetMainPages(this);
    Bind(wxEVT_MENU, &KIVFrame::OnMenu, this);
    Bind(wxEVT_MENU_OPEN, &KIVFrame::OnMenuOpen, this);
    Bind(wxEVT_IDLE, &KIVFrame::OnIdle, this);
    Bind(wxEVT_ACTIVATE, &KIVFrame::OnActivate, this);
    Bind(wxEVT_CLOSE_WINDOW, &KIVFrame::OnClose, this);
    logTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushLog(); }, logTimer_.GetId());
    for (int editId : {kiv::kIdCut, kiv::kIdCopy, kiv::kIdPaste, kiv::kIdUndo, kiv::kIdRedo})
        Bind(wxEVT_UPDATE_UI, &KIVFrame::OnUpdateEdit, this, editId);
}

KIVFrame::~KIVFrame() {
    if (pageLog_) {
        wxLog::SetActiveTarget(previousLog_);
        delete pageLog_;
    }
    if (gMainFrame == this) {
        gMainFrame = nullptr;
        SetMainPages(nullptr);
    }
}

kiv::CommandFrame* KIVFrame::Model() const { return core_.get(); }

namespace {

// The toolkit's log messages, in order with the lines the program logs.
class PageLog : public wxLog {
public:
    explicit PageLog(KIVFrame& frame) : frame_(frame) {}

protected:
    void DoLogText(const wxString& text) override { frame_.AppendLog(text + '\n'); }

private:
    KIVFrame& frame_;
};

}  // namespace

void KIVFrame::AppendLog(const wxString& text) {
    pendingLog_ += text;
    if (!logTimer_.IsRunning()) logTimer_.StartOnce(250);
}

void KIVFrame::FlushLog() const {
    if (pendingLog_.empty() || !logText_) return;
    logText_->AppendText(pendingLog_);
    pendingLog_.clear();
}

void KIVFrame::SetupPages() {
    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    notebook_ = new wxNotebook(panel_, kNotebookId, wxDefaultPosition, wxDefaultSize, 0,
                               "notebook");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(notebook_, 1, wxEXPAND | wxALL, 2);
    panel_->SetSizer(sizer);

    auto makePage = [this](const wxString& label, long style, wxWindowID textId) {
        auto* page = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
        auto* text = new wxTextCtrl(page, textId, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, style, wxDefaultValidator, "text");
        auto* pageSizer = new wxBoxSizer(wxVERTICAL);
        pageSizer->Add(text, 1, wxEXPAND);
        page->SetSizer(pageSizer);
        notebook_->AddPage(page, label);
        return text;
    };
    logText_ = makePage("Log", wxTE_MULTILINE | wxSUNKEN_BORDER, wxID_ANY);
    printText_ = makePage("Print", wxTE_MULTILINE | wxVSCROLL | wxHSCROLL | wxTE_DONTWRAP |
                                       wxSUNKEN_BORDER, 0);
    batchText_ = makePage("Batch", wxTE_MULTILINE | wxVSCROLL | wxHSCROLL | wxTE_DONTWRAP |
                                       wxSUNKEN_BORDER | wxTE_READONLY, 0);

    printText_->SetBackgroundColour(wxColour("WHITE"));
    printText_->SetForegroundColour(wxColour("BLACK"));
    printText_->SetCursor(wxCursor(wxCURSOR_PENCIL));
    batchText_->SetBackgroundColour(wxColour("BLUE"));
    batchText_->SetForegroundColour(wxColour("YELLOW"));
    batchText_->SetCursor(wxCursor(wxCURSOR_PENCIL));

    core_->GetBatch().SetDefaultExtension("LRN");
    pageLog_ = new PageLog(*this);
    previousLog_ = wxLog::SetActiveTarget(pageLog_);

    notebook_->SetSelection(0);
    panel_->SetAutoLayout(true);
    Centre(wxBOTH);

    wxDateTime now = wxDateTime::Now();
    logText_->AppendText(wxString("*\n*    ") + kiv::kVersionText + " started at " +
                         now.Format("%H:%M:%S") + ", on " + now.Format("%Y-%m-%d") + "\n*\n");
    Show(true);
}

void KIVFrame::BuildMenuBar() {
    wxMenuBar* bar = kivgui::BuildMenuBar(kiv::MainFrameMenuBar());
    core_->GetBatch().InitBatchMenu(*core_);
    SetMenuBar(bar);
    SyncMenuState(bar, *core_);
    const int help = bar->FindMenu("&Help");
    if (help != wxNOT_FOUND)
        bar->GetMenu(help)->Insert(0, kIdUserGuide, "&User guide\tF1", "Open the user guide");
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowUserGuide(this); }, kIdUserGuide);
    // Recently opened files follow "E&xit".
    if (wxDocManager* manager = GetDocumentManager()) {
        manager->FileHistoryUseMenu(bar->GetMenu(0));
        if (auto* kiv = dynamic_cast<KIVDocManager*>(manager))
            kiv->LoadHistory();  // fills the menus in use
        else
            manager->FileHistoryAddFilesToMenu(bar->GetMenu(0));
    }
    RegisterFrame(core_.get(), this, nullptr);
    core_->GetBatch().SetMainFrame(core_.get());
    core_->GetBatch().SetTarget(core_.get());
}

void KIVFrame::BuildToolBar() {
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_DOCKABLE | wxNO_BORDER, kToolBarId,
                                   "toolbar");
    bar->SetMargins(2, 2);
    bar->AddTool(1004, wxEmptyString, ResourceBitmap("bmp_open"), "Load spectrum file");
    bar->AddTool(wxID_SAVE, wxEmptyString, ResourceBitmap("bmp_save"), "Save this page");
    bar->AddTool(kiv::kIdPrint, wxEmptyString, ResourceBitmap("bmp_print"), "Print this page");
    bar->AddTool(kiv::kIdPreview, wxEmptyString, ResourceBitmap("bmp_preview"), "Preview printing");
    bar->AddSeparator();
    bar->Realize();
}

void KIVFrame::BuildStatusBar() {
    const int widths[3] = {-1, 100, 100};
    AddStatusBar(*this, widths);
}

wxTextCtrl* KIVFrame::SelectedText() const {
    if (!notebook_) return nullptr;
    wxString label = SelectedLabel();
    if (label == "Print") return printText_;
    if (label == "Log") return logText_;  // for the edit state: what waits to be added does not matter
    return nullptr;
}

wxString KIVFrame::SelectedLabel() const {
    int page = notebook_ ? notebook_->GetSelection() : wxNOT_FOUND;
    return page == wxNOT_FOUND ? wxString() : notebook_->GetPageText(page);
}

std::string KIVFrame::PageText(const wxString& label) const {
    wxTextCtrl* text = label == "Log" ? LogText() : label == "Print" ? printText_ : nullptr;
    return text ? Std(text->GetValue()) : std::string();
}

void KIVFrame::EditCommand(int id) {
    // Edit commands act on the Print page only while it is selected.
    if (SelectedLabel() != "Print") return;
    switch (id) {
    case kiv::kIdCut: printText_->Cut(); break;
    case kiv::kIdCopy: printText_->Copy(); break;
    case kiv::kIdPaste: printText_->Paste(); break;
    case kiv::kIdUndo: printText_->Undo(); break;
    case kiv::kIdRedo: printText_->Redo(); break;
    default: break;
    }
}

bool KIVFrame::OpenSpectrum(const std::string& path) {
    wxDocManager* manager = GetDocumentManager();
    if (!manager) return false;
    if (kiv::TargetOpenSpectrum(TheContext(), path, core_.get())) {
        if (SpectrumView* view = SpectrumView::ViewOf(core_->GetBatch().Target()))
            if (view->Frame()) view->Frame()->Raise();
        return true;
    }
    return manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT) != nullptr;
}

bool KIVFrame::ForwardToFramework(int id) {
        wxDocManager* manager = GetDocumentManager();
    if (!manager) return false;
    // A command of a spectrum window (or batch line aimed at one) means that
    // window's view, whatever the window manager last activated.
    SpectrumView* target = SpectrumView::ViewOf(core_->GetBatch().Target());
    if (target) target->Activate(true);
    wxView* view = target ? target : manager->GetCurrentView();
    switch (id) {
    case kiv::kIdPrintSetup: {
        wxPageSetupDialog dialog(this, &pageSetup_);
        if (dialog.ShowModal() == wxID_OK) pageSetup_ = dialog.GetPageSetupData();
        return true;
    }
    case kiv::kIdPreview: {
        if (!view) return true;
        auto* preview = new wxPrintPreview(view->OnCreatePrintout(), view->OnCreatePrintout(),
                                           &pageSetup_.GetPrintData());
        if (!preview->IsOk()) {
            delete preview;
            wxLogError("Print preview creation failed.");
            return true;
        }
        auto* frame = new wxPreviewFrame(preview, this, "Print Preview", wxPoint(40, 40),
                                         wxSize(700, 650));
        frame->Initialize();
        frame->Show(true);
        return true;
    }
    case kiv::kIdPrint: {
        if (!view) return true;
        wxPrintDialogData data(pageSetup_.GetPrintData());
        wxPrinter printer(&data);
        std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
        if (printout && printer.Print(this, printout.get(), true))
            pageSetup_.SetPrintData(printer.GetPrintDialogData().GetPrintData());
        return true;
    }
    default: break;
    }
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    return manager->ProcessEventLocally(event);
}

bool KIVFrame::TryBefore(wxEvent& event) {
    // The edit commands belong to the pages; the document framework would
    // otherwise take undo and redo for the current document.
    if (event.GetEventType() == wxEVT_MENU) {
        int id = event.GetId();
        if (id == kiv::kIdCut || id == kiv::kIdCopy || id == kiv::kIdPaste || id == kiv::kIdUndo ||
            id == kiv::kIdRedo) {
            kiv::DispatchCommand(core_.get(), id);
            return true;
        }
        if (id == kiv::kIdPrint || id == kiv::kIdPreview || id == kiv::kIdPrintSetup) {
            ForwardToFramework(id);
            return true;
        }
    }
    return wxDocParentFrame::TryBefore(event);
}

void KIVFrame::OnMenu(wxCommandEvent& event) {
    // Tools and ids outside the table: only the window's own handlers.
    if (RunMenuCommand(*core_, event))
        SyncMenuState(GetMenuBar(), *core_);
    else
        event.Skip();
}

void KIVFrame::OnMenuOpen(wxMenuEvent& event) {
    if (Model()) SyncMenuState(GetMenuBar(), *Model());
    event.Skip();
}

void KIVFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    PauseToolkitAnimations(core_->GetBatch().Executing());
    if (core_->GetBatch().Executing() && !closing_) {
        core_->GetBatch().Step();
        if (GetMenuBar()) SyncMenuState(GetMenuBar(), *core_);
        event.RequestMore();
    }
}

void KIVFrame::OnActivate(wxActivateEvent& event) {
    if (event.GetActive())
        core_->GetBatch().FrameActivated(core_.get());
    else
        core_->GetBatch().FrameDeactivated(core_.get());
    event.Skip();
}

void KIVFrame::OnClose(wxCloseEvent& event) {
    // The fit in progress uses the spectrum windows' models (its progress
    // dialog offers Abort).
    if (event.CanVeto() && TheUi().Fitting()) {
        event.Veto();
        return;
    }
    if (event.CanVeto() && kiv::Confirm(TheUi(), 1, "About exiting KIV") != kiv::Answer::Ok) {
        event.Veto();
        return;
    }
    closing_ = true;
    // Views first: their documents go with them, without questions.
    if (wxDocManager* manager = GetDocumentManager()) manager->CloseDocuments(true);
    UnregisterFrame(core_.get());
    if (core_->GetBatch().MainFrame() == core_.get()) core_->GetBatch().SetMainFrame(nullptr);
    core_->GetBatch().FrameClosed(core_.get());
    Destroy();
}

void KIVFrame::OnUpdateEdit(wxUpdateUIEvent& event) {
    wxTextCtrl* text = SelectedText();
    if (!text) return;  // Batch page: state stays as it is
    switch (event.GetId()) {
    case kiv::kIdCut: event.Enable(text->CanCut()); break;
    case kiv::kIdCopy: event.Enable(text->CanCopy()); break;
    case kiv::kIdPaste: event.Enable(text->CanPaste()); break;
    case kiv::kIdUndo: event.Enable(text->CanUndo()); break;
    case kiv::kIdRedo: event.Enable(text->CanRedo()); break;
    default: break;
    }
}

}  // namespace kivgui
