#include "SpectrumDocument.h"

#include <wx/msgdlg.h>

namespace kivgui {

wxIMPLEMENT_DYNAMIC_CLASS(SpectrumDocument, wxDocument);

bool SpectrumDocument::OnCreate(const wxString& path, long flags) {
    wxMessageBox("Cannot interpret spectrum file ", GetDocumentName(), wxOK | wxCENTRE);
    return false;
}

}  // namespace kivgui
