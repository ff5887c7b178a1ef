#pragma once
// The road a model takes.  Import: the registry's importer reads the file
// into a TW_Translator, its groups are checked, and the FACT exporter writes
// the object file the scene then loads ("chair_obj.fac" beside "chair.obj").
// Export: the elements' object file is read back by the FACT importer and
// handed to the chosen exporter.  Object files and export targets are
// written through a safe save: a failed write leaves the old file in place.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/translators/bab_modules.h"
#include "animator/translators/import_options.h"
#include "base/files/fs_locator.h"

class TW_Translator;
struct Element;

namespace BabelLib {

// Program-wide import settings.
struct ImportSettings {
  std::string importSourcePath;
  std::string importSourceName;
  std::string importFormatName;
  Atlas::FS_Locator factOutputFile;
  bool factOutputFileChosen = false;
  bool customPathOn = false;
  Atlas::FS_Locator customPathFolder;
  bool reportProblemsRemembered = false;
};
ImportSettings& ImportSettingsGet();

void ImportOptionsInit(ImportOptions& options);

// The scene's model-file elements' files, in element order.
void CollectModelFileLocators(std::vector<Atlas::FS_Locator>& out);
bool IsModelFileInUse(const Atlas::FS_Locator& file);

// "chair.obj" -> "chair_obj.fac"; a name that an element uses, or that a
// file holds in the folder the object file will be written to, is passed
// over for "chair_obj2.fac", "chair_obj3.fac", ...
std::string MakeFactFileName(const Atlas::FS_Locator& source);
// The target redirected to the chosen file or into the custom folder.
void ApplyFactOutputPath(Atlas::FS_Locator& target);

// target: the folder on entry, the object file written on return.  False,
// with the message shown when reportErrors is set, for any failure.
bool ImportModelWithReport(const Atlas::FS_Locator& source, Atlas::FS_Locator& target, bool reportErrors,
                           ImportOptions& options);
// No dialog, report or message.
bool ImportModelQuietly(const Atlas::FS_Locator& source, Atlas::FS_Locator& target);
// Raises the importers' errors; false for no importer or a cancel.
bool ImportModelFile(const Atlas::FS_Locator& source, Atlas::FS_Locator& target, ImportOptions& options);
// The translator's groups as a FACT object file, through a safe save; false,
// the file as it was, when the write fails.  A cancel key raises.
bool WriteObjectFile(TW_Translator& translator, const Atlas::FS_Locator& target);
bool ImportValidateGroups(TW_Translator& translator, const std::string& fileName, ImportOptions& options,
                          Bab_Importer& importer);
// The report after an import; true when the import goes on.
bool ImportReportShow(int fileCount);

// Raises the exporter's and the file system's errors; the target keeps its
// old contents unless the export completed.
void ExportModelFile(const Atlas::FS_Locator& objectFile, const Atlas::FS_Locator& target, Bab_Exporter& exporter);
// The export command's step: the export, its failure shown; true when the
// target was written.
bool ExportModelCommand(const Atlas::FS_Locator& objectFile, const Atlas::FS_Locator& target,
                        Bab_Exporter& exporter);

// File > Export: the elements with their trees below (every root's tree when
// none is given).  For an exporter, their groups as an object file in the
// per-user temporary folder, read back and written by the exporter (a list
// without groups gives the format's empty file); the temporary file is
// deleted afterwards, also on failure.  A null exporter writes the object
// file itself to the target, refused with a note, the target untouched, when
// the list holds elements object files cannot hold yet.  The list kind is
// the object writer's (1 each element with its tree, 2 the elements alone),
// the options its export options word.
bool ExportElementsCommand(const std::vector<Element*>& elements, const Atlas::FS_Locator& target,
                           Bab_Exporter* exporter, std::int32_t listKind = 1, std::uint32_t options = 0);

}  // namespace BabelLib
