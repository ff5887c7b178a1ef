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

#include "animator/palettes/library_browser.h"
#include "animator/palettes/node_viewer.h"
#include "animator/palettes/tw_palette.h"
#include "base/files/fs_locator.h"
#include "framework/drop_areas.h"

class DiskImage;
class ImageBuffer;
class TWPaletteMaterials;

inline constexpr std::int32_t kMaterialsPaletteKind = 1008;
inline constexpr std::int32_t kMaterialsSecondaryKind = 10000;
inline constexpr std::int32_t kLibraryViewMenu = 225;

// The arrangements of a library palette's items.
enum LibraryArrangement : std::int32_t { kArrangeList = 0, kArrangeField = 1, kArrangeStrip = 2 };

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

class TWPaletteMaterials : public TWPalette {
 public:
  TWPaletteMaterials();
  // A secondary window on a folder.
  TWPaletteMaterials(std::int32_t kind, std::int32_t arrangement, bool small, const Atlas::FS_Locator& folder);
  ~TWPaletteMaterials() override;

  void Setup(std::int32_t arrangement, bool small);
  void SetFolder(const Atlas::FS_Locator& folder);
  // Frees the list: the next idle pass builds it again.
  void Invalidate();
  void Scan();
  bool ListIsCurrent();
  void UpdateDropTargets();
  void ApplySizeLimits();
  void ChangeArrangement(std::int32_t arrangement, bool small);
  void ChangeSize(bool small);
  void OpenItem(std::int32_t index, bool inNewWindow);
  void DragItem(FWEvent* event, std::int32_t index);
  // A 'MAS%' drop on a cell (item or none).
  void DropMaterial(const BrowserItem* target, FWDragBundle* bundle);

  bool Resized() override;
  bool PlacementChanged() override;
  void Draw(FWEvent* event, FWDrawContext* context) override;
  bool DoMouseDown(FWEvent* event) override;
  bool DoContextClick(FWEvent* event) override;
  void DoIdle() override;
  void Relayout() override;
  void Refresh() override;
  void ResetLayout() override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool FolderHasFiles() override;

  const Atlas::FS_Locator& Folder() const { return folder_; }
  bool ListBuilt() const { return listBuilt_; }
  std::int32_t ItemCount() const { return std::int32_t(items_.size()); }
  const BrowserItem& Item(std::int32_t i) const { return items_[std::size_t(i)]; }
  TWPaletteNodeViewer* Viewer() const { return viewer_.get(); }
  std::int32_t Arrangement() const { return arrangement_; }
  bool Dropping() const { return dropping_; }
  const std::vector<std::unique_ptr<PaletteMatDragDrop>>& DropTargets() const { return targets_; }
  // The frame's extra size: (v, h).
  FWPoint FrameExtra() const;

 private:
  void Construct(std::int32_t arrangement, bool small);
  std::unique_ptr<TWPaletteNodeViewer> MakeViewer(std::int32_t arrangement, bool small);
  void DrawAll(FWDrawContext& dc);
  void DrawOne(FWDrawContext& dc, std::int32_t index, const FWRect& cell);
  void MakePicture(BrowserItem& item);
  void Announce(const Atlas::FS_Locator& entry);
  LibraryListing List(bool announce);
  void ScrollByDragging(FWEvent* event);
  bool IsRoot() const;

  std::int32_t arrangement_ = kArrangeField;
  std::unique_ptr<TWPaletteNodeViewer> viewer_;
  std::vector<std::unique_ptr<PaletteMatDragDrop>> targets_;
  Atlas::FS_Locator folder_;
  bool listBuilt_ = false;
  std::vector<BrowserItem> items_;
  std::int32_t lastClickTime_ = 0;
  std::int32_t lastClickItem_ = -1;
  std::uint32_t nextCheck_ = 0;
  bool dropping_ = false;
  bool showScanProgress_ = true;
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
