#pragma once
// Files a project refers to that are not where it says: each is looked for
// by name in the search folders of its kind, and otherwise put to the user
// (the verify-file dialog).  Every answer holds for the rest of the check, so
// one missing folder costs one answer per file, not one per reference.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}

enum FileDecisionKind : std::int32_t {
  kDecisionKeep = 0,
  kDecisionReplaced = 1,
  kDecisionMissing = 2,
  kDecisionRemove = 3,
};

class FileDecisions {
 public:
  struct Record {
    Atlas::FS_Locator reference;
    Atlas::FS_Locator replacement;  // decision 1 only
    std::uint8_t sequence = 0;
    std::int32_t decision = kDecisionKeep;
  };
  // The last record of the reference with the same sequence flag (0 for a
  // plain file), or null.
  const Record* Find(const Atlas::FS_Locator& reference, std::uint8_t sequence = 0) const;
  void Add(const Atlas::FS_Locator& reference, std::int32_t decision, std::uint8_t sequence = 0);
  void Add(const Atlas::FS_Locator& reference, const Atlas::FS_Locator& replacement, std::int32_t decision,
           std::uint8_t sequence = 0);

 private:
  std::vector<Record> records_;
};

class SearchFolders {
 public:
  // 1-based index of the folder, appended when new; 0 when it does not exist.
  std::int32_t IndexOf(const Atlas::FS_Locator& folder);
  std::int32_t IndexOfFolderOf(const Atlas::FS_Locator& file);
  // The first folder holding a file of the name (that `accepts` takes, when
  // given), 1-based; 0 when none.
  std::int32_t FindName(const FWString& name,
                        const std::function<bool(const Atlas::FS_Locator&)>& accepts = nullptr) const;
  Atlas::FS_Locator FileIn(std::int32_t index, const FWString& name, std::uint32_t kind) const;
  std::int32_t Count() const { return std::int32_t(folders_.size()); }
  void Set(std::vector<Atlas::FS_Locator> folders) { folders_ = std::move(folders); }
  void Clear() { folders_.clear(); }

 private:
  std::vector<Atlas::FS_Locator> folders_;
};

class ResolvedNames {
 public:
  struct Record {
    FWStr<255> name;
    std::int32_t folderIndex = 0;  // 1-based; 0 skipped, -1 removed
    Atlas::FS_Locator reference;
  };
  void Add(const FWString& name, std::int32_t folderIndex, const Atlas::FS_Locator& reference);
  // The last record of the reference (components compared ignoring case).
  const Record* Find(const Atlas::FS_Locator& reference) const;
  void Clear() { records_.clear(); }

 private:
  std::vector<Record> records_;
};

enum MissingFileResult : std::int32_t {
  kMissingKeep = 0,     // nothing to do: leave the reference
  kMissingAsk = 1,      // found nowhere: ask the user
  kMissingRemove = 2,   // the user removed this file before
  kMissingFound = 3,    // it exists (in `locator`, perhaps moved there)
};

// The name to look for: the stored name's last path component (a name read
// from a file may hold separators of its own), when it is a plain file
// name; else empty.  So a stored name never leads outside the folders it
// is looked for in.
FWDynamicString MissingFile_SearchName(const Atlas::FS_Locator& reference);

// The name searched for is MissingFile_SearchName's; without one the
// user is asked.
MissingFileResult FindMissingFile(Atlas::FS_Locator& locator, const ResolvedNames& names,
                                  const SearchFolders& folders);

// One check's state: the caches, the folders of the pass, and the pass's
// prompt.  Resolve answers the reference's fate and its new place.
class MissingFileCheck {
 public:
  struct Prompt {
    std::int16_t prompt = 0;       // entry of string list 25118
    std::int16_t secondText = 0;   // entry of list 25118, 0 none
    std::int32_t mode = 1;         // the verify-file dialog's mode
  };
  enum Outcome { kKeep, kRemove };

