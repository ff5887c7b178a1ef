/*
 * Moves models between foreign files, FACT object files and the scene, with a TW_Translator
 * holding the groups in between. On import, ImportModelFile finds the importer, lets it fill the
 * translator, has the groups validated and only then settles the output path and writes;
 * ImportModelWithReport wraps it, choosing the file name first and turning exceptions into
 * messages. On export, ExportElementsCommand writes the scene's groups to a temporary object file,
 * which ExportModelFile reads back and hands to the exporter. The import steps share one
 * ImportSettings object that is overwritten for each source, so one import has to finish before
 * the next begins.
 */
#include "animator/translators/model_road.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_camera_form.h"
#include "animator/files/object_file_writer.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/object_light_smoke_forms.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/model_file_element.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/dxf/fm_dxf_importer.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/model_import_dialog_services.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_status.h"
#include "animator/translators/tw_translator.h"
#include "base/env_exception.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_temp_names.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

namespace BabelLib {

namespace {

constexpr std::uint32_t kFactType = Atlas::MakeFourCC("FACT");
constexpr int kKindNameList = 30004;

void ShowMessage(std::int16_t kind, const std::string& text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kind, FWDynamicString(text.c_str()));
}

std::string LeafName(const Atlas::FS_Locator& file) {
  return file.IsEmpty() ? std::string() : std::string(file.Leaf().Data(), file.Leaf().Length());
}

Atlas::FS_Locator InFolderOf(const Atlas::FS_Locator& file, const std::string& name) {
  Atlas::FS_Locator out = file;
  out.RemoveLeaf();
  out.Append(name.c_str());
  return out;
}

// The object file's name moved into the custom folder, when one is set
// and exists.
void InCustomFolder(Atlas::FS_Locator& target) {
  const ImportSettings& settings = ImportSettingsGet();
  // Without a usable custom folder the target stays where the caller put it, so a folder deleted
  // since it was chosen doesn't stop the import.
  if (!settings.customPathOn || !Atlas::FS_DirectoryExists(settings.customPathFolder)) return;
  const std::string name = LeafName(target);
  target = settings.customPathFolder;
  target.Append(name.c_str());
  // The assignment replaced the whole locator with the folder's, so the kind is set again for the
  // file.
  target.SetKind(kFactType);
}

// A write of the object file that failed: the old file is kept.
class ObjectFileWriteX : public Bab_ExceptionX {
 public:
  const char* what() const noexcept override { return "ObjectFileWriteX"; }
};

}  // namespace

ImportSettings& ImportSettingsGet() {
  // One instance, built on the first call and shared by reference, so a change made through it is
  // seen by the importers, the dialogs and the path functions alike.
  static ImportSettings settings;
  return settings;
}

void ImportOptionsInit(ImportOptions& options) { options = ImportOptions{}; }

void CollectModelFileLocators(std::vector<Atlas::FS_Locator>& out) {
  out.clear();
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e)) {
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(e, &file);
    out.push_back(file);
  }
}

bool IsModelFileInUse(const Atlas::FS_Locator& file) {
  std::vector<Atlas::FS_Locator> files;
  CollectModelFileLocators(files);
  for (const Atlas::FS_Locator& f : files)
    if (f.Equals(file)) return true;
  return false;
}

std::string MakeFactFileName(const Atlas::FS_Locator& source) {
  // The scene's files are gathered once here, as each candidate is compared with the whole list.
  std::vector<Atlas::FS_Locator> used;
  CollectModelFileLocators(used);
  std::string stem = LeafName(source);
  // Only the last dot is replaced, so "my.chair.obj" gives the stem "my.chair_obj". Keeping the
  // extension in the stem lets "chair.obj" and "chair.dxf" get different object files.
  if (std::size_t dot = stem.rfind('.'); dot != std::string::npos) stem[dot] = '_';
  // n runs 0, 2, 3 and so on, and 0 adds no digits, so the second candidate already ends in 2.
  for (int n = 0;; n = n == 0 ? 2 : n + 1) {
    const std::string name = stem + (n ? std::to_string(n) : std::string()) + ".fac";
    Atlas::FS_Locator candidate = InFolderOf(source, name);
    bool taken = false;
    for (const Atlas::FS_Locator& f : used) taken = taken || f.Equals(candidate);
    // The file is checked where it will be written, which a custom folder
    // may move away from the source's folder.  An output file chosen in the
    // options dialog is not: that choice is an earlier import's until this
    // one's dialog makes it again, and it would take every candidate.
    Atlas::FS_Locator written = candidate;
    InCustomFolder(written);
    for (const Atlas::FS_Locator& f : used) taken = taken || f.Equals(written);
    // Only the place written to is looked up on disk: with a custom folder in use, a
    // "chair_obj.fac" lying beside the source blocks the name only if an element uses it.
    if (!taken && !Atlas::FS_FileExists(written)) return name;
  }
}

