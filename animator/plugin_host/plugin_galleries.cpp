#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/shader_libraries.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "animator/plugin_host/plugin_instance.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "framework/draw/disk_image.h"

namespace {

bool EqualsIgnoringCase(const FWString& a, const FWString& b) {
  if (a.Length() != b.Length()) return false;
  for (std::uint32_t i = 0; i < a.Length(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

class GalleryFileAction : public Atlas::FS_FileAction {
 public:
  GalleryFileAction(PlugInGallery& gallery, const PlugInScanReport& report) : gallery_(gallery), report_(report) {}
  // TW_FillUpGalleryAction: the file test, then the item.
  void Visit(const Atlas::FS_Locator& file) override {
    if (!IsPlugInFileOfKind(file, gallery_.Kind())) return;
    const FWDynamicString& name = file.Leaf();
    if (std::strstr(name.CString(), "_64.")) return;  // the renderer's 64-bit builds
    gallery_.Add(name, file);
    if (report_) report_(name);
  }

 private:
  PlugInGallery& gallery_;
  const PlugInScanReport& report_;
};

// The folders one walk has entered, by device and inode: a linked folder
// that is one of them is not entered again (a link back up the tree would
// list its plug-ins again at every turn, and never end with two such links).
using FolderIdentity = std::pair<dev_t, ino_t>;
using WalkedFolders = std::set<FolderIdentity>;

void ScanLocation(PlugInGallery& gallery, const Atlas::FS_Locator& folder, const PlugInScanReport& report,
                  WalkedFolders& walked);

class GalleryFolderAction : public Atlas::FS_DirectoryAction {
 public:
  GalleryFolderAction(PlugInGallery& gallery, const PlugInScanReport& report, WalkedFolders& walked)
      : gallery_(gallery), report_(report), walked_(walked) {}
  // TW_FillUpGalleryFolderAction: the same walk, to any depth.
  void Visit(const Atlas::FS_Locator& folder) override {
    const Atlas::FS_Locator copy = folder;
    ScanLocation(gallery_, copy, report_, walked_);
  }

 private:
  PlugInGallery& gallery_;
  const PlugInScanReport& report_;
  WalkedFolders& walked_;
};

void ScanLocation(PlugInGallery& gallery, const Atlas::FS_Locator& folder, const PlugInScanReport& report,
                  WalkedFolders& walked) {
  struct stat st;
  if (::stat(folder.PathString(true).c_str(), &st) != 0) return;
  if (!walked.insert({st.st_dev, st.st_ino}).second) return;
  GalleryFileAction files(gallery, report);
  Atlas::FS_ForEachFilePAC(folder, files);
  GalleryFolderAction folders(gallery, report, walked);
  Atlas::FS_ForEachDirectoryPAC(folder, folders);
}

std::unique_ptr<PlugInGallery> gGalleries[4];

}  // namespace

std::int32_t PlugInGallery::Add(const FWString& name, const Atlas::FS_Locator& location) {
  const std::int32_t found = IndexOfLocation(location);
  if (found > 0) return found;
  PlugInGalleryItem item;
  item.name = name;
  item.location = location;
  items_.push_back(std::move(item));
  return Count();
}

bool PlugInGallery::Name(std::int32_t index, FWString& out) const {
  if (!IsValid(index)) return false;
  out = items_[std::size_t(index - 1)].name;
  return true;
}

std::int32_t PlugInGallery::Icon(std::int32_t index, bool second) const {
  return IsValid(index) ? items_[std::size_t(index - 1)].icons[second ? 1 : 0] : 0;
}

DiskImage* PlugInGallery::IconImage(std::int32_t index, bool second) const {
  const std::int32_t id = Icon(index, second);
  return id ? DiskImage::Acquire(id, Atlas::MakeFourCC("cicn")) : nullptr;
}

std::int32_t PlugInGallery::IndexOfName(const FWString& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].name.Compare(name)) return std::int32_t(i + 1);
  return 0;
}

std::int32_t PlugInGallery::IndexOfLocation(const Atlas::FS_Locator& location) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].location.Equals(location)) return std::int32_t(i + 1);
  return -1;
}

void PlugInGallery::Location(std::int32_t index, Atlas::FS_Locator& out) const {
  if (IsValid(index))
    out = items_[std::size_t(index - 1)].location;
  else
    out.Clear();
}

void PlugInGallery::Folder(std::int32_t index, Atlas::FS_Locator& out) const {
  Location(index, out);
  if (!out.IsEmpty()) out.RemoveLeaf();
}

std::uint32_t PlugInFileTypeOfKind(std::uint32_t kind) {
  if (kind == kPlugInKindFlare) return Atlas::MakeFourCC("TWPF");
  if (kind == kPlugInKindModel) return Atlas::MakeFourCC("TWPM");
  return 0;
}

