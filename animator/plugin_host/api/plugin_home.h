#pragma once
// The host API's home directory: the folder of the plug-in being called, set
// by the host before every entry call.
#include "base/files/fs_locator.h"

void PluginHostSetHomeDirectory(const Atlas::FS_Locator& folder);
const Atlas::FS_Locator& PluginHostHomeDirectory();
