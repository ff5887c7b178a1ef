#pragma once
// The hierarchical list: a tree of row-interface nodes shown as rows of equal
// height, with optional fixed columns (row numbers, first mark, check mark,
// radio mark), expanders, tree lines, icons and texts, two scrollers,
// multiple selection, rubber bands, row dragging and in-place renaming.  The
// view never owns its nodes; it tells its window about every user action
// with a notification kind and a node (kinds below).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/controls/scroller.h"
#include "framework/view.h"

class EditText;
class ListBoxItem;
class DiskImage;

// Notification kinds, readable by the window while it handles the notice.
enum : std::int32_t {
  kOutlineHelp = 0,
  kOutlineChecksChanged = 1,
  kOutlineMarksChanged = 2,
  kOutlineSelectionChanging = 3,
  kOutlineSelectionChanged = 4,
  kOutlineRowsMoved = 5,
  kOutlineActivated = 6,
  kOutlineIconClicked = 7,
  kOutlineRenamed = 8,
};

class FWOutlineView : public FWView {
 public:
  // Option bits: a set bit turns the feature off unless said otherwise.
  enum : std::uint32_t {
    kCompact = 0x1,  // rows 12 high, no icons
    kNoTreeLines = 0x2,
    kNoExpanders = 0x4,
    kNoRadioColumn = 0x8,
    kNoCheckColumn = 0x10,
    kNoMarkColumn = 0x20,
    kNoRowNumbers = 0x40,
    kNoSeparators = 0x80,
    kNoVScroller = 0x100,
    kNoHScroller = 0x200,
    kScrollerLeft = 0x400,  // the vertical scroller on the left
    kNoRubberBand = 0x800,
    kNoRowDrag = 0x1000,
    kNoHelpKey = 0x4000,
    kSingleSelection = 0x10000,
    kNoEditing = 0x20000,
  };
  // Hit parts.
  enum : std::int32_t {
    kHitRowNumber = 0,
    kHitMark = 1,
    kHitCheck = 2,
    kHitRadio = 3,
    kHitExpander = 4,
    kHitIcon = 5,
    kHitText = 6,
    kHitRowArea = 7,
    kHitNothing = 8,
  };
  static constexpr int kMaxPatternDepth = 100;
  static constexpr int kMaxIconSide = 256;

  struct Row {
    FWViewableNode* node = nullptr;
    std::int32_t depth = 0;
    // One character per level above the row: 'T', 'L', 'I' or ' '.
    char pattern[kMaxPatternDepth] = {};
    FWRect icon;
    FWRect text;
    bool selectedWhenDrawn = false;
  };

  FWOutlineView();
  ~FWOutlineView() override;

  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoAutoKey(FWEvent* event) override;
  void SetFrame(const FWRect& frame) override;
  bool DoMouseWithin() override;
  bool DoCut() override;
  bool DoCopy() override;
  bool DoPaste() override;
  bool DoClear() override;
  bool DoSelectAll() override;
  bool DoSelectNone() override;
  bool CanCut() override;
  bool CanCopy() override;
  bool CanPaste() override;
  bool CanClear() override;
  bool CanSelectAll() override;
  bool CanSelectNone() override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "FWOutlineView"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  // Index 0-7 of the shared images; a subclass may supply its own.
  virtual ImageBuffer* GetImage(std::int32_t index);
  virtual void SetImage(std::int32_t index, ImageBuffer* image) { (void)index, (void)image; }

  // --- For the owner.
  void Init(FWWindow* window, const FWRect& frame, std::uint32_t flags);
  void SetRoot(FWViewableNode* node);
  FWViewableNode* GetRoot() const { return root_; }
  void Relayout();
  void InsertNode(FWViewableNode* node, FWViewableNode* sibling, FWViewableNode* parent, bool select, bool edit);
  std::int32_t RevealItem(FWViewableNode* node, bool select);
  void CreateHorizontalScroller();
  void CreateScroller();
  void InvalidateNode(FWViewableNode* node);
  bool HasSelection();
  bool HasSingleSelection();
  std::int32_t GetFirstSelectedIndex();
  ListBoxItem* GetSelectedItem();
  ListBoxItem* GetItem(std::int32_t index);
  std::int32_t IndexOfItem(ListBoxItem* item);
  void SelectItem(std::int32_t index);
  void DeselectItem(std::int32_t index);
  bool ClearSelection();
  // Row numbers show their first two digits.
  static std::string RowNumberText(std::int32_t row);
  std::uint32_t GetFlags() const { return flags_; }
  void SetFlags(std::uint32_t flags) { flags_ = flags; }
  std::int32_t GetNotificationKind() const { return notifyKind_; }
  FWViewableNode* GetNotificationNode() const { return notifyNode_; }
  Scroller* GetHorizontalScroller() const { return hScroller_; }
  Scroller* GetVerticalScroller() const { return vScroller_; }
  EditText* GetEditor() const { return editor_; }
  std::int32_t GetRowCount() const { return rowCount_; }
  std::int32_t GetFirstRow() const { return firstRow_; }
  std::int32_t GetCacheCapacity() const { return std::int32_t(rows_.size()); }
  const Row& CachedRow(std::int32_t slot) const { return rows_[std::size_t(slot)]; }
  void SetBevelledFrame(bool on) { bevelled_ = on; }

