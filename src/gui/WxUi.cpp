#include "WxUi.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <map>

#include "KIVFrame.h"
#include "TermsDialog.h"

namespace kivgui {

namespace {

struct Shown {
    wxFrame* frame = nullptr;
    wxWindow* canvas = nullptr;
};

std::map<kiv::CommandFrame*, Shown>& Frames() {
    static std::map<kiv::CommandFrame*, Shown> frames;
    return frames;
}

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }
std::string Std(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

WxUi& TheUi() {
    static WxUi ui;
    return ui;
}

void RegisterFrame(kiv::CommandFrame* model, wxFrame* frame, wxWindow* canvas) {
    Frames()[model] = {frame, canvas};
}

void UnregisterFrame(kiv::CommandFrame* model) { Frames().erase(model); }

wxFrame* FrameOf(kiv::CommandFrame* model) {
    auto it = Frames().find(model);
    return it == Frames().end() ? nullptr : it->second.frame;
}

wxWindow* DialogParent() {
    wxWindow* active = wxGetActiveWindow();
    if (active) return wxGetTopLevelParent(active);
    return MainFrame();
}

kiv::Answer WxUi::Message(const std::string& caption, const std::string& text, kiv::Icon icon,
                          bool withCancel) {
    long style = wxOK | wxCENTRE;
    if (withCancel) style |= wxCANCEL;
    switch (icon) {
    case kiv::Icon::Information: style |= wxICON_INFORMATION; break;
    case kiv::Icon::Exclamation: style |= wxICON_EXCLAMATION; break;
    case kiv::Icon::Error: style |= wxICON_ERROR; break;
    case kiv::Icon::Question: style |= wxICON_QUESTION; break;
    case kiv::Icon::None: break;
    }
    int answer = wxMessageBox(Wx(text), Wx(caption), style, DialogParent());
    return answer == wxOK ? kiv::Answer::Ok : kiv::Answer::Cancel;
}

std::optional<std::string> WxUi::TextEntry(const std::string& message, const std::string& caption,
                                           const std::string& defaultValue) {
    wxTextEntryDialog dialog(DialogParent(), Wx(message), Wx(caption), Wx(defaultValue),
                             wxTextEntryDialogStyle | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return Std(dialog.GetValue());
}

int WxUi::SingleChoice(const std::string& message, const std::string& caption,
                       const std::vector<std::string>& choices, int initial) {
    wxArrayString items;
    for (const std::string& c : choices) items.Add(Wx(c));
    if (items.empty()) return -1;
    return wxGetSingleChoiceIndex(Wx(message), Wx(caption), items, initial, DialogParent());
}

std::optional<std::string> WxUi::FileChoice(const std::string& message,
                                            const std::string& directory,
                                            const std::string& defaultName,
                                            const std::string& extension,
                                            const std::string& filter, bool save) {
    wxString wildcard = filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : Wx(filter);
    wxString chosen = wxFileSelector(Wx(message), Wx(directory), Wx(defaultName), Wx(extension),
                                     wildcard, save ? wxFD_SAVE : wxFD_OPEN, DialogParent());
    if (chosen.empty()) return std::nullopt;
    return Std(chosen);
}

void WxUi::AppendLog(const std::string& text) {
    if (MainFrame() && MainFrame()->LogText()) MainFrame()->LogText()->AppendText(Wx(text));
}

void WxUi::AppendPrint(const std::string& text) {
    if (MainFrame() && MainFrame()->PrintText()) MainFrame()->PrintText()->AppendText(Wx(text));
}

void WxUi::SetStatus(kiv::CommandFrame* frame, int field, const std::string& text) {
    wxFrame* shown = FrameOf(frame);
    if (shown && shown->GetStatusBar() && field >= 0 &&
        field < shown->GetStatusBar()->GetFieldsCount())
        shown->SetStatusText(Wx(text), field);
}

void WxUi::Redraw(kiv::CommandFrame* frame) {
    auto it = Frames().find(frame);
    if (it == Frames().end()) return;
    wxWindow* target = it->second.canvas ? it->second.canvas : it->second.frame;
    if (target) {
        target->Refresh();
        target->Update();
    }
}

bool WxUi::PumpEvents() {
    if (wxTheApp) wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_ALL);
    return !stopRequested_;
}

bool WxUi::ChooseTerms(kiv::TermsDialogSpec& spec) {
    TermsDialog dialog(DialogParent(), spec, *this);
    return dialog.ShowModal() == 5100;
}

}  // namespace kivgui