bool IsPlugInFileOfKind(const Atlas::FS_Locator& location, std::uint32_t kind) {
  if (location.IsEmpty()) return false;
  const FWDynamicString& leaf = location.Leaf();
  const char* dot = std::strrchr(leaf.CString(), '.');
  if (!dot || dot[1] == '\0') return false;
  const FWDynamicString extension(dot + 1);
  // Any other kind accepts the files of both plug-in kinds.
  std::vector<std::uint32_t> types;
  if (const std::uint32_t type = PlugInFileTypeOfKind(kind))
    types.push_back(type);
  else
    types = {Atlas::MakeFourCC("TWPM"), Atlas::MakeFourCC("TWPF")};
  for (std::uint32_t type : types) {
    std::vector<FWStr<31>> extensions;
    Atlas::FS_ExtensionsForType(type, extensions);
    for (const FWStr<31>& registered : extensions)
      if (EqualsIgnoringCase(registered, extension)) return true;
  }
  return false;
}

void PlugInGalleryScanLocation(PlugInGallery& gallery, const Atlas::FS_Locator& folder,
                               const PlugInScanReport& report) {
  WalkedFolders walked;
  ScanLocation(gallery, folder, report, walked);
}

std::vector<Atlas::FS_Locator> PlugInGalleryFolders(std::int32_t folderId) {
  std::vector<Atlas::FS_Locator> folders;
  if (folderId == kPlugInFolderId) {
    // The per-user plug-ins first, then those installed beside the program.
    Atlas::FS_Locator user;
    Atlas::FS_RendererFolder(user);
    if (!user.IsEmpty()) {
      user.Append(kPlugInFolderName);
      folders.push_back(user);
    }
    Atlas::FS_Locator installed;
    Atlas::FS_ResolveFolder(Atlas::kFolderProgram, installed);
    if (!installed.IsEmpty()) {
      installed.Append(kPlugInFolderName);
      folders.push_back(installed);
    }
  }
  // A registered folder of that id (tests, and folders the shell adds) is
  // walked as well; an item found twice is listed once.
  Atlas::FS_Locator registered;
  Atlas::FS_ResolveFolder(folderId, registered);
  if (!registered.IsEmpty()) folders.push_back(registered);
  return folders;
}

void PlugInGalleryScanFolder(PlugInGallery& gallery, std::int32_t folderId, const PlugInScanReport& report) {
  for (const Atlas::FS_Locator& folder : PlugInGalleryFolders(folderId)) PlugInGalleryScanLocation(gallery, folder, report);
}

PlugInGallery* PlugInGetGallery(PlugInGalleryId id) { return gGalleries[int(id)].get(); }

bool CreatePlugInGalleries(const PlugInScanReport& report) {
  try {
    gGalleries[int(PlugInGalleryId::kFlare)] = std::make_unique<PlugInGallery>(kPlugInKindFlare, kPlugInCreatorFlare);
    PlugInGalleryScanFolder(*gGalleries[int(PlugInGalleryId::kFlare)], kPlugInFolderId, report);
    gGalleries[int(PlugInGalleryId::kModel)] = std::make_unique<PlugInGallery>(kPlugInKindModel, kPlugInCreatorModel);
    PlugInGalleryScanFolder(*gGalleries[int(PlugInGalleryId::kModel)], kPlugInFolderId, report);
    gGalleries[int(PlugInGalleryId::kProjectFlare)] =
        std::make_unique<PlugInGallery>(kPlugInKindFlare, kPlugInCreatorFlare);
    gGalleries[int(PlugInGalleryId::kProjectModel)] =
        std::make_unique<PlugInGallery>(kPlugInKindModel, kPlugInCreatorModel);
  } catch (const std::exception&) {
    // Nothing half-filled stays listed.
    DestroyPlugInGalleries();
    return false;
  }
  return true;
}

void DestroyPlugInGalleries() {
  for (auto& gallery : gGalleries) gallery.reset();
}

void PlugInResourceFileFor(const Atlas::FS_Locator& location, Atlas::FS_Locator& out) {
  if (location.IsEmpty()) {
    out = location;
    return;
  }
  MakeResourceFileRef(location, out);
}

bool PlugInReadDefaultData(const Atlas::FS_Locator& location, std::uint32_t creator,
                           std::vector<std::uint8_t>& out) {
  out.clear();
  Atlas::FS_Locator resourceFile;
  PlugInResourceFileFor(location, resourceFile);
  if (!Atlas::FS_FileExists(resourceFile)) return false;
  ResourceFileScope scope(resourceFile);
  if (scope.ReferenceNumber() == 0) return false;
  Handle handle = GetResourceInCurrentFile(creator, 1);
  if (!handle) return false;
  out.assign(handle->data, handle->data + GetHandleSize(handle));
  ReleaseResource(handle);
  return true;
}