void ApplyFactOutputPath(Atlas::FS_Locator& target) {
  const ImportSettings& settings = ImportSettingsGet();
  // A file chosen for this import wins over the custom folder, and replaces the target whole, name
  // included.
  if (settings.factOutputFileChosen) target = settings.factOutputFile;
  else InCustomFolder(target);
}

bool ImportModelWithReport(const Atlas::FS_Locator& source, Atlas::FS_Locator& target, bool reportErrors,
                           ImportOptions& options) {
  if (!Atlas::FS_FileExists(source)) return false;
  // From here on the target is a full path. MakeFactFileName returns a bare name, worked out for
  // the source's folder or the custom one.
  target.Append(MakeFactFileName(source).c_str());
  target.SetKind(kFactType);
  // Kept as the default output file. It redirects nothing by itself, since ApplyFactOutputPath
  // looks at it only when factOutputFileChosen is set.
  ImportSettingsGet().factOutputFile = target;
  std::string message;
  try {
    return ImportModelFile(source, target, options);
  } catch (const User_KeyCancelX&) {
    // A cancel is the user's own act, so it gets no message even when errors are reported.
    return false;
  } catch (const Bab_FormatErrorX& e) {
    message = std::string("File Format Error: ") + e.Text();
  } catch (const Bab_FormatCantSupportX& e) {
    message = std::string("File Contents Error: ") + e.Text();
  } catch (const ObjectFileWriteX&) {
    // ImportModelFile works on this same target object and may have redirected it before the
    // write, so the message names the place that really failed.
    message = "Could not write the object file " + target.PathString();
  } catch (...) {
    message = "Unspecified Error while Importing " + source.PathString();
  }
  if (reportErrors) ShowMessage(kAlertNote, message);
  return false;
}

bool ImportModelQuietly(const Atlas::FS_Locator& source, Atlas::FS_Locator& target) {
  ImportOptions options;
  ImportOptionsInit(options);
  // With the dialog skipped, the mesh options the importer kept from its last run apply as they
  // stand.
  options.skipOptionsDialog = true;
  options.skipReport = true;
  return ImportModelWithReport(source, target, false, options);
}

bool ImportModelFile(const Atlas::FS_Locator& source, Atlas::FS_Locator& target, ImportOptions& options) {
  TW_Translator translator;
  ImportSettings& settings = ImportSettingsGet();
  // Both must be set before the importer runs: the OBJ importer names its root group after the
  // source name and passes the source path on when it reads material libraries.
  settings.importSourcePath = source.PathString();
  settings.importSourceName = LeafName(source);
  Bab_Importer* importer = nullptr;
  if (!Atlas::FS_IsRegularFile(source)) {
    ShowMessage(kAlertStop, "Unsupported file format");
    return false;
  }
  {
    // The stream lives only in this block, so the source is closed before the options dialog, the
    // validation and the write.
    Atlas::Strm_FileStream stream(source, Atlas::kStrmRead);
    importer = TranslatorRegistry::FindImporter(source.FileType(), stream);
    if (!importer) {
      ShowMessage(kAlertStop, "Unsupported file format");
      return false;
    }
    translator.sourceFormatCode = importer->GetFormatCode();
    settings.importFormatName = importer->GetExtensions();
    // Clears the choice made for an earlier import. This has to come before the options dialog, or
    // a choice made there would be lost.
    settings.factOutputFileChosen = false;
    // The DXF reader opens the file itself.
    if (importer->GetFormatCode() == kDXFFormatCode) Fm_DXFImporter::ImportFile(translator, source, options);
    else importer->Import(translator, stream, options);
  }
  // Done before validation so that a file holding only empty groups counts as having none; it then
  // passes without a dialog and still gives an object file.
  translator.RemoveEmptyGroups();
  // A cancelled dialog, stopped processing or a cancelled report ends the import here, before
  // anything is written.
  if (!ImportValidateGroups(translator, settings.importSourceName, options, *importer)) return false;

  // The path is settled only now because the options dialog may have chosen another output file.
  ApplyFactOutputPath(target);
  // Raised rather than returned as false, so that ImportModelWithReport can tell a failed write
  // from a cancel and show a message for it.
  if (!WriteObjectFile(translator, target)) throw ObjectFileWriteX();
  return true;
}

