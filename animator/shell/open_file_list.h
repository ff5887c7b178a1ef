#pragma once
// Files handed to the program (command line, a second start, a drop): one
// project or scene opens, models are imported into the open project (or a
// new one made for them) as one undo step, other files go to the image
// displays.
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

void App_OpenFileList(const std::vector<std::string>& paths);
// Opens a project ('AMSU') or imports a scene ('FBX ') in place of the open
// one; false when the user kept the open one or the file failed.
bool App_OpenSceneFile(const Atlas::FS_Locator& file);
// Asks for a new project file and makes the project there; false when the
// user cancelled or it could not be made.
bool App_NewProjectForModels();
void App_OpenOtherFile(const Atlas::FS_Locator& file);
