#pragma once
// The import presets dialog (layout 434): the format's presets, the one
// marked as default, and new, delete, rename and load.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/translators/mesh_import_options.h"
#include "base/files/fs_locator.h"
#include "framework/dialogs.h"

class ListBox;

constexpr std::int32_t kImportPresetLayout = 434;

// True when a preset was loaded into the options.
bool RunImportPresetDialog(MeshImportOptions& options);

class DImportPresetDialog : public FWModalDialog {
 public:
  DImportPresetDialog(MeshImportOptions& options, std::string formatName)
      : options_(options), format_(std::move(formatName)) {}
  bool Build();
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;

  // What the buttons and the list do.
  void NewPreset();
  void DeleteSelected();
  void RenameSelected();
  void ToggleDefault(std::int32_t row);
  // Loads the preset of that row; false when it was not loaded.
  bool LoadRow(std::int32_t row);
  void SelectionChanged();

  ListBox* List() const { return list_; }
  const std::vector<std::string>& Names() const { return names_; }
  const std::string& DefaultName() const { return default_; }
  bool Loaded() const { return loaded_; }

 private:
  void Refill();
  void ShowDefault();
  bool NameTaken(const std::string& name) const;
  Atlas::FS_Locator FileOf(const std::string& name) const;

  MeshImportOptions& options_;
  std::string format_;
  Atlas::FS_Locator folder_;
  std::vector<std::string> names_;
  std::string default_;
  ListBox* list_ = nullptr;
  bool loaded_ = false;
};
