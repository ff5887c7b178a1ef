#pragma once
// The window side the library palettes share: the node viewer of the chosen
// arrangement, the window's size and place for it, the view menu, scrolling
// by dragging, the double-click test and the scan's progress.
#include <cstdint>
#include <memory>

#include "animator/palettes/library_browser.h"
#include "animator/palettes/node_viewer.h"
#include "animator/palettes/tw_palette.h"
#include "base/files/fs_locator.h"

class FWDrawContext;
struct FWEvent;

inline constexpr std::int32_t kLibraryViewMenu = 225;

// The arrangements of a library palette's items.
enum LibraryArrangement : std::int32_t { kArrangeList = 0, kArrangeField = 1, kArrangeStrip = 2 };

// A browser palette's program-wide view preference.
struct LibraryViewPreference {
  std::int32_t arrangement;
  bool small;
  void Get(std::int32_t& a, bool& s) const { a = arrangement, s = small; }
  void Set(std::int32_t a, bool s);
};

// The previous press on an area's items: a press on the same item within
// the double-click time is its second.
struct LibraryClickMemory {
  std::uint32_t lastTime = 0;
  std::int32_t lastIndex = -1;
  // Remembers the press; true when it is the second on the item.
  bool IsSecond(std::int32_t index);
};

// "Scanning: " and the entry's name over an erased area, on one line or
// (a narrow list, a palette's whole content) on two.
void DrawScanningStatus(FWDrawContext& dc, const FWRect& area, const Atlas::FS_Locator& entry, bool twoLines);

class TWLibraryPalette : public TWPalette {
 public:
  // `rootFolder` names the library's root among the named folders,
  // `titleEntry` the title list's entry at the root.
  TWLibraryPalette(std::int32_t kind, std::int32_t rootFolder, std::int16_t titleEntry);

  void ApplySizeLimits();
  // Replaces the viewer (a new strip starts horizontal).
  void ChangeArrangement(std::int32_t arrangement, bool small);
  // The same viewer at the other size; a strip keeps its length.
  void ChangeSize(bool small);
  void UpdateTitle();
  // A preference's arrangement replaces the viewer; the same arrangement
  // only takes its size.
  void ApplyViewPreference(const LibraryViewPreference& preference);
  bool ViewState(std::int32_t& arrangement, bool& small) const override;
  // As a preference, but a strip read from a project stands the way its
  // content rectangle is longer.
  void ReadViewState(std::int32_t arrangement, bool small) override;

  bool Resized() override;
  bool PlacementChanged() override;
  // The items (or, before the list is built, an erased content area).
  void Draw(FWEvent* event, FWDrawContext* context) override;
  bool DoContextClick(FWEvent* event) override;
  // Space held: scrolls by dragging; on an item's cell: PressItem.
  bool DoMouseDown(FWEvent* event) override;
  void Relayout() override;
  void Refresh() override { InvalidateRect(nullptr); }
  void ResetLayout() override;

  const Atlas::FS_Locator& Folder() const { return folder_; }
  Atlas::FS_Locator Root() const;
  bool IsRoot() const;
  TWPaletteNodeViewer* Viewer() const { return viewer_.get(); }
  std::int32_t Arrangement() const { return arrangement_; }
  bool ListBuilt() const { return listBuilt_; }
  virtual std::int32_t ItemCount() const = 0;
  // The frame's extra size: (v, h).
  FWPoint FrameExtra() const;

 protected:
  // Title, viewer, size limits and place (from the constructor).
  void Setup(std::int32_t arrangement, bool small);
  // After the viewer's content rectangle or scroll position changed.
  virtual void LayoutChanged() {}
  // Item `index` (past the end: an empty cell) in its cell.
  virtual void DrawOne(FWDrawContext& dc, std::int32_t index, const FWRect& cell) = 0;
  void DrawAll(FWDrawContext& dc);
  // "Scanning: " and the entry, drawn over the content while a scan runs.
  void Announce(const Atlas::FS_Locator& entry);
  // The item whose cell holds the point strictly inside.
  bool HitItem(FWPoint point, std::int32_t& index, FWRect& cell) const;
  // Remembers the press; true when it is the second on the item within
  // the double-click time.
  bool NoteClick(std::int32_t index);
  void ScrollByDragging(FWEvent* event);
  // A press strictly inside the item's cell.
  virtual bool PressItem(FWEvent* event, std::int32_t index, const FWRect& cell, bool doubleClick) = 0;

  std::int32_t arrangement_ = kArrangeField;
  std::unique_ptr<TWPaletteNodeViewer> viewer_;
  Atlas::FS_Locator folder_;
  bool listBuilt_ = false;
  bool showScanProgress_ = true;
  std::uint32_t nextCheck_ = 0;

 private:
  std::unique_ptr<TWPaletteNodeViewer> MakeViewer(std::int32_t arrangement, bool small);
  std::int32_t rootFolder_;
  std::int16_t titleEntry_;
  LibraryClickMemory clicks_;
};
