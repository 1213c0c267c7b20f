#pragma once
// The document manager: the view of a new document follows the template the
// file's content chose, never a question to the user.
#include <wx/docview.h>

namespace kivgui {

class KIVDocManager : public wxDocManager {
    wxDECLARE_DYNAMIC_CLASS(KIVDocManager);

public:
    explicit KIVDocManager(long flags = 0, bool initialize = true);

    wxView* CreateView(wxDocument* doc, long flags = 0) override;
    wxDocTemplate* SelectViewType(wxDocTemplate** templates, int noTemplates,
                                  bool sort = false) override;

    // Any file goes to the first template: its content, not its name,
    // decides how it is shown.
    wxDocTemplate* FindTemplateForPath(const wxString& path) override;

    // The open dialog: filters for every spectrum type, "All files", and the
    // data-file extension setting's filter chosen.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long flags,
                                      bool save = false) override;

    // The recent-files list lives in the user's configuration folder and is
    // written at once, so a crash keeps it.
    void AddFileToHistory(const wxString& file) override;
    // Every opened spectrum enters the list: the framework adds only files
    // that match a template's pattern, and the readers go by content.
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    void LoadHistory();

    // Index of the template whose view the next document gets; set while a
    // file is recognised.
    int viewTemplateIndex = -1;
};

// Both templates describe the same files; the index decides the view.
class SpectrumTemplate : public wxDocTemplate {
    wxDECLARE_CLASS(SpectrumTemplate);

public:
    using wxDocTemplate::wxDocTemplate;
};

}  // namespace kivgui
