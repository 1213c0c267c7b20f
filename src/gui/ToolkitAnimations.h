#pragma once
// GTK's transitions (a window fading to its backdrop look when another one
// takes the focus, and back) repaint the whole window at the frame rate for
// a fifth of a second. A batch replay opens and focuses windows while it
// fits, so it runs with them off and gives the user's setting back after.

namespace kivgui {

void PauseToolkitAnimations(bool pause);

}  // namespace kivgui
