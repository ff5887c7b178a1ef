#pragma once
// The manager's preferences "KestrovaPrefs" (big-endian): version 2, the
// local slave's enable byte (version 2 on), the remote slaves' address texts
// and enable bytes, and, when bytes remain, the job order as folder names
// with enable bytes.  A text is a 16-bit length and its bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

class Rm_KestrovaControl;

struct Fwg_Prefs {
  bool localEnabled = true;
  std::vector<std::string> addresses;
  std::vector<bool> addressEnabled;
  bool hasJobOrder = false;
  std::vector<std::string> jobs;
  std::vector<bool> jobEnabled;
};

// "KestrovaPrefs" in the manager's Preferences folder (made when missing).
Atlas::FS_Locator Fwg_PrefsFile();
// False when the file exists but cannot be read whole; a missing file
// leaves the defaults and is read.
bool ReadManagerPrefs(const Atlas::FS_Locator& file, Fwg_Prefs& prefs);
// Through the safe-save path, no backups; raises on failure (the old file stays).
void WriteManagerPrefs(const Atlas::FS_Locator& file, const Fwg_Prefs& prefs);
// The controller's tables as preferences.
Fwg_Prefs PrefsOf(const Rm_KestrovaControl& control);
// The first scan's order: saved names that are still there, in saved order
// with their marks, then the new names sorted, enabled.  Without readable
// preferences the names are only sorted and false is returned (no marks).
bool ApplySavedJobOrder(const Atlas::FS_Locator& file, std::vector<std::string>& names, std::vector<bool>& marks);

// What start-up does with the file: the local slave's mark, then every
// saved address added with its own mark.  Answers the message to show, or
// an empty text.
std::string RestoreSlaves(const Atlas::FS_Locator& file, Rm_KestrovaControl& control);
