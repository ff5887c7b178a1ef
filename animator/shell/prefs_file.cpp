#include "animator/shell/prefs_file.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "animator/shell/app_services.h"
#include "animator/shell/prefs_blocks.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "base/string_lists.h"

namespace {

constexpr std::uint32_t kPrefsFileType = Atlas::MakeFourCC("PREF");
constexpr std::int16_t kOldestName = 1;
constexpr std::int16_t kNumberedName = 2;
constexpr std::int16_t kCurrentName = 5;
constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kAlertDamagedKept = 234;
constexpr std::int16_t kAlertDamagedLeft = 238;
constexpr const char* kDamagedSuffix = ".damaged";

// Empty when there is no preferences folder: a bare name would be a file in
// whatever folder the program runs in.
void NameLocator(std::int16_t item, std::int32_t number, Atlas::FS_Locator& out) {
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, out);
  if (out.IsEmpty()) return;
  FWDynamicString name;
  GetIndStringToFWString(name, kPrefsNameList, item);
  if (number >= 0) name.SubstituteParam(FWDynamicString(std::to_string(number).c_str()), 0);
  out.Append(name);
  out.SetKind(kPrefsFileType);
}

std::string ReasonOf(const std::exception& e) {
  if (const auto* fs = dynamic_cast<const Atlas::FS_Exception*>(&e)) return fs->Reason();
  return e.what();
}

const char* FailureOf(const FWException& e) {
  if (dynamic_cast<const TW_PrefsSignatureX*>(&e)) return "it does not begin with the preferences signature";
  if (dynamic_cast<const TW_PrefsVersionX*>(&e)) return "its version is older than this program reads";
  if (dynamic_cast<const TW_PrefsX*>(&e)) return "it holds no preference blocks";
  if (dynamic_cast<const TW_PrefsBadBlockX*>(&e)) return "a block of it is damaged or cut short";
  return e.GetMessage();
}

// The file's bytes in memory; a file larger than any the program writes is
// refused before anything is allocated for it.
std::vector<std::uint8_t> ReadWhole(const Atlas::FS_Locator& file) {
  // A pipe or a device in the file's place could block the start or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file.PathString(), error)) throw Atlas::FS_NotAFileX();
  Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
  const std::uint32_t size = in.GetSize();
  if (size > kPrefsMaxFileSize) throw Atlas::Strm_FormatErrorX();
  std::vector<std::uint8_t> bytes(size);
  if (size) in.Read(bytes.data(), size);
  return bytes;
}

// True when the whole file was read.  Every block read before a failure
// stays in the record.
bool ReadFile(const Atlas::FS_Locator& file, PrefsReadReport& report) {
  try {
    std::vector<std::uint8_t> bytes = ReadWhole(file);
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    Prefs_ReadBlocks(stream, Prefs_Record(), report);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Orvane Animator: the preferences file \"%s\" could not be read: %s\n",
                 file.PathString().c_str(), ReasonOf(e).c_str());
  } catch (const FWException& e) {
    std::fprintf(stderr, "Orvane Animator: the preferences file \"%s\" could not be read: %s\n",
                 file.PathString().c_str(), FailureOf(e));
  } catch (...) {
    std::fprintf(stderr, "Orvane Animator: the preferences file \"%s\" could not be read\n", file.PathString().c_str());
  }
  return false;
}

void Warn(std::int16_t item, const FWString& first, const FWString* second) {
  FWDynamicString text;
  GetIndStringToFWString(text, kAlertList, item);
  text.SubstituteParam(first, 0);
  if (second) text.SubstituteParam(*second, 1);
  std::fprintf(stderr, "Orvane Animator: %s\n", text.CString());
  ShowAlert(kAlertCaution, text);
}

