/*
 * Paints a window's invalid parts at once through toolkit functions looked up by name, and falls
 * back to wx's own Update.
 */
#include "PaintNow.h"

#include "ToolkitSymbol.h"

namespace kivgui {

void PaintNow(wxWindow* window) {
    using ProcessUpdates = void (*)(GdkWindow*, int);
    using DisplayOf = void* (*)(GdkWindow*);
    using Flush = void (*)(void*);
    static const auto process = ToolkitSymbol<ProcessUpdates>("gdk_window_process_updates");
    static const auto displayOf = ToolkitSymbol<DisplayOf>("gdk_window_get_display");
    static const auto flush = ToolkitSymbol<Flush>("gdk_display_flush");
    GdkWindow* drawing = window && window->IsShownOnScreen() ? window->GTKGetDrawingWindow() : nullptr;
    // A missing function or a window not on screen leads to Update; a null window does nothing.
    if (!process || !displayOf || !flush || !drawing) {
        if (window) window->Update();
        return;
    }
    process(drawing, 1);
    flush(displayOf(drawing));
}

}  // namespace kivgui
