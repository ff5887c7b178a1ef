#pragma once
// The flat list: an outline view whose rows are items the list box owns,
// every one a top-level row.  With a drop handler it also takes part in
// drag and drop between controls.
#include <array>
#include <cstdint>

#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/drop_areas.h"

class ListBox;
class FWDragBundle;

// What an owner decides about drags over its list box and from it.
class ListBoxDrop {
 public:
  virtual ~ListBoxDrop() = default;
  virtual bool CanAccept(FWDragBundle* bundle) = 0;
  virtual void Drop(FWDragBundle* bundle, ListBox* list) = 0;
  // An Alt-click on the list: starts a drag; the answer is the click's.
  virtual bool StartDrag(FWEvent* event, ListBox* list) = 0;
};

class ListBox : public FWOutlineView, public FWDragReceiver {
 public:
  ListBox() = default;
  ~ListBox() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  void SetFrame(const FWRect& frame) override;
  void SetVisible(bool visible) override;
  void ParentVisibilityChanged() override;
  void GetClassName(FWString& name) const override { name = "ListBox"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;
  ImageBuffer* GetImage(std::int32_t index) override;
  void SetImage(std::int32_t index, ImageBuffer* image) override;
  void DragEnter(FWPoint point, FWDragBundle* bundle) override;
  void DragLeave(FWPoint point, FWDragBundle* bundle) override;
  void Drop(FWDragBundle* bundle) override;

  virtual void Init(FWWindow* window, const FWRect& frame);
  ListBoxItem* AddItem(const FWString& text, std::int32_t id, ImageBuffer* icon);
  // The caller's item, made with this list box's item list as owner; the
  // list box owns it from now on.
  void AddItemObject(ListBoxItem* item);
  // Index 0 puts the item first, an index below the count after the item
  // before it; any other index appends.
  ListBoxItem* InsertItem(std::int32_t index, std::int32_t id, const FWString& text, ImageBuffer* icon);
  void RemoveItem(std::int32_t index);
  void RemoveAllItems();
  void SetDropHandler(ListBoxDrop* handler);
  ListBoxDrop* GetDropHandler() const { return dropHandler_; }
  FWList<ListBoxItem>& Items() { return items_; }

 private:
  bool TakesDrops() const { return IsVisible() && IsShown(); }
  void UpdateDropArea();
  void RootFromList();
  void ToggleFeedback(FWDragBundle* bundle);

  FWList<ListBoxItem> items_;
  std::array<ImageBuffer*, 8> images_{};
  ListBoxDrop* dropHandler_ = nullptr;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kListBoxRecordVersion = 1;

// Whether the list box of the item id (or the view given) has a selected
// row; false for a view of another class.
bool FWGetListBoxHasSelection(FWWindow* window, std::int32_t itemId, FWView* view = nullptr);