// Moves the damaged file aside under "<name>.damaged", replacing an older
// one; false when it could not be moved and stays where it is.  A move needs
// no room on the disk and takes a file of any size or kind whole.
bool KeepDamaged(const Atlas::FS_Locator& file, Atlas::FS_Locator& copy) {
  copy = file;
  copy.RemoveLeaf();
  FWDynamicString leaf(file.Leaf());
  leaf.AppendCString(kDamagedSuffix);
  copy.Append(leaf);
  std::error_code error;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(copy.PathString(), error))) return false;
  Atlas::FS_DeleteFilePAC(copy);
  return Atlas::FS_MoveFilePAC(file, copy) == Atlas::kFS_NoError;
}

}  // namespace

void Prefs_SetDefaults() {
  Prefs_ResetRecordDefaults(Prefs_Record());
  Prefs_ApplyRecord();
}

void Prefs_ResetToDefaults() { Prefs_SetDefaults(); }

std::int32_t Prefs_Locate(Atlas::FS_Locator& out) {
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, out);
  if (out.IsEmpty()) return -1;
  for (std::int32_t n = kPrefsGeneration; n >= 1; --n) {
    NameLocator(kCurrentName, n, out);
    if (Atlas::FS_FileExists(out)) return n;
  }
  for (std::int32_t n = kPrefsGeneration; n >= 1; --n) {
    NameLocator(kNumberedName, n, out);
    if (Atlas::FS_FileExists(out)) return n;
  }
  NameLocator(kOldestName, -1, out);
  return Atlas::FS_FileExists(out) ? 0 : -1;
}

void Prefs_CurrentLocator(Atlas::FS_Locator& out) { NameLocator(kCurrentName, kPrefsGeneration, out); }

bool Prefs_Write(std::string* reason) {
  Atlas::FS_Locator file;
  Prefs_CurrentLocator(file);
  try {
    if (file.IsEmpty()) throw Atlas::FS_DirectoryNotFoundX();
    Prefs_GatherRecord();
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    Prefs_WriteBlocks(save.Stream(), Prefs_Record());
    save.Commit();
    return true;
  } catch (const std::exception& e) {
    if (reason) *reason = ReasonOf(e);
    std::fprintf(stderr, "Orvane Animator: the preferences could not be saved to \"%s\": %s\n",
                 file.PathString().c_str(), ReasonOf(e).c_str());
  } catch (const FWException& e) {
    if (reason) *reason = e.GetMessage();
    std::fprintf(stderr, "Orvane Animator: the preferences could not be saved to \"%s\": %s\n",
                 file.PathString().c_str(), e.GetMessage());
  } catch (...) {
    if (reason) *reason = "an unknown error occurred";
    std::fprintf(stderr, "Orvane Animator: the preferences could not be saved to \"%s\"\n", file.PathString().c_str());
  }
  return false;
}

PrefsLoadResult Prefs_Load() {
  // Applied once, after the read: the undo ring is not made twice.
  Prefs_ResetRecordDefaults(Prefs_Record());
  Atlas::FS_Locator file;
  const std::int32_t generation = Prefs_Locate(file);
  bool damaged = false;
  PrefsReadReport report;
  if (generation >= 0) damaged = !ReadFile(file, report);
  Prefs_ApplyRecord();

  // An older generation is never moved or rewritten: the current file is
  // written beside it, so nothing it held is lost and nothing need be said.
  if (damaged && generation == kPrefsGeneration) {
    const FWDynamicString name(file.PathString().c_str());
    Atlas::FS_Locator copy;
    if (!KeepDamaged(file, copy)) {
      // Writing now would lose the only copy of what the file held.
      Warn(kAlertDamagedLeft, name, nullptr);
      return PrefsLoadResult::kNotWritten;
    }
    const FWDynamicString copyName(copy.PathString().c_str());
    Warn(kAlertDamagedKept, name, &copyName);
    return Prefs_Write() ? PrefsLoadResult::kDamaged : PrefsLoadResult::kNotWritten;
  }
  if (generation == kPrefsGeneration) return report.skipped ? PrefsLoadResult::kKept : PrefsLoadResult::kCurrent;
  return Prefs_Write() ? PrefsLoadResult::kWritten : PrefsLoadResult::kNotWritten;
}
