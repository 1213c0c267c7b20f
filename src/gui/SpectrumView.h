#pragma once
// Views of a spectrum: one child frame each, with tool bar, drawing canvas and
// status fields.
#include <wx/docview.h>

namespace kivgui {

class SpectrumView : public wxView {
    wxDECLARE_ABSTRACT_CLASS(SpectrumView);

public:
    void OnDraw(wxDC* dc) override {}
};

class SpectrumView1Dim : public SpectrumView {
    wxDECLARE_DYNAMIC_CLASS(SpectrumView1Dim);
};

class SpectrumView2Dim : public SpectrumView {
    wxDECLARE_DYNAMIC_CLASS(SpectrumView2Dim);
};

}  // namespace kivgui
