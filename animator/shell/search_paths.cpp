/*
 * Holds the folders searched for each kind of project file and turns them into a flat list of
 * existing folders. An entry is a base (absolute, project, program or desktop) plus a folder
 * relative to it, and Resolve joins the two for the methods that need a real location. SearchPaths
 * keeps the entries by kind and remembers the project folder that project-based entries depend on,
 * so SetProjectFolderFromFile has to run before they resolve; SearchPaths_CollectFolders does this
 * itself. Write and Read store the entries in the same field order, without the project folder.
 */
#include "animator/shell/search_paths.h"

#include <cstring>

#include "animator/shell/app_setup.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_stream.h"
#include "base/string_lists.h"

namespace {

// Indexed by the base byte, so the order must follow the kSearchBase numbers. GetText and
// SetFromText both use it, which lets a shown text be parsed back to the same base.
constexpr const char* kBasePrefixes[] = {"", "{Project}", "{Animator}", "{Desktop}"};
// Base, enabled and recursive bytes, the string list's header and count.
constexpr std::uint32_t kSmallestEntry = 3 + 8;

// Thrown and caught inside SearchPaths::Read, where it joins stream errors on the way to the
// defaults.
struct BadBlock {};

// The walk of a recursive entry: every folder it meets, then its own
// subfolders, until the list is full.
class CAddAction : public Atlas::FS_DirectoryAction {
 public:
  explicit CAddAction(std::vector<Atlas::FS_Locator>& list) : list_(list) {}
  void Visit(const Atlas::FS_Locator& folder) override {
    // Checked on each visit because the nested walks share one list. Once it is full the remaining
    // visits return at once, which also ends the recursion.
    if (list_.size() >= kSearchFolderLimit) return;
    list_.push_back(folder);
    Atlas::FS_Locator copy = folder;  // the walker reuses the locator it passes
    Atlas::FS_ForEachDirectoryPAC(copy, *this);
  }

 private:
  // The caller's list, which may already hold folders of earlier entries; those count towards the
  // limit too.
  std::vector<Atlas::FS_Locator>& list_;
};

// Whether `folder` lies in `base` (or is it); the components below it.
bool LiesUnder(const Atlas::FS_Locator& base, const Atlas::FS_Locator& folder, Atlas::FS_Locator& rest) {
  // Whole components are compared, so a folder "Workshop" does not lie under "Work". A base of 3
  // components and a folder of 5 leave the last 2 in rest; a folder equal to the base leaves it
  // empty. On false rest is not touched.
  if (base.IsEmpty() || folder.Count() < base.Count()) return false;
  for (std::uint32_t i = 0; i < base.Count(); ++i)
    if (!(base.At(i) == folder.At(i))) return false;
  rest.Clear();
  for (std::uint32_t i = base.Count(); i < folder.Count(); ++i) rest.Append(folder.At(i));
  return true;
}

SearchPathEntry DefaultEntry(const char* name, std::uint8_t base, bool recursive) {
  SearchPathEntry entry;
  // Without a name the folder stays empty, and the entry means the base folder itself.
  if (name && *name) entry.folder.SetFromPath(name);
  entry.folder.SetKind(0);
  entry.base = base;
  entry.recursive = recursive;
  return entry;
}

SearchPathEntry ListEntry(std::int16_t item) {
  FWDynamicString name;
  GetIndStringToFWString(name, kFolderNameList, item);
  return DefaultEntry(name.CString(), kSearchBaseProject, false);
}

bool SameEntry(const SearchPathEntry& a, const SearchPathEntry& b) {
  return a.base == b.base && a.enabled == b.enabled && a.recursive == b.recursive && a.folder.Equals(b.folder);
}

}  // namespace

void SearchPaths_BaseFolder(std::uint8_t base, Atlas::FS_Locator& out) {
  // The absolute and project bases leave out empty; the project folder is not known here, so
  // callers supply it themselves.
  out.Clear();
  if (base == kSearchBaseProgram)
    Atlas::FS_ResolveFolder(kFolderPrograms, out);
  else if (base == kSearchBaseDesktop)
    Atlas::FS_ResolveFolder(Atlas::kFolderDesktop, out);
}

bool SearchPathEntry::Resolve(const Atlas::FS_Locator& projectFolder, Atlas::FS_Locator& out) const {
  if (base == kSearchBaseAbsolute) {
    // A typed text without a leading separator names no folder of its own.
    if (folder.IsEmpty() || !(folder.At(0) == Atlas::FS_Locator::kRoot)) return false;
    out = folder;
    return true;
  }
  Atlas::FS_Locator root;
  if (base == kSearchBaseProject)
    root = projectFolder;
  else
    SearchPaths_BaseFolder(base, root);
  // Happens for a project base while no project file is known: the entry then names no folder and
  // is passed over.
  if (root.IsEmpty()) return false;
  return Atlas::FS_Locator::TryCombine(root, folder, out);
}

