#pragma once
// The light icon of the interactive views.  Infinite, radial and spot lights
// show a modelled body, tube lights a line with two end cubes, area lights
// their rectangle with corner handles; camera and ambient lights have none.
// Around the body the icon shows, as the light's display options ask, the
// pointer and line to the target, the spot cone, the shadow frustum and the
// range, source, flare, shape, glow and fog radii.  Shapes are made on first
// use and re-shaped from the light's current values before every drawing,
// pick and bounds operation; a change of type drops the old type's shapes.
#include <array>
#include <cstdint>
#include <memory>

#include "animator/elements/records/icon_shape_services.h"
#include "animator/scene/element_primitive.h"

// Slots of the icon's parts.
enum LightPart : int {
  kLightPartRectangle = 0,     // 0-5: four edges and two diagonals
  kLightPartPointer = 6,
  kLightPartTargetLine = 7,
  kLightPartConeBase = 8,
  kLightPartCone = 9,
  kLightPartCorner = 10,       // 10-13; a tube's two end cubes are 10 and 11
  kLightPartSourceRadius = 14,
  kLightPartShadowSource = 15,  // an area light's 5410 volume
  kLightPartFrustum = 16,
  kLightPartRange = 17,
  kLightPartFlareRadius = 18,
  kLightPartShapeRadius = 19,
  kLightPartFogInner = 20,
  kLightPartFogOuter = 21,
  kLightPartGlowInner = 22,
  kLightPartGlowOuter = 23,
  kLightPartCount = 24
};

class LightPrimitive : public ElementPrimitive {
 public:
  explicit LightPrimitive(Element* light);

  // Drops the shapes of another type, then builds and shapes the type's;
  // false for lights without position or while no shapes are installed.
  bool Refresh();
  // Sizes the body (and the tube's or area light's end cubes) at once; the
  // other parts take the stored sizes at the next refresh.
  void ApplySizes(float s0, float s1, float s2);

  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool selected) override;
  int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) override;
  int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  bool DrawMotionPath(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix) override;
  int32_t HitTestMotionPath(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                            const FWPoint& point, int32_t* channelId, int32_t* keyIndex) override;
  bool DrawWithPaths(ViewRecord* view, DrawContext* context, bool drawPaths) override;
  int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) override;

  std::int16_t builtType;
  std::unique_ptr<IconShape> body;
  std::array<std::unique_ptr<IconShape>, kLightPartCount> parts;

 private:
  IconShape* Part(int slot) const { return parts[std::size_t(slot)].get(); }
  void BuildInfinite(IconShapeServices& shapes);
  void BuildRadial(IconShapeServices& shapes);
  void BuildSpot(IconShapeServices& shapes);
  void BuildTube(IconShapeServices& shapes);
  void BuildArea(IconShapeServices& shapes);
  void BuildPointerAndLine(IconShapeServices& shapes, double distance, float size);
  void BuildRectangle(IconShapeServices& shapes, double width, double height, float cubeSize);
  // Whether a radial light shows and picks its target, and whether it
  // shows its aim path and bounds its pointer.
  bool RadialShowsTarget() const;
  bool RadialShowsAimPath() const;
  bool DrawRectangle(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& m, const std::uint8_t edges[4],
                     const std::uint8_t corners[4]);
};

// The four global icon sizes (defaults 8, 3, 6, 1): the second is the
// body's (the pointer and cubes take a third), the fourth the line width;
// the others are kept for the icon palette and the project.
void LightIconGetSizes(float* s0, float* s1, float* s2, float* s3);
void LightIconSetSizes(float s0, float s1, float s2, float s3);
void LightIconResetSizes();

// The matrix moved along its z axis by the light's target distance.
void LightTransformToTarget(Element* light, const Atlas::Matrix4& matrix, Atlas::Matrix4* result);
bool LightShowsFrustum(const Element* light, const Element* shadowSource, const Element* mapSource);
// The range colour for physical dropoff (dropoff type 1) or the cut-off's.
void LightRangeColor(const Element* light, std::uint8_t out[4]);
// The distance the range display shows: the dropoff distance for physical
// dropoff, else channel 2020 at time 0.
double LightRangeValue(Element* light);
// Shapes an area light's range volume: a globe with a port set, else an
// ellipsoid around the rectangle (full when 5070 is set, else the front half).
void LightAreaRangeUpdate(Element* light, IconShape* part);
