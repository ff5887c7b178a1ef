#pragma once
// The materials palette: a browser of one folder of the material library.
// Material files show their stored preview, sub-folders and the way back to
// the parent fixed pictures; materials are dragged out onto groups and
// material dialogs ('MAT%'), and the material dialog's material is dropped
// in ('MAS%') to be stored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/palettes/library_palette.h"
#include "base/files/fs_locator.h"
#include "framework/drop_areas.h"

class DiskImage;
class ImageBuffer;
class TWPaletteMaterials;

inline constexpr std::int32_t kMaterialsPaletteKind = 1008;
inline constexpr std::int32_t kMaterialsSecondaryKind = 10000;

struct BrowserItem {
  std::unique_ptr<ImageBuffer> picture;  // none until the idle work made it
  Atlas::FS_Locator locator;             // the file, the sub-folder or the parent
  bool isMaterialFile = false;
  bool isParentEntry = false;
};

// A drop area over one visible cell of the palette.
class PaletteMatDragDrop final : public FWDragReceiver {
 public:
  explicit PaletteMatDragDrop(TWPaletteMaterials& palette) : palette_(palette) {}
  ~PaletteMatDragDrop() override;
  void Place(const BrowserItem* item, const FWRect& cell, const FWRect& highlight);
  void DragEnter(FWPoint point, FWDragBundle* bundle) override;
  void DragLeave(FWPoint point, FWDragBundle* bundle) override;
  void Drop(FWDragBundle* bundle) override;
  const BrowserItem* Item() const { return item_; }

 private:
  void ToggleHighlight(FWDragBundle* bundle);
  TWPaletteMaterials& palette_;
  const BrowserItem* item_ = nullptr;
  FWRect cell_, highlight_;
};

// Storing a dropped material: what came of it.
enum class MaterialStoreResult { kStored, kCancelled, kRefusedName, kDeclined, kFailed };
// Asks for the name (proposed, cut to 30 less the extension's length) and
// copies the dragged file into the folder under it.  A name that would
// leave the folder ('/', "..") is refused; an existing file is replaced only
// when the user agrees, and only by a complete copy (a failed copy leaves
// it).  The dragged file goes once a name was given.
MaterialStoreResult StoreDroppedMaterial(const Atlas::FS_Locator& dragged, const Atlas::FS_Locator& folder,
                                         const std::string& proposed);
// The longest name a file of that type may get in the library.
std::int32_t MaterialNameLimit(std::uint32_t fileType);

class TWPaletteMaterials : public TWLibraryPalette {
 public:
  TWPaletteMaterials();
  // A secondary window on a folder.
  TWPaletteMaterials(std::int32_t kind, std::int32_t arrangement, bool small, const Atlas::FS_Locator& folder);
  ~TWPaletteMaterials() override;

  void SetFolder(const Atlas::FS_Locator& folder);
  // Frees the list: the next idle pass builds it again.
  void Invalidate();
  void Scan();
  bool ListIsCurrent();
  void UpdateDropTargets();
  void OpenItem(std::int32_t index, bool inNewWindow);
  void DragItem(FWEvent* event, std::int32_t index);
  // A 'MAS%' drop on a cell (item or none).
  void DropMaterial(const BrowserItem* target, FWDragBundle* bundle);

  void DoIdle() override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool FolderHasFiles() override;

  std::int32_t ItemCount() const override { return std::int32_t(items_.size()); }
  const BrowserItem& Item(std::int32_t i) const { return items_[std::size_t(i)]; }
  bool Dropping() const { return dropping_; }
  const std::vector<std::unique_ptr<PaletteMatDragDrop>>& DropTargets() const { return targets_; }

 protected:
  bool PressItem(FWEvent* event, std::int32_t index, const FWRect& cell, bool doubleClick) override;
  void LayoutChanged() override { UpdateDropTargets(); }
  void DrawOne(FWDrawContext& dc, std::int32_t index, const FWRect& cell) override;

 private:
  void Construct(std::int32_t arrangement, bool small);
  void MakePicture(BrowserItem& item);
  LibraryListing List(bool announce);

  std::vector<std::unique_ptr<PaletteMatDragDrop>> targets_;
  std::vector<BrowserItem> items_;
  bool dropping_ = false;
  DiskImage* parentPicture_ = nullptr;
  DiskImage* folderPicture_ = nullptr;
  std::int32_t loading_ = 0;
};

TWPaletteMaterials* MaterialsPaletteCreate();
TWPaletteMaterials* GetMaterialsPalette();
void PaletteMaterialsInvalidateAll();
bool PaletteMaterialsLibraryHasContent();
void PaletteMaterialsGetViewPreference(std::int32_t& arrangement, bool& small);
void PaletteMaterialsSetViewPreference(std::int32_t arrangement, bool small);
void PaletteMaterialsResetViewPreference();
void PaletteMaterialsRebuild();
void PaletteMaterialsGetState(std::int32_t& arrangement, bool& small);
void PaletteMaterialsRead(std::int32_t arrangement, bool small);
