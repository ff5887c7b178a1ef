#pragma once
// How a library browser palette lays out its folder's items: a list (picture
// and a label column), a strip (one row or column of cells) or a field (a
// grid).  A viewer is no view: it computes cells inside the palette's content
// rectangle and draws through the palette's context; the palette owns the
// items and their pictures.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;

// The eleven sizes of the arrangements, in the order SetGeometry takes them.
struct NodeViewerGeometry {
  std::int32_t smallCell = 32;       // picture and cell width, small
  std::int32_t largeCell = 64;       // picture and cell width, large
  std::int32_t labelHeight = 32;     // name band under a large picture
  std::int32_t largeTextHeight = 32;  // list label text box, large
  std::int32_t smallTextHeight = 16;  // list label text box, small
  std::int32_t listSmallRow = 18;
  std::int32_t listLargeRow = 66;
  std::int32_t fieldSmallRow = 32;
  std::int32_t fieldLargeRow = 96;
  std::int32_t stripSmallLength = 32;  // cell height of a small vertical strip
  std::int32_t stripLargeLength = 96;  // of a large vertical one, and a large horizontal strip's height
};

// The name an item shows: a three-letter extension dropped, at most 255 bytes.
std::string NodeViewerShownName(std::string_view name);

class TWPaletteNodeViewer {
 public:
  // The content rectangle starts as the palette's (none: empty).
  explicit TWPaletteNodeViewer(const FWWindow* palette);
  virtual ~TWPaletteNodeViewer() = default;
  TWPaletteNodeViewer(const TWPaletteNodeViewer&) = delete;
  TWPaletteNodeViewer& operator=(const TWPaletteNodeViewer&) = delete;

  virtual std::int32_t FirstVisibleItem() const = 0;
  virtual void BeginScrollDrag(FWPoint point);
  // True when the scroll position changed.
  virtual bool ScrollDrag(FWPoint point, bool fast) = 0;
  virtual void EndScrollDrag() {}
  // Makes the position valid for the content and item count; true when it changed.
  virtual bool ClampScroll() = 0;
  virtual bool ResetScroll() = 0;
  // left/top = least width/height, right/bottom = most (32767: unlimited),
  // each with the frame extra (h, v).
  virtual void GetSizeLimits(FWPoint frameExtra, FWRect& limits) const = 0;
  // The content size for three items, as (v = height, h = width).
  virtual FWPoint GetPreferredSize() const = 0;
  virtual void DrawItemPicture(FWDrawContext& dc, const FWRect& cell, const ImageBuffer* picture) const;
  virtual void DrawItem(FWDrawContext& dc, const FWRect& cell, std::string_view name,
                        const ImageBuffer* picture) const = 0;
  virtual void DrawMissingItem(FWDrawContext& dc, const FWRect& cell) const = 0;
  virtual void DrawEmptyCell(FWDrawContext& dc, const FWRect& cell) const = 0;
  virtual FWRect FirstItemRect() = 0;
  virtual void NextItemRect(FWRect& cell) = 0;
  // As NextItemRect; false when the new cell is no whole visible one.
  virtual bool AdvanceItemRect(FWRect& cell) {
    NextItemRect(cell);
    return true;
  }
  // Widens a cell to the item's whole area (picture and label).
  virtual void ItemHitRect(FWRect& cell) const = 0;
  virtual bool ItemAtPoint(FWPoint point, std::int32_t& index) const = 0;
  virtual bool ItemRect(std::int32_t index, FWRect& cell) const = 0;
  // The number of cells to draw, less one.
  virtual std::int32_t VisibleItemCount() const = 0;
  virtual std::int32_t VisibleCellCount() const { return VisibleItemCount(); }
  // Keeps the scroll position in proportion.
  virtual void SetSmall(bool small) = 0;
  bool IsSmall() const { return small_; }

