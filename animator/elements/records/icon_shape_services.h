#pragma once
// The icon shapes element primitives are built from (the display primitives:
// a modelled icon body, pointer, line, pyramid and dome) as the element
// kinds use them, with the engine state an icon sets while it draws.  The
// display primitives install the shapes; while none are installed, icons
// have no shapes and draw and pick nothing.
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct DrawContext;
struct PolygonSet;
struct VertexList;
struct ViewRecord;
namespace Atlas {
class Extent;
class FS_Locator;
}  // namespace Atlas

class IconShape {
 public:
  virtual ~IconShape() = default;
  // False stops the caller's drawing.
  virtual bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                    const std::uint8_t colour[4]) = 0;
  virtual bool HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                       const FWPoint& point) = 0;
  virtual bool InRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) = 0;
  virtual void AddToBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) = 0;
  // The setters of the shapes: each shape takes its own and ignores the rest.
  virtual void SetSize(float /*size*/) {}                                     // modelled body
  virtual void SetPointer(double /*length*/, float /*size*/) {}               // pointer along z
  virtual void SetLength(double /*length*/, std::int32_t /*axis*/) {}        // line
  virtual void SetPyramid(double /*depth*/, double /*height*/, double /*width*/) {}
  virtual void SetDome(double /*radius*/, double /*halfAngle*/) {}
  virtual void SetEnds(const double (&/*from*/)[3], const double (&/*to*/)[3]) {}   // segment
  virtual void SetCone(double /*length*/, double /*radius*/) {}                    // disk and tent
  virtual void SetCube(const double (&/*centre*/)[3], float /*size*/) {}           // cube
  virtual void SetRadius(double /*radius*/) {}                                     // globe
  virtual void SetDiameter(double /*diameter*/) {}                                 // sphere
  virtual void SetTube(double /*radius*/, double /*length*/) {}                    // volume along z
  virtual void SetEllipsoid(const double (&/*centre*/)[3], const double (&/*half*/)[3], bool /*full*/) {}
  virtual void SetBox(double /*width*/, double /*height*/, double /*depth*/, const double (&/*centre*/)[3]) {}
  virtual void SetSphere(const double (&/*centre*/)[3], double /*diameter*/) {}    // sphere
  // A flat arc across z: its radius, start and sweep in degrees.
  virtual void SetArc(double /*radius*/, double /*start*/, double /*sweep*/) {}
  // A band round z between the radii, its half thickness along z.
  virtual void SetRing(double /*inner*/, double /*outer*/, double /*halfThickness*/) {}
  // A spike from the origin to the tip, `width` wide, its head `start` long.
  virtual void SetSpike(const double (&/*tip*/)[3], double /*width*/, double /*start*/) {}
  // The view-space depth of the shape's nearest point under the window
  // point, the smaller the nearer; 0 for none.
  virtual double PickDepth(ViewRecord* /*view*/, DrawContext* /*context*/, const Atlas::Matrix4& /*matrix*/,
                           const FWPoint& /*point*/) {
    return 0;
  }
  // Copies of the shape's mesh as it is now, the caller owning both; false
  // for a shape without one.
  virtual bool CopyMesh(std::unique_ptr<VertexList>* /*vertices*/, std::unique_ptr<PolygonSet>* /*polygons*/) {
    return false;
  }
};

// The further shapes light icons are built from; a fence is a disk's
// circle alone, a panel a box (SetBox).
// Effector gizmos add a cross (SetSize), a three-lobed marker (SetRadius)
// and a spike (SetSpike); IK handles an arc (SetArc) and a ring (SetRing).
enum class IconShapeKind {
  kSegment, kDisk, kTent, kCube, kGlobe, kSphere, kVolume, kEllipse, kMapCube, kFence, kPanel, kCross, kTriLobe, kSpike,
  kArc, kRing, kPoint
};
// The display's run-time colours for ranges and shadow sources, and the
// second colour elements are drawn in.
enum class IconColour { kPhysicalRange, kCutoffRange, kShadowSource, kSecondElement };

class IconShapeServices {
 public:
  virtual ~IconShapeServices() = default;
  virtual std::unique_ptr<IconShape> NewModeled(const char* model, std::int32_t drawMode, bool screenSized) = 0;
  virtual std::unique_ptr<IconShape> NewPointer(std::int32_t drawMode) = 0;
  virtual std::unique_ptr<IconShape> NewLine(std::int32_t drawMode) = 0;
  virtual std::unique_ptr<IconShape> NewPyramid(std::int32_t drawMode) = 0;
  virtual std::unique_ptr<IconShape> NewDome(std::int32_t drawMode, std::int32_t orientation) = 0;
  // A modelled shape read from an object file (a light's geometry); null
  // when the file gives no model.
  virtual std::unique_ptr<IconShape> NewFileModel(const Atlas::FS_Locator& /*file*/, std::int32_t /*kind*/) {
    return nullptr;
  }
  // A shape of the kind; a screen size above 0 keeps it that many pixels
  // wide on screen, 0 sizes it in scene units.
  virtual std::unique_ptr<IconShape> NewShape(IconShapeKind /*kind*/, std::int32_t /*drawMode*/,
                                              float /*screenSize*/) {
    return nullptr;
  }
  // The line width icons are drawn with; answers the width it replaces.
  virtual float SetLineWidth(DrawContext* context, float width) = 0;
  // The views' guide colour (A, R, G, B), shared by the pyramids and domes
  // of every icon.
  virtual void GuideColour(std::uint8_t out[4]) = 0;
  virtual void DisplayColour(IconColour /*which*/, std::uint8_t out[4]) { GuideColour(out); }
};

using IconShapes = ServiceSlot<IconShapeServices>;
