/*
 * Keeps the rows of a flat list in items_ and shows them by handing the head of that list to the
 * outline view as its root. Adding or removing a row changes the linked list first, brings the
 * root into line with the new head, and then calls Relayout. Separately, the control holds a drop
 * area while it has a handler and is on screen, so changes of frame, visibility or handler end in
 * registering or unregistering it. Drag events that arrive go on to that handler.
 */
#include "framework/controls/list_box.h"

#include "framework/controls/control_access.h"
#include "framework/controls/drop_frame.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"

// --- Items.

ListBoxItem::ListBoxItem(FWList<ListBoxItem>* owner, const FWString& text, std::int32_t id, ImageBuffer* icon)
    : text_(text), id_(id), icon_(icon), owner_(owner) {}

// Unlinks the item without deleting it. owner_ stays set, so MoveAfter or MoveBefore can link it
// in again.
void ListBoxItem::Detach() {
  if (owner_) owner_->Remove(this);
}

void ListBoxItem::MoveAfter(FWViewableNode* node) {
  // The cast gives null for a null node and for a row of another class, and then nothing moves. An
  // item is its own list node, which is why it is passed twice.
  auto* reference = dynamic_cast<ListBoxItem*>(node);
  if (owner_ && reference && reference->IsLinked()) owner_->InsertAfter(reference, this, this);
}

void ListBoxItem::MoveBefore(FWViewableNode* node) {
  auto* reference = dynamic_cast<ListBoxItem*>(node);
  if (owner_ && reference && reference->IsLinked()) owner_->InsertBefore(reference, this, this);
}

namespace {
// The font comes in by value, so the caller's record keeps its style. A style of 0x9 (bold and
// outline) leaves 0x1.
FWFontSpec Styled(FWFontSpec font, std::uint8_t style) {
  // The font record keeps bold, italic and underline; outline and shadow
  // have no look of their own here.
  font.style = std::int16_t(style & (ListBoxItem::kBold | ListBoxItem::kItalic | ListBoxItem::kUnderline));
  return font;
}
}  // namespace

void ListBoxItem::Draw(FWDrawContext* context, const FWPoint& point) {
  const FWFontSpec old = context->GetFont();
  context->SetFont(Styled(old, style_));
  context->MoveTo(point.h + textInset_, point.v);
  context->DrawString({text_.Data(), text_.Length()});
  // The context is shared with whatever is drawn next, so its font goes back.
  context->SetFont(old);
}

std::int16_t ListBoxItem::GetWidth(FWDrawContext* context) {
  // Measures with the same styled font that Draw uses, or bold rows would be given too little
  // room.
  const FWFontSpec font = Styled(context->GetFont(), style_);
  return std::int16_t(FWGetTextWidth(font, text_.Data(), std::int32_t(text_.Length())) + textInset_);
}

// --- The list box.

ListBox::~ListBox() {
  FWUnregisterDropArea(this);
  // The root points into items_, so it is cleared before the items go.
  SetRoot(nullptr);
  items_.RemoveAll();
}

void ListBox::Init(FWWindow* window, const FWRect& frame) {
  FWOutlineView::Init(window, frame, 0x427E);
  SetFlags(GetFlags() & ~kNoCheckColumn);
}

const FWString& ListBox::GetText() {
  static const FWDynamicString text("ListBox");
  return text;
}

ImageBuffer* ListBox::GetIcon() { return icon_.Get(2018); }

ImageBuffer* ListBox::GetImage(std::int32_t index) {
  if (index < 0 || index > 7) return nullptr;
  // An empty slot falls back to the base class's picture, so setting null brings that one back.
  return images_[std::size_t(index)] ? images_[std::size_t(index)] : FWOutlineView::GetImage(index);
}

void ListBox::SetImage(std::int32_t index, ImageBuffer* image) {
  if (index >= 0 && index <= 7) images_[std::size_t(index)] = image;
}

void ListBox::RootFromList() {
  ListNode<ListBoxItem>* head = items_.Head();
  FWViewableNode* first = head ? head->item : nullptr;
  // Appending to a filled list keeps the head, and the root is then left alone.
  if (first != GetRoot()) SetRoot(first);
}

ListBoxItem* ListBox::AddItem(const FWString& text, std::int32_t id, ImageBuffer* icon) {
  auto* item = new ListBoxItem(&items_, text, id, icon);
  AddItemObject(item);
  return item;
}

