#pragma once
// The IK handle in the interactive views: a cross at the handle, lines to
// its chain's root and end effector, the twist disc's two arcs and the pole
// vector's line and box.  A sphere round the handle and a ring on the twist
// disc are never drawn: they take the picks.  The parts are made on first
// use and sized from the program's handle size before every drawing, pick
// and bounds operation, so a changed size shows at the next redraw.
// Beside the primitive: the handles' pick and rectangle entries.
#include <cstdint>
#include <memory>

#include "animator/elements/records/icon_shape_services.h"
#include "animator/scene/element_primitive.h"

class KindPickRoutines;

class IKHandlePrimitive : public PathPrimitive {
 public:
  explicit IKHandlePrimitive(Element* handle);

  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool selected) override;
  int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) override;
  int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  double PickDepth(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                   const FWPoint& point) override;
  int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) override;

  // Makes the missing parts and sizes them; false while no shapes are
  // installed.
  bool RefreshParts();

  std::unique_ptr<IconShape> cross;
  std::unique_ptr<IconShape> box;        // the pole vector's end
  std::unique_ptr<IconShape> line;       // the pole vector
  std::unique_ptr<IconShape> twistArc;   // the twist angle, in the handle colour
  std::unique_ptr<IconShape> twistRest;  // the rest of the disc
  std::unique_ptr<IconShape> sphere;     // picks of the handle
  std::unique_ptr<IconShape> ring;       // picks of the twist disc
  std::unique_ptr<IconShape> toRoot;     // world-space lines to the chain's ends
  std::unique_ptr<IconShape> toEnd;

 private:
  struct Pole;
  bool ReadPole(Pole* out) const;
};

// The twist disc's frame: origin at the handle, z toward the chain root, y
// the pole's part across that line.  The pole vector's frame: origin at the
// handle, z along the pole, y as near world up as it can be.  Rows are the
// axes, row 3 the origin; a degenerate direction takes a fixed axis.
Atlas::Matrix4 IKHandleTwistFrame(const double pole[3], const double handle[3], const double root[3]);
Atlas::Matrix4 IKHandlePoleFrame(const double pole[3], const double handle[3]);

// The two arcs (start, sweep in degrees) of the twist disc for a twist
// angle: the one in the handle colour and the rest, which a full turn or
// more leaves out.
struct IKTwistArcs {
  double start = 0, sweep = 0;
  bool rest = false;
  double restStart = 0, restSweep = 0;
};
IKTwistArcs IKHandleTwistArcs(double degrees);

// The part code of one handle under the window point; the nearest handle
// hit among all, and the handle; whether a handle's position lies strictly
// inside a selection rectangle (never for a hidden or locked one).
std::int32_t IKHandlePickInViewB(ViewRecord* view, DrawContext* context, double x, double y, Element* handle);
std::int32_t IKHandlePickInView(ViewRecord* view, DrawContext* context, double x, double y, Element** outHandle);
bool IKHandleRectTest(ViewRecord* view, const FWRect& rect, Element* handle);
KindPickRoutines& IKHandle_PickRoutines();

// New handles get this primitive and the kind these entries.
void IKHandlePrimitives_Install();
