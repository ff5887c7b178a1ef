#pragma once
// The view: the rectangular element of every window (controls, containers,
// lists, previews, the root of a window's content).  Views form a tree per
// window, owned by the window's view manager; a view draws itself, takes the
// mouse and key events the manager routes to it, reports its use to its
// command target (normally its window), may take the keyboard focus in tab
// order, carries a help text for hover help, and is read from and written to
// window layouts through a serial stream.
//
// Geometry is in interface units.  A view's frame is in its window's content
// coordinates shifted by the content offsets of the views enclosing it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/files/serial_stream.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/dependable.h"
#include "framework/event_handler.h"
#include "framework/fw_list.h"
#include "framework/tree_node.h"
#include "framework/viewable_node.h"

class FWDrawContext;
class FWView;
class FWWindow;

// An object attached to a view; the view lets go of it by its release
// operation when it is deleted.
class FWViewAttachment {
 public:
  virtual void Release() = 0;
  // The view's action: run when the user changed the view's value, before
  // the command target hears of it.
  virtual void Perform(FWView* view) { (void)view; }

 protected:
  ~FWViewAttachment() = default;
};

// A tree node that is also something others depend on.
template <class T>
class DependableTreeNode : public TreeNode<T>, public virtual Dependable {};

class FWView : public FWEventHandler,
               public DependableTreeNode<FWView>,
               public FWViewableNode,
               public SerialObject {
 public:
  FWView();
  // Deletes the view's sub-views, leaves its tree, its window's tab list,
  // focus, remembered default and cancel views and pending control notice.
  ~FWView() override;

  // --- Event handling: mouse and key events go to the event delegate.
  bool DoMouseDown(FWEvent* event) override;
  bool DoMouseUp(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoAutoKey(FWEvent* event) override;
  bool DoKeyUp(FWEvent* event) override;
  // Tells the command target; true.
  bool DoContextClick(FWEvent* event) override;
  // The window: the chain goes from a view straight to its window.  The
  // event's local point becomes the window's.
  FWEventHandler* GetNextHandler(FWEvent* event) override;

  // --- The view's own operations.
  // Attaches the view to a window.  Outside a layout load the view takes
  // its tab index and item id from the window's view manager.
  virtual void SetWindow(FWWindow* window);
  // A copy moved by an offset, for a layout editor; none by default.
  virtual FWView* Duplicate(FWPoint offset);
  virtual FWRect GetFrame() const { return frame_; }
  virtual void SetFrame(const FWRect& frame) { frame_ = frame; }
  // Changes the view's own shown flag and tells the direct children; no
  // invalidation.
  virtual void SetVisible(bool visible);
  virtual bool IsVisible() const { return shown_; }
  virtual void ParentVisibilityChanged();
  virtual void SetDisabled(bool disabled) { disabled_ = disabled; }
  virtual void ResetValue() {}
  // Strictly inside the frame: a point on an edge is outside.
  virtual bool ContainsPoint(FWPoint point) const { return frame_.Contains(point); }
  virtual void SetEventDelegate(FWEventHandler* handler) { delegate_ = handler; }
  virtual FWEventHandler* GetEventDelegate() const { return delegate_; }
  // Told when the view gains or loses the keyboard focus.
  virtual bool SetFocused(bool) { return false; }
  virtual bool DoMouseEnter() { return false; }
  virtual bool DoMouseWithin() { return false; }
  // Puts the arrow back; true.
  virtual bool DoMouseLeave();
  // The mouse rested over the view: shows its help text; true.
  virtual bool ShowHelp();
  using FWEventHandler::DoMouseMoved;
  virtual bool DoMouseMoved() { return false; }
  virtual bool DoCut() { return false; }
  virtual bool DoCopy() { return false; }
  virtual bool DoPaste() { return false; }
  virtual bool DoClear() { return false; }
  virtual bool DoSelectAll() { return false; }
  virtual bool DoSelectNone() { return false; }
  virtual bool CanCut() { return false; }
  virtual bool CanCopy() { return false; }
  virtual bool CanPaste() { return false; }
  virtual bool CanClear() { return false; }
  virtual bool CanSelectAll() { return false; }
  virtual bool CanSelectNone() { return false; }
  // Shows a control pressed for a moment when the keyboard triggers it.
  virtual void Flash() {}
  // Appends source lines that would rebuild the view; each view is named by
  // its object number.
  virtual void PrintConstructionCode(std::string& out) { (void)out; }
  // Called on every view of a window after its root got a new frame.
  virtual void RootFrameChanged() {}
  // A view with its user flag set is drawn by its window (DrawUserView).
  virtual void Draw(FWDrawContext* context);
  // The class name layouts create the view by.
  virtual void GetClassName(FWString& name) const { name = "FWView"; }
  // The view's record in a layout (see view.cpp).
  virtual void ReadFrom(SerialStream& stream);
  virtual void ResolveReferences(SerialStream& stream);
  virtual void WriteTo(SerialStream& stream);
  virtual std::int32_t GetControlKind(std::int32_t n) const { return n; }
  // The rectangle that clips the enclosed views.
  virtual FWRect GetDrawFrame() const { return GetFrame(); }
  virtual bool IsContainer() const { return false; }
  virtual bool IsBranching() const { return false; }
  // Hit testing may answer the view.
  virtual bool AcceptsClicks() const { return true; }
  // The view takes clicks before its sub-views.
  virtual bool TakesChildClicks() const { return false; }

  // --- Tree links, as rows of an outline too.
  FWView* GetParent() const override { return TreeNode<FWView>::GetParent(); }
  FWViewableNode* GetNextSibling() const override { return NextPeer(); }
  FWViewableNode* GetPrevSibling() const override { return PrevPeer(); }
  FWViewableNode* GetFirstChild() const override { return FirstChild(); }
  // "FWView"; classes give their own.
  const FWString& GetText() override;

  // --- State.
  void SetDrawImmediate(bool on) { drawImmediate_ = on; }
  bool GetDrawImmediate() const { return drawImmediate_; }
  bool IsDisabled() const { return disabled_; }
  void SetUserFlag(std::uint8_t flag) { userFlag_ = flag; }
  std::uint8_t GetUserFlag() const { return userFlag_; }
  void SetItemId(std::int32_t id) { itemId_ = id; }
  std::int32_t GetItemId() const { return itemId_; }
  FWWindow* GetWindow() const { return window_; }
  FWPoint GetContentOffset() const { return contentOffset_; }
  void SetContentOffset(FWPoint offset) { contentOffset_ = offset; }
  bool IsDefault() const { return isDefault_; }
  bool IsCancel() const { return isCancel_; }
  bool IsEditorSelected() const { return editorSelected_; }
  void SetEditorSelected(bool on) { editorSelected_ = on; }
  const FWString& GetLabel() const { return label_; }
  void SetLabel(const FWString& text) { label_ = text; }
  FWString& SpareText() { return spare_; }
  // The hover-help text; empty for none.
  void SetHelpText(const FWString& text);
  const FWString* GetHelpText() const { return help_.get(); }
  void SetAttachment(FWViewAttachment* attachment) { attachment_ = attachment; }
  FWViewAttachment* GetAttachment() const { return attachment_; }
  bool IsFocusable() const { return focusable_; }
  std::int32_t GetTabIndex() const { return tabIndex_; }
  void SetTabIndex(std::int32_t index) { tabIndex_ = index; }
  ListNode<FWView>& TabLink() { return tabLink_; }
  // The view's number in the serial pass that numbered it last.
  std::int32_t GetObjectNumber() const { return serialIndex; }

  // Pass the view's use to the command target; false without one.
  bool NotifyControl(std::int32_t value);
  bool NotifyControlTracking(FWView* view, FWEvent* event);
  bool NotifyControlHit(FWView* view, FWEvent* event);
  // Runs the attached action object, when there is one.
  void PerformAction() {
    if (attachment_) attachment_->Perform(this);
  }

  // The sum of the content offsets of the enclosing views.
  FWPoint GetContentOrigin() const;
  // The window's content rectangle within the draw frames of the enclosing
  // views, in window coordinates.
  FWRect GetClipRect() const;
  FWPoint WindowToLocal(FWPoint point) const;
  FWPoint LocalToWindow(FWPoint point) const;
  // Shift the window's drawing origin by the content origin, and back.
  void FocusDrawing();
  void UnfocusDrawing();
  // Draws the view clipped to its enclosing views, in its own coordinates.
  void DrawNow(FWDrawContext* context);
  // Marks the frame for repainting in the window.
  void Invalidate();
  // The window is visible and every enclosing view has its shown flag.
  bool IsShown() const;
  bool HasDisabledAncestor() const;
  // Visible, shown, not disabled and no disabled enclosing view.
  bool IsLive() const;
  // The view takes the focus in tab order: it joins the end of the tab list.
  void TakeFocusSlot();
  void MakeDefaultView();
  void MakeCancelView();
  void SetDefaultMark(bool on) { isDefault_ = on; }
  void SetCancelMark(bool on) { isCancel_ = on; }
  // Forgets the tree links without telling the neighbours, for a reader
  // that found them untrustworthy; the first child is kept when asked.
  void DropTreeLinks(bool keepChildren = false) {
    SetTreeLinks(nullptr, keepChildren ? FirstChild() : nullptr, nullptr, nullptr);
  }

 protected:
  // Reads the FWView record; the version byte first.
  void ReadViewRecord(SerialStream& stream);

 private:
  void ReadDependents(SerialStream& stream);
  void WriteDependents(SerialStream& stream);
  // The view's own tab list membership, focus and remembered roles end.
  void LeaveWindow();

  bool shown_ = true;
  bool disabled_ = false;
  bool drawImmediate_ = false;
  std::uint8_t userFlag_ = 0;
  FWEventHandler* delegate_ = nullptr;
  FWPoint contentOffset_;
  FWWindow* window_ = nullptr;
  FWRect frame_;
  bool isDefault_ = false;
  bool isCancel_ = false;
  bool editorSelected_ = false;
  FWDynamicString label_;
  FWDynamicString spare_;
  std::int32_t itemId_ = 0;
  std::unique_ptr<FWDynamicString> help_;
  FWViewAttachment* attachment_ = nullptr;
  bool focusable_ = false;
  std::int32_t tabIndex_ = 0;
  ListNode<FWView> tabLink_;
  std::uint16_t dependentsStamp_ = 0;  // pass numbers are never 0 in their low 16 bits
  // References read from a layout, until every view of it is read.
  std::array<std::uintptr_t, 4> storedLinks_{};
  std::vector<std::uintptr_t> storedDependents_;
};

// The view record's field versions.
inline constexpr std::uint8_t kViewRecordVersion = 1;
