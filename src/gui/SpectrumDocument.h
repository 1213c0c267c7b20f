#pragma once
// The document behind every spectrum window: opening recognises the file by
// its content (which also picks the view) and reads it through the core.
#include <wx/docview.h>

namespace kivgui {

class SpectrumDocument : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(SpectrumDocument);

public:
    SpectrumDocument() = default;
    bool OnCreate(const wxString& path, long flags) override;
};

}  // namespace kivgui
