#pragma once
// Where a pass's output folders lie, by the two output location modes of the
// render preferences and the kind of render.
#include "base/files/fs_locator.h"

// The first chooser uses location mode 1, the second mode 2:
//   mode 1: the job folder (a farm job's first chooser: the temporary folder)
//   mode 2: the temporary folder
//   mode 3: the project folder (farm jobs: the temporary folder)
//   mode 4: the mode's user folder when it exists, else the temporary folder
// Farm jobs use the temporary folder except in mode 1 of the second chooser;
// any other mode gives the temporary folder.
void ChooseOutputFolder1(Atlas::FS_Locator* out);
void ChooseOutputFolder2(Atlas::FS_Locator* out);
