#pragma once
// The folders in which the program looks for the files a project refers to,
// seven ordered lists by kind of file.  An entry is a folder, absolute or
// relative to the open project's folder, the program's folder (1005) or the
// desktop, and can take its subfolders along.
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"

namespace Atlas {
class Strm_Stream;
}

enum SearchPathKind : std::int32_t {
  kSearchObjects = 0,
  kSearchTextureMaps = 1,
  kSearchReflectionMaps = 2,
  kSearchPlugIns = 3,
  kSearchShaders = 4,
  kSearchSounds = 5,
  kSearchPhotonMaps = 6,
};
constexpr std::int32_t kSearchPathKinds = 7;

enum SearchPathBase : std::uint8_t {
  kSearchBaseAbsolute = 0,
  kSearchBaseProject = 1,
  kSearchBaseProgram = 2,
  kSearchBaseDesktop = 3,
};

// A collection never holds more folders than this.
constexpr std::size_t kSearchFolderLimit = 128;

// The folder every base but the project's stands for (empty when unknown).
void SearchPaths_BaseFolder(std::uint8_t base, Atlas::FS_Locator& out);

struct SearchPathEntry {
  Atlas::FS_Locator folder;
  std::uint8_t base = kSearchBaseAbsolute;
  bool enabled = true;
  bool recursive = false;

  // The folder itself for base 0 (false unless it starts at the root); false
  // for base 1 without a project folder (empty) and for a relative folder
  // that climbs above its base.
  bool Resolve(const Atlas::FS_Locator& projectFolder, Atlas::FS_Locator& out) const;
  bool Exists(const Atlas::FS_Locator& projectFolder) const;
  // Appends the resolved folder when it exists, then, when recursive, its
  // subfolders depth first, until the list holds kSearchFolderLimit folders.
  void AddFolders(const Atlas::FS_Locator& projectFolder, std::vector<Atlas::FS_Locator>& list) const;
  bool HasTooManyFolders(const Atlas::FS_Locator& projectFolder) const;
  // Re-expresses the resolved folder relative to the new base (absolute for
  // 0); false, changing nothing, when the entry does not resolve or the new
  // base is the project's and there is no project folder.
  bool ChangeBase(std::uint8_t newBase, const Atlas::FS_Locator& projectFolder);
  // The base's prefix ("{Project}", "{Animator}", "{Desktop}") and the path.
  void GetText(FWString& out) const;
  // A text that differs from GetText's: a leading "{Project}", "{Animator}"
  // or "{Desktop}" (exactly so written) gives that base and the rest the
  // folder; any other text is an absolute folder.
  void SetFromText(const FWString& text);
};

class SearchPaths {
 public:
  SearchPaths() { SetDefaults(); }

  // One enabled entry per default folder: the folder names of string list
  // 30001 relative to the project, "TW Sockets", "TW Shaders" and "Photon
  // Maps" relative to the program folder and recursive.
  void SetDefaults();

  std::vector<SearchPathEntry>& Entries(std::int32_t kind) { return kinds_[Clamp(kind)]; }
  const std::vector<SearchPathEntry>& Entries(std::int32_t kind) const { return kinds_[Clamp(kind)]; }
  std::int32_t CurrentKind() const { return currentKind_; }
  void SetCurrentKind(std::int32_t kind) { currentKind_ = Clamp(kind); }
  const Atlas::FS_Locator& ProjectFolder() const { return projectFolder_; }
  void SetProjectFolder(const Atlas::FS_Locator& folder) { projectFolder_ = folder; }
  // The folder of the project file, or none.
  void SetProjectFolderFromFile(const Atlas::FS_Locator* projectFile);

  // Stores the chosen folder in entry `index` of the current kind (appended
  // when index is the entry count) with the first base it lies under: the
  // project folder, the program folder, the desktop, else absolute.
  void SetEntryFromFolder(std::size_t index, const Atlas::FS_Locator& chosen);

  // The 'srch' layout: kind count (7), current kind, then per kind the entry
  // count and each entry's base, enabled and recursive bytes and its folder
  // as a string list.  Read takes the defaults, and answers false, for
  // anything else; the stream must end where the block ends, so counts are
  // checked against the bytes left before anything is made.
  void Write(Atlas::Strm_Stream& stream) const;
  bool Read(Atlas::Strm_Stream& stream);

  bool operator==(const SearchPaths& other) const;

 private:
  static std::int32_t Clamp(std::int32_t kind) { return kind < 0 || kind >= kSearchPathKinds ? 0 : kind; }

  std::int32_t currentKind_ = 0;
  std::vector<SearchPathEntry> kinds_[kSearchPathKinds];
  Atlas::FS_Locator projectFolder_;
};

// The program's search paths.
SearchPaths& SearchPaths_Global();
// Sets the project folder from the project file, then lists the folders of
// every enabled entry of the kind in order, at most kSearchFolderLimit.
void SearchPaths_CollectFolders(SearchPaths& paths, std::int32_t kind, const Atlas::FS_Locator* projectFile,
                                std::vector<Atlas::FS_Locator>& folders);
