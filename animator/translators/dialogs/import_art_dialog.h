#pragma once
// The vector-art importer's options dialog (layout 435): scale, curve
// flatness as a slider and a number kept in step, merging the groups into
// one, and the object-file destination.  The options change only on OK.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/translators/mesh_import_options.h"
#include "framework/dialogs.h"

namespace BabelLib {
class Bab_Importer;
}

constexpr std::int32_t kImportArtLayout = 435;
constexpr std::int32_t kIgnoredArtLayout = 807;

// Whether the importer is the vector-art one, which shows its own dialog.
bool IsArtImporter(const BabelLib::Bab_Importer& importer);
// True on OK, false on cancel.
bool ImportOptionsForArt(BabelLib::Bab_Importer& importer, int fileCount);

// Lists the kinds of art a file holds that the importer leaves out; true
// when the user goes on without them.
bool ConfirmIgnoredArt(const std::vector<std::string>& kinds);
// Makes that dialog with its note and one row per kind; its list, or null
// when the window cannot be made.
class ListBox;
ListBox* BuildIgnoredArtDialog(FWModalDialog& dialog, const std::vector<std::string>& kinds);

class DImportAIDialog : public FWModalDialog {
 public:
  explicit DImportAIDialog(MeshImportOptions& options) : options_(options) {}
  // Builds the window and fills it from the options; false when it cannot be made.
  bool Build(int fileCount);
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;

 private:
  MeshImportOptions& options_;
};
