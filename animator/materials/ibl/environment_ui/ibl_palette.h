#pragma once
// The IBL palette: a floating browser of one folder of image-based-lighting
// presets.  Cell 0 stands for the folder itself (and leads up to its
// parent), one cell follows for every subfolder: the icon and name of the
// preset it holds, or a folder picture.  A double click loads a preset or
// browses into a folder; the context menu (227) lays the cells out as a
// list, a field of large cells or a strip along the screen's edge.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/palettes/library_palette.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_locator.h"

class CFileIBL;
class DiskImage;
class ImageBuffer;

inline constexpr std::int32_t kIBLPaletteKind = 1011;
inline constexpr std::int32_t kIBLViewMenu = 227;
inline constexpr std::int32_t kIBLPresetPicture = 4002;
// Larger pictures than the library browsers': 128 for a large cell, in
// field rows 160 apart.
inline constexpr NodeViewerGeometry kIBLPaletteGeometry{32, 128, 32, 32, 16, 18, 130, 32, 160, 32, 160};

struct IBLPaletteItem {
  IBLPaletteItem();
  ~IBLPaletteItem();
  // The folder's first preset, its icon and its file's stamp.
  void SetLocation(const Atlas::FS_Locator& folder);
  // The preset file's stamp; empty without a preset or when the file went.
  Atlas::FS_FileStamp FileStamp() const;
  // The folder's last component, "<Unknown>" for none.
  std::string Name() const;

  std::unique_ptr<ImageBuffer> icon;
  Atlas::FS_Locator location;
  std::unique_ptr<CFileIBL> preset;
  Atlas::FS_FileStamp stamp;
};

// Folder cells first, then preset cells, each by name with ASCII letters
// taken in lower case and the other bytes as they are.
bool IBLPaletteItemLess(const IBLPaletteItem& a, const IBLPaletteItem& b);

class TWPaletteIBL : public TWLibraryPalette {
 public:
  TWPaletteIBL();
  ~TWPaletteIBL() override;

  void BrowseFolder(const Atlas::FS_Locator& folder);
  void Refresh() override;
  void OpenItem(std::int32_t index);
  void SetRoot(const Atlas::FS_Locator& folder);
  void ScanFolder();
  void ClearItems();
  void SetTitleFromFolder();
  // A view-menu choice (1 list, 2 field, 3 strip); the current one changes
  // nothing.
  void ChooseViewMode(std::int32_t choice);
  bool DoContextClick(FWEvent* event) override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  std::int32_t ItemCount() const override { return std::int32_t(cells_.size()); }
  const std::vector<std::unique_ptr<IBLPaletteItem>>& Cells() const { return cells_; }

 protected:
  void DrawOne(FWDrawContext& dc, std::int32_t index, const FWRect& cell) override;
  bool PressItem(FWEvent* event, std::int32_t index, const FWRect& cell, bool doubleClick) override;

 private:
  void UseViewMode(std::int32_t mode);
  void SortCells();
  void CellsChanged();

  std::vector<std::unique_ptr<IBLPaletteItem>> cells_;
  DiskImage* parentPicture_ = nullptr;
  DiskImage* folderPicture_ = nullptr;
  DiskImage* presetPicture_ = nullptr;
};

// Made by the start-up with the other palettes; null until then.
TWPaletteIBL* IBLPalette();
TWPaletteIBL* CreateIBLPalette();
// Start-up line and the preset browser slot.
void IBLPalette_Install();
