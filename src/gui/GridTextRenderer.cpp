#include "GridTextRenderer.h"

#include "GlyphText.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace kivgui {

namespace {

// Advances of the printable ASCII characters in one font, each measured the
// first time it is drawn (ten in a row, so that a fraction of a pixel does
// not add up along a number), and the height of a line.
class FontMetrics {
public:
    explicit FontMetrics(const wxFont& font) : font_(font) { advance_.fill(-1); }
    const wxFont& Font() const { return font_; }

    // The width of the text in pixels, or -1 when it holds a character
    // outside printable ASCII (its shaping may differ from a sum).
    int Width(wxDC& dc, const wxString& text) {
        double width = 0;
        for (wxUniChar c : text) {
            const auto code = c.GetValue();
            if (code < 32 || code > 126) return -1;
            double& a = advance_[code - 32];
            if (a < 0) a = dc.GetTextExtent(wxString(wxUniChar(code), 10)).x / 10.0;
            width += a;
        }
        return int(std::lround(width));
    }

    int Height(wxDC& dc) {
        if (height_ < 0) height_ = dc.GetTextExtent("Xg").y;
        return height_;
    }

private:
    wxFont font_;
    std::array<double, 95> advance_{};
    int height_ = -1;
};

FontMetrics& MetricsOf(const wxFont& font) {
    static std::vector<std::unique_ptr<FontMetrics>> known;
    for (auto& m : known)
        if (m->Font() == font) return *m;
    known.push_back(std::make_unique<FontMetrics>(font));
    return *known.back();
}

wxSize TextSize(wxDC& dc, const wxFont& font, const wxString& text) {
    if (!dc.GetFont().IsSameAs(font)) dc.SetFont(font);
    FontMetrics& metrics = MetricsOf(font);
    const int width = metrics.Width(dc, text);
    if (width < 0) return dc.GetTextExtent(text);
    return {width, metrics.Height(dc)};
}

// What wxGridCellRenderer::SetTextColoursAndFont sets, each only when it
// differs from the DC's: setting a font (or a text colour) on a graphics
// context makes a new toolkit font every time, for every cell.
void SetColoursAndFont(const wxGrid& grid, const wxGridCellAttr& attr, wxDC& dc, bool isSelected) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxColour text;
    if (!grid.IsThisEnabled())
        text = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    else if (isSelected)
        text = grid.GetSelectionForeground();
    else
        text = attr.GetTextColour();
    if (dc.GetTextForeground() != text) dc.SetTextForeground(text);
    const wxFont& font = attr.GetFont();
    if (!dc.GetFont().IsSameAs(font)) dc.SetFont(font);
}

}  // namespace

void GridTextRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                            int col, bool isSelected) {
    const wxString text = grid.GetCellValue(row, col);
    if (text.find('\n') != wxString::npos) {
        wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        return;
    }
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);  // the background
    if (text.empty()) return;
    SetColoursAndFont(grid, attr, dc, isSelected);
    int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    const wxSize size = TextSize(dc, dc.GetFont(), text);
    // Where wxGrid's own renderer puts a text: one pixel inside the cell and
    // one more from the side it is aligned to.
    constexpr int kMargin = 1;
    const wxRect inside = rect.Deflate(1, 1);
    int x = inside.x + kMargin, y = inside.y + kMargin;
    if (hAlign == wxALIGN_RIGHT) x = inside.x + inside.width - size.x - kMargin;
    else if (hAlign == wxALIGN_CENTRE) x = inside.x + (inside.width - size.x) / 2;
    if (vAlign == wxALIGN_BOTTOM) y = inside.y + inside.height - size.y - kMargin;
    else if (vAlign == wxALIGN_CENTRE) y = inside.y + (inside.height - size.y) / 2;
    wxDCClipper clip(dc, inside);
    DrawGlyphText(dc, text, x, y);
}

wxSize GridTextRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) {
    const wxString text = grid.GetCellValue(row, col);
    if (text.find('\n') != wxString::npos) return wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
    return TextSize(dc, attr.GetFont(), text);
}

void UseGridTextRenderer(wxGrid& grid) {
    grid.SetDefaultRenderer(new GridTextRenderer);
    grid.RegisterDataType(wxGRID_VALUE_STRING, new GridTextRenderer, new wxGridCellTextEditor);
}

}  // namespace kivgui