bool WriteObjectFile(TW_Translator& translator, const Atlas::FS_Locator& target) {
  try {
    Atlas::FS_SafeSave save(target, Atlas::kStrmWrite);
    Fm_FactExporter().Export(translator, save.Stream());
    // Commit comes last: an exception from the exporter skips it, and the old file stays in place.
    save.Commit();
  } catch (const User_KeyCancelX&) {
    // Passed on, because false would make ImportModelFile report the cancel as a failed write.
    throw;
  } catch (...) {
    return false;
  }
  return true;
}

bool ImportValidateGroups(TW_Translator& translator, const std::string& fileName, ImportOptions& options,
                          Bab_Importer& importer) {
  // Nothing to scale, clean or report on, so neither the dialog nor the report appears and the
  // import goes on.
  if (translator.GetGroupCount() == 0) return true;
  if (!options.skipOptionsDialog) {
    if (ModelImportDialogServices* dialogs = ModelImportDialogs::Get())
      if (!dialogs->RunImportOptionsDialog(importer, options.fileCount)) return false;
  }
  {
    StatusHandle status;
    PhaseHandle phase;
    StatusScopeNew(status, fileName.c_str(), 30);
    StatusScopeNewB(phase, "Validating Groups", "Group", 0, translator.GetGroupCount(), 30);
    // The importer's options outlive this import, so the per-call flag is copied in each time;
    // otherwise the value of an earlier import would still apply.
    importer.meshImportOptions.reversePolygons = options.reversePolygons;
    if (!ImportProcessGroup(translator, importer.meshImportOptions)) return false;
  }
  if (!options.skipReport && importer.meshImportOptions.Chk_ReportProbs) return ImportReportShow(options.fileCount);
  return true;
}

bool ImportReportShow(int fileCount) {
  // No problems found counts as consent to go on, as does having no dialogs installed.
  if (ImportReportList().empty()) return true;
  ModelImportDialogServices* dialogs = ModelImportDialogs::Get();
  return dialogs ? dialogs->ShowImportReport(fileCount) : true;
}

void ExportModelFile(const Atlas::FS_Locator& objectFile, const Atlas::FS_Locator& target, Bab_Exporter& exporter) {
  TW_Translator translator;
  {
    ImportOptions options;
    ImportOptionsInit(options);
    // The object file is read whole and closed before the target is opened, so one that cannot be
    // read leaves the target untouched.
    Atlas::Strm_FileStream stream(objectFile, Atlas::kStrmRead);
    Fm_FactImporter().Import(translator, stream, options);
  }
  translator.MakeGroupNamesUnique();
  // The target is replaced only by a completed export: a format limit met
  // in mid-file leaves the user's old file as it was.
  Atlas::FS_SafeSave save(target, Atlas::kStrmWrite);
  exporter.Export(translator, save.Stream());
  save.Commit();
}

bool ExportModelCommand(const Atlas::FS_Locator& objectFile, const Atlas::FS_Locator& target,
                        Bab_Exporter& exporter) {
  try {
    ExportModelFile(objectFile, target, exporter);
    return true;
  } catch (const User_KeyCancelX&) {
    return false;
  } catch (const Bab_FormatCantSupportX& e) {
    // A format's limit is shown in its own words, while a format error gets a prefix; whatever
    // else is raised ends in the general message with the target's path.
    ShowMessage(kAlertNote, e.Text());
  } catch (const Bab_FormatErrorX& e) {
    ShowMessage(kAlertNote, std::string("File Format Error: ") + e.Text());
  } catch (...) {
    ShowMessage(kAlertNote, "Could not write the file " + target.PathString());
  }
  return false;
}

namespace {

// Deletes the temporary object file when the export ends, however it ends.
class TemporaryFile {
 public:
  explicit TemporaryFile(const Atlas::FS_Locator& file) : file_(file) {}
  ~TemporaryFile() {
    // The file may not exist, as when the write failed before creating it.
    if (Atlas::FS_FileExists(file_)) Atlas::FS_DeleteFilePAC(file_);
  }
  // A copy would delete the file when it went out of scope, perhaps while the original was still
  // needed.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

