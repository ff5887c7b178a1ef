#pragma once
// The drawing context an outline view draws and tracks with: the one it was
// given, else a new one on its window for the length of the scope.
#include <memory>

#include "framework/controls/outline_view.h"
#include "framework/draw_context.h"

class FWOutlineView::ContextScope {
 public:
  explicit ContextScope(FWOutlineView* view) : view_(view), saved_(view->context_) {
    if (!saved_ && view->GetWindow()) {
      own_ = std::make_unique<FWDrawContext>(static_cast<FWView*>(view));
      view->context_ = own_.get();
    }
  }
  ~ContextScope() { view_->context_ = saved_; }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
  bool Ready() const { return view_->context_ != nullptr; }

 private:
  FWOutlineView* view_;
  FWDrawContext* saved_;
  std::unique_ptr<FWDrawContext> own_;
};