  // Starts a pass over the folders of the search-path kind; every file is
  // of the right kind until SetAccepted says otherwise.
  void BeginPass(std::int32_t searchKind, const Atlas::FS_Locator& project, const Prompt& prompt);
  // Within a pass whose references are of several kinds (the maps): the
  // folders and prompt of the next reference.  New folders forget the names
  // found in the others.
  void UseFolders(std::int32_t searchKind, const Atlas::FS_Locator& project);
  void SetPrompt(const Prompt& prompt) { prompt_ = prompt; }
  // The files the pass takes: one that exists or is found by name but is of
  // another kind counts as missing, and one the user locates brings the
  // alert (an entry of list 25102) and the dialog again.
  void SetAccepted(std::function<bool(const Atlas::FS_Locator&)> accepts, std::int16_t refusedAlert);
  void SetDialogMode(std::int32_t mode) { prompt_.mode = mode; }
  // Raises User_KeyCancelX when the user cancels.  An image sequence's
  // answers are its own, apart from those of the single file of its name.
  Outcome Resolve(Atlas::FS_Locator& reference, bool sequence = false);
  // Keeps the running pass's folders, prompt and flags across a smaller
  // check that shares the caches.
  class PassScope {
   public:
    explicit PassScope(MissingFileCheck& check);
    ~PassScope();

   private:
    MissingFileCheck& check_;
    std::int32_t searchKind_;
    Atlas::FS_Locator project_;
    Prompt prompt_;
    std::function<bool(const Atlas::FS_Locator&)> accepts_;
    std::int16_t refusedAlert_;
    bool skipAll_, removeAll_;
  };

  bool SkipAll() const { return skipAll_; }
  // Whether a reference took a new place or went: one found where it
  // says changes nothing.
  bool Changed() const { return changed_; }
  // A pass that gives a reference a new place itself (not through Resolve).
  void NoteChange() { changed_ = true; }
  SearchFolders& Folders() { return folders_; }

 private:
  void Apply(std::int32_t result, const Atlas::FS_Locator& reference, const Atlas::FS_Locator& located,
             std::uint8_t sequence);

  FileDecisions decisions_;
  ResolvedNames names_;
  SearchFolders folders_;
  Prompt prompt_;
  std::function<bool(const Atlas::FS_Locator&)> accepts_;
  std::int16_t refusedAlert_ = 0;
  std::int32_t searchKind_ = -1;
  Atlas::FS_Locator project_;
  bool skipAll_ = false;
  bool removeAll_ = false;
  bool changed_ = false;
};

// The check CheckProjectFiles runs, while it runs: the smaller checks share
// its answers; null otherwise.
MissingFileCheck* MissingFiles_ActiveCheck();

// The check after a project was opened or merged: the model files of the
// scene (a file found elsewhere renames its element), morph targets, maps,
// camera and stage images, the sounds, the libraries of the plug-in
// instances and of the render layer shaders, then photon maps; a removed model file or sound takes its
// element out of the scene, a removed plug-in leaves its element.  A
// reference that moved or went counts one change of the project; one found
// where it says counts none.  False when the user cancelled or the check
// failed; what was changed stays changed.
bool CheckProjectFiles(const Atlas::FS_Locator& project);
// The number of references CheckProjectFiles visits.
std::int32_t CountProjectFileReferences();

// The image maps of the groups of a model-file element (after an import, or
// asked for again); unless `allMaps`, maps whose check mark is set are
// passed over.  A removed map leaves its group.  Within CheckProjectFiles
// its answers hold here too.  False when the user cancelled.
bool CheckModelFileMaps(Element* model, const Atlas::FS_Locator& project, bool allMaps);
// The revert of groups from their object files looks for their maps' files
// through CheckModelFileMaps (every map).
void MissingFileMaps_Install();
// Locates the image files of maps read from a material file (or the
// clipboard, with no file) in the texture, reflection and shader search
// folders, relative to the file; a removed map leaves the list (`maps` is
// its new head).  False when the check failed or the user cancelled.
bool ResolveMapImages(Atlas::ObjectNode*& maps, const Atlas::FS_Locator& file);
