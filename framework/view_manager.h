#pragma once
// A window's view manager: its view tree (a root with the window's content
// underneath), the tab order and the keyboard focus, hit testing, the choice
// of the view an input event goes to, drawing the tree, and building the
// tree from a 'WINT' layout of the resource file.

#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "framework/dep_reference.h"
#include "framework/dependable.h"
#include "framework/fw_list.h"

class FWDrawContext;
class FWView;
class FWWindow;
struct FWEvent;

class FWViewMngr : public Dependable {
 public:
  explicit FWViewMngr(FWWindow* window);
  // Deletes the tree, sub-views first.
  ~FWViewMngr() override;

  // Closing by itself: every view of the tree announces its own closing and
  // the window is dropped; closing of the window drops the window.
  bool Update(Dependable* sender, std::int32_t message) override;

  // A new empty tree: a root attached to the window with the window's
  // content rectangle as frame; id counter and layout id 1000.
  bool NewViewTree();
  // The tree of the 'WINT' layout; false when there is none, the old tree
  // kept.  A damaged layout throws FWReadFailedException after deleting the
  // views read, leaving an empty tree (NewViewTree).
  bool LoadFromResource(std::int32_t layoutId);

  FWView* GetViewTree() const { return root_; }
  // Puts a view last in the tree, which owns it from then on; a window
  // without a tree gets its empty one first, so the view is never lost.
  void AddToTree(FWView* view);
  template <class T>
  T* AddView(T* view) {
    AddToTree(view);
    return view;
  }
  FWView* GetFocusView() const { return focus_; }
  FWWindow* GetWindow() const { return window_.Get(); }
  std::int32_t GetLayoutId() const { return layoutId_; }

  // The focus moves; the old focus and the new one are told, and so is the
  // window.
  void SetFocusView(FWView* view);
  // The focus ends when it is no longer on screen.
  void CheckFocus();
  // The view an input event goes to, none for none (see view_manager.cpp).
  FWView* GetEventTarget(FWEvent* event);
  // The deepest view at a point of the window (window units) that takes
  // clicks; the root is never the answer.
  FWView* FindViewAt(FWPoint point, bool includeDisabled) const;
  FWView* FindViewById(std::int32_t id) const;
  // Dims or undims a view (the given one, else the one with the id).
  void SetViewDisabled(std::int32_t id, bool disabled, FWView* view = nullptr);
  FWView* GetDefaultView();
  FWView* GetCancelView();

  void Draw(FWDrawContext* context);
  void DrawTree(FWDrawContext* context, FWView* from);
  void DrawDimmedTree(FWDrawContext* context, FWView* from);
  void DrawSelectionMarks(FWDrawContext* context, FWView* view, bool useBlack);

  void ShowTree();
  void HideTree();
  // Deletes every view under the root; the root stays.
  void DeleteTree();
  // Moves every view, root included, by the layout offset.
  void OffsetViews();
  // Stable sort of the tab list by tab index.
  void SortTabOrder();

  std::int32_t GetIdCounter() const { return idCounter_; }
  std::int32_t NextItemId() { return ++idCounter_; }
  bool RoutesEvents() const { return routesEvents_; }
  void SetRoutesEvents(bool on) { routesEvents_ = on; }
  FWPoint GetLayoutOffset() const { return layoutOffset_; }
  void SetLayoutOffset(FWPoint offset) { layoutOffset_ = offset; }

  // Edit commands go to the focused view: 1 when it takes (or allows) the
  // command, 0 without a focus or when it refuses.
  std::int32_t DoCut();
  std::int32_t DoCopy();
  std::int32_t DoPaste();
  std::int32_t DoClear();
  std::int32_t DoSelectAll();
  std::int32_t DoSelectNone();
  std::int32_t CanCut();
  std::int32_t CanCopy();
  std::int32_t CanPaste();
  std::int32_t CanClear();
  std::int32_t CanSelectAll();
  std::int32_t CanSelectNone();

  // For views: the tab list, and what a deleted view must leave.
  FWList<FWView>& TabList() { return tabList_; }
  void AddToTabList(FWView* view);
  void ForgetView(FWView* view);
  // Sets the default (or cancel) mark on the view only.
  void MarkOnly(FWView* view, bool isDefault);

 private:
  void DeleteRoot();
  // Steps through the tab list from a node to the next view that may take
  // the focus; none when the walk comes back to where it started.
  FWView* NextEligible(ListNode<FWView>* from, bool backwards, bool testFirst) const;
  // After the references of a layout are resolved: keeps what forms a tree
  // under the root, deleting the rest.
  void SettleTree(std::vector<FWView*>& read);
  void FitWindowToTree(bool treeExisted);

  DepReference<FWWindow> window_;
  FWView* default_ = nullptr;
  FWView* cancel_ = nullptr;
  FWList<FWView> tabList_{true};
  std::int32_t idCounter_ = 0;
  FWView* root_ = nullptr;
  FWView* focus_ = nullptr;
  std::int32_t layoutId_ = 0;
  bool routesEvents_ = true;
  bool focusOnFirstDraw_ = true;
  FWPoint layoutOffset_;
};

// The window whose layout is being read, or null: views read from a layout
// attach to it.
FWWindow* FWGetLoadingWindow();

class DiskImage;
// One of the images shared while a view manager lives ('argb' 17, the
// fallback picture; 5008, the check mark; ...); null when it is not among
// them or missing, or when no view manager lives.
DiskImage* FWGetSharedImage(std::int32_t id, std::uint32_t kind);
