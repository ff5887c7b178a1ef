#pragma once
// Collect Files: which kinds of referenced files go along with the project
// and the folder they are collected into.
#include <cstdint>

#include "animator/dialogs/modal_ask.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"

class DFWModalFileCollect : public DFWModalBase {
 public:
  static constexpr std::int32_t kLayout = 316;
  // Check boxes 6 to 12 stand for bits 1 to 7 of the settings word.
  static constexpr std::int32_t kFirstBox = 6, kLastBox = 12;

  DFWModalFileCollect();
  void SetUp(const FWString& folderName, std::uint32_t settings);
  bool DoControl(FWEventHandler* control) override;

  std::uint32_t Settings() const { return settings_; }
  const Atlas::FS_Locator& Destination() const { return destination_; }

 protected:
  // Asks for the destination; Cancel there keeps this dialog open.
  bool AcceptOK(FWView* button) override;

 private:
  FWStr<255> folderName_;
  std::uint32_t settings_ = 0;
  Atlas::FS_Locator destination_;
};

// On OK the settings (bit 0 and bits 8 to 31 as they came) and the chosen
// destination folder; false leaves both alone.
bool AskFileCollect(const FWString& folderName, std::uint32_t& settings, Atlas::FS_Locator& destination);

// File > Collect Files: the options (kept while the program runs) and the
// destination asked for, then the project's files and a copy of it
// collected there.
void CollectProjectFiles();