  // --- Geometry, in window coordinates.
  FWRect ContentRect() const;
  FWRect HorizontalScrollerRect() const;
  FWRect VerticalScrollerRect() const;
  std::int32_t RowHeight() const { return (flags_ & kCompact) ? 12 : iconHeight_; }
  std::int32_t RowPitch() const { return RowHeight() + 3; }
  std::int32_t RowTop(std::int32_t slot) const;
  // x0 without the fixed columns, xc with them.
  std::int32_t ColumnsRight(bool withColumns = true) const;
  FWRect MarkCellRect(std::int32_t x, std::int32_t rowTop) const;
  FWRect ExpanderRect(std::int32_t rowTop) const;
  FWRect IconRect(std::int32_t rowTop, std::int32_t depth) const;
  FWRect TreeLineRect(std::int32_t rowTop, std::int32_t level) const;
  FWPoint TextOrigin(std::int32_t rowTop, std::int32_t depth) const;

  // --- Rows.
  void ResizeRowCache();
  bool NextRow(const Row* r, Row& s) const;
  bool PrevRow(const Row* r, Row& s) const;
  void RebuildRows();
  void ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw);
  void DrawRows(const FWRect* clip);
  void DrawRow(std::int32_t slot, const FWRect& clip);
  void ToggleExpanded(std::int32_t slot, FWRect& redraw, std::uint16_t modifiers);
  void AnimateExpander(const FWRect& rect, bool expanded);

  // --- Input.
  std::int32_t HitTest(FWPoint point, std::int32_t& slot, FWRect& cell, FWViewableNode*& node);
  void Click(FWPoint point, std::uint16_t modifiers);
  void ClickRow(FWPoint point, std::uint16_t modifiers, std::int32_t slot);
  bool TrackExpander(FWPoint point, std::int32_t slot);
  void TrackMark(std::int32_t slot, std::int32_t column, const FWRect& cell, FWPoint point, std::uint16_t modifiers);
  void ClickMark(std::int32_t slot, std::int32_t column, const FWRect& cell, std::uint16_t modifiers);
  bool GetMarkState(std::int32_t slot, std::int32_t column, bool& enabled);
  void RubberBand(FWPoint point, std::uint16_t modifiers);
  bool UpdateBand(const FWRect& oldBand, const FWRect& newBand);
  bool DragRows(FWPoint point, std::uint16_t modifiers);
  // Into: the dragged nodes become the target's first children; else they
  // follow it.  The nodes are placed in the order given.
  void PerformDrop(std::int32_t slot, bool into, const std::vector<FWViewableNode*>& dragged);
  bool SetRowsSelected(std::int32_t first, std::int32_t last, bool state,
                       std::vector<FWViewableNode*>* changed = nullptr);
  void DeselectAll();
  void SelectAllVisible();
  void Navigate(std::uint8_t key);
  bool NeedsAutoScroll(FWPoint point, const FWRect& content) const;
  void AutoScroll(FWPoint point, const FWRect& content, std::int32_t& dh, std::int32_t& dv);
  void HandScroll(FWPoint point);
  bool BeginEdit();
  void EndEdit(bool store);

 protected:
  // Stores the kind and node for the window to read during the notice.
  void Notify(std::int32_t kind, FWViewableNode* node);
  // Drops every reference to a node about to be deleted; an open editor on
  // it closes without storing.
  void ForgetNode(FWViewableNode* node);
  FWDrawContext* Context() const { return context_; }

 private:
  class ContextScope;
  std::int32_t RowOrigin() const;
  std::int32_t SlotOf(const FWViewableNode* node) const;
  void ScrollersMoved(std::int32_t dh, std::int32_t dv);
  void MarkDocumentChanged();
  void InvalidateRect(const FWRect& rect);
  void DrawShared(std::int32_t index, const FWRect& rect);
  void DrawImageInto(ImageBuffer* image, const FWRect& rect);
  bool InDraggedTree(FWViewableNode* node, const std::set<FWViewableNode*>& dragged) const;
  bool ScrollerShown(const Scroller* s, std::uint32_t hiddenFlag) const { return s && !(flags_ & hiddenFlag); }
  void ScrollTo(std::int32_t dh, std::int32_t dv);

  FWDrawContext* context_ = nullptr;
  std::uint32_t flags_ = 0;
  std::int16_t iconHeight_ = 16;
  std::int16_t iconWidth_ = 16;
  FWViewableNode* lastClicked_ = nullptr;
  std::int32_t notifyKind_ = 0;
  FWViewableNode* notifyNode_ = nullptr;
  FWColor selectionA_ = FWColor::RGB(0, 0, 0, 255);
  FWColor selectionB_ = FWColor::RGB(255, 255, 255, 255);
  std::uint32_t lastClickTime_ = 0;
  FWViewableNode* root_ = nullptr;
  std::vector<Row> rows_;
  std::int32_t rowCount_ = 0;
  std::int32_t firstRow_ = 0;
  std::int32_t widest_ = 0;
  Scroller* hScroller_ = nullptr;
  Scroller* vScroller_ = nullptr;
  EditText* editor_ = nullptr;
  FWViewableNode* editedNode_ = nullptr;
  // Counts nodes forgotten: a change tells a click that its row went.
  std::uint32_t removals_ = 0;
  bool bevelled_ = true;
};

inline constexpr std::uint8_t kOutlineViewRecordVersion = 1;
