#include "StatusBar.h"

#include "GlyphText.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/statusbr.h>

#include <vector>

namespace kivgui {

namespace {

class PaintLaterStatusBar : public wxStatusBar {
public:
    explicit PaintLaterStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "SpmStatus") {}

protected:
    // wx paints the field at once (Update); the next repaint is soon enough.
    void DoUpdateStatusText(int number) override {
        // Before the bar has its size a field's rectangle can be empty or
        // negative; the first paint shows the text then.
        wxRect rect;
        if (GetFieldRect(number, rect) && rect.width > 0 && rect.height > 0) RefreshRect(rect);
    }

    // wx shortens a field's text on every paint by measuring it once per
    // character. A text that fits, the usual case, is measured once here,
    // and a shortened one is kept until its text, font or room changes.
    void DrawFieldText(wxDC& dc, const wxRect& rect, int i, int textHeight) override {
        const wxString& text = GetStatusText(i);
        if (text.empty()) return;
        constexpr int kMargin = 2;  // wx's space between a field's edge and its text
        int maxWidth = rect.width - 2 * kMargin;
        const bool last = GetLayoutDirection() == wxLayout_RightToLeft ? i == 0 : i == GetFieldsCount() - 1;
        if (last && ShowsSizeGrip()) maxWidth -= GetSizeGripRect().width;

        if (std::size_t(i) >= shown_.size()) shown_.resize(std::size_t(i) + 1);
        Shortened& shown = shown_[std::size_t(i)];
        if (shown.text != text || shown.maxWidth != maxWidth || shown.font != dc.GetFont()) {
            shown.text = text;
            shown.maxWidth = maxWidth;
            shown.font = dc.GetFont();
            shown.fits = GlyphTextExtent(dc, text).x <= maxWidth;
            shown.shortened = shown.fits ? wxString() : wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, maxWidth, wxELLIPSIZE_FLAGS_EXPAND_TABS);
        }
        SetEllipsizedFlag(i, !shown.fits);
        int x = rect.x + kMargin, y = rect.y + (rect.height - textHeight) / 2;
#if defined(__WXGTK__) || defined(__WXMAC__)
        ++x;
        ++y;
#endif
        DrawGlyphText(dc, shown.fits ? text : shown.shortened, x, y);
    }

private:
    struct Shortened {
        wxString text, shortened;
        wxFont font;
        int maxWidth = -1;
        bool fits = true;
    };
    std::vector<Shortened> shown_;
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