 private:
  Atlas::FS_Locator file_;
};

// The kinds an object file cannot hold yet: their records come with the
// kinds' own dialogs, and until then their writers refuse (a logic_error, as
// a service not installed).  Tried on a stream that only counts, so the
// target is never touched.
std::vector<std::uint16_t> KindsWithoutRecords(const std::vector<ObjectListEntry>& list) {
  std::vector<std::uint16_t> kinds;
  for (const ObjectListEntry& entry : list) {
    Element* e = entry.element;
    const std::uint16_t kind = Atlas::ObjectNodeKind(e);
    // Groups are not tried, and a kind already found missing is not tried again: with two cameras
    // whose writer refuses, the second is skipped and the kind is listed once.
    if (kind == kKindGroup || std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) continue;
    Atlas::Strm_CountingStream probe;
    try {
      switch (kind) {
        case kKindCamera: WriteObjectCamera(probe, e, 0, 0); break;
        case kKindLight: WriteObjectLight(probe, e, 0, 0); break;
        case kKindEffector: WriteObjectEffector(probe, e, 0, 0, true, 0); break;
        case kKindSmoke: WriteObjectSmoke(probe, e, 0, 0, true); break;
        case kKindForce: WriteObjectForce(probe, e, 0, 0, true); break;
        default: break;
      }
    } catch (const std::logic_error&) {
      // Only a logic_error marks the kind as missing. Other exceptions leave this function and
      // reach ExportElementsCommand's handlers.
      kinds.push_back(kind);
    }
  }
  return kinds;
}

std::string KindNames(const std::vector<std::uint16_t>& kinds) {
  // Pairs each kind with its item in the string list. It covers the five kinds tried in
  // KindsWithoutRecords; a kind added there needs an entry here, or the message would leave it
  // out.
  static const std::pair<std::uint16_t, std::int16_t> kNames[] = {
      {kKindCamera, 3}, {kKindLight, 4}, {kKindEffector, 8}, {kKindSmoke, 9}, {kKindForce, 18}};
  std::string out;
  for (std::uint16_t kind : kinds)
    for (const auto& [k, item] : kNames)
      if (k == kind) {
        FWDynamicString name;
        name.SetFromStringList(kKindNameList, item);
        if (!out.empty()) out += ", ";
        out += name.CString();
      }
  return out;
}

// The foreign formats hold polygon groups only: an empty file for a list
// without any, as for a source without polygons.
void ExportEmptyModel(const Atlas::FS_Locator& target, Bab_Exporter& exporter) {
  TW_Translator empty;
  Atlas::FS_SafeSave save(target, Atlas::kStrmWrite);
  exporter.Export(empty, save.Stream());
  save.Commit();
}

}  // namespace

bool ExportElementsCommand(const std::vector<Element*>& elements, const Atlas::FS_Locator& target,
                           Bab_Exporter* exporter, std::int32_t listKind, std::uint32_t options) {
  try {
    const std::vector<ObjectListEntry> list = BuildObjectList(elements, listKind);
    if (!exporter) {
      // An object file takes every element of the list: one that cannot be
      // written would leave the file short of it, so none is written.
      if (const std::vector<std::uint16_t> missing = KindsWithoutRecords(list); !missing.empty()) {
        ShowMessage(kAlertNote, "The object file was not written: object files cannot hold these elements yet: " +
                                    KindNames(missing) + ". Select the elements to export without them.");
        return false;
      }
      // Tested after the missing kinds, which an empty list cannot have, so the two refusals never
      // compete.
      if (list.empty()) {
        ShowMessage(kAlertNote, "There are no elements to export.");
        return false;
      }
      // This overload takes scene elements and is not the two-argument one above, which writes a
      // translator's groups.
      return WriteObjectFile(target, elements, listKind, options);
    }
    // The foreign formats take the groups alone (cameras, lights and the
    // other kinds they would ignore stay out of the temporary file).
    std::vector<Element*> groups;
    for (const ObjectListEntry& entry : list)
      if (Atlas::ObjectNodeKind(entry.element) == kKindGroup) groups.push_back(entry.element);
    if (groups.empty()) {
      // An empty list also ends here when there is an exporter: it gives an empty model file, not
      // the refusal an object file gets.
      ExportEmptyModel(target, *exporter);
      return true;
    }
    Atlas::FS_Locator temporary;
    Atlas::FS_ResolveFolder(Atlas::kFolderTemp, temporary);
    // The same locator serves as input and output: the temporary folder goes in and a unique file
    // path comes out.
    Atlas::FS_UniqueTempLocator(temporary, temporary);
    // Declared before the write, so the file is deleted on every way out of this block, and only
    // after ExportModelCommand has finished reading it.
    TemporaryFile removed(temporary);
    // The groups go in as a given list because BuildObjectList has already gathered the trees
    // below the elements; expanding them again could write children twice.
    if (!WriteObjectFile(temporary, groups, kObjectListGiven, options)) return false;
    // ExportModelCommand shows its own failures and returns false, so the handlers below serve the
    // steps before it.
    return ExportModelCommand(temporary, target, *exporter);
  } catch (const User_KeyCancelX&) {
    return false;
  } catch (const Bab_FormatCantSupportX& e) {
    ShowMessage(kAlertNote, e.Text());
    return false;
  } catch (...) {
    ShowMessage(kAlertNote, "Could not write the file " + target.PathString());
    return false;
  }
}

}  // namespace BabelLib
