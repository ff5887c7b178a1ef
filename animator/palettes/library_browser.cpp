/*
 * Lists a library folder for the palettes and derives the titles, tips and folders they show.
 * Listing walks the folder twice, first for files that pass the caller's item test and then for
 * sub-folders, sorts both groups and adds a way back to the parent. The same file visitor also
 * answers whether a folder holds anything, by throwing out of the walk at its first hit. An empty
 * locator stands for a folder that could not be resolved, and is treated as holding nothing.
 */
#include "animator/palettes/library_browser.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <new>

#include "animator/palettes/node_viewer.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/fw_string.h"
#include "base/platform_text.h"

namespace {

constexpr std::uint32_t kTitleLimit = 30;

std::string LeafText(const Atlas::FS_Locator& l) { return l.IsEmpty() ? std::string() : l.Leaf().CString(); }

void SortByName(std::vector<Atlas::FS_Locator>& list) {
  // Stable, so names that compare equal in the locale keep the order in which the walk found them.
  // The temporary strings live until the comparison is done, which keeps their c_str pointers
  // valid.
  std::stable_sort(list.begin(), list.end(), [](const Atlas::FS_Locator& a, const Atlas::FS_Locator& b) {
    return std::strcoll(LeafText(a).c_str(), LeafText(b).c_str()) < 0;
  });
}

// Ends a counting walk at the first item.
struct FoundItem {};

// Works in two modes: with a list it collects every item, with a null list it throws FoundItem at
// the first one. The list must outlive the walk.
class CollectFiles final : public Atlas::FS_FileAction {
 public:
  CollectFiles(std::vector<Atlas::FS_Locator>* out, const LibraryItemTest& isItem, const LibraryAnnounce& announce)
      : out_(out), isItem_(isItem), announce_(announce) {}
  void Visit(const Atlas::FS_Locator& file) override {
    // A pipe or device would hold up the item test that opens it.
    if (!Atlas::FS_IsRegularFile(file)) return;
    bool item = false;
    try {
      item = isItem_(file);
    } catch (const std::bad_alloc&) {
      // bad_alloc is a std::exception as well, so without this earlier handler running out of
      // memory would pass for an unreadable file.
      throw;
    } catch (const std::exception&) {
      item = false;  // unreadable: not shown
    }
    if (!item) return;
    // Thrown outside the try block above, so the handlers there cannot swallow it.
    if (!out_) throw FoundItem{};
    if (announce_) announce_(file);
    out_->push_back(file);
  }

 private:
  std::vector<Atlas::FS_Locator>* out_;
  // Held by value, as is the announcer, since callers pass temporaries such as {} that are gone
  // before the walk starts.
  LibraryItemTest isItem_;
  LibraryAnnounce announce_;
};

class CollectFolders final : public Atlas::FS_DirectoryAction {
 public:
  CollectFolders(std::vector<Atlas::FS_Locator>& out, const LibraryAnnounce& announce)
      : out_(out), announce_(announce) {}
  void Visit(const Atlas::FS_Locator& folder) override {
    if (announce_) announce_(folder);
    out_.push_back(folder);
  }

 private:
  std::vector<Atlas::FS_Locator>& out_;
  LibraryAnnounce announce_;
};

}  // namespace

// With 3 items, a parent and 2 folders, index 3 is the parent; index 4 becomes 1, then 0 after the
// parent is counted off, the first folder. An index past the end makes folders.at throw
// std::out_of_range.
const Atlas::FS_Locator& LibraryListing::At(std::size_t i) const {
  if (i < items.size()) return items[i];
  i -= items.size();
  if (hasParent) {
    if (i == 0) return parent;
    --i;
  }
  return folders.at(i);
}

LibraryListing ListLibraryFolder(const Atlas::FS_Locator& folder, const Atlas::FS_Locator& root,
                                 const LibraryItemTest& isItem, const LibraryAnnounce& announce) {
  LibraryListing listing;
  if (folder.IsEmpty()) return listing;
  CollectFiles files(&listing.items, isItem, announce);
  Atlas::FS_ForEachFilePAC(folder, files);
  CollectFolders folders(listing.folders, announce);
  Atlas::FS_ForEachDirectoryPAC(folder, folders);
  SortByName(listing.items);
  SortByName(listing.folders);
  // A locator with a single part has no parent to go back to, even when it is not the root.
  if (!folder.Equals(root) && folder.Count() > 1) {
    listing.hasParent = true;
    listing.parent = folder;
    listing.parent.RemoveLeaf();
  }
  return listing;
}

bool LibraryFolderHasContent(const Atlas::FS_Locator& folder, const LibraryItemTest& isItem) {
  if (folder.IsEmpty()) return false;
  try {
    CollectFiles files(nullptr, isItem, {});
    Atlas::FS_ForEachFilePAC(folder, files);
  } catch (const FoundItem&) {
    return true;
  }
  // Reached only when no file was an item; unlike the file walk, this one runs to its end.
  std::vector<Atlas::FS_Locator> folders;
  CollectFolders collect(folders, {});
  Atlas::FS_ForEachDirectoryPAC(folder, collect);
  return !folders.empty();
}

bool SameLibraryListing(const LibraryListing& a, const LibraryListing& b) {
  // Equal totals are not enough: 2 items, a parent and 1 folder make 4 entries, and so do 3 items
  // and 1 folder. Once the groups match, index i means the same kind of entry in both listings.
  if (a.Count() != b.Count() || a.items.size() != b.items.size() || a.hasParent != b.hasParent) return false;
  for (std::size_t i = 0; i < a.Count(); ++i)
    if (!a.At(i).Equals(b.At(i))) return false;
  return true;
}

void LibraryTitle(std::int16_t rootEntry, const Atlas::FS_Locator& folder, const Atlas::FS_Locator& root,
                  FWString& out) {
  if (folder.IsEmpty() || folder.Equals(root)) {
    out.SetFromStringList(kLibraryTitleList, rootEntry);
  } else {
    out.SetFromStringList(kLibraryTitleList, rootEntry + 1);
    out.SubstituteParam(folder.Leaf(), 0);
  }
  // Cut before a character the limit would split.
  if (out.Length() > kTitleLimit) out.SetLength(FWCharStart(out.CString(), kTitleLimit));
}

std::string LibraryFileTip(const Atlas::FS_Locator& file) { return NodeViewerShownName(LeafText(file)); }

Atlas::FS_Locator LibraryFolderToShow(const Atlas::FS_Locator& wanted, const Atlas::FS_Locator& current,
                                      const Atlas::FS_Locator& root) {
  if (Atlas::FS_DirectoryExists(wanted)) return wanted;
  // The root is returned unchecked, so the result may be a folder that does not exist or an empty
  // locator.
  return Atlas::FS_DirectoryExists(current) ? current : root;
}

Atlas::FS_Locator LibraryRootFolder(std::int32_t id) {
  Atlas::FS_Locator root;
  try {
    Atlas::FS_ResolveFolder(id, root);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    // Drops anything a failed lookup may have left, so that callers need only test IsEmpty.
    root.Clear();
  }
  return root;
}
