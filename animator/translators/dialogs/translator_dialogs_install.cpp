/*
 * Routes the import's dialog calls to the dialog functions through one adapter object, and queues
 * the loading of presets as start-up work under the importers' step.
 */
#include "animator/translators/dialogs/translator_dialogs_install.h"

#include "animator/shell/startup_sequence.h"
#include "animator/translators/dialogs/import_art_dialog.h"
#include "animator/translators/dialogs/import_options_dialog.h"
#include "animator/translators/dialogs/import_presets.h"
#include "animator/translators/dialogs/import_report_dialog.h"
#include "animator/translators/model_import_dialog_services.h"

namespace {

// The status line of the start-up step that registers the importers.
constexpr std::int16_t kImportersStep = 3;

class ImportDialogs : public ModelImportDialogServices {
 public:
  bool RunImportOptionsDialog(BabelLib::Bab_Importer& importer, int fileCount) override {
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::RunImportOptionsDialog(importer, fileCount);
  }
  bool ImportOptionsForArt(BabelLib::Bab_Importer& importer, int fileCount) override {
    return ::ImportOptionsForArt(importer, fileCount);
  }
  bool ConfirmIgnoredArt(const std::vector<std::string>& kinds) override { return ::ConfirmIgnoredArt(kinds); }
  bool ShowImportReport(int fileCount) override { return ShowImportReportDialog(fileCount); }
};

}  // namespace

void TranslatorDialogs_Install() {
  // Static, because Install takes its address and the object has to outlive this function.
  static ImportDialogs dialogs;
  ModelImportDialogs::Install(&dialogs);
  App_AddStartUpWork(kImportersStep, ImportPresetsLoadAll);
}
