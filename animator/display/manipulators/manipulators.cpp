/*
 * Sizes, draws and hit-tests the shared move, rotate and scale handles, one of which
 * Manipulator_Current picks by mode. Drawing, picking and measuring all pass the caller's
 * transform through Place, so they agree on where a handle stands. Each SetSize shapes the parts
 * and stores its numbers in a file-level set, which the constructors, getters and Draw read back.
 * Hit codes are shared: 0 is a miss, 1 the centre, 2 to 4 the x, y and z axes, and 5 the rotate
 * handle's outer sphere.
 */
#include "animator/display/manipulators/manipulators.h"

#include <memory>
#include <new>

#include "animator/display/drawing/engine_guards.h"
#include "base/math/matrix.h"

using namespace handle_colour;

namespace {

ManipulatorMode g_mode = kManipulateMove;
ManipulatorSizeSet g_common;
// The current sizes of each handle live outside the instances, so the static getters work before a
// handle has been created.
ManipulatorSizeSet g_translator, g_rotator, g_scalar;

// Place already scales the whole handle to its screen size. Parts that sized themselves as well
// would be scaled a second time.
void NoScreenSizing(std::initializer_list<DisplayPrimitive*> parts) {
  for (DisplayPrimitive* p : parts) p->screenSized = false;
}

// The shared instances live until the program ends; a failed allocation is
// tried again on the next call.
template <class T>
T* Shared(std::unique_ptr<T>& slot) {
  // With nothrow a failed allocation leaves the slot empty and the caller receives null, so
  // Instance can return null.
  if (!slot) slot.reset(new (std::nothrow) T());
  return slot.get();
}

// The move and scale handles: the cube and the axis lines at the handle's
// line width, then the axis ends (cones or balls) at the engine's.
void DrawAxisHandle(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& m, float lineWidth,
                    DisplayPrimitive& cube, DisplayPrimitive* const lines[3], DisplayPrimitive* const ends[3]) {
  const std::uint8_t* colours[3] = {kAxisX, kGreen, kBlue};
  {
    // The inner block ends the life of the width guard before the axis ends are drawn.
    Manipulator::LineWidth width(drawer->engine, lineWidth);
    cube.Draw(view, drawer, &m, kYellow);
    for (int i = 0; i < 3; ++i) lines[i]->Draw(view, drawer, &m, colours[i]);
  }
  for (int i = 0; i < 3; ++i) ends[i]->Draw(view, drawer, &m, colours[i]);
}

void AddAll(ViewRecord* view, void* unused, const Atlas::Matrix4& m, RegionBox* extent,
            std::initializer_list<DisplayPrimitive*> parts) {
  for (DisplayPrimitive* p : parts) p->AddToExtent(view, unused, &m, extent);
}

}  // namespace

ManipulatorMode Manipulator_Mode() { return g_mode; }
void Manipulator_SetMode(ManipulatorMode mode) { g_mode = mode; }

// Any mode other than rotate or scale gives the move handle. The handle is created on first use.
Manipulator* Manipulator_Current() {
  switch (g_mode) {
    case kManipulateRotate: return TransRotator::Instance();
    case kManipulateScale: return TransScalar::Instance();
    default: return Translator::Instance();
  }
}

// Callers get a live reference. Writing through it changes the common set alone and resizes none
// of the handles here.
ManipulatorSizeSet& ManipulatorSizes() { return g_common; }
void ResetManipulatorSizes() { g_common = ManipulatorSizeSet(); }

Atlas::Matrix4 Manipulator::Place(const ViewRecord& view, const Atlas::Matrix4& transform, bool worldAligned) const {
  Atlas::Matrix4 m;
  // Orthonormalizing removes the element's own scale and shear, which would otherwise stretch the
  // handle.
  Atlas::MatrixOrthonormalize(transform, m);
  if (worldAligned) {
    Atlas::Matrix4 aligned;
    // Only the position is carried over, so the axes follow the world instead of the element's
    // rotation.
    Atlas::MatrixSetTranslation(m, aligned);
    m = aligned;
  }
  // Scaling comes last, because orthonormalizing afterwards would take it out again.
  ScaleMatrixToScreenSize(view, &m, screenSize, screenAnchor[0], screenAnchor[1], screenAnchor[2]);
  return m;
}

