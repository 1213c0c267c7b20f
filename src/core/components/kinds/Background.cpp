#include "components/kinds/Background.h"

#include "menus/CommandFrame.h"
#include "menus/CommandIds.h"

namespace kiv {

Background::Background() {
    ComponentClass = ClassBackground;
    Contributes = true;
    KindName = "Background";
}

void Background::UpdateMenus(CommandFrame& frame) {
    Component1Dim::UpdateMenus(frame);
    frame.Enable(kIdBackground, true);
}

}  // namespace kiv