  void SetContentRect(const FWRect& r) { content_ = r; }
  FWRect GetContentRect() const { return content_; }
  void SetGeometry(const NodeViewerGeometry& g) { geometry_ = g; }
  const NodeViewerGeometry& Geometry() const { return geometry_; }
  void SetItemCount(std::int32_t count) { count_ = count < 0 ? 0 : count; }
  std::int32_t ItemCount() const { return count_; }

 protected:
  // The picture (or an erased cell) and its frame; `frame` is what is framed.
  void DrawPicture(FWDrawContext& dc, const FWRect& cell, const ImageBuffer* picture, const FWRect& frame) const;
  // Strip and field: picture, and in large size the name band under it.
  void DrawCellItem(FWDrawContext& dc, const FWRect& cell, std::string_view name, const ImageBuffer* picture) const;
  void DrawCellMissing(FWDrawContext& dc, const FWRect& cell) const;
  void DrawCellEmpty(FWDrawContext& dc, const FWRect& cell) const;
  std::int32_t Cell() const { return small_ ? geometry_.smallCell : geometry_.largeCell; }
  // Remembers the point, the first item and the offsets as the drag's start.
  virtual void StartDrag(FWPoint point) = 0;
  void NoteDragMode(FWPoint point, bool fast);

  FWPoint dragPoint_;
  std::int32_t dragItem_ = 0;

  NodeViewerGeometry geometry_;
  FWRect content_;
  std::int32_t count_ = 0;
  bool small_ = false;

 private:
  bool fastDrag_ = false;
  bool dragMoved_ = false;  // a ScrollDrag came since BeginScrollDrag
};

// The list and the strip: one line of items scrolled by (first item, pixel
// offset into it) along one axis.
class TWPaletteNodeViewerLine : public TWPaletteNodeViewer {
 public:
  std::int32_t FirstVisibleItem() const override { return first_; }
  std::int32_t Offset() const { return offset_; }
  bool ScrollDrag(FWPoint point, bool fast) override;
  bool ClampScroll() override;
  bool ResetScroll() override;
  FWRect FirstItemRect() override;
  void NextItemRect(FWRect& cell) override;
  bool ItemAtPoint(FWPoint point, std::int32_t& index) const override;
  bool ItemRect(std::int32_t index, FWRect& cell) const override;
  std::int32_t VisibleItemCount() const override { return Visible() + 1; }
  void SetSmall(bool small) override;

 protected:
  using TWPaletteNodeViewer::TWPaletteNodeViewer;
  // The cell length along the axis for a size.
  virtual std::int32_t CellLength(bool small) const = 0;
  virtual bool Vertical() const = 0;
  std::int32_t Length() const { return Vertical() ? content_.Height() : content_.Width(); }
  std::int32_t Visible() const { return Length() / CellLength(small_); }
  std::int32_t Along(FWPoint p) const { return Vertical() ? p.v : p.h; }
  std::int32_t Start() const { return Vertical() ? content_.top : content_.left; }
  // (first, offset) made valid, without storing it.
  void Clamp(std::int32_t& first, std::int32_t& offset) const;
  void StartDrag(FWPoint point) override;

  std::int32_t first_ = 0;
  std::int32_t offset_ = 0;
  std::int32_t dragOffset_ = 0;
};

class TWPaletteNodeViewerList : public TWPaletteNodeViewerLine {
 public:
  TWPaletteNodeViewerList(const FWWindow* palette, std::int32_t labelWidth, bool small);
  void GetSizeLimits(FWPoint frameExtra, FWRect& limits) const override;
  FWPoint GetPreferredSize() const override;
  void DrawItem(FWDrawContext& dc, const FWRect& cell, std::string_view name,
                const ImageBuffer* picture) const override;
  void DrawMissingItem(FWDrawContext& dc, const FWRect& cell) const override;
  void DrawEmptyCell(FWDrawContext& dc, const FWRect& cell) const override;
  void ItemHitRect(FWRect& cell) const override;
  std::int32_t LabelWidth() const { return labelWidth_; }

 protected:
  std::int32_t CellLength(bool small) const override {
    return small ? geometry_.listSmallRow : geometry_.listLargeRow;
  }
  bool Vertical() const override { return true; }

