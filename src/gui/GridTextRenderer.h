#pragma once
// A grid cell renderer for one-line texts drawn and measured from cached
// glyphs: wxGrid's own lays every text out three times on every paint (twice
// to measure it, once to draw it), which is most of a table's repaint after
// a fit.
#include <wx/grid.h>

namespace kivgui {

class GridTextRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new GridTextRenderer; }
};

// Draws the grid's text cells, also those with attributes of their own.
void UseGridTextRenderer(wxGrid& grid);

}  // namespace kivgui
