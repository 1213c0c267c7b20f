#pragma once
// GTK's and GDK's own entry points, looked up in the process (wx has loaded
// GTK), so that building needs no GTK headers of its own.
#include <dlfcn.h>

namespace kivgui {

template <typename F>
F ToolkitSymbol(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace kivgui
