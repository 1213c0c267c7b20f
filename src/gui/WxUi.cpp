#include "WxUi.h"
#include "KIVApp.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>

#include <algorithm>

#include "batch/BatchProcessor.h"
#include "spectrum/FileTypes.h"
#include "WxText.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "AdjustDialog.h"
#include "AxisModeDialog.h"
#include "FitProgressDialog.h"
#include "PaintNow.h"
#include "SpectrumView.h"
#include "StatusBar.h"
#include "MenuBuilder.h"
#include "QuantPanel.h"
#include "TermsDialog.h"
#include "XSourceDialog.h"
#include "commands/model/AdjustDialogModel.h"
#include "commands/SpectrumFrameModel.h"

namespace kivgui {

namespace {

MainPages* gPages = nullptr;
MainPages* Pages() { return gPages; }

}  // namespace

void SetMainPages(MainPages* pages) { gPages = pages; }

namespace {

struct Shown {
    wxFrame* frame = nullptr;
    wxWindow* canvas = nullptr;
    bool paintDue = false;
};

std::map<kiv::CommandFrame*, Shown>& Frames() {
    static std::map<kiv::CommandFrame*, Shown> frames;
    return frames;
}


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
    // The window whose command asks: dialogs open over it, not over
    // whichever window the system last activated.
    if (kiv::CommandFrame* target = TheContext().Batch().Target())
        if (wxFrame* frame = FrameOf(target); frame && frame->IsShown()) return frame;
    wxWindow* active = wxGetActiveWindow();
    if (active) return wxGetTopLevelParent(active);
    return Pages() ? Pages()->PagesWindow() : nullptr;
}

void CentreWhenShown(wxWindow& dialog) {
    dialog.CentreOnParent();
    dialog.Bind(wxEVT_SHOW, [&dialog](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) dialog.CallAfter([&dialog] { dialog.CentreOnParent(); });
    });
}

void ShowStatus(wxFrame* frame, int field, const wxString& text) {
    if (!frame || !frame->GetStatusBar() || field < 0 ||
        field >= frame->GetStatusBar()->GetFieldsCount())
        return;
    frame->SetStatusText(text, field);
    static const char* log = std::getenv("KIV_STATUS_LOG");
    if (log && *log) {
        if (std::FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\t%d\t%s\n", static_cast<const char*>(frame->GetTitle().utf8_str()),
                         field, static_cast<const char*>(text.utf8_str()));
            std::fclose(f);
        }
    }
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

namespace {

class SizedChoiceDialog : public wxSingleChoiceDialog {
public:
    using wxSingleChoiceDialog::wxSingleChoiceDialog;
    wxListBoxBase* List() const { return m_listbox; }
};

}  // namespace

std::optional<std::string> WxUi::TextEntry(const std::string& message, const std::string& caption,
                                           const std::string& defaultValue) {
    wxTextEntryDialog dialog(DialogParent(), Wx(message), Wx(caption), Wx(defaultValue),
                             wxTextEntryDialogStyle | wxCENTRE);
    CentreWhenShown(dialog);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return Std(dialog.GetValue());
}

