/*
 * Adapts the display primitives to the IconShape interface, so that icons can be drawn, picked,
 * measured and copied without knowing which primitive is behind them. A template owns one
 * primitive and forwards the shared calls to it, and small subclasses add the setters that
 * primitive understands. The factory at the end pairs each requested kind with its subclass and
 * primitive and hands the new shape to the caller. A setter that a subclass does not override runs
 * IconShape's own version, so the pairing decides which setters reach the primitive.
 */
#include "animator/program/program_icon_shapes.h"

#include <memory>
#include <utility>

#include "animator/display/drawing/region.h"
#include "animator/display/modeled/modeled_icon.h"
#include "animator/display/primitives/handle_shapes.h"
#include "animator/display/primitives/map_gizmos.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "animator/elements/records/icon_shape_services.h"
#include "base/math/extent.h"

namespace {

// The views hand the icons their geometry drawer under the scene's opaque
// name (see WShadeRec::DrawIcons and the pick in TWWindowView).
GeometryDrawer* DrawerOf(DrawContext* context) { return reinterpret_cast<GeometryDrawer*>(context); }

// One display primitive as an icon shape; the subclasses take the setters
// their primitive has.
template <class P>
class PrimitiveShape : public IconShape {
 public:
  explicit PrimitiveShape(std::unique_ptr<P> p) : p_(std::move(p)) {}
  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m, const std::uint8_t colour[4]) override {
    // Nothing to draw into is not an interruption.
    return !view || !context || p_->Draw(view, DrawerOf(context), &m, colour);
  }
  // A missing view or context counts as a miss here and in InRect, whereas Draw reports success
  // for the same input.
  bool HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m, const FWPoint& point) override {
    return view && context && p_->HitTestPoint(view, DrawerOf(context), &m, point) != 0;
  }
  bool InRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m, const FWRect& rect) override {
    return view && context && p_->IntersectsRect(view, DrawerOf(context), &m, rect);
  }
  // The context goes unused and the primitive gets a null drawer, so bounds can be gathered
  // outside a drawing pass. A view is still required.
  void AddToBounds(ViewRecord* view, DrawContext*, const Atlas::Matrix4& m, Atlas::Extent* bounds) override {
    // Screen-sized primitives need the view to know their world size.
    if (!view || !bounds) return;
    // The primitive reports into a region of its own, which starts out empty. A region still
    // without corners afterwards leaves the caller's bounds as they were; otherwise its origin and
    // far corner are both added, so corners (-1, 0, 0) and (2, 3, 4) stretch the bounds to take in
    // both points.
    RegionBox box;
    RegionInit(&box, 0);
    p_->AddToExtent(view, nullptr, &m, &box);
    if (RegionCornerCount(box) == 0) return;
    double lo[3], hi[3];
    RegionGetOrigin(box, lo);
    RegionGetFarCorner(box, hi);
    bounds->Add(lo[0], lo[1], lo[2]);
    bounds->Add(hi[0], hi[1], hi[2]);
  }
  // Both outputs must be given: with either one null the result is false and the primitive is not
  // asked.
  bool CopyMesh(std::unique_ptr<VertexList>* vertices, std::unique_ptr<PolygonSet>* polygons) override {
    return vertices && polygons && p_->CopyMesh(vertices, polygons);
  }
  // Without a view or context the depth is 0.0 and the primitive is not asked. The matrix goes on
  // by reference here, while the other calls pass its address.
  double PickDepth(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m, const FWPoint& point) override {
    return view && context ? p_->PickDepth(view, DrawerOf(context), m, point) : 0.0;
  }
  // The subclasses' way to the primitive's own setters. The reference is good only as long as this
  // shape lives.
  P& primitive() { return *p_; }

 private:
  // Owned by this shape alone and used without a null check, so a shape must be constructed with a
  // real primitive, as the factories below do.
  std::unique_ptr<P> p_;
};

class ModeledShape : public PrimitiveShape<DisplayPModeled> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetSize(float size) override { primitive().SetSize(size); }
};

