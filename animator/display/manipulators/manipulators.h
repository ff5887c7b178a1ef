#pragma once
// The three handles drawn over the selected element: move (`Translator`),
// rotate (`TransRotator`) and scale (`TransScalar`).  Each is an assembly of
// display primitives placed at the element's position and orientation and
// kept at a constant size on screen; hits answer a part code, and the drags
// do the editing.  The program shares one instance of each among the 3-D
// views; the dialog previews make their own.
#include <cstdint>

#include "animator/display/primitives/handle_shapes.h"

// The manipulator the views show: 0 move, 1 rotate, 2 scale.
enum ManipulatorMode : std::int32_t { kManipulateMove = 0, kManipulateRotate = 1, kManipulateScale = 2 };
ManipulatorMode Manipulator_Mode();
void Manipulator_SetMode(ManipulatorMode mode);

class Manipulator;
// The shared handle of the mode (null when it cannot be made).
Manipulator* Manipulator_Current();

// One handle's four sizes: pixels per handle unit, the centre cube, the axis
// length (the rotate handle's radius) and the line width.
struct ManipulatorSizeSet {
  float screenSize = 8, cubeSize = 3, axisLength = 6, lineWidth = 1;
};

// The common set the manipulator palette applies to all three handles.
ManipulatorSizeSet& ManipulatorSizes();
void ResetManipulatorSizes();

class Manipulator {
 public:
  virtual ~Manipulator() = default;
  // Always true.
  virtual bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform) = 0;
  // The part code under the window point, 0 for none.
  virtual std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                               const FWPoint& point) = 0;
  virtual void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4& transform, RegionBox* extent) = 0;

  float screenSize = 8;
  float screenAnchor[3] = {0, 0, 0};

  // Sets the line width for a scope when it is not 1.
  class LineWidth {
   public:
    LineWidth(Engine3D::TriD_Engine* engine, float width);
    ~LineWidth() { Restore(); }
    void Restore();

   private:
    Engine3D::TriD_Engine* engine_;
    float old_ = 1;
    bool set_ = false;
  };

 protected:
  // The transform without scale or shear, scaled to the screen size.
  Atlas::Matrix4 Place(const ViewRecord& view, const Atlas::Matrix4& transform, bool worldAligned) const;
};

// Part codes: 1 cube, 2 x, 3 y, 4 z.
class Translator : public Manipulator {
 public:
  Translator();
  static Translator* Instance();
  void SetSize(float screenSize, float cubeSize, float axisLength, float lineWidth);
  static float GetScreenSize();
  static float GetCubeSize();
  static float GetAxisLength();
  static float GetLineWidth();

  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                       const FWPoint& point) override;
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4& transform, RegionBox* extent) override;

  DisplayPCube cube{3};
  DisplayPCone coneX{7}, coneY{7}, coneZ{7, true};
  DisplayPLine lineX{2003}, lineY{2003}, lineZ{2003};
  bool worldAligned = true;
};

// Part codes: 1 inner sphere, 2 x circle, 3 y circle, 4 z circle, 5 outer
// sphere.
class TransRotator : public Manipulator {
 public:
  TransRotator();
  static TransRotator* Instance();
  void SetSize(float screenSize, float cubeSize, float radius, float lineWidth);
  static float GetScreenSize();
  static float GetCubeSize();
  static float GetRadius();
  static float GetLineWidth();
  // The outer sphere's diameter in pixels: the rotate drags' trackball.
  float GetTrackballSize() const;
  // True when the highlighted part changed.
  bool SetMode(std::int32_t mode);

  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                       const FWPoint& point) override;
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4& transform, RegionBox* extent) override;

  std::int32_t mode = 0;
  DisplayPSphere outerSphere{2002, 40}, innerSphere{2002, 40};
  DisplayPCoin circleX{3, 0, true}, circleY{3, 1, true}, circleZ{3, 2, true};
  // Never drawn: the circles' pick targets.
  DisplayPRing ringX{3, 0}, ringY{3, 1}, ringZ{3, 2};

 private:
  float radius_ = 6;
};

// Part codes: 1 cube, 2 x ball, 3 y ball, 4 z ball.
class TransScalar : public Manipulator {
 public:
  TransScalar();
  static TransScalar* Instance();
  void SetSize(float screenSize, float cubeSize, float axisLength, float lineWidth);
  static float GetScreenSize();
  static float GetCubeSize();
  static float GetAxisLength();
  static float GetLineWidth();
  // 2 x, 3 y, 4 z; other values stretch nothing.
  void SetActiveAxis(std::int32_t axis) { activeAxis = axis; }
  // The active axis's ball and line at factor x the axis length.
  void SetDragScale(double factor);
  void ResetDragScale();

  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform) override;
  std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& transform,
                       const FWPoint& point) override;
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4& transform, RegionBox* extent) override;

  std::int32_t activeAxis = 0;
  DisplayPCube cube{2003};
  DisplayPSphere ballX{7}, ballY{7}, ballZ{7};
  DisplayPLine lineX{2003}, lineY{2003}, lineZ{2003};

 private:
  void PlaceAxis(std::int32_t axis, double length);
};

// Colours (A, R, G, B).
namespace handle_colour {
constexpr std::uint8_t kGrey[4] = {255, 127, 127, 127};
constexpr std::uint8_t kRed[4] = {255, 255, 0, 0};
constexpr std::uint8_t kGreen[4] = {255, 0, 255, 0};
constexpr std::uint8_t kBlue[4] = {255, 0, 0, 255};
constexpr std::uint8_t kYellow[4] = {255, 255, 255, 0};
constexpr std::uint8_t kCyan[4] = {255, 0, 255, 255};
constexpr std::uint8_t kAxisX[4] = {255, 255, 31, 0};
}  // namespace handle_colour