int WxUi::SingleChoice(const std::string& message, const std::string& caption,
                       const std::vector<std::string>& choices, int initial) {
    wxArrayString items;
    for (const std::string& c : choices) items.Add(Wx(c));
    if (items.empty()) return -1;
    SizedChoiceDialog dialog(DialogParent(), Wx(message), Wx(caption), items);
    if (initial >= 0 && initial < int(items.size())) dialog.SetSelection(initial);
    // The list shows every item (up to a screenful) and the longest one whole.
    if (wxListBoxBase* list = dialog.List()) {
        int width = 0;
        for (const wxString& item : items) width = std::max(width, list->GetTextExtent(item).x);
        const int row = list->GetCharHeight() * 3 / 2 + 4;
        const int rows = std::min<int>(int(items.size()), 20);
        list->SetMinSize(wxSize(std::max(width + 60, 200), rows * row + 8));
        dialog.Fit();
    }
    CentreWhenShown(dialog);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

std::optional<std::string> WxUi::FileChoice(const std::string& message,
                                            const std::string& directory,
                                            const std::string& defaultName,
                                            const std::string& extension,
                                            const std::string& filter, bool save) {
    // A single "*.ext" pattern matches that extension in either case and is
    // followed by "All files"; file dialogs compare patterns as written.
    std::string wildcard = filter;
    if (filter.empty())
        wildcard = Std(wxFileSelectorDefaultWildcardStr);
    else if (filter.rfind("*.", 0) == 0 && filter.find_first_of("|;", 0) == std::string::npos)
        wildcard = kiv::ExtensionFilter(message.find("atch") != std::string::npos ? "Batch files" : "Files",
                                        filter.substr(2))
                       .wildcard;
    wxFileDialog dialog(DialogParent(), Wx(message), Wx(directory), Wx(defaultName), Wx(wildcard),
                        save ? wxFD_SAVE : wxFD_OPEN);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxString chosen = dialog.GetPath();
    if (chosen.empty()) return std::nullopt;
    // A name typed without extension gets the default one.
    if (save && !extension.empty() && wxFileName(chosen).GetExt().empty()) chosen += "." + Wx(extension);
    return Std(chosen);
}

void WxUi::AppendLog(const std::string& text) {
    if (Pages()) Pages()->AppendLog(Wx(text));
}

void WxUi::FlushLog() {
    if (Pages()) Pages()->FlushLog();
}

void WxUi::AppendPrint(const std::string& text) {
    if (Pages()) Pages()->AppendPrint(Wx(text));
}

void WxUi::SetStatus(kiv::CommandFrame* frame, int field, const std::string& text) {
    ShowStatus(FrameOf(frame), field, Wx(text));
}

void WxUi::Redraw(kiv::CommandFrame* frame) {
    auto it = Frames().find(frame);
    if (it == Frames().end()) return;
    wxWindow* target = it->second.canvas ? it->second.canvas : it->second.frame;
    if (fitting_) {
        // While a fit runs, the plot only, at most ten times a second and
        // for at most about a sixteenth of the time (a plot of many channels
        // takes tens of milliseconds), and only once the progress dialog
        // shows: a short fit is seen at its end. The menus, the tables and
        // the composition follow the fit's end.
        const auto now = Clock::now();
        if (!progress_ || !target ||
            now - lastFitRedraw_ < std::max<Clock::duration>(std::chrono::milliseconds(100), 15 * redrawCost_))
            return;
        target->Refresh();
        PaintNow(target);
        lastFitRedraw_ = Clock::now();
        redrawCost_ = lastFitRedraw_ - now;
        return;
    }
    // The menus follow the model here, once per change, not on every paint.
    if (it->second.frame && it->second.frame->GetMenuBar()) SyncMenuState(it->second.frame->GetMenuBar(), *frame);
    // Shown once the command is over, before the next batch line: the
    // redraws of one command (a fit's end and the command's own) make one
    // refill of the tables and one paint of the window.
    if (SpectrumView* view = SpectrumView::ViewOf(frame)) view->ModelChanged();
    if (target && !it->second.paintDue) {
        it->second.paintDue = true;
        target->CallAfter([this, frame] { ShowChanges(frame); });
    }
}

void WxUi::ShowChanges(kiv::CommandFrame* frame) {
    auto shown = Frames().find(frame);
    if (shown == Frames().end() || !shown->second.paintDue) return;
    shown->second.paintDue = false;
    // The tables are filled first, so that their repaint and the plot's are
    // one update of the window.
    if (SpectrumView* view = SpectrumView::ViewOf(frame)) view->RefreshTablesIfDue();
    QuantPanel::RefreshAll();
    wxWindow* window = shown->second.canvas ? shown->second.canvas : shown->second.frame;
    const auto start = Clock::now();
    window->Refresh();
    PaintNow(window);
    // What the next fit's first redraw will cost.
    redrawCost_ = Clock::now() - start;
}

void WxUi::ShowQuantification(kiv::CommandFrame* frame) {
    if (auto* model = dynamic_cast<kiv::SpectrumFrameModel*>(frame)) QuantPanel::ShowFor(*model);
}

bool WxUi::PumpEvents() {
    const auto now = Clock::now();
    if (fitting_) {
        // Input goes to the progress dialog alone, once it shows; before
        // that a fit is too young to be stopped. Events let through at most
        // ten times a second, and for at most about a sixteenth of the time
        // (each time the dialog repaints, waiting on the X server), keep
        // Abort and the repaints prompt without the toolkit's cost on each
        // step.
        ShowFitProgressWhenDue();
        if (!progress_) return true;
        if (now - lastPump_ < std::max<Clock::duration>(std::chrono::milliseconds(100), 15 * pumpCost_))
            return !progress_->TakeAbort();
        FlushLog();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
        lastPump_ = Clock::now();
        pumpCost_ = lastPump_ - now;
        return !(progress_ && progress_->TakeAbort());
    }
    lastPump_ = now;
    if (wxTheApp) wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_ALL);
    return true;
}

