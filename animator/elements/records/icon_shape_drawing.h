#pragma once
// The small steps every element icon takes with its shapes: a missing shape
// (the display primitives not installed) draws nothing and never hits, and
// the line width an icon sets is restored on every way out.
#include <cstdint>
#include <memory>

#include "animator/elements/records/icon_shape_services.h"

template <class Make>
void IconShapeEnsure(std::unique_ptr<IconShape>& shape, Make make) {
  if (!shape) shape = make();
}

inline bool IconShapeDraw(IconShape* shape, ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m,
                          const std::uint8_t colour[4]) {
  return !shape || shape->Draw(view, context, m, colour);
}

inline bool IconShapeHits(IconShape* shape, ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m,
                          const FWPoint& p) {
  return shape && shape->HitTest(view, context, m, p);
}

inline bool IconShapeInside(IconShape* shape, ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m,
                            const FWRect& r) {
  return shape && shape->InRect(view, context, m, r);
}

inline void IconShapeAddBounds(IconShape* shape, ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m,
                               Atlas::Extent* bounds) {
  if (shape) shape->AddToBounds(view, context, m, bounds);
}

class IconLineWidthScope {
 public:
  IconLineWidthScope(IconShapeServices* shapes, DrawContext* context, float width)
      : shapes_(shapes), context_(context) {
    if (shapes_) previous_ = shapes_->SetLineWidth(context_, width);
  }
  ~IconLineWidthScope() {
    if (shapes_) shapes_->SetLineWidth(context_, previous_);
  }
  IconLineWidthScope(const IconLineWidthScope&) = delete;
  IconLineWidthScope& operator=(const IconLineWidthScope&) = delete;

 private:
  IconShapeServices* shapes_;
  DrawContext* context_;
  float previous_ = 1.0f;
};
