#include "SpectrumView.h"

namespace kivgui {

wxIMPLEMENT_ABSTRACT_CLASS(SpectrumView, wxView);
wxIMPLEMENT_DYNAMIC_CLASS(SpectrumView1Dim, SpectrumView);
wxIMPLEMENT_DYNAMIC_CLASS(SpectrumView2Dim, SpectrumView);

}  // namespace kivgui