class PointerShape : public PrimitiveShape<DisplayPPointer> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // The arrow head sits at the end of the pointer, `size` long.
  void SetPointer(double length, float size) override { primitive().SetGeometry(length, size, 2); }
  // A pointer's size is its length. The size of the head goes in only through SetPointer.
  void SetSize(float size) override { primitive().SetLength(size); }
};

class LineShape : public PrimitiveShape<DisplayPLine> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetLength(double length, std::int32_t axis) override { primitive().SetLength(length, axis); }
};

class PyramidShape : public PrimitiveShape<DisplayPPyramid> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetPyramid(double depth, double height, double width) override { primitive().SetSize(depth, height, width); }
};

class DomeShape : public PrimitiveShape<DisplayPDome> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetDome(double radius, double halfAngle) override { primitive().SetGeometry(radius, halfAngle); }
};

class SegmentShape : public PrimitiveShape<DisplayPSegment> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // The array references accept exactly three coordinates, so a shorter array or a bare pointer
  // does not compile.
  void SetEnds(const double (&a)[3], const double (&b)[3]) override {
    primitive().SetEnds(a[0], a[1], a[2], b[0], b[1], b[2]);
  }
};

class DiskShape : public PrimitiveShape<DisplayPDisk> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // The cone's base: a disk across z at the cone's length.
  void SetCone(double length, double radius) override { primitive().SetGeometry(length, radius, 2); }
};

class FenceShape : public PrimitiveShape<DisplayPFence> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetCone(double length, double radius) override { primitive().SetGeometry(length, radius, 2); }
};

class PanelShape : public PrimitiveShape<DisplayPExtent> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // The panel's primitive takes the position first and the sizes after it, the reverse of the map
  // cube's. All six values are doubles, so swapped groups would still compile. SetBox(4, 2, 1, {5,
  // 6, 7}) arrives here as 5, 6, 7, 4, 2, 1.
  void SetBox(double w, double h, double d, const double (&c)[3]) override { primitive().SetBox(c[0], c[1], c[2], w, h, d); }
};

class TentShape : public PrimitiveShape<DisplayPTent> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // Disk, fence and tent all answer SetCone with the same length and radius, so one pair of values
  // can size all three. The tent's primitive takes no third argument.
  void SetCone(double length, double radius) override { primitive().SetSize(length, radius); }
};

class CubeShape : public PrimitiveShape<DisplayPCube> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetCube(const double (&c)[3], float size) override { primitive().SetCenterAndSize(c[0], c[1], c[2], size); }
  // Passes on the size alone, while SetCube gives the position and the size together.
  void SetSize(float size) override { primitive().SetSize(size); }
};

class GlobeShape : public PrimitiveShape<DisplayPGlobe> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // The globe is sized by radius but the sphere below by diameter: for a radius of 3, pass 3 here
  // and 6 there.
  void SetRadius(double radius) override { primitive().SetRadius(radius); }
};

// Adds no setter, so sizing calls on a point do not reach its primitive.
class PointShape : public PrimitiveShape<DisplayPPoint> {
 public:
  using PrimitiveShape::PrimitiveShape;
};

class SphereShape : public PrimitiveShape<DisplayPSphere> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetDiameter(double diameter) override { primitive().SetDiameter(diameter); }
  void SetSphere(const double (&c)[3], double diameter) override {
    primitive().SetCenterAndDiameter(c[0], c[1], c[2], diameter);
  }
};

class CrossShape : public PrimitiveShape<DisplayPCross> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetSize(float size) override { primitive().SetSize(size); }
};

class TriLobeShape : public PrimitiveShape<DisplayPTriLobe> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetRadius(double radius) override { primitive().SetRadius(radius); }
};

class SpikeShape : public PrimitiveShape<DisplayPSpike> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetSpike(const double (&tip)[3], double width, double start) override {
    primitive().SetShape(tip[0], tip[1], tip[2], width, start);
  }
};

class VolumeShape : public PrimitiveShape<DisplayPVolume> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetTube(double radius, double length) override { primitive().SetShape(radius, length); }
};

