#pragma once
// The front end's one menu, "File": Pause/Resume, Hide/Show Window,
// Settings..., Quit.
class FWOpMenu;

namespace Radeda {

class Cam_App;

// Builds the menu tree and installs it as the menu bar.
void InstallFrontEndMenu(Cam_App* app);
// The "File" menu's tree (null before it is installed).
FWOpMenu* FrontEndFileMenu();

}  // namespace Radeda
