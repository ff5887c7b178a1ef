#pragma once
// What the manager asks of the user, through the framework's dialogs and
// message box (tests answer themselves).
#include <cstdint>
#include <memory>
#include <string>

#include "base/files/fs_locator.h"

class Fwg_Dialogs {
 public:
  virtual ~Fwg_Dialogs() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // The text-entry dialog; `text` holds the initial text and receives the
  // entered one.  False on Cancel.
  virtual bool AskText(const char* prompt, std::string& text) = 0;
  virtual bool ChooseFolder(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& folder) = 0;
  // A save dialog in `folder` proposing `name` with the extension of the
  // file kind; it asks before an existing file is replaced.
  virtual bool SaveFile(const Atlas::FS_Locator& folder, const char* name, const char* title, std::uint32_t kind,
                        Atlas::FS_Locator& file) = 0;
};

std::unique_ptr<Fwg_Dialogs> Fwg_FrameworkDialogs();