Manipulator::LineWidth::LineWidth(Engine3D::TriD_Engine* engine, float width) : engine_(engine) {
  // A width of 1 leaves the engine alone, so the lines are drawn at whatever width it already has
  // and there is nothing to restore.
  if (width == 1.0f) return;
  old_ = engine_->GetLineWidth();
  engine_->SetLineWidth(width);
  set_ = true;
}

// Clearing set_ makes a second call harmless: the old width is put back once.
void Manipulator::LineWidth::Restore() {
  if (set_) engine_->SetLineWidth(old_);
  set_ = false;
}

// Move handle.

Translator::Translator() {
  NoScreenSizing({&cube, &coneX, &coneY, &coneZ, &lineX, &lineY, &lineZ});
  const ManipulatorSizeSet s = g_translator;
  SetSize(s.screenSize, s.cubeSize, s.axisLength, s.lineWidth);
}

Translator* Translator::Instance() {
  static std::unique_ptr<Translator> instance;
  return Shared(instance);
}

// The cones begin where the axis lines end and take their size from the cube. With axis length 5
// the x cone starts at x = 5. The last argument of each part is the axis, 0 to 2.
void Translator::SetSize(float screen, float cubeSize, float axisLength, float lineWidth) {
  screenSize = screen;
  cube.SetSize(cubeSize);
  coneX.SetGeometry(axisLength, cubeSize, 0);
  coneY.SetGeometry(axisLength, cubeSize, 1);
  coneZ.SetGeometry(axisLength, cubeSize, 2);
  lineX.SetLength(axisLength, 0);
  lineY.SetLength(axisLength, 1);
  lineZ.SetLength(axisLength, 2);
  g_translator = {screen, cubeSize, axisLength, lineWidth};
}

float Translator::GetScreenSize() { return g_translator.screenSize; }
float Translator::GetCubeSize() { return g_translator.cubeSize; }
float Translator::GetAxisLength() { return g_translator.axisLength; }
float Translator::GetLineWidth() { return g_translator.lineWidth; }

bool Translator::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform) {
  DisplayPrimitive* const lines[3] = {&lineX, &lineY, &lineZ};
  DisplayPrimitive* const cones[3] = {&coneX, &coneY, &coneZ};
  DrawAxisHandle(view, drawer, Place(*view, transform, worldAligned), g_translator.lineWidth, cube, lines, cones);
  return true;
}

std::int32_t Translator::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                                 const FWPoint& point) {
  const Atlas::Matrix4 m = Place(*view, transform, worldAligned);
  // The first part hit wins, with no depth comparison. A point over both the cube and the x line
  // gives 1. A line returns the same code as its cone, so either one grabs the axis.
  const std::pair<DisplayPrimitive*, std::int32_t> order[] = {{&cube, 1},  {&coneX, 2}, {&coneY, 3}, {&coneZ, 4},
                                                              {&lineX, 2}, {&lineY, 3}, {&lineZ, 4}};
  for (const auto& [part, code] : order)
    if (part->HitTestPoint(view, drawer, &m, point) > 0) return code;
  return 0;
}

void Translator::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4& transform, RegionBox* extent) {
  AddAll(view, unused, Place(*view, transform, worldAligned), extent,
         {&cube, &coneX, &coneY, &coneZ, &lineX, &lineY, &lineZ});
}

// Rotate handle.

TransRotator::TransRotator() {
  NoScreenSizing({&outerSphere, &innerSphere, &circleX, &circleY, &circleZ, &ringX, &ringY, &ringZ});
  const ManipulatorSizeSet s = g_rotator;
  SetSize(s.screenSize, s.cubeSize, s.axisLength, s.lineWidth);
}

