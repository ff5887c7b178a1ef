/*
 * Implements the rows of a channel outline: selecting, relinking, drawing the colour swatch and
 * passing user actions to the owner. Items and folders share one record of the last selected node,
 * which the base class's SetSelected keeps up to date. Their own overrides call the base first and
 * then the owner, so the owner's handler already sees the new selection.
 */
#include "framework/channel_tree.h"

#include "framework/color_picker_services.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"

namespace {
// Not owned, and shared by all trees, so selecting in one tree can deselect a node in another.
FWChannelNode* current = nullptr;

constexpr std::int32_t kFolderImageId = 735;
constexpr int kPromptList = 25106, kColorPrompt = 52;
}  // namespace

FWChannelNode* CurrentChannelNode() { return current; }

FWChannelNode::~FWChannelNode() {
  if (current == this) current = nullptr;
  Unlink();
}

// Selecting does not deselect the previous node, and deselecting an older one leaves the record
// alone.
void FWChannelNode::SetSelected(bool on) {
  selected_ = on;
  if (on) current = this;
  else if (current == this) current = nullptr;
}

void FWChannelNode::SelectOnly() {
  if (selected_) return;
  // The call is virtual, but items and folders send notices only when selected, so this
  // deselection is silent.
  if (current && current != this) current->SetSelected(false);
  SetSelected(true);
}

void FWChannelNode::MoveToFirstChildOf(FWViewableNode* node) {
  Unlink();
  if (auto* parent = dynamic_cast<FWChannelNode*>(node)) parent->AddFirstChild(this);
}

void FWChannelNode::MoveAfter(FWViewableNode* node) {
  Unlink();
  LinkAfter(dynamic_cast<FWChannelNode*>(node));
}

void FWChannelNode::MoveBefore(FWViewableNode* node) {
  Unlink();
  LinkBefore(dynamic_cast<FWChannelNode*>(node));
}

void FWChannelNode::AdoptSiblings(FWChannelNode* node) {
  if (!node) return;
  FWChannelNode* last = node;
  while (last->NextPeer()) last = last->NextPeer();
  // Goes from last to first because each node is put in front: A, B, C are moved as C, B, A and
  // end up as A, B, C. The previous peer is read before the move, which unlinks the node.
  while (last) {
    FWChannelNode* before = last->PrevPeer();
    last->MoveToFirstChildOf(this);
    last = before;
  }
}

FWChannelItem::FWChannelItem() : swatch_(std::make_unique<ImageBuffer>(FWRect(0, 0, 16, 11))) {
  // Without pixels the item keeps no image: GetIcon gives null and DrawSwatch returns at once.
  if (!swatch_->HasPixels()) swatch_.reset();
  DrawSwatch();
}

FWChannelItem::~FWChannelItem() = default;

void FWChannelItem::SetColor(const FWColor& color) {
  color_ = color;
  flags_ |= kOwnColor;
  DrawSwatch();
}

void FWChannelItem::DrawSwatch() {
  if (!swatch_) return;
  FWDrawContext* context = swatch_->GetDrawContext();
  FWRect r = swatch_->GetRect();
  context->SetForeColor(FWColor::RGB(0, 0, 0));
  context->FrameRect(r);
  r.Inflate(-1);
  context->SetForeColor(color_.WithAlpha(255));
  context->PaintRect(&r);
}

void FWChannelItem::SetChecked(bool on) {
  if (on) flags_ |= kChecked;
  else flags_ &= ~kChecked;
  if (FWChannelNodeManager* owner = GetOwner()) owner->ItemCheckChanged(this, on);
}

void FWChannelItem::SetSelected(bool on) {
  FWChannelNode::SetSelected(on);
  if (on)
    if (FWChannelNodeManager* owner = GetOwner()) owner->ItemSelected(this);
}

void FWChannelItem::Activate() {
  if (FWChannelNodeManager* owner = GetOwner()) owner->ItemActivated(this);
}

void FWChannelItem::DoIconAction() {
  ColorPickerServices* picker = ColorPicker::Get();
  if (!picker) return;
  // The picker works on a local copy, so a cancelled pick leaves the item's colour and flags
  // untouched.
  FWPickerColor color = ColorBytesToFloat(color_.Word());
  FWStr<255> prompt;
  prompt.SetFromStringList(kPromptList, kColorPrompt);
  if (!picker->FWRunColorPicker(color, &prompt, false)) return;
  color_ = FWColor::FromWord(ColorFloatToBytes(color));
  flags_ |= kOwnColor;
  DrawSwatch();
  // The owner receives a pointer to the item's own field, valid only while the item lives.
  if (FWChannelNodeManager* owner = GetOwner()) owner->ItemColorChanged(this, &color_);
}

FWChannelFolder::FWChannelFolder() : image_(DiskImage::Acquire(kFolderImageId, Atlas::MakeFourCC("argb"))) {}

FWChannelFolder::~FWChannelFolder() { DiskImage::Release(image_); }

bool FWChannelFolder::IsExpanded() const {
  // The closing is recorded during the query itself, hence the mutable field.
  if (!FirstChild()) expanded_ = false;
  return expanded_;
}

ImageBuffer* FWChannelFolder::GetIcon() { return image_; }

void FWChannelFolder::SetSelected(bool on) {
  FWChannelNode::SetSelected(on);
  if (on)
    if (FWChannelNodeManager* owner = GetOwner()) owner->FolderSelected(this);
}

// A null node is refused too, as the cast then yields null.
bool FWChannelFolder::AcceptsChild(FWViewableNode* node) { return dynamic_cast<FWChannelNode*>(node) != nullptr; }