void ListBox::AddItemObject(ListBoxItem* item) {
  if (!item) return;
  items_.Append(item, item);
  RootFromList();
  Relayout();
}

ListBoxItem* ListBox::InsertItem(std::int32_t index, std::int32_t id, const FWString& text, ImageBuffer* icon) {
  auto* item = new ListBoxItem(&items_, text, id, icon);
  // With three items, index 2 goes after item 1, while 3 or -1 finds no item before it and
  // appends.
  ListBoxItem* before = index > 0 && index < items_.Count() ? GetItem(index - 1) : nullptr;
  if (index == 0) items_.InsertBefore(items_.Head(), item, item);
  else if (before) items_.InsertAfter(before, item, item);
  else items_.Append(item, item);
  RootFromList();
  Relayout();
  return item;
}

void ListBox::RemoveItem(std::int32_t index) {
  ListBoxItem* item = GetItem(index);
  if (!item) return;
  // The view must drop its references to the row while the item still exists.
  ForgetNode(item);
  items_.Remove(item);
  // The root goes before the item so that no row names it.
  RootFromList();
  delete item;
  Relayout();
}

void ListBox::RemoveAllItems() {
  for (ListNode<ListBoxItem>* n = items_.Head(); n; n = n->next) ForgetNode(n->item);
  SetRoot(nullptr);
  items_.RemoveAll();
  Relayout();
}

bool ListBox::DoMouseDown(FWEvent* event) {
  // With a handler set, an Alt-click skips the outline view's own mouse handling altogether.
  if (dropHandler_ && event->IsAltDown()) return dropHandler_->StartDrag(event, this);
  return FWOutlineView::DoMouseDown(event);
}

FWView* ListBox::Duplicate(FWPoint offset) {
  // The copy takes over the window and the shifted frame only; rows, images and drop handler are
  // not carried across.
  auto* copy = new ListBox;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Init(GetWindow(), frame);
  return copy;
}

void ListBox::UpdateDropArea() {
  if (!dropHandler_) return;
  if (TakesDrops()) FWRegisterDropArea(this, GetWindow(), GetFrame());
  else FWUnregisterDropArea(this);
}

void ListBox::SetDropHandler(ListBoxDrop* handler) {
  // Compares with the old handler, so dropHandler_ is assigned last. Swapping one handler for
  // another keeps the registration, and a hidden list only stores the pointer until SetVisible
  // registers it.
  if (TakesDrops()) {
    if (handler && !dropHandler_) FWRegisterDropArea(this, GetWindow(), GetFrame());
    else if (!handler && dropHandler_) FWUnregisterDropArea(this);
  }
  dropHandler_ = handler;
}

void ListBox::SetFrame(const FWRect& frame) {
  FWOutlineView::SetFrame(frame);
  // Runs after the base call so that GetFrame returns the new frame.
  if (dropHandler_ && TakesDrops()) FWRegisterDropArea(this, GetWindow(), GetFrame());
}

void ListBox::SetVisible(bool visible) {
  FWOutlineView::SetVisible(visible);
  UpdateDropArea();
}

void ListBox::ParentVisibilityChanged() {
  FWOutlineView::ParentVisibilityChanged();
  UpdateDropArea();
}

void ListBox::ToggleFeedback(FWDragBundle* bundle) {
  // Enter and leave both end here and make the same toggle, so CanAccept has to answer alike for
  // both.
  if (TakesDrops() && dropHandler_ && dropHandler_->CanAccept(bundle)) FWToggleDropFrame(this);
}

void ListBox::DragEnter(FWPoint, FWDragBundle* bundle) { ToggleFeedback(bundle); }

void ListBox::DragLeave(FWPoint, FWDragBundle* bundle) { ToggleFeedback(bundle); }

void ListBox::Drop(FWDragBundle* bundle) {
  if (TakesDrops() && dropHandler_) dropHandler_->Drop(bundle, this);
}

void ListBox::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kListBoxRecordVersion);
  FWOutlineView::WriteTo(stream);
}

void ListBox::ReadFrom(SerialStream& stream) {
  // The version byte precedes the base record and must be consumed first, in the order WriteTo
  // uses.
  stream.ReadUInt8();
  FWOutlineView::ReadFrom(stream);
}

bool FWGetListBoxHasSelection(FWWindow* window, std::int32_t itemId, FWView* view) {
  auto* list = FWFindControl<ListBox>(window, itemId, view);
  return list && list->HasSelection();
}