class EllipseShape : public PrimitiveShape<DisplayPEllipse> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // The same position and half sizes serve both forms; the flag only chooses between the whole
  // ellipsoid and the half one.
  void SetEllipsoid(const double (&c)[3], const double (&half)[3], bool full) override {
    if (full)
      primitive().SetEllipsoid(c, half);
    else
      primitive().SetHalfEllipsoid(c, half);
  }
};

class MapCubeShape : public PrimitiveShape<DisplayPMapCube> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // Sizes first, then the position: SetBox(4, 2, 1, {5, 6, 7}) arrives as 4, 2, 1, 5, 6, 7.
  void SetBox(double w, double h, double d, const double (&c)[3]) override {
    primitive().SetBox(w, h, d, c[0], c[1], c[2]);
  }
};

class ArcShape : public PrimitiveShape<DisplayPCoin> {
 public:
  using PrimitiveShape::PrimitiveShape;
  // The primitive sets its whole geometry in one call, so its present thickness is read back and
  // passed in again. Changing the radius, start or sweep therefore leaves the thickness alone.
  void SetArc(double radius, double start, double sweep) override {
    primitive().SetGeometry(radius, primitive().thickness, start, sweep);
  }
};

class RingShape : public PrimitiveShape<DisplayPRing> {
 public:
  using PrimitiveShape::PrimitiveShape;
  void SetRing(double inner, double outer, double halfThickness) override {
    primitive().SetGeometry(inner, outer, halfThickness);
  }
};

// The primitive as its kind makes it (some keep their size on screen).
template <class Shape, class P, class... Args>
std::unique_ptr<IconShape> Make(Args&&... args) {
  return std::make_unique<Shape>(std::make_unique<P>(std::forward<Args>(args)...));
}

// Screen-sized that many pixels wide, or sized in scene units for 0.
template <class Shape, class P, class... Args>
std::unique_ptr<IconShape> MakeSized(float screenSize, std::int32_t drawMode, Args... args) {
  // The size fields are set before the move, since p is null afterwards. A screenSize of 32 gives
  // a screen-sized primitive of 32; 0 or a negative value turns screen sizing off and leaves the
  // primitive's screenSize as its constructor made it.
  auto p = std::make_unique<P>(drawMode, args...);
  p->screenSized = screenSize > 0;
  if (p->screenSized) p->screenSize = screenSize;
  return std::make_unique<Shape>(std::move(p));
}

