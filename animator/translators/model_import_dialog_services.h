#pragma once
// The import road's dialogs, which stand above the translators: the options
// dialog before the groups are processed and the report after.  The
// translator dialogs fill the slot at start-up; without it the options are
// taken as they are and no report is shown.
#include <string>
#include <vector>

#include "base/service_slot.h"

namespace BabelLib {
class Bab_Importer;
}

class ModelImportDialogServices {
 public:
  virtual ~ModelImportDialogServices() = default;
  // False when the user cancels.
  virtual bool RunImportOptionsDialog(BabelLib::Bab_Importer& importer, int fileCount) = 0;
  // The vector-art importer's own options dialog, which it shows after
  // reading the file; false when the user cancels.
  virtual bool ImportOptionsForArt(BabelLib::Bab_Importer& importer, int fileCount) = 0;
  // Asks whether to go on without the art the file holds that the
  // vector-art importer leaves out (each kind named once); false to stop.
  virtual bool ConfirmIgnoredArt(const std::vector<std::string>& kinds) = 0;
  // False when the user cancels the report, which stops that import.
  virtual bool ShowImportReport(int fileCount) = 0;
};

using ModelImportDialogs = ServiceSlot<ModelImportDialogServices>;
