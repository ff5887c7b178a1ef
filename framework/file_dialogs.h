#pragma once
// The dialogs in which the user picks files to open, a file to save and a
// folder: modal framework dialogs made of the standard controls (the folder
// as a path popup, the list of folders and matching files, the name field,
// the filter popup, OK and Cancel, and the program's extra controls).
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "framework/dialogs.h"
#include "framework/file_dialog_services.h"
#include "framework/file_dialog_session.h"

class FD_ControlHandler;

// The dialog window; the three dialogs below run it.
class FD_FileDialogWindow : public FWModalDialog {
 public:
  // Item ids of the dialog's own views (its layout's), above the 16-bit ids
  // of the extra controls.
  static constexpr std::int32_t kFolderItem = 0x10001, kListItem = 0x10002, kNameItem = 0x10003,
                                kFilterItem = 0x10004, kOKItem = 0x10005, kCancelItem = 0x10006;

  FD_FileDialogWindow(FD_DialogSession& session, const std::string& title, const std::string& okLabel,
                      const std::string& cancelLabel, FD_ControlHandler* handler);
  ~FD_FileDialogWindow() override;
  void PrepareModal() override;
  void Show() override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;
  // Set by the save dialog: the type whose extension a bare name gets.
  void SetSaveType(std::uint32_t type) { saveType_ = type; }
  const Atlas::FS_Locator& SavedPath() const { return saved_; }
  // True once a filter change asked the dialog to end as cancelled.
  bool EndedByFilter() const { return endedByFilter_; }

 private:
  void Fill();
  void ReadName();
  void ShowName();
  void OpenFolder(const std::string& path);

  FD_DialogSession& session_;
  std::string title_, okLabel_, cancelLabel_;
  FD_ControlHandler* handler_;
  std::uint32_t saveType_ = 0;
  Atlas::FS_Locator saved_;
  bool endedByFilter_ = false;
  std::vector<std::string> folderChoices_;
  std::vector<FD_DialogSession::Entry> entries_;
};

class FD_OpenFileDialog {
 public:
  void AddFilter(const char* description, const Atlas::FourCC* types, std::int32_t count);
  void SetDefaultLocation(const Atlas::FS_Locator& folder) { initialFolder_ = folder; }
  void SetControlHandler(FD_ControlHandler* handler) { handler_ = handler; }
  void SetCancelLabel(const char* label) { cancelLabel_ = label ? label : ""; }
  // 1-based; 0 shows the first.  After an OK, the filter the user had.
  std::int32_t GetFilterIndex() const { return filterIndex_; }
  void SetFilterIndex(std::int32_t index) { filterIndex_ = index; }
  bool Run(const char* title, Atlas::FS_Locator& result);
  bool RunMultiple(const char* title, std::vector<Atlas::FS_Locator>& result);
  const std::vector<FWFileFilter>& Filters() const { return filters_; }
  // What the dialog asks of the user (tests answer themselves).
  void SetPrompts(FD_DialogSession::Prompts prompts) { prompts_ = std::move(prompts); }

 private:
  bool RunMode(FD_Mode mode, const char* title, std::vector<Atlas::FS_Locator>& result);
  std::vector<FWFileFilter> filters_;
  std::int32_t filterIndex_ = 0;
  FD_ControlHandler* handler_ = nullptr;
  Atlas::FS_Locator initialFolder_;
  std::string cancelLabel_;
  FD_DialogSession::Prompts prompts_;
};

class FD_SaveFileDialog {
 public:
  void SetDefaultLocation(const Atlas::FS_Locator& folder) { folder_ = folder.PathString(); }
  // Kept without its extension.
  void SetDefaultName(const char* name) { defaultName_ = FD_NameWithoutExtension(name ? name : ""); }
  const std::string& GetDefaultName() const { return defaultName_; }
  bool Run(const char* title, std::uint32_t fileType, Atlas::FS_Locator& result);
  void SetPrompts(FD_DialogSession::Prompts prompts) { prompts_ = std::move(prompts); }

 private:
  std::string folder_;
  std::string defaultName_;
  FD_DialogSession::Prompts prompts_;
};

bool FD_ChooseFolder(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& result);

// The prompts of the real dialogs: a warning alert, a decision alert and
// the system beep.
FD_DialogSession::Prompts FD_StandardPrompts();

// Makes the application's Open and Save commands use these dialogs.
void FD_InstallFileDialogs();
