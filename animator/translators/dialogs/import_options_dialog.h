#pragma once
// The import options dialog (layout 432), shown on the importer's mesh
// import options before the groups of a file are cleaned, with the choice
// of where the object file is written.  The options change only on OK.
#include <cstdint>
#include <functional>

#include "animator/translators/mesh_import_options.h"
#include "base/files/fs_locator.h"
#include "framework/dialogs.h"

class ListBox;
namespace BabelLib {
class Bab_Importer;
}

constexpr std::int32_t kImportOptionsLayout = 432;

// True on OK, false on cancel; true at once for the vector-art importer.
bool RunImportOptionsDialog(BabelLib::Bab_Importer& importer, int fileCount);
// The destination popup's three entries: beside the source, a folder, a file.
void ChooseFactOutput(FWWindow* dialog, std::int32_t popup);

// The folder chooser and the presets dialog the options dialog runs; tests
// put theirs in place, null restores the program's.
using ImportFolderChooser =
    std::function<bool(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& chosen)>;
void ImportOptions_SetFolderChooser(ImportFolderChooser chooser);
using ImportPresetRunner = std::function<bool(MeshImportOptions& options)>;
void ImportOptions_SetPresetRunner(ImportPresetRunner runner);

class DImportOptionsDialog : public FWModalDialog {
 public:
  explicit DImportOptionsDialog(MeshImportOptions& options) : options_(options) {}
  // Builds the window and fills it from the options; false when it cannot be made.
  bool Build(int fileCount);
  bool DoControl(FWEventHandler* control) override;
  // The frames around the lists show where the keyboard focus is.
  void FocusChanged(FWView* view) override;
  std::uint8_t GetOKResult(FWView* button) override;

  // The presets button: the presets dialog runs on the values shown.
  void ShowPresets();
  void ReadControls(MeshImportOptions& into);
  void FillControls(const MeshImportOptions& from);
  ListBox* CheckList() const { return checks_; }

 private:
  MeshImportOptions& options_;
  ListBox* checks_ = nullptr;
};