// Holds no state of its own. Each call makes a fresh shape that the caller owns, and the model
// calls can return null, so callers must check before using one.
class DisplayIconShapes : public IconShapeServices {
 public:
  std::unique_ptr<IconShape> NewModeled(const char* model, std::int32_t drawMode, bool screenSized) override {
    // A model that cannot be read was named by the start-up check; its icon
    // goes without a body rather than stopping the view.
    try {
      // The model is read while the primitive is being constructed, before any shape exists, so a
      // failure leaves nothing half made. Only PModeledExceptionX becomes a null result; other
      // exceptions go on to the caller.
      return std::make_unique<ModeledShape>(std::make_unique<DisplayPModeled>(model, drawMode, screenSized));
    } catch (const PModeledExceptionX&) {
      return nullptr;
    }
  }
  // A light's geometry is a user's file: one that cannot be read gives no
  // model (the light keeps its icon).
  std::unique_ptr<IconShape> NewFileModel(const Atlas::FS_Locator& file, std::int32_t drawMode) override {
    try {
      // The last argument is the screenSized flag that NewModeled leaves to its caller; a model
      // from a file is always made with it off.
      return std::make_unique<ModeledShape>(std::make_unique<DisplayPModeled>(file, drawMode, false));
    } catch (const PModeledExceptionX&) {
      return nullptr;
    }
  }
  // Pointers, lines, pyramids and domes go through Make, so their screen sizing stays as the
  // primitive's constructor set it, unlike the shapes from NewShape.
  std::unique_ptr<IconShape> NewPointer(std::int32_t drawMode) override {
    return Make<PointerShape, DisplayPPointer>(drawMode);
  }
  std::unique_ptr<IconShape> NewLine(std::int32_t drawMode) override {
    return Make<LineShape, DisplayPLine>(drawMode);
  }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t drawMode) override {
    return Make<PyramidShape, DisplayPPyramid>(drawMode);
  }
  std::unique_ptr<IconShape> NewDome(std::int32_t drawMode, std::int32_t orientation) override {
    return Make<DomeShape, DisplayPDome>(drawMode, orientation);
  }
  // A new kind needs a case here that names both its shape class and its primitive. The switch has
  // no default, which lets compilers warn about an enumerator left out.
  std::unique_ptr<IconShape> NewShape(IconShapeKind kind, std::int32_t drawMode, float screenSize) override {
    switch (kind) {
      case IconShapeKind::kSegment: return MakeSized<SegmentShape, DisplayPSegment>(screenSize, drawMode);
      case IconShapeKind::kDisk: return MakeSized<DiskShape, DisplayPDisk>(screenSize, drawMode);
      case IconShapeKind::kTent: return MakeSized<TentShape, DisplayPTent>(screenSize, drawMode);
      case IconShapeKind::kCube: return MakeSized<CubeShape, DisplayPCube>(screenSize, drawMode);
      case IconShapeKind::kGlobe: return MakeSized<GlobeShape, DisplayPGlobe>(screenSize, drawMode);
      case IconShapeKind::kSphere: return MakeSized<SphereShape, DisplayPSphere>(screenSize, drawMode);
      case IconShapeKind::kVolume: return MakeSized<VolumeShape, DisplayPVolume>(screenSize, drawMode);
      case IconShapeKind::kEllipse: return MakeSized<EllipseShape, DisplayPEllipse>(screenSize, drawMode);
      case IconShapeKind::kMapCube: return MakeSized<MapCubeShape, DisplayPMapCube>(screenSize, drawMode);
      case IconShapeKind::kFence: return MakeSized<FenceShape, DisplayPFence>(screenSize, drawMode);
      case IconShapeKind::kPanel: return MakeSized<PanelShape, DisplayPExtent>(screenSize, drawMode);
      case IconShapeKind::kCross: return MakeSized<CrossShape, DisplayPCross>(screenSize, drawMode);
      case IconShapeKind::kTriLobe: return MakeSized<TriLobeShape, DisplayPTriLobe>(screenSize, drawMode);
      case IconShapeKind::kSpike: return MakeSized<SpikeShape, DisplayPSpike>(screenSize, drawMode);
      // The arc's and the ring's primitives take further constructor arguments, which MakeSized
      // passes on after the draw mode.
      case IconShapeKind::kArc: return MakeSized<ArcShape, DisplayPCoin>(screenSize, drawMode, 2, true);
      case IconShapeKind::kRing: return MakeSized<RingShape, DisplayPRing>(screenSize, drawMode, 2);
      case IconShapeKind::kPoint: return MakeSized<PointShape, DisplayPPoint>(screenSize, drawMode);
    }
    // Reached only by a value that matches none of the cases above.
    return nullptr;
  }
  // Returns the earlier width so that the caller can put it back: if the width was 1, asking for 3
  // returns 1, and a second call with 1 restores it. With no drawer or engine nothing is set and
  // the requested width comes back, so the same restoring call remains harmless.
  float SetLineWidth(DrawContext* context, float width) override {
    GeometryDrawer* drawer = DrawerOf(context);
    if (!drawer || !drawer->engine) return width;
    const float previous = drawer->engine->GetLineWidth();
    drawer->engine->SetLineWidth(width);
    return previous;
  }
  // The display's colour settings do not set these yet: opaque white.
  void GuideColour(std::uint8_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 255; }
};

}  // namespace

// The factory is built on the first call and the same object is returned from then on, so the
// reference can be installed as the icon shape service and kept while the program runs.
IconShapeServices& ProgramIconShapes() {
  static DisplayIconShapes shapes;
  return shapes;
}
