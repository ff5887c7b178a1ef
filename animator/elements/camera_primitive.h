#pragma once
// The camera icon of the interactive views: body, pointer and target line,
// the view pyramid, the two range domes and the stereo eyes.  Its shapes are
// made on first use and re-sized from the camera's current values before
// every drawing, pick and bounds operation.  Four icon sizes are global to
// all cameras: the second is the body's (the pointer takes a third of it),
// the fourth the line width; the other two are kept for the icon palette.
#include <cstdint>
#include <memory>

#include "animator/elements/records/icon_shape_services.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/kind_pick_table.h"

// Part codes of a camera pick: 3 body, 4 pointer, 2 target line.
constexpr std::int32_t kCameraPartBody = 3;
constexpr std::int32_t kCameraPartPointer = 4;
constexpr std::int32_t kCameraPartTargetLine = 2;

// What the icon's shapes are sized from.
struct CameraIconGeometry {
  double distance = 0;   // position to second point
  double halfAngle = 0;  // degrees
  double halfWidth = 0, halfHeight = 0;  // of the pyramid's base
  double nearDistance = 0, farDistance = 0;
  double separation = 0, convergence = 0;
};
CameraIconGeometry CameraIconGeometryOf(Element* camera);

class CameraPrimitive : public PathPrimitive {
 public:
  explicit CameraPrimitive(Element* camera) : PathPrimitive(camera, true) {}

  // Makes the missing shapes and sizes them; false while no shapes are
  // installed.
  bool BuildIcon();

  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool selected) override;
  int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) override;
  int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) override;

  // The body and pointer sizes (the icon palette's change reaches every
  // camera at once).
  void SetIconSize(float size);

  std::unique_ptr<IconShape> body;
  std::unique_ptr<IconShape> pointer;
  std::unique_ptr<IconShape> targetLine;
  std::unique_ptr<IconShape> pyramid;
  std::unique_ptr<IconShape> nearDome;
  std::unique_ptr<IconShape> farDome;
  std::unique_ptr<IconShape> leftEyeBody;
  std::unique_ptr<IconShape> rightEyeBody;
  std::unique_ptr<IconShape> leftEyeLine;
  std::unique_ptr<IconShape> rightEyeLine;

 private:
  bool HasTarget() const;
  Atlas::Matrix4 EyeMatrix(std::int16_t eye, const CameraIconGeometry& g, const Atlas::Matrix4& matrix) const;
};

// The four global icon sizes (defaults 8, 3, 6, 1), kept in the preferences
// and the project.
void CameraIconGetSizes(float* s0, float* s1, float* s2, float* s3);
void CameraIconSetSizes(float s0, float s1, float s2, float s3);
void CameraIconResetSizes();

// The part code after the views' manipulation tool and the held keys (bit 0
// Alt, 1 'V', 2 Control, 3 Shift) change it.
std::int32_t CameraAdjustPickCode(std::int32_t code, std::int32_t tool, std::uint32_t keySet);
// The held keys as that set.
std::uint32_t CameraHeldKeySet();

// The camera entries of the views' pick tables.
std::int32_t CameraPickOne(ViewRecord* view, DrawContext* context, double x, double y, Element* camera);
// The last camera hit in kind order wins; the view element is passed over
// when viewFilter is set.
std::int32_t CameraPickAny(ViewRecord* view, DrawContext* context, double x, double y, std::uint32_t viewFilter,
                           Element** outCamera);
// Mode 0: the position or the second point lies in the rectangle; mode 1:
// both do.
bool CameraInRect(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* camera);
KindPickRoutines& Camera_PickRoutines();
