#include "KIVDocManager.h"

#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <memory>
#include <vector>

#include "KIVApp.h"
#include "WxText.h"
#include "WxUi.h"
#include "commands/CommandContext.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/FileTypes.h"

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

namespace {

// $XDG_CONFIG_HOME/kiv/recent.conf (~/.config/kiv/recent.conf).
std::unique_ptr<wxFileConfig> HistoryConfig() {
    wxString base;
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || base.empty()) base = wxGetHomeDir() + "/.config";
    const wxString dir = base + "/kiv";
    if (!wxFileName::DirExists(dir)) wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return std::make_unique<wxFileConfig>("kiv", wxEmptyString, dir + "/recent.conf", wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace

wxDocTemplate* KIVDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path,
                                                 long, bool) {
    if (noTemplates <= 0) return nullptr;
    const kiv::FileFilter filter = kiv::SpectrumFileFilter(TheContext().Settings().DataExtension);
    wxFileDialog dialog(DialogParent(), "Load spectrum data file", GetLastDirectory(), wxEmptyString,
                        Wx(filter.wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dialog.SetFilterIndex(filter.defaultIndex);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK) return nullptr;
    path = dialog.GetPath();
    SetLastDirectory(wxFileName(path).GetPath());
    return FindTemplateForPath(path);
}

wxDocument* KIVDocManager::CreateDocument(const wxString& path, long flags) {
    wxDocument* doc = wxDocManager::CreateDocument(path, flags);
    if (doc && !(flags & wxDOC_NEW)) {
        // The path asked for, or the one chosen in the dialog; the further
        // regions of a file carry names of their own that are no files.
        const wxString file = !path.empty() ? path : doc->GetFilename();
        if (wxFileName::FileExists(file)) AddFileToHistory(wxFileName(file).GetAbsolutePath());
    }
    return doc;
}

void KIVDocManager::AddFileToHistory(const wxString& file) {
    wxDocManager::AddFileToHistory(file);
    if (wxFileHistory* history = GetFileHistory()) {
        auto config = HistoryConfig();
        history->Save(*config);
        config->Flush();
    }
}

void KIVDocManager::LoadHistory() {
    if (wxFileHistory* history = GetFileHistory()) {
        auto config = HistoryConfig();
        history->Load(*config);
    }
}

}  // namespace kivgui
