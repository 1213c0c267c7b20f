#include "KIVApp.h"
#include "WxText.h"

#include <wx/cmdline.h>
#include <wx/cmdproc.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/versioninfo.h>

#include "DefaultAttributes.h"
#include "KIVDocManager.h"
#include "KIVFrame.h"
#include "Resources.h"
#include "SpectrumDocument.h"
#include "SpectrumView.h"
#include "MenuBuilder.h"
#include "WxUi.h"
#include "app/MainFrameModel.h"
#include "base/Version.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"

namespace kivgui {

wxSize MainFrameSizeFor(int displayWidth) {
    if (displayWidth <= 800) return {400, 300};
    if (displayWidth <= 1200) return {600, 400};
    return {700, 550};
}

void KIVApp::OnInitCmdLine(wxCmdLineParser& parser) {
    static const wxCmdLineEntryDesc desc[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show this help", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_OPTION, nullptr, "execute", "execute a batch file at start-up",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "spectrum file", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
        wxCMD_LINE_DESC_END};
    parser.SetDesc(desc);
    parser.SetSwitchChars("-");
}

bool KIVApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    parser.Found("execute", &executeFile_);
    for (size_t i = 0; i < parser.GetParamCount(); ++i) spectrumFiles_.push_back(parser.GetParam(i));
    return true;
}

kiv::CommandContext& TheContext() { return kiv::DefaultContext(); }

bool KIVApp::OnInit() {
    if (!wxApp::OnInit()) return false;
    SetAppName("kiv");
    TheContext().Batch().SetUi(&TheUi());
    kiv::AboutToolkitText() = Std(wxGetLibraryVersionInfo().GetVersionString());

    // 2.-3. Document manager and the two templates: 0 one-dimensional, 1 two-dimensional.
    docManager_ = new KIVDocManager(0, true);  // wx 3 ignores the SDI flag
    for (wxClassInfo* view : {CLASSINFO(SpectrumView1Dim), CLASSINFO(SpectrumView2Dim)})
        new SpectrumTemplate(docManager_, "Spectrum", "*.dat", "", "dat", "Spectrum file data",
                             "Spectrum View", CLASSINFO(SpectrumDocument), view,
                             wxTEMPLATE_VISIBLE);
    docManager_->SetMaxDocsOpen(1000);

    // 5. Main frame, sized by the display width.
    int displayWidth = wxDisplay(0u).GetGeometry().GetWidth();
    auto* frame = new KIVFrame(docManager_, nullptr, wxID_ANY,
                               wxString("Spectrum evaluation program ") + kiv::kVersionText,
                               wxPoint(0, 0), MainFrameSizeFor(displayWidth));
    SetTopWindow(frame);

    // 6.-11.
    frame->SetupPages();
    frame->SetIcon(ResourceIcon("kiv_note"));
    frame->BuildMenuBar();
    frame->BuildToolBar();
    frame->BuildStatusBar();
    PinDefaultAttributes(*frame);
    frame->Show(true);

    RunCommandLine();
    return true;
}

void KIVApp::RunCommandLine() {
    if (!executeFile_.empty() && MainFrame() && MainFrame()->Model()) {
        if (!TheContext().Batch().ExecuteFile(*MainFrame()->Model(), Std(executeFile_)))
            wxLogError("No such batch file: %s", executeFile_);
    }
    for (const wxString& file : spectrumFiles_) docManager_->CreateDocument(file, wxDOC_SILENT);
}

int KIVApp::OnExit() {
    delete docManager_;
    docManager_ = nullptr;
    return wxApp::OnExit();
}

namespace {

// Printing commands of a spectrum window go to the printing of the main frame
// (for this window's view) before the document framework sees them.
class KIVChildFrame : public wxDocChildFrame {
public:
    using wxDocChildFrame::wxDocChildFrame;

private:
    bool TryBefore(wxEvent& event) override {
        const int id = event.GetId();
        if (event.GetEventType() == wxEVT_MENU &&
            (id == kiv::kIdPrint || id == kiv::kIdPreview || id == kiv::kIdPrintSetup)) {
            auto* view = dynamic_cast<SpectrumView*>(GetView());
            if (view && view->Model() && MainFrame()) {
                TheContext().Batch().FrameActivated(view->Model());
                MainFrame()->ForwardToFramework(id);
                return true;
            }
        }
        return wxDocChildFrame::TryBefore(event);
    }
};

}  // namespace

wxDocChildFrame* KIVApp::CreateChildFrame(wxDocument* doc, wxView* view, bool withPrintAndEdit) {
    auto* frame = new KIVChildFrame(doc, view, MainFrame(), wxID_ANY, "Child Frame",
                                      wxPoint(10, 10), wxSize(300, 300), wxDEFAULT_FRAME_STYLE,
                                      "frame");
    frame->SetBackgroundColour(wxColour("cadet blue"));

    wxMenuBar* menuBar = BuildMenuBar(kiv::ChildFrameMenuBar(withPrintAndEdit));
    if (withPrintAndEdit && doc->GetCommandProcessor()) {
        int edit = menuBar->FindMenu("&Edit");
        if (edit != wxNOT_FOUND) doc->GetCommandProcessor()->SetEditMenu(menuBar->GetMenu(edit));
    }
    frame->SetMenuBar(menuBar);
    frame->Centre(wxBOTH);
    return frame;
}

}  // namespace kivgui

wxIMPLEMENT_APP(kivgui::KIVApp);