TransRotator* TransRotator::Instance() {
  static std::unique_ptr<TransRotator> instance;
  return Shared(instance);
}

// All parts are proportional to the radius. Radius 8 gives spheres of diameter 18 and 16.8, and
// pick rings from 7.76 to 8.24 around the thin drawn circles. No part uses cubeSize; it is kept
// for GetCubeSize.
void TransRotator::SetSize(float screen, float cubeSize, float radius, float lineWidth) {
  screenSize = screen;
  radius_ = radius;
  outerSphere.SetDiameter(2.25 * radius);
  innerSphere.SetDiameter(2.1 * radius);
  for (DisplayPCoin* c : {&circleX, &circleY, &circleZ}) c->SetRadiusAndThickness(radius, 0.005 * radius);
  for (DisplayPRing* r : {&ringX, &ringY, &ringZ}) r->SetGeometry(0.97 * radius, 1.03 * radius, 0.03 * radius);
  g_rotator = {screen, cubeSize, radius, lineWidth};
}

float TransRotator::GetScreenSize() { return g_rotator.screenSize; }
float TransRotator::GetCubeSize() { return g_rotator.cubeSize; }
// The rotate handle keeps its radius in the axisLength field of the shared size struct.
float TransRotator::GetRadius() { return g_rotator.axisLength; }
float TransRotator::GetLineWidth() { return g_rotator.lineWidth; }

// The factor 2.25 is the one that sets the outer sphere's diameter in SetSize, so the two must
// change together.
float TransRotator::GetTrackballSize() const { return 2.25f * radius_ * screenSize; }

// The result tells the caller whether a redraw is needed. The value is stored without a range
// check, and a mode outside 1 to 4 highlights nothing.
bool TransRotator::SetMode(std::int32_t m) {
  if (m == mode) return false;
  mode = m;
  return true;
}

bool TransRotator::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform) {
  const Atlas::Matrix4 m = Place(*view, transform, false);
  LineWidth width(drawer->engine, g_rotator.lineWidth);
  innerSphere.Draw(view, drawer, &m, kGrey);
  // The highlighted mode is one less than the hit code of the same part: the outer sphere is hit
  // as 5 and lit by mode 4, and the x circle is hit as 2 and lit by mode 1.
  outerSphere.Draw(view, drawer, &m, mode == 4 ? kYellow : kCyan);
  circleX.Draw(view, drawer, &m, mode == 1 ? kYellow : kRed);
  circleY.Draw(view, drawer, &m, mode == 2 ? kYellow : kGreen);
  circleZ.Draw(view, drawer, &m, mode == 3 ? kYellow : kBlue);
  return true;
}

std::int32_t TransRotator::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                                   const FWPoint& point) {
  const Atlas::Matrix4 m = Place(*view, transform, false);
  // The guard is created before the cull mode is changed and lives through every early return
  // below.
  CullModeGuard cull(drawer->engine);
  // Row 3 of the placed matrix holds the handle's centre. Once it is taken to view space, z is the
  // depth the rings are compared with.
  double x = m.m[3][0], y = m.m[3][1], z = m.m[3][2];
  Atlas::TransformPointInPlace(x, y, z, view->viewMatrix);
  const double centreDepth = z;
  drawer->engine->SetCullMode(1);
  const std::pair<DisplayPRing*, std::int32_t> rings[] = {{&ringX, 2}, {&ringY, 3}, {&ringZ, 4}};
  for (const auto& [ring, code] : rings) {
    // With the centre at depth 100, a ring picked at 92 is accepted. One picked at 108 is passed
    // over, and the next ring gets its turn.
    if (ring->HitTestPoint(view, drawer, &m, point) <= 0) continue;
    // A ring behind the centre belongs to the far side of the ball.
    if (centreDepth - ring->PickDepth(view, drawer, m, point) >= 0) return code;
  }
  // The inner sphere lies inside the outer one, so it must be asked first. Code 5 is then left for
  // the narrow rim between the two.
  if (innerSphere.HitTestPoint(view, drawer, &m, point) > 0) return 1;
  if (outerSphere.HitTestPoint(view, drawer, &m, point) > 0) return 5;
  return 0;
}

