#include "KIVDocManager.h"

#include <vector>

namespace kivgui {

wxIMPLEMENT_DYNAMIC_CLASS(KIVDocManager, wxDocManager);
wxIMPLEMENT_CLASS(SpectrumTemplate, wxDocTemplate);

KIVDocManager::KIVDocManager(long flags, bool initialize) : wxDocManager(flags, initialize) {}

wxView* KIVDocManager::CreateView(wxDocument* doc, long flags) {
    // Every visible template qualifies; the document type is not compared.
    std::vector<wxDocTemplate*> visible;
    for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node;
         node = node->GetNext()) {
        auto* temp = static_cast<wxDocTemplate*>(node->GetData());
        if (temp->IsVisible()) visible.push_back(temp);
    }
    if (visible.empty()) return nullptr;
    wxDocTemplate* chosen = visible.size() == 1
                                ? visible.front()
                                : SelectViewType(visible.data(), int(visible.size()));
    if (!chosen) return nullptr;
    wxView* view = chosen->CreateView(doc, flags);
    if (view) view->SetViewName(chosen->GetViewName());
    return view;
}

wxDocTemplate* KIVDocManager::FindTemplateForPath(const wxString&) {
    for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node;
         node = node->GetNext()) {
        auto* temp = static_cast<wxDocTemplate*>(node->GetData());
        if (temp->IsVisible()) return temp;
    }
    return nullptr;
}

wxDocTemplate* KIVDocManager::SelectViewType(wxDocTemplate** templates, int noTemplates,
                                             bool /*sort*/) {
    if (viewTemplateIndex >= 0 && viewTemplateIndex < noTemplates)
        return templates[viewTemplateIndex];
    return nullptr;
}

}  // namespace kivgui