int WxUi::ConfigureXSource(kiv::XSourceConfig& config) {
    XSourceDialog dialog(DialogParent(), config);
    CentreWhenShown(dialog);
    int code = dialog.ShowModal();
    return code == kiv::DialogOk ? kiv::DialogOk : kiv::DialogCancel;
}

bool WxUi::ChooseAxisMode(std::uint16_t& energyFlags, std::uint16_t& intensityFlags) {
    AxisModeDialog dialog(DialogParent(), *this, energyFlags, intensityFlags);
    CentreWhenShown(dialog);
    if (dialog.ShowModal() != wxID_OK) return false;
    energyFlags = dialog.EnergyFlags();
    intensityFlags = dialog.IntensityFlags();
    return true;
}

WxUi::~WxUi() = default;

void WxUi::FitBegin(const kiv::FitProgressInfo& info) {
    FitEnd();
    fitting_ = true;
    fitInfo_ = info;
    fitStart_ = lastPump_ = Clock::now();
    // The redraw's cost is kept from the last paint: a plot of many
    // channels is not redrawn right after the dialog opens.
    pumpCost_ = {};
}

void WxUi::ShowFitProgressWhenDue() {
    // A fit of a fraction of a second is over before a dialog could be read;
    // opening one (and greying the other windows) would cost more than it.
    if (!fitting_ || progress_ || Clock::now() - fitStart_ < kProgressDelay) return;
    // The fit's line in the status bars shows with the dialog; a shorter
    // fit is seen at its end.
    for (auto& [model, shown] : Frames())
        if (shown.frame) ShowStatusNow(*shown.frame);
    progress_ = new FitProgressDialog(DialogParent(), *this);
    progress_->ShowProgress(fitInfo_);
    progress_->Show(true);
    fitDisabler_ = std::make_unique<wxWindowDisabler>(progress_);
    wxBeginBusyCursor();
    lastFitRedraw_ = Clock::now();
}

void WxUi::FitUpdate(const kiv::FitProgressInfo& info) {
    if (!fitting_) return;
    fitInfo_ = info;
    if (progress_)
        progress_->ShowProgress(info);
    else
        ShowFitProgressWhenDue();  // shows fitInfo_ when it opens
}

void WxUi::FitEnd() {
    fitting_ = false;
    fitInfo_ = {};
    fitDisabler_.reset();
    if (!progress_) return;
    progress_->Destroy();
    progress_ = nullptr;
    if (wxIsBusy()) wxEndBusyCursor();
}

std::string WxUi::SelectedPage() const {
    return Pages() ? Std(Pages()->SelectedLabel()) : std::string();
}

std::string WxUi::PageText(const std::string& label) const {
    return Pages() ? Pages()->PageText(Wx(label)) : std::string();
}

int WxUi::RadioChoice(const std::string& title, const std::string& boxLabel,
                      const std::vector<std::string>& choices, int initial) {
    wxDialog dialog(DialogParent(), wxID_ANY, Wx(title));
    wxArrayString items;
    for (const std::string& c : choices) items.Add(Wx(c));
    auto* radio = new wxRadioBox(&dialog, wxID_ANY, Wx(boxLabel), wxDefaultPosition,
                                 wxDefaultSize, items, 1, wxRA_SPECIFY_COLS);
    if (initial >= 0 && initial < int(items.size())) radio->SetSelection(initial);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(radio, 1, wxEXPAND | wxALL, 8);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dialog.SetSizerAndFit(sizer);
    CentreWhenShown(dialog);
    if (dialog.ShowModal() != wxID_OK) return -1;
    return radio->GetSelection();
}

int WxUi::AdjustParameters(kiv::ParameterSet& set, kiv::AdjustHost* host,
                           const std::string& title) {
    kiv::AdjustDialogModel model(set, *this, host, title);
    AdjustDialogBox dialog(DialogParent(), model, host != nullptr);
    CentreWhenShown(dialog);
    dialog.ShowModal();
    return model.Ended() ? model.EndCode() : kiv::DialogCancel;
}

bool WxUi::ChooseTerms(kiv::TermsDialogSpec& spec) {
    TermsDialog dialog(DialogParent(), spec, *this);
    CentreWhenShown(dialog);
    return dialog.ShowModal() == kiv::DialogOk;
}

}  // namespace kivgui
