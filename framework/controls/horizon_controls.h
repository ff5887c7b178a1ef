#pragma once
// Horizons: the artificial horizon, a disc split into sky and ground by a
// line through its centre that the user turns by dragging round the centre
// (the roll of a camera or light), and the mouse horizon, a circle with a
// diameter whose inclination the user drags (0 to 179 degrees).  Both are
// made in code inside a placeholder view of a layout and found by item id;
// neither takes the keyboard focus.  While dragged they send tracking
// phases 0 (press), 1 (move) and 2 (release), then a control notice.
#include <cstdint>
#include <memory>

#include "framework/view.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;

// The direction from one point to another in whole degrees, clockwise from
// straight up; 0 for the point itself.
std::int32_t FWPointBearing(FWPoint from, FWPoint to);
// The inclination of the line through two points from the horizontal,
// counter-clockwise on the screen, in 0..179.
std::int32_t FWLineAngle(FWPoint from, FWPoint to);

// The last angle set on any artificial horizon, reduced by fmod 360: the
// disc's colours follow it, so the horizon set last wins.
double HorizonDisplayAngle();
// The colour (red, green, blue) of a pixel of the 63 x 63 disc: sky
// (0, 181, 255) on the side the angle turns towards, ground (80, 80, 100)
// on the other and on the line.
void ArtificialHorizonPixel(std::uint8_t rgb[3], std::int32_t x, std::int32_t y);

class FWArtificialHorizon : public FWView {
 public:
  FWArtificialHorizon(FWWindow* window, const FWRect& frame);
  ~FWArtificialHorizon() override;

  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;

  // Not limited to a turn: a drag past 360 or below 0 accumulates.  Shown
  // at once when the horizon is visible and shown.
  void SetAngle(double angle);
  double GetAngle() const { return angle_; }
  // The disc's image (63 x 63), null when it could not be made.
  const ImageBuffer* Ball() const { return ball_.get(); }

 private:
  void RenderBall();
  void DrawBall(FWDrawContext* context);

  std::unique_ptr<ImageBuffer> ball_;
  double angle_ = 0;
  // The display angle the disc was last rendered for.
  double renderedAt_ = 0;
};

class FWMouseHorizon : public FWView {
 public:
  FWMouseHorizon(FWWindow* window, const FWRect& frame);
  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;
  void SetAngle(std::int32_t angle) { angle_ = angle; }
  std::int32_t GetAngle() const { return angle_; }

 private:
  std::int32_t angle_ = 0;
};

// Made with the frame of the placeholder view `placeholderId`, as its last
// sub-view, with the item id `itemId`; null without such a view.
FWArtificialHorizon* MakeArtificialHorizon(FWWindow* dialog, std::int32_t placeholderId, std::int32_t itemId);
FWMouseHorizon* MakeMouseHorizon(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId);

// By item id; false (or 0) without a horizon of that id.
bool FWSetArtificialHorizonValue(FWWindow* window, std::int32_t itemId, double angle);
bool FWSetMouseHorizonValue(FWWindow* window, std::int32_t itemId, std::int32_t angle, FWDrawContext* context);
void FWSetMouseHorizonValueNoDraw(FWWindow* window, std::int32_t itemId, std::int32_t angle);
std::int32_t FWGetMouseHorizonValue(FWWindow* window, std::int32_t itemId);
