/*
 * Gives background kinds their class, contributing flag and untagged family name.
 */
#include "components/kinds/Background.h"


namespace kiv {

Background::Background() {
    ComponentClass = ClassBackground;
    Contributes = true;
    KindName = "Background";
}

}  // namespace kiv
