#pragma once
// Text between the core (UTF-8 std::string) and wx (wxString).
#include <wx/string.h>

#include <string>

namespace kivgui {

inline wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }
inline std::string Std(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace kivgui
