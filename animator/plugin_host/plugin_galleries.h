#pragma once
// Plug-in galleries: the plug-in files of one kind, listed for the user to
// pick from, and the file tests that decide which files belong to a kind.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"

class DiskImage;

// The registered folder of the plug-ins ("TW Sockets").
inline constexpr std::int32_t kPlugInFolderId = 2000;
inline constexpr const char* kPlugInFolderName = "TW Sockets";
// The gallery icons ('cicn').
inline constexpr std::int32_t kPlugInIconFirst = 20000;
inline constexpr std::int32_t kPlugInIconSecond = 20001;

struct PlugInGalleryItem {
  FWStr<255> name;
  Atlas::FS_Locator location;
  std::int32_t icons[2] = {kPlugInIconFirst, kPlugInIconSecond};
};

class PlugInGallery {
 public:
  PlugInGallery(std::uint32_t kind, std::uint32_t creator) : kind_(kind), creator_(creator) {}

  std::uint32_t Kind() const { return kind_; }
  std::uint32_t Creator() const { return creator_; }

  // The index of the item with that location, else of a new item.
  std::int32_t Add(const FWString& name, const Atlas::FS_Locator& location);

  // 1-based accessors, safe for any index.
  std::int32_t Count() const { return std::int32_t(items_.size()); }
  bool IsValid(std::int32_t index) const { return index >= 1 && index <= Count(); }
  // False (out untouched) for an invalid index.
  bool Name(std::int32_t index, FWString& out) const;
  // The 'cicn' id of the first or second icon, 0 for an invalid index.
  std::int32_t Icon(std::int32_t index, bool second) const;
  // That icon as an image (DiskImage::Release it); null for an invalid index.
  DiskImage* IconImage(std::int32_t index, bool second) const;
  // The first item whose name equals (case-sensitive), 0 when none.
  std::int32_t IndexOfName(const FWString& name) const;
  // -1 when none.
  std::int32_t IndexOfLocation(const Atlas::FS_Locator& location) const;
  // Empty for an invalid index.
  void Location(std::int32_t index, Atlas::FS_Locator& out) const;
  void Folder(std::int32_t index, Atlas::FS_Locator& out) const;

 private:
  std::uint32_t kind_;
  std::uint32_t creator_;
  std::vector<PlugInGalleryItem> items_;
};

// The file type and creator of a plug-in kind (0 for other kinds).
std::uint32_t PlugInFileTypeOfKind(std::uint32_t kind);
// The extension alone decides, compared case-insensitively against the
// extensions registered for the kind's file type; no extension, no kind.
bool IsPlugInFileOfKind(const Atlas::FS_Locator& location, std::uint32_t kind);

// The folders a scan of the registered folder walks, in order: for the
// plug-in folder the per-user one, then the one beside the program; then
// the folder registered under the id.
std::vector<Atlas::FS_Locator> PlugInGalleryFolders(std::int32_t folderId);
// Walks the registered folder to any depth and adds the files of the
// gallery's kind, leaving out the renderer's 64-bit builds ("_64."); the
// report function gets each added name.  Folder 2000 is looked up in the
// per-user renderer folder first, then beside the program.
using PlugInScanReport = std::function<void(const FWString& name)>;
void PlugInGalleryScanFolder(PlugInGallery& gallery, std::int32_t folderId, const PlugInScanReport& report);
// Walks one folder (and its sub-folders).
void PlugInGalleryScanLocation(PlugInGallery& gallery, const Atlas::FS_Locator& folder,
                               const PlugInScanReport& report);

// The four galleries of the program.
enum class PlugInGalleryId { kFlare, kModel, kProjectFlare, kProjectModel };
PlugInGallery* PlugInGetGallery(PlugInGalleryId id);
// Start-up: the flare and model galleries filled from the plug-in folder,
// and the two empty project galleries; false when they cannot be made.
bool CreatePlugInGalleries(const PlugInScanReport& report);
void DestroyPlugInGalleries();

// The resource file beside a plug-in ("rsc" in place of its extension).
void PlugInResourceFileFor(const Atlas::FS_Locator& location, Atlas::FS_Locator& out);
// The bytes of resource (creator, 1) of that file; false when the file or the
// resource is missing.
bool PlugInReadDefaultData(const Atlas::FS_Locator& location, std::uint32_t creator,
                           std::vector<std::uint8_t>& out);
