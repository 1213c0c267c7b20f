/*
 * Switches GTK's animation setting off and back on request, keeping the user's value in a static
 * between the two calls.
 */
#include "ToolkitAnimations.h"

#include "ToolkitSymbol.h"

namespace kivgui {

namespace {

using SettingsGetter = void* (*)();
using PropertyAccess = void (*)(void*, const char*, ...);

}  // namespace

void PauseToolkitAnimations(bool pause) {
    static bool paused = false;
    static int userSetting = 1;
    // A second pause in a row would read back the 0 set by the first and lose the user's value.
    if (pause == paused) return;
    const auto settings = ToolkitSymbol<SettingsGetter>("gtk_settings_get_default");
    const auto get = ToolkitSymbol<PropertyAccess>("g_object_get");
    const auto set = ToolkitSymbol<PropertyAccess>("g_object_set");
    void* object = settings ? settings() : nullptr;
    if (!object || !get || !set) return;
    if (pause) get(object, "gtk-enable-animations", &userSetting, nullptr);
    set(object, "gtk-enable-animations", pause ? 0 : userSetting, nullptr);
    paused = pause;
}

}  // namespace kivgui