 private:
  std::int32_t labelWidth_;
};

class TWPaletteNodeViewerStrip : public TWPaletteNodeViewerLine {
 public:
  TWPaletteNodeViewerStrip(const FWWindow* palette, bool small);
  void SetVertical(bool vertical) { vertical_ = vertical; }
  void GetSizeLimits(FWPoint frameExtra, FWRect& limits) const override;
  FWPoint GetPreferredSize() const override;
  void DrawItemPicture(FWDrawContext& dc, const FWRect& cell, const ImageBuffer* picture) const override;
  void DrawItem(FWDrawContext& dc, const FWRect& cell, std::string_view name,
                const ImageBuffer* picture) const override;
  void DrawMissingItem(FWDrawContext& dc, const FWRect& cell) const override { DrawCellMissing(dc, cell); }
  void DrawEmptyCell(FWDrawContext& dc, const FWRect& cell) const override { DrawCellEmpty(dc, cell); }
  void ItemHitRect(FWRect& cell) const override;
  bool Vertical() const override { return vertical_; }

 protected:
  std::int32_t CellLength(bool small) const override;

 private:
  // The strip's thickness across its axis.
  std::int32_t Thickness() const;
  bool vertical_ = false;
};

class TWPaletteNodeViewerField : public TWPaletteNodeViewer {
 public:
  TWPaletteNodeViewerField(const FWWindow* palette, bool small);
  std::int32_t FirstVisibleItem() const override { return first_; }
  bool ScrollDrag(FWPoint point, bool fast) override;
  bool ClampScroll() override;
  bool ResetScroll() override;
  void GetSizeLimits(FWPoint frameExtra, FWRect& limits) const override;
  FWPoint GetPreferredSize() const override;
  void DrawItemPicture(FWDrawContext& dc, const FWRect& cell, const ImageBuffer* picture) const override;
  void DrawItem(FWDrawContext& dc, const FWRect& cell, std::string_view name,
                const ImageBuffer* picture) const override {
    DrawCellItem(dc, cell, name, picture);
  }
  void DrawMissingItem(FWDrawContext& dc, const FWRect& cell) const override { DrawCellMissing(dc, cell); }
  void DrawEmptyCell(FWDrawContext& dc, const FWRect& cell) const override { DrawCellEmpty(dc, cell); }
  FWRect FirstItemRect() override;
  void NextItemRect(FWRect& cell) override;
  bool AdvanceItemRect(FWRect& cell) override;
  void ItemHitRect(FWRect& cell) const override;
  bool ItemAtPoint(FWPoint point, std::int32_t& index) const override;
  bool ItemRect(std::int32_t index, FWRect& cell) const override;
  std::int32_t VisibleItemCount() const override;
  std::int32_t VisibleCellCount() const override;
  void SetSmall(bool small) override;

  // Whole columns C (at least 1, also in a field narrower than a cell) and
  // partial columns C'.
  std::int32_t Columns() const;
  std::int32_t PartialColumns() const;
  std::int32_t VerticalOffset() const { return vOffset_; }
  std::int32_t HorizontalOffset() const { return hOffset_; }

 private:
  std::int32_t CellWidth() const { return Cell(); }
  std::int32_t RowHeight() const { return small_ ? geometry_.fieldSmallRow : geometry_.fieldLargeRow; }
  std::int32_t RowCount() const;  // rows holding the items
  bool NeedsScrolling() const;
  void Clamp(std::int32_t& first, std::int32_t& vOffset, std::int32_t& hOffset) const;
  void Wrap(FWRect& cell, std::int32_t columns);
  void StartDrag(FWPoint point) override;

  std::int32_t first_ = 0;
  std::int32_t vOffset_ = 0, hOffset_ = 0;
  std::int32_t lastColumns_ = 0;
  std::int32_t dragVOffset_ = 0, dragHOffset_ = 0;
  bool wholeColumns_ = true;
  std::int32_t column_ = 0;
};
