#include "framework/viewable_node.h"

#include "base/fw_rect.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"

void FWViewableNode::Draw(FWDrawContext* context, const FWPoint& point) {
  context->MoveTo(point.h + 2, point.v);
  const FWString& text = GetText();
  context->DrawString({text.Data(), text.Length()});
}

std::int16_t FWViewableNode::GetWidth(FWDrawContext* context) {
  const FWString& text = GetText();
  return static_cast<std::int16_t>(FWGetTextWidth(context->GetFont(), text.Data(), std::int32_t(text.Length())) + 2);
}

void FWOutlineIterator::Reset(FWViewableNode* root) {
  if (root) root_ = root;
  current_ = root_;
  stop_ = nullptr;
  depth_ = 0;
}

FWViewableNode* FWOutlineIterator::Next() {
  if (!current_) return nullptr;
  if ((allRows_ || current_->IsExpanded()) && current_ != stop_) {
    if (FWViewableNode* child = current_->GetFirstChild()) {
      current_ = child;
      ++depth_;
      return current_;
    }
  }
  // On to the next sibling, climbing while a level is done; the root's own
  // siblings are not its rows.
  FWViewableNode* next = current_ == root_ ? nullptr : current_->GetNextSibling();
  FWViewableNode* at = current_;
  while (!next && depth_ > 0) {
    at = at->GetParent();
    --depth_;
    if (!at) break;
    if (depth_ > 0) next = at->GetNextSibling();
  }
  current_ = next;
  if (!current_ && moreRoots_ && root_) {
    if (FWViewableNode* sibling = root_->GetNextSibling()) {
      root_ = sibling;
      current_ = sibling;
      depth_ = 0;
    }
  }
  return current_;
}