bool SearchPathEntry::Exists(const Atlas::FS_Locator& projectFolder) const {
  Atlas::FS_Locator resolved;
  return Resolve(projectFolder, resolved) && Atlas::FS_DirectoryExists(resolved);
}

void SearchPathEntry::AddFolders(const Atlas::FS_Locator& projectFolder, std::vector<Atlas::FS_Locator>& list) const {
  Atlas::FS_Locator resolved;
  // A folder that does not resolve or exist adds nothing and reports nothing. The entry's own
  // folder comes first, ahead of its subfolders.
  if (list.size() >= kSearchFolderLimit || !Resolve(projectFolder, resolved) || !Atlas::FS_DirectoryExists(resolved))
    return;
  list.push_back(resolved);
  if (!recursive) return;
  CAddAction walk(list);
  Atlas::FS_ForEachDirectoryPAC(resolved, walk);
}

bool SearchPathEntry::HasTooManyFolders(const Atlas::FS_Locator& projectFolder) const {
  SearchPathEntry alone = *this;
  // Asks what the entry would give if it were recursive, whatever its own flag says. The walk
  // stops adding at the limit, so reaching it exactly already counts as too many.
  alone.recursive = true;
  std::vector<Atlas::FS_Locator> list;
  alone.AddFolders(projectFolder, list);
  return list.size() >= kSearchFolderLimit;
}

bool SearchPathEntry::ChangeBase(std::uint8_t newBase, const Atlas::FS_Locator& projectFolder) {
  if (newBase > kSearchBaseDesktop) return false;
  Atlas::FS_Locator resolved;
  // Resolved under the old base first, so that the entry can go on naming the same folder under
  // the new one. The entry's fields are assigned only after the last check, so false leaves it
  // unchanged.
  if (!Resolve(projectFolder, resolved)) return false;
  if (newBase == kSearchBaseAbsolute) {
    folder = resolved;
    base = newBase;
    return true;
  }
  Atlas::FS_Locator root;
  if (newBase == kSearchBaseProject)
    root = projectFolder;
  else
    SearchPaths_BaseFolder(newBase, root);
  if (root.IsEmpty()) return false;
  Atlas::FS_Locator relative;
  Atlas::FS_Locator::MakeRelative(root, resolved, relative);
  folder = relative;
  base = newBase;
  return true;
}

void SearchPathEntry::GetText(FWString& out) const {
  // A base outside the table falls back to the first prefix instead of reading past the end.
  std::string text = kBasePrefixes[base <= kSearchBaseDesktop ? base : 0];
  text += folder.PathString();
  out.Set(text.data(), std::uint32_t(text.size()));
}

void SearchPathEntry::SetFromText(const FWString& text) {
  FWDynamicString current;
  GetText(current);
  // Text that was not edited leaves the entry alone, so its folder is not parsed again from its
  // own display text.
  if (current == text) return;
  const std::string typed(text.Data(), text.Length());
  std::uint8_t newBase = kSearchBaseAbsolute;
  std::string rest = typed;
  for (std::uint8_t b = kSearchBaseProject; b <= kSearchBaseDesktop; ++b) {
    const std::size_t n = std::strlen(kBasePrefixes[b]);
    // "{Desktop}Maps" gives the desktop base and the rest "Maps". The match is case-sensitive, and
    // a text shorter than the prefix simply does not match. Text with no known prefix is kept
    // whole as an absolute path.
    if (typed.compare(0, n, kBasePrefixes[b]) == 0) {
      newBase = b;
      rest = typed.substr(n);
      break;
    }
  }
  base = newBase;
  folder.SetFromPath(rest.c_str());
  folder.SetKind(0);
}

void SearchPaths::SetDefaults() {
  // The project folder is not reset: it belongs to the open project, not to the settings.
  currentKind_ = 0;
  for (auto& entries : kinds_) entries.clear();
  // The files a project keeps beside it are found there too, so a project
  // folder moved whole opens without a question.
  const SearchPathEntry project = DefaultEntry(nullptr, kSearchBaseProject, false);
  kinds_[kSearchObjects] = {ListEntry(9), project};
  kinds_[kSearchTextureMaps] = {ListEntry(10), project};
  // Reflection maps are looked for in the texture maps' folder as well, list item 10.
  kinds_[kSearchReflectionMaps] = {ListEntry(11), ListEntry(10), project};
  kinds_[kSearchPlugIns] = {ListEntry(14), DefaultEntry("TW Sockets", kSearchBaseProgram, true)};
  kinds_[kSearchShaders] = {ListEntry(13), DefaultEntry("TW Shaders", kSearchBaseProgram, true)};
  kinds_[kSearchSounds] = {ListEntry(12), project};
  kinds_[kSearchPhotonMaps] = {ListEntry(18), DefaultEntry("Photon Maps", kSearchBaseProgram, true)};
}

void SearchPaths::SetProjectFolderFromFile(const Atlas::FS_Locator* projectFile) {
  projectFolder_.Clear();
  // Fewer than two components would leave no folder once the file's own name is removed.
  if (!projectFile || projectFile->Count() < 2) return;
  projectFolder_ = *projectFile;
  projectFolder_.RemoveLeaf();
  projectFolder_.SetKind(0);
}

