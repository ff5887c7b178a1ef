#pragma once
// The preferences dialog (layout 500): every preference of the file and the
// search paths, edited in a copy that OK applies.  It is made once and kept.
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/shell/prefs_record.h"
#include "base/files/fs_locator.h"
#include "framework/dialogs.h"

class DiskImage;
class FWDrawContext;
class ListBox;

constexpr std::int32_t kPreferencesLayout = 500;
constexpr std::int16_t kPreferencesFieldNames = 25105;
// The list is shared with the element dialogs, whose names take the entries
// below 100; a number field's name item counts from here.
constexpr std::int16_t kPreferencesFieldNamesBefore = 100;

// The folder chooser the dialog asks (the file dialogs' by default): the
// folder to start in (empty for none) and the prompt; false when cancelled.
using PreferencesFolderChooser =
    std::function<bool(const Atlas::FS_Locator& initial, const FWString& prompt, Atlas::FS_Locator& chosen)>;
void Preferences_SetFolderChooser(PreferencesFolderChooser chooser);
bool Preferences_ChooseFolder(const Atlas::FS_Locator& initial, const FWString& prompt, Atlas::FS_Locator& chosen);

class DFWModalPreference : public FWModalDialog {
 public:
  DFWModalPreference();
  ~DFWModalPreference() override;
  // Makes the window from its layout; false when it is missing.
  bool Build();

  // Every control from the current settings; the search paths, the import
  // folder and the project folder are copied in.
  void LoadSettings();
  // Every edit into the settings, with their consequences; answers true.
  bool ApplySettings();
  // Cancel applies nothing: a changed decimals setting goes back.
  void CancelSettings();

  // A number field after an edit: its range check; other controls go on to
  // DoControl.
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;

  const PreferencesRecord& Edited() const { return edit_; }
  double EditedFramesPerSecond() const { return framesPerSecond_; }
  // The out-of-range alert's name of a number field.
  static void FieldName(std::int32_t id, FWString& out);

 private:
  void ShowValues();
  void ShowNumberFields();
  void ShowPresetMatch();
  void ApplyPreset(std::int32_t preset);
  void ShowKeyChoice3();
  void ChooseFontSize(std::int32_t index);
  void Defaults();
  bool ReadNumberField(std::int32_t id);

  // The search-path section.
  void FillPathList();
  void ShowSelectedEntry();
  void PathListNotice(ListBox* list);
  void ChangeSelectedBase(std::int32_t base);
  void SetSelectedRecursive(bool on);
  void AddPath();
  void EditPath();
  void RemovePaths();
  bool AskProjectFolder();
  std::vector<std::size_t> SelectedRows() const;
  ListBox* PathList() const;
  SearchPaths& Paths() { return edit_.searchPaths; }

  PreferencesRecord edit_;
  PreferencesRecord before_;
  double framesPerSecond_ = 30;
  double framesBefore_ = 30;
  std::int32_t decimalsBefore_ = 4;
  // The minimum font size file's flag: on, the size is not applied.
  bool fontOff_ = true;
  std::uint8_t fontSize_ = 9;
  std::int32_t fontChoice_ = 0;
  std::int32_t otherFontSize_ = 9;
  DiskImage* folderFound_ = nullptr;
  DiskImage* folderMissing_ = nullptr;
};

// Shows the dialog (made on first use, then kept) with the current
// settings; true when OK ended it.  An exception drops the kept dialog and
// answers false.
bool Preferences_Run();
// The dialog kept between runs; null before the first.
DFWModalPreference* Preferences_Dialog();
void Preferences_Destroy();
