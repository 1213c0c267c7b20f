#include "HelpWindow.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <string>

#include "KIVFrame.h"
#include "WxUi.h"

namespace kivgui {

namespace {
wxWindow* MainWindow() { return MainFrame(); }
}  // namespace

wxString UserGuidePath() {
    wxString path;
    if (wxGetEnv("KIV_USER_GUIDE", &path) && wxFileName::FileExists(path)) return path;
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    const wxString candidates[] = {
        exe.GetPath() + "/USER_GUIDE.html",
        exe.GetPath() + "/../share/doc/kiv/USER_GUIDE.html",
        wxString(KIV_DOC_DIR) + "/USER_GUIDE.html",
    };
    for (const wxString& c : candidates)
        if (wxFileName::FileExists(c)) return c;
    return {};
}

void ShowUserGuide(wxWindow* parent) {
    static wxFrame* window = nullptr;
    if (window) {
        window->Raise();
        return;
    }
    const wxString path = UserGuidePath();
    if (path.empty()) {
        wxMessageBox("The user guide is not installed (USER_GUIDE.html).", "Help", wxOK | wxCENTRE | wxICON_INFORMATION,
                     parent);
        return;
    }
    // A child of the main frame: it goes when the program ends.
    window = new wxFrame(MainWindow(), wxID_ANY, "KIV user guide", wxDefaultPosition, wxSize(760, 680));
    auto* html = new wxHtmlWindow(window, wxID_ANY);
    // Read as UTF-8 whatever the locale: the page is written so.
    wxFile file(path);
    wxString text;
    if (file.IsOpened()) {
        std::string bytes(std::size_t(file.Length()), '\0');
        file.Read(bytes.data(), bytes.size());
        text = wxString::FromUTF8(bytes.data(), bytes.size());
    }
    html->SetPage(text);
    window->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window) window = nullptr;
        event.Skip();
    });
    if (parent) window->CentreOnParent();
    window->Show();
    window->Raise();
}

}  // namespace kivgui
