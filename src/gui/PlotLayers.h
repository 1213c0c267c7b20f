#pragma once
// Draws a window's one-dimensional plot in two layers: the background
// (frame, axes, data points) is kept in an off-screen surface on the display
// and copied in, so a repaint that only the model changed (a fit's end, its
// progress) draws the model's curves and the legend alone.
#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "plot/Plot1D.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kivgui {

class PlotLayers {
public:
    PlotLayers() = default;
    ~PlotLayers();
    PlotLayers(const PlotLayers&) = delete;
    PlotLayers& operator=(const PlotLayers&) = delete;

    // The plot on the device context (its font set) over an area of the
    // given size; answers the layout used.
    kiv::PlotLayout Draw(wxDC& dc, const kiv::PlotData& data, const kiv::PlotLayout& layout, wxSize area);

private:
    cairo_surface_t* background_ = nullptr;
    kiv::PlotBackgroundKey key_;
    wxSize size_;
    int type_ = -1;  // of the surface it was made for
};

}  // namespace kivgui
