#pragma once
// The application: start-up sequence, the document manager and the factory of
// the spectrum windows' child frames.
#include <wx/app.h>
#include <wx/docview.h>

#include <string>
#include <vector>

namespace kiv {
class CommandContext;
}

namespace kivgui {

class KIVDocManager;

class KIVApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    wxDocChildFrame* CreateChildFrame(wxDocument* doc, wxView* view, bool withPrintAndEdit);

private:
    void RunCommandLine();

    KIVDocManager* docManager_ = nullptr;
    wxString executeFile_;
    std::vector<wxString> spectrumFiles_;
};

// The commands' context of this run: the batch processor, settings, kind
// registries and open frames every window shares.
kiv::CommandContext& TheContext();

// Main frame size for a display of the given width.
wxSize MainFrameSizeFor(int displayWidth);

}  // namespace kivgui

wxDECLARE_APP(kivgui::KIVApp);
