#pragma once
// The object through which every full element is drawn, picked and measured
// in the interactive views.  Each drawable kind derives its class and
// overrides what it needs; the base answers neutrally and supplies the
// motion-path operations all kinds share.  A primitive holds its element,
// never owns it, and may hold none.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"

struct ColourList;
struct CurveBlock;
struct DrawContext;
struct Element;
struct VertexList;
struct ViewRecord;
namespace Atlas {
class Extent;
}

// The curves of one path, handed to the shared display path curve.
struct ElementPathCurves {
  int32_t zero = 0;
  CurveBlock* x = nullptr;
  CurveBlock* y = nullptr;
  CurveBlock* z = nullptr;
  CurveBlock* sx = nullptr;  // the element's second point
  CurveBlock* sy = nullptr;
  CurveBlock* sz = nullptr;
};

// Path colours: position path, aim path, and the two both paths share, as
// numbers 1-15 of the preferences' display colours; the display looks them
// up when it draws, so a changed preference shows at the next redraw.
struct PathColours {
  int32_t position = 5;
  int32_t aim = 6;
  int32_t shared[2] = {7, 8};
};

class ElementPrimitive {
 public:
  explicit ElementPrimitive(Element* element = nullptr) : element(element) {}
  virtual ~ElementPrimitive() = default;

  // False stops drawing.
  virtual bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool selected);
  // 1 when the element lies in the selection rectangle.
  virtual int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect);
  // The hit code of the part under the point, 0 for none.
  virtual int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point);
  virtual double PickDepth(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point);
  virtual bool DrawMotionPath(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix);
  virtual int32_t HitTestMotionPath(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                                    const FWPoint& point, int32_t* channelId, int32_t* keyIndex);
  virtual bool DrawWithPaths(ViewRecord* view, DrawContext* context, bool drawPaths);
  virtual int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                                   Atlas::Extent* bounds);
  // The volume of the element's extent under the matrix.
  virtual double Volume(const Atlas::Matrix4& matrix);
  virtual bool BuildVertexLists(VertexList** vertices, ColourList** colours);

  // The matrix the element is drawn with: its world matrix, after its first
  // cached matrix when that is not the identity; the identity without one.
  void GetDrawMatrix(Atlas::Matrix4* out) const;
  // The curves of the position path (or the aim path) and of the second
  // point; true when a path is worth drawing (a curve with several keys).
  bool GetPositionPathCurves(ElementPathCurves* out, bool* keyedVector, bool* singleVector) const;
  bool GetAimPathCurves(ElementPathCurves* out, bool* keyedVector, bool* singleVector) const;
  // The shared path curve's hit on the loaded path, mapped by the position
  // (or rotation) mode to the element's hit code and channel.
  int32_t HitTestPathKeys(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                          const FWPoint& point, int32_t* channelId, int32_t* keyIndex) const;
  int32_t HitTestAimPathKeys(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                             const FWPoint& point, int32_t* channelId, int32_t* keyIndex) const;

  Element* element;

 protected:
  // The motion-path work as the kinds perform it in their overrides; only
  // cameras and lights have an aim path.
  bool DrawPaths(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const PathColours& colours,
                 bool withAim);
  int32_t HitTestPaths(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point,
                       int32_t* channelId, int32_t* keyIndex, bool withAim);
  bool DrawSelfAndPaths(ViewRecord* view, DrawContext* context, bool drawPaths, const PathColours& colours,
                        bool withAim);
  // Hidden and locked elements are never hit.
  bool Hittable() const;
};

// A kind whose motion paths are drawn and picked the common way, with or
// without the aim path.
class PathPrimitive : public ElementPrimitive {
 public:
  PathPrimitive(Element* element, bool withAim) : ElementPrimitive(element), withAim_(withAim) {}

  bool DrawMotionPath(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix) override {
    return DrawPaths(view, context, matrix, PathColours{}, withAim_);
  }
  int32_t HitTestMotionPath(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                            const FWPoint& point, int32_t* channelId, int32_t* keyIndex) override {
    return HitTestPaths(view, context, matrix, point, channelId, keyIndex, withAim_);
  }
  bool DrawWithPaths(ViewRecord* view, DrawContext* context, bool drawPaths) override {
    return DrawSelfAndPaths(view, context, drawPaths, PathColours{}, withAim_);
  }

 private:
  bool withAim_;
};
