#pragma once
// Bitmaps and icons drawn for this program (resources/*.xpm), by name.
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

namespace kivgui {

// The named bitmap, or an empty bitmap for an unknown name.
wxBitmap ResourceBitmap(const wxString& name);
wxIcon ResourceIcon(const wxString& name);

}  // namespace kivgui