void SearchPaths::SetEntryFromFolder(std::size_t index, const Atlas::FS_Locator& chosen) {
  std::vector<SearchPathEntry>& entries = kinds_[currentKind_];
  // An index past the end means a new entry at the end. An existing entry keeps its enabled and
  // recursive flags; only base and folder are replaced.
  if (index > entries.size()) index = entries.size();
  if (index == entries.size()) entries.emplace_back();
  SearchPathEntry& entry = entries[index];
  Atlas::FS_Locator absolute = chosen;
  absolute.SetKind(0);
  Atlas::FS_Locator rest;
  // The first base that contains the folder wins, so a folder inside a project that lies on the
  // desktop is stored relative to the project. An unknown project folder is empty, and LiesUnder
  // refuses it.
  for (std::uint8_t b = kSearchBaseProject; b <= kSearchBaseDesktop; ++b) {
    Atlas::FS_Locator root;
    if (b == kSearchBaseProject)
      root = projectFolder_;
    else
      SearchPaths_BaseFolder(b, root);
    if (LiesUnder(root, absolute, rest)) {
      entry.base = b;
      entry.folder = rest;
      return;
    }
  }
  entry.base = kSearchBaseAbsolute;
  entry.folder = absolute;
}

// Read takes the fields in this exact order, so both have to change together.
void SearchPaths::Write(Atlas::Strm_Stream& stream) const {
  Atlas::Strm_Write32(stream, kSearchPathKinds);
  Atlas::Strm_Write32(stream, std::uint32_t(currentKind_));
  for (const auto& entries : kinds_) {
    Atlas::Strm_Write32(stream, std::uint32_t(entries.size()));
    for (const SearchPathEntry& e : entries) {
      Atlas::Strm_Write8(stream, e.base);
      Atlas::Strm_Write8(stream, e.enabled ? 1 : 0);
      Atlas::Strm_Write8(stream, e.recursive ? 1 : 0);
      Atlas::FS_WriteLocator(stream, e.folder);
    }
  }
}

bool SearchPaths::Read(Atlas::Strm_Stream& stream) {
  // Filled apart from the live object, so a block that fails halfway leaves no mix of old and new
  // entries.
  SearchPaths read;
  try {
    const std::uint32_t kinds = Atlas::Strm_Read32(stream);
    const std::uint32_t current = Atlas::Strm_Read32(stream);
    if (kinds != std::uint32_t(kSearchPathKinds) || current >= std::uint32_t(kSearchPathKinds)) throw BadBlock{};
    read.currentKind_ = std::int32_t(current);
    for (auto& entries : read.kinds_) {
      const std::uint32_t count = Atlas::Strm_Read32(stream);
      // An entry takes at least 3 + 8 = 11 bytes, so 110 bytes left allow at most 10. This keeps a
      // damaged count from reserving a huge vector.
      if (count > Atlas::Strm_BytesLeft(stream) / kSmallestEntry) throw BadBlock{};
      entries.clear();
      entries.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        SearchPathEntry e;
        e.base = Atlas::Strm_Read8(stream);
        e.enabled = Atlas::Strm_Read8(stream) != 0;
        e.recursive = Atlas::Strm_Read8(stream) != 0;
        if (e.base > kSearchBaseDesktop) throw BadBlock{};
        Atlas::FS_ReadLocator(stream, e.folder);
        entries.push_back(std::move(e));
      }
    }
  } catch (...) {
    SetDefaults();
    return false;
  }
  // The project folder is not in the stream; without this line the move below would wipe it.
  read.projectFolder_ = projectFolder_;
  *this = std::move(read);
  return true;
}

// The order of entries counts, and so does the current kind. The project folder is left out, so
// the same settings under two projects compare equal.
bool SearchPaths::operator==(const SearchPaths& other) const {
  if (currentKind_ != other.currentKind_) return false;
  for (std::int32_t k = 0; k < kSearchPathKinds; ++k) {
    if (kinds_[k].size() != other.kinds_[k].size()) return false;
    for (std::size_t i = 0; i < kinds_[k].size(); ++i)
      if (!SameEntry(kinds_[k][i], other.kinds_[k][i])) return false;
  }
  return true;
}

SearchPaths& SearchPaths_Global() {
  static SearchPaths paths;
  return paths;
}

void SearchPaths_CollectFolders(SearchPaths& paths, std::int32_t kind, const Atlas::FS_Locator* projectFile,
                                std::vector<Atlas::FS_Locator>& folders) {
  // Changes paths for good: the project folder stays set after the call, and a null projectFile
  // clears it.
  paths.SetProjectFolderFromFile(projectFile);
  folders.clear();
  // Entries are taken in their stored order and share one limit, so an early recursive entry can
  // use up the room of later ones. A folder reached through two entries is listed twice.
  for (const SearchPathEntry& entry : paths.Entries(kind))
    if (entry.enabled) entry.AddFolders(paths.ProjectFolder(), folders);
}
