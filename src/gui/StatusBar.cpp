#include "StatusBar.h"

#include <wx/statusbr.h>

namespace kivgui {

namespace {

class PaintLaterStatusBar : public wxStatusBar {
public:
    explicit PaintLaterStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "SpmStatus") {}

protected:
    // wx paints the field at once (Update); the next repaint is soon enough.
    void DoUpdateStatusText(int number) override {
        wxRect rect;
        if (GetFieldRect(number, rect)) RefreshRect(rect);
    }
};

}  // namespace

void AddStatusBar(wxFrame& frame, std::span<const int> widths) {
    auto* bar = new PaintLaterStatusBar(&frame);
    bar->SetFieldsCount(int(widths.size()), widths.data());
    frame.SetStatusBar(bar);
}

void ShowStatusNow(wxFrame& frame) {
    if (wxStatusBar* bar = frame.GetStatusBar()) bar->Update();
}

}  // namespace kivgui
