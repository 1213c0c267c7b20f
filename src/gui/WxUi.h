#pragma once
// The core's user interface on wx dialogs and windows.
#include <wx/frame.h>

#include "ui/Ui.h"

namespace kivgui {

class WxUi : public kiv::Ui {
public:
    kiv::Answer Message(const std::string& caption, const std::string& text, kiv::Icon icon,
                        bool withCancel) override;
    std::optional<std::string> TextEntry(const std::string& message, const std::string& caption,
                                         const std::string& defaultValue) override;
    int SingleChoice(const std::string& message, const std::string& caption,
                     const std::vector<std::string>& choices, int initial) override;
    std::optional<std::string> FileChoice(const std::string& message,
                                          const std::string& directory,
                                          const std::string& defaultName,
                                          const std::string& extension,
                                          const std::string& filter, bool save) override;
    void AppendLog(const std::string& text) override;
    void AppendPrint(const std::string& text) override;
    void SetStatus(kiv::CommandFrame* frame, int field, const std::string& text) override;
    void Redraw(kiv::CommandFrame* frame) override;
    bool PumpEvents() override;
    bool ChooseTerms(kiv::TermsDialogSpec& dialog) override;
    bool Interactive() const override { return true; }

    // Stop request of a long computation (the fit's Abort button).
    void RequestStop() { stopRequested_ = true; }
    void ClearStop() { stopRequested_ = false; }

private:
    bool stopRequested_ = false;
};

// The one GUI user interface.
WxUi& TheUi();

// Which wx frame shows a core command frame, and which window redraws it.
void RegisterFrame(kiv::CommandFrame* model, wxFrame* frame, wxWindow* canvas);
void UnregisterFrame(kiv::CommandFrame* model);
wxFrame* FrameOf(kiv::CommandFrame* model);

// The window dialogs are centred on: the active frame, else the main frame.
wxWindow* DialogParent();

}  // namespace kivgui
