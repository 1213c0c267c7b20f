/*
 * Looks up XPM images compiled into the program by name and wraps them as wxWidgets bitmaps or
 * icons. Both public functions go through one table search, which yields null for an unknown name;
 * they turn that into an empty object, so a caller can test it with IsOk.
 */
#include "Resources.h"

#include <cstring>

// The XPM files are C source by design.
#include "bmp_compadj.xpm"
#include "bmp_compbgnd.xpm"
#include "bmp_compnew.xpm"
#include "bmp_comppeak.xpm"
#include "bmp_compslct.xpm"
#include "bmp_left.xpm"
#include "bmp_nextcomp.xpm"
#include "bmp_open.xpm"
#include "bmp_prevcomp.xpm"
#include "bmp_preview.xpm"
#include "bmp_print.xpm"
#include "bmp_right.xpm"
#include "bmp_save.xpm"
#include "kiv_note.xpm"

namespace kivgui {

namespace {

struct Named {
    const char* name;
    const char* const* xpm;
};

// A further image needs its include above and an entry here.
const Named kResources[] = {
    {"bmp_compadj", bmp_compadj_xpm},   {"bmp_compbgnd", bmp_compbgnd_xpm},
    {"bmp_compnew", bmp_compnew_xpm},   {"bmp_comppeak", bmp_comppeak_xpm},
    {"bmp_compslct", bmp_compslct_xpm}, {"bmp_left", bmp_left_xpm},
    {"bmp_nextcomp", bmp_nextcomp_xpm}, {"bmp_open", bmp_open_xpm},
    {"bmp_prevcomp", bmp_prevcomp_xpm}, {"bmp_preview", bmp_preview_xpm},
    {"bmp_print", bmp_print_xpm},       {"bmp_right", bmp_right_xpm},
    {"bmp_save", bmp_save_xpm},         {"kiv_note", kiv_note_xpm},
};

// The comparison is case-sensitive: "BMP_OPEN" finds nothing.
const char* const* Find(const wxString& name) {
    for (const Named& r : kResources)
        if (name == r.name) return r.xpm;
    return nullptr;
}

}  // namespace

wxBitmap ResourceBitmap(const wxString& name) {
    const char* const* xpm = Find(name);
    return xpm ? wxBitmap(xpm) : wxBitmap();
}

wxIcon ResourceIcon(const wxString& name) {
    const char* const* xpm = Find(name);
    return xpm ? wxIcon(xpm) : wxIcon();
}

}  // namespace kivgui
