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
