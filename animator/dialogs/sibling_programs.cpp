/*
 * Finds a companion program on disk, by its fixed name in known folders or by asking the user, and
 * starts it. FindSiblingProgram gives the locator that LaunchProgram takes. Locators built or
 * accepted here are marked as applications. Two folder helpers stand apart from this.
 */
#include "animator/dialogs/sibling_programs.h"

#include "animator/dialogs/open_file_dialogs.h"
#include "animator/shell/app_setup.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/program_launching.h"
#include "framework/file_dialogs.h"

using Atlas::FS_Locator;

namespace {

constexpr std::uint32_t kTypeApplication = Atlas::MakeFourCC("APPL");
constexpr std::int16_t kProgramTitle = 13;
constexpr std::int16_t kSaveTitles = 25115, kFolderPrompt = 28;

// Programs here have no ".exe".
const char* FileName(std::int32_t kind) {
  switch (kind) {
    case kSiblingRenderer: return "Radeda";
    case kSiblingRadiosity: return "Radiosity";
    default: return "";
  }
}

// A kind without a name, or a folder that does not resolve, gives false with an empty locator.
// True means only that the path was built; the caller checks that the file exists.
bool ProgramIn(std::int32_t folderId, std::int32_t kind, FS_Locator& out) {
  const char* name = FileName(kind);
  out.Clear();
  if (!*name) return false;
  Atlas::FS_ResolveFolder(folderId, out);
  if (out.IsEmpty()) return false;
  out.Append(name);
  out.SetKind(kTypeApplication);
  return true;
}

}  // namespace

void SiblingProgramFileName(std::int32_t kind, FWString& out) { out = FileName(kind); }

bool SiblingProgramLocator(std::int32_t kind, FS_Locator& out) { return ProgramIn(kFolderPrograms, kind, out); }

bool AskForApplication(FS_Locator& out) {
  FS_Locator chosen;
  if (!AskForOpenFile(kProgramTitle, {{"Applications", {kTypeApplication}}}, chosen) || !Atlas::FS_FileExists(chosen))
    return false;
  chosen.SetKind(kTypeApplication);
  out = chosen;
  return true;
}

// out is written on success alone: a local locator takes each attempt. Kind 3 has no name, so both
// folder tests fail and the question comes at once.
bool FindSiblingProgram(std::int32_t kind, FS_Locator& out) {
  FS_Locator program;
  if ((SiblingProgramLocator(kind, program) && Atlas::FS_FileExists(program)) ||
      (ProgramIn(Atlas::kFolderProgram, kind, program) && Atlas::FS_FileExists(program))) {
    out = program;
    return true;
  }
  return AskForApplication(out);
}

void LaunchProgram(const FS_Locator& program) { Atlas::LaunchApplication(program); }

bool ChooseFolderName(FWString& out) {
  FWStr<255> prompt;
  prompt.SetFromStringList(kSaveTitles, kFolderPrompt);
  FS_Locator folder;
  // An empty locator counts as a cancel, and out keeps its old text.
  if (!FD_ChooseFolder(FS_Locator(), prompt.CString(), folder) || folder.IsEmpty()) return false;
  out = folder.Leaf();
  return true;
}

void RegisterFavouriteFolders() {
  FS_Locator folder;
  Atlas::FS_ResolveFolder(kFolderShaders, folder);
  Atlas::FS_RegisterFolder(kFolderFavouriteShaders, folder);
  Atlas::FS_ResolveFolder(kFolderFifth, folder);
  Atlas::FS_RegisterFolder(kFolderFavouriteFifth, folder);
}