void TransRotator::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4& transform, RegionBox* extent) {
  const Atlas::Matrix4 m = Place(*view, transform, false);
  // The outer sphere reaches 1.125 times the radius and the rings 1.03, so it encloses every other
  // part.
  outerSphere.AddToExtent(view, unused, &m, extent);
}

// Scale handle.

TransScalar::TransScalar() {
  NoScreenSizing({&cube, &ballX, &ballY, &ballZ, &lineX, &lineY, &lineZ});
  const ManipulatorSizeSet s = g_scalar;
  SetSize(s.screenSize, s.cubeSize, s.axisLength, s.lineWidth);
}

TransScalar* TransScalar::Instance() {
  static std::unique_ptr<TransScalar> instance;
  return Shared(instance);
}

// Moves one axis end and its line, with axis from 0 to 2. Axis 1 with length 8 puts the ball at
// (0, 8, 0). The ball's diameter is half the stored cube size.
void TransScalar::PlaceAxis(std::int32_t axis, double length) {
  DisplayPSphere* balls[3] = {&ballX, &ballY, &ballZ};
  DisplayPLine* lines[3] = {&lineX, &lineY, &lineZ};
  double c[3] = {0, 0, 0};
  c[axis] = length;
  balls[axis]->SetCenterAndDiameter(c[0], c[1], c[2], 0.5 * g_scalar.cubeSize);
  lines[axis]->SetLength(length, axis);
}

void TransScalar::SetSize(float screen, float cubeSize, float axisLength, float lineWidth) {
  screenSize = screen;
  // The sizes must be stored before PlaceAxis runs, because it reads the cube size from g_scalar.
  g_scalar = {screen, cubeSize, axisLength, lineWidth};
  cube.SetSize(cubeSize);
  for (std::int32_t axis = 0; axis < 3; ++axis) PlaceAxis(axis, axisLength);
}

float TransScalar::GetScreenSize() { return g_scalar.screenSize; }
float TransScalar::GetCubeSize() { return g_scalar.cubeSize; }
float TransScalar::GetAxisLength() { return g_scalar.axisLength; }
float TransScalar::GetLineWidth() { return g_scalar.lineWidth; }

void TransScalar::SetDragScale(double factor) {
  if (activeAxis >= 2 && activeAxis <= 4) PlaceAxis(activeAxis - 2, factor * g_scalar.axisLength);
}

// Call this while activeAxis still names the dragged axis. If it is cleared first, the ball stays
// where the drag left it.
void TransScalar::ResetDragScale() {
  if (activeAxis >= 2 && activeAxis <= 4) PlaceAxis(activeAxis - 2, g_scalar.axisLength);
}

bool TransScalar::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform) {
  DisplayPrimitive* const lines[3] = {&lineX, &lineY, &lineZ};
  DisplayPrimitive* const balls[3] = {&ballX, &ballY, &ballZ};
  DrawAxisHandle(view, drawer, Place(*view, transform, false), g_scalar.lineWidth, cube, lines, balls);
  return true;
}

std::int32_t TransScalar::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                                  const FWPoint& point) {
  const Atlas::Matrix4 m = Place(*view, transform, false);
  // The axis lines are not tested here, so a point on a line alone returns 0.
  const std::pair<DisplayPrimitive*, std::int32_t> order[] = {{&cube, 1}, {&ballX, 2}, {&ballY, 3}, {&ballZ, 4}};
  for (const auto& [part, code] : order)
    if (part->HitTestPoint(view, drawer, &m, point) > 0) return code;
  return 0;
}

void TransScalar::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4& transform, RegionBox* extent) {
  AddAll(view, unused, Place(*view, transform, false), extent,
         {&cube, &ballX, &ballY, &ballZ, &lineX, &lineY, &lineZ});
}
