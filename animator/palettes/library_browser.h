#pragma once
// What the library palettes (materials, shaders, variants) share: listing a
// library folder, their titles, and the name a folder entry or file shows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

class FWString;

// A folder of a library in display order: its items (the files the palette
// shows), the way back to the parent (not at the root), then the sub-folders.
// The file system's order is arbitrary: each group is sorted by leaf name in
// the user's locale.
struct LibraryListing {
  std::vector<Atlas::FS_Locator> items;
  bool hasParent = false;
  Atlas::FS_Locator parent;
  std::vector<Atlas::FS_Locator> folders;

  std::size_t Count() const { return items.size() + (hasParent ? 1 : 0) + folders.size(); }
  // The locator of entry i in display order.
  const Atlas::FS_Locator& At(std::size_t i) const;
};

using LibraryItemTest = std::function<bool(const Atlas::FS_Locator& file)>;
// Called with every entry found, for the scan's progress.
using LibraryAnnounce = std::function<void(const Atlas::FS_Locator& entry)>;

// The folder's listing; the parent entry only when the folder is not `root`.
// A test that raises counts the file as no item.
LibraryListing ListLibraryFolder(const Atlas::FS_Locator& folder, const Atlas::FS_Locator& root,
                                 const LibraryItemTest& isItem, const LibraryAnnounce& announce = {});
// True once the folder holds an item or a sub-folder; the walk stops at the
// first item found.
bool LibraryFolderHasContent(const Atlas::FS_Locator& folder, const LibraryItemTest& isItem);
// Two listings hold the same entries in the same order.
bool SameLibraryListing(const LibraryListing& a, const LibraryListing& b);

// The palette's title: entry `rootEntry` of the title list at the root (or
// without a folder), else entry `rootEntry` + 1 with "^0" the folder's leaf
// name; at most 30 characters.
void LibraryTitle(std::int16_t rootEntry, const Atlas::FS_Locator& folder, const Atlas::FS_Locator& root,
                  FWString& out);
inline constexpr std::int16_t kLibraryTitleList = 25128;
// The library roots among the named folders.
inline constexpr std::int32_t kShaderLibraryFolder = 1001;
inline constexpr std::int32_t kMaterialLibraryFolder = 1002;
inline constexpr std::int32_t kMaterialDragFolder = 1004;
// The pictures of sub-folder and parent entries.
inline constexpr std::int32_t kLibraryFolderPicture = 4003;
inline constexpr std::int32_t kLibraryParentPicture = 4004;

// The folder a palette shows when it goes to `wanted`: that folder while it is
// one, else the current folder read again, else the root (a folder can go
// while the palette shows its entry).
Atlas::FS_Locator LibraryFolderToShow(const Atlas::FS_Locator& wanted, const Atlas::FS_Locator& current,
                                      const Atlas::FS_Locator& root);

// The named folder, or an empty locator when it is not registered.
Atlas::FS_Locator LibraryRootFolder(std::int32_t id);

// A file's leaf name as a tool tip shows it: a three-letter extension dropped.
std::string LibraryFileTip(const Atlas::FS_Locator& file);
