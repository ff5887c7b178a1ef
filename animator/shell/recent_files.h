#pragma once
// The program's memory of projects across runs, two small files in the
// Preferences folder: the recent-files list behind the recent-projects menu,
// and the link file naming one project to reopen by itself.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_exception.h"

// String list 30003: the files' names.
constexpr std::int16_t kSettingsFileNames = 30003;
constexpr std::int16_t kLinkFileOldName = 3;
constexpr std::int16_t kRecentFileOldName = 4;
constexpr std::int16_t kLinkFileName = 6;
constexpr std::int16_t kRecentFileName = 7;

constexpr std::int32_t kRecentDefaultMaximum = 10;

struct RecentList {
  std::int32_t maximum = kRecentDefaultMaximum;
  std::vector<Atlas::FS_Locator> entries;  // most recent first
};

// The list, read from its file on first use.  A damaged file reads as an
// empty list; a stored maximum below 1 counts as the default.
RecentList& RecentList_Get();
// Reads the file again (start-up and tests).
void RecentList_Load();
std::int32_t RecentList_Count();
// Entry index (0-based) with its type; false, with out empty, past the end.
bool RecentList_Entry(std::int32_t index, Atlas::FS_Locator& out);
// Puts the project first; false when it already was.  Locators compare
// component by component, exactly.
bool RecentList_Add(const Atlas::FS_Locator& project);
// Writes the file through a safe save; failures leave the old file.
void RecentList_Save();

// The link file.
class LinkFileX : public FWException {
 public:
  LinkFileX() : FWException("Bad Link File") {}
  int Code() const { return 0; }
};
class LinkFileSignatureX : public LinkFileX {};
class LinkFileVersionX : public LinkFileX {};

// Opens the project a link file named: true when it is open and set up;
// false after the scene was emptied again.  The program installs it.
using LinkFileOpener = std::function<bool(const Atlas::FS_Locator& project)>;
void LinkFile_SetOpener(LinkFileOpener opener);

// Makes the project pending and writes the link file for it.
void LinkFile_SetPending(const Atlas::FS_Locator& project);
void LinkFile_Write();
// Reads the link file; the project becomes pending.  False for a missing
// or refused file (which is kept).
bool LinkFile_Read();
// LinkFile_Read, and the file is deleted once it was read.
void LinkFile_Load();
void LinkFile_Delete();
bool LinkFile_HasPending();
const Atlas::FS_Locator& LinkFile_Pending();
void LinkFile_ClearPending();
// Called at each idle while no project is open: the hundredth call after a
// project became pending opens it (once per run).
bool LinkFile_OpenPending();
// Tests: the countdown of a fresh run.
void LinkFile_ResetCountdown();
