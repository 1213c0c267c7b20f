#include "ToolkitAnimations.h"

#include <dlfcn.h>

namespace kivgui {

namespace {

// GTK's own entry points, looked up in the process (wx has loaded GTK), so
// that building needs no GTK headers of its own.
using SettingsGetter = void* (*)();
using PropertyAccess = void (*)(void*, const char*, ...);

template <typename F>
F Lookup(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void PauseToolkitAnimations(bool pause) {
    static bool paused = false;
    static int userSetting = 1;
    if (pause == paused) return;
    const auto settings = Lookup<SettingsGetter>("gtk_settings_get_default");
    const auto get = Lookup<PropertyAccess>("g_object_get");
    const auto set = Lookup<PropertyAccess>("g_object_set");
    void* object = settings ? settings() : nullptr;
    if (!object || !get || !set) return;
    if (pause) get(object, "gtk-enable-animations", &userSetting, nullptr);
    set(object, "gtk-enable-animations", pause ? 0 : userSetting, nullptr);
    paused = pause;
}

}  // namespace kivgui
