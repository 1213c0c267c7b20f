#include "PaintNow.h"

#include <dlfcn.h>

namespace kivgui {

namespace {

template <typename F>
F Lookup(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void PaintNow(wxWindow* window) {
    // GDK's own entry points, looked up in the process (wx has loaded GTK),
    // so that building needs no GTK headers.
    using ProcessUpdates = void (*)(GdkWindow*, int);
    using DisplayOf = void* (*)(GdkWindow*);
    using Flush = void (*)(void*);
    static const auto process = Lookup<ProcessUpdates>("gdk_window_process_updates");
    static const auto displayOf = Lookup<DisplayOf>("gdk_window_get_display");
    static const auto flush = Lookup<Flush>("gdk_display_flush");
    GdkWindow* drawing = window && window->IsShownOnScreen() ? window->GTKGetDrawingWindow() : nullptr;
    if (!process || !displayOf || !flush || !drawing) {
        if (window) window->Update();
        return;
    }
    process(drawing, 1);
    flush(displayOf(drawing));
}

}  // namespace kivgui
