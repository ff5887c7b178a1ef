#include "framework/view_containers.h"

#include <cstdio>

#include "base/fourcc.h"
#include "framework/draw/disk_image.h"
#include "framework/view_factory.h"

namespace {
// The row icon, acquired on first use and kept until the view goes.
ImageBuffer* RowIcon(DiskImage*& icon, std::int32_t id) {
  if (!icon) icon = DiskImage::Acquire(id, Atlas::MakeFourCC("argb"));
  return icon;
}

std::string Line(const char* format, long a, long b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}
}  // namespace

// --- ParentWindow.

ParentWindow::ParentWindow() { SetVisible(false); }

ParentWindow::~ParentWindow() { DiskImage::Release(icon_); }

void ParentWindow::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  PreorderTraversal<FWView> walk(this);
  for (FWView* v = walk.First(); v; v = walk.Next()) v->RootFrameChanged();
}

void ParentWindow::PrintConstructionCode(std::string& out) {
  out += Line("\t\tviewArray[%ld] = window->ViewMngr().GetViewTree();\n", GetObjectNumber());
}

const FWString& ParentWindow::GetText() {
  static const FWDynamicString text("Window");
  return text;
}

ImageBuffer* ParentWindow::GetIcon() { return RowIcon(icon_, 2014); }

// --- BranchItem.

BranchItem::~BranchItem() {
  if (auto* control = dynamic_cast<FWBranchingControl*>(GetParent())) control->BranchDeleted(this);
  DiskImage::Release(icon_);
}

void BranchItem::PrintConstructionCode(std::string& out) {
  const long index = GetObjectNumber();
  out += Line("\t\tviewArray[%ld] = viewArray[%ld]->FirstChild();\n", index, GetParent() ? GetParent()->GetObjectNumber() : 0);
  for (FWView* before = PrevPeer(); before; before = before->PrevPeer())
    out += Line("\t\tviewArray[%ld] = viewArray[%ld]->NextPeer();\n", index, index);
}

const FWString& BranchItem::GetText() {
  static const FWDynamicString text("Branch");
  return text;
}

ImageBuffer* BranchItem::GetIcon() { return RowIcon(icon_, 2015); }

// --- FWBranchingControl.

BranchItem* FWBranchingControl::GetBranch(std::int32_t n) const {
  if (n < 0) return nullptr;
  for (FWView* c = FirstChild(); c; c = c->NextPeer()) {
    auto* branch = dynamic_cast<BranchItem*>(c);
    if (!branch) return nullptr;
    if (n-- == 0) return branch;
  }
  return nullptr;
}

std::int32_t FWBranchingControl::IndexOfBranch(const FWView* view) const {
  std::int32_t i = 0;
  for (FWView* c = FirstChild(); c && dynamic_cast<BranchItem*>(c); c = c->NextPeer(), ++i)
    if (c == view) return i;
  return -1;
}

void FWBranchingControl::SelectBranch(std::int32_t n) {
  if (n == currentIndex_) return;
  BranchItem* branch = GetBranch(n);
  if (!branch) return;
  if (current_) current_->SetVisible(false);
  current_ = branch;
  branch->SetVisible(true);
  currentIndex_ = n;
}

void FWBranchingControl::SetBranchCount(std::int32_t n) {
  if (n < 0) n = 0;
  for (std::int32_t i = branchCount_; i < n; ++i) {
    auto* page = new BranchItem;
    page->SetWindow(GetWindow());
    AddLastChild(page);
  }
  if (n < branchCount_) {
    // Every child from position n on goes, sub-views first.
    FWView* doomed = FirstChild();
    for (std::int32_t i = 0; doomed && i < n; ++i) doomed = doomed->NextPeer();
    while (doomed) {
      FWView* next = doomed->NextPeer();
      doomed->DeleteChildren();
      delete doomed;  // leaves the tree as it goes
      doomed = next;
    }
  }
  current_ = GetBranch(0);
  branchCount_ = n;
  LayoutBranches();
}

void FWBranchingControl::RemoveBranch(std::int32_t n) {
  BranchItem* doomed = GetBranch(n);
  if (!doomed) return;
  if (n == currentIndex_ || doomed == current_) SelectBranch(n == 0 ? 1 : 0);
  doomed->DeleteChildren();
  // Counted down, and no longer current when no other page could be, by
  // BranchDeleted.
  delete doomed;
  LayoutBranches();
}

void FWBranchingControl::BranchDeleted(BranchItem* branch) {
  if (branch == current_) {
    current_ = nullptr;
    currentIndex_ = -1;
  }
  if (IndexOfBranch(branch) >= 0 && branchCount_ > 0) --branchCount_;
}

void FWBranchingControl::LayoutBranches() {
  currentIndex_ = -1;
  if (branchCount_ < 1) return;
  std::int32_t i = 0;
  for (BranchItem* page = GetBranch(0); page; page = GetBranch(++i)) {
    page->SetFrame(GetFrame());
    if (page == current_) {
      page->SetVisible(true);
      currentIndex_ = i;
    } else {
      page->SetVisible(false);
    }
  }
}

void FWBranchingControl::SetVisible(bool visible) {
  FWView::SetVisible(visible);
  if (current_) current_->SetVisible(visible);
}

void FWBranchingControl::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  if (version != 1) return;
  branchCount_ = stream.ReadInt32();
  if (stream.GetLayoutFormat() >= 2) stream.ReadUInt8();  // the reference block's version
  storedCurrent_ = stream.ReadObjectRef();
}

void FWBranchingControl::ResolveReferences(SerialStream& stream) {
  FWView::ResolveReferences(stream);
  current_ = storedCurrent_ ? dynamic_cast<BranchItem*>(stream.ResolveObjectRef(storedCurrent_)) : nullptr;
  storedCurrent_ = 0;
  SettlePages();
}

void FWBranchingControl::SettlePages() {
  // The pages are what counts: a stored count that disagrees with them
  // would have later changes add or keep pages that are not there.
  std::int32_t pages = 0;
  while (GetBranch(pages)) ++pages;
  branchCount_ = pages;
  if (current_ && IndexOfBranch(current_) < 0) current_ = nullptr;
  LayoutBranches();
}

void FWBranchingControl::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(1);
  FWView::WriteTo(stream);
  stream.WriteInt32(branchCount_);
  stream.WriteUInt8(1);
  stream.WriteObjectRef(current_);
}
