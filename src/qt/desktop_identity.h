// How the desktop knows the program: its desktop entry's name (the
// application's id, org.fanjian.fanjian.desktop)
// and its icon, which task bars and window switchers show.
#pragma once

namespace fanjian {

// Names the desktop entry and gives every window the program's icon.
// Call once the application object exists.
void SetDesktopIdentity();

}  // namespace fanjian
