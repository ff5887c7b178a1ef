#pragma once
// The preferences file: where it lies and how it is named, reading it at
// start-up and writing it when a stored setting changed.  The file is
// "Animator Preferences 6.prf" (string list 30003 item 5 with the naming
// generation) in the "Preferences" folder; older names are still read.
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"

constexpr std::int16_t kPrefsNameList = 30003;
constexpr std::int32_t kPrefsGeneration = 6;
// The largest file read: far more than 23 blocks with long search paths.
constexpr std::uint32_t kPrefsMaxFileSize = 4u << 20;

// The record back to its defaults and applied to the settings' owners.
void Prefs_SetDefaults();
// The same for the preferences dialog's defaults and the Edit menu's reset.
void Prefs_ResetToDefaults();

// The naming generation of the file found (6 the current name, 5 to 1 an
// older one, 0 the oldest unnumbered name), -1 when there is none.  The
// locator is left at the last name tried.
std::int32_t Prefs_Locate(Atlas::FS_Locator& out);
// The current file's locator; no file is made for it.
void Prefs_CurrentLocator(Atlas::FS_Locator& out);

// Writes the preferences under the current name through a safe save, so
// the old file stays whole when the write fails.  A failure is written to
// standard error and answered false with its reason.
bool Prefs_Write(std::string* reason = nullptr);

// What the start-up read found.
enum class PrefsLoadResult {
  kCurrent,    // the current file, read whole
  kWritten,    // no file or an older one: the current file was written
  kKept,       // a block this program cannot write again was passed over
  kDamaged,    // a damaged file was moved aside and replaced
  kNotWritten  // the fresh file could not be written (or the damaged one
               // could not be moved aside, and stays)
};

// Defaults, then the file's values, applied to their owners.  A damaged
// current file (or anything but a plain file in its place) is moved aside to
// "<name>.damaged" and the user warned naming both before a fresh file is
// written; a damaged older generation stays as it is, and the current file
// is written beside it; a file holding a block of a newer program is not
// rewritten.
PrefsLoadResult Prefs_Load();
