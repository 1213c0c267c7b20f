#include "GridTextRenderer.h"

#include "GlyphText.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace kivgui {

namespace {

wxSize TextSize(wxDC& dc, const wxFont& font, const wxString& text) {
    if (!dc.GetFont().IsSameAs(font)) dc.SetFont(font);
    return GlyphTextExtent(dc, text);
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
    // Clipping costs as much as the rest of a cell: only a text that does
    // not fit is clipped.
    const bool fits = x >= inside.x && y >= inside.y && x + size.x <= inside.GetRight() + 1 &&
                      y + size.y <= inside.GetBottom() + 1;
    if (fits) {
        DrawGlyphText(dc, text, x, y);
        return;
    }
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
