#pragma once
// Cloth scenes of the headless runs: a small text names the run's settings
// and its grid cloths; the scene is built as child groups of the in-process
// host and run through the simulation's set-up, frame steps and release.
//
// One statement a line, '#' starts a comment:
//   fps F | frames N (at most 100000) | substeps N (1 to 8192) |
//   tolerance T | gravity G | distance D (the collision distance)
//   grid SIDE EDGE        a cloth of SIDE x SIDE vertices EDGE apart in the
//                         XY plane, top row at y = 0, hanging down
//   flat X Y Z            the grid laid level instead (rows along Z),
//                         centred at (X, Y, Z)
//   fold H                a level grid's rows from the middle on folded
//                         back over the first half, H above it
//   self                  self-collision on
//   pin I...              vertices (row-major) pinned by weight map 1
//   stretch CHOICE K C    stretch model 1-3 with its stiffness and damping
//   bend CHOICE K C       bend model 1-4 with its stiffness and damping
//   mass M | drag D
//   sphere R SEGMENTS RINGS X Y Z   a UV-sphere deflector
//   plane HALF X Y Z      a level square deflector (two triangles facing up)
//   box SIDE MASS X Y Z   a rigid cube of 12 triangles
// Statements from pin to drag apply to the last grid.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class CVeltrixTag;
struct CMeshTW;

struct SceneCloth {
  std::int32_t side = 2;
  float edge = 1;
  std::vector<std::int32_t> pins;
  std::int32_t stretch = 1, bend = 1;
  float stretchValues[2] = {200, 1}, bendValues[2] = {1, 0.1f};
  float mass = 1, drag = 0;
  bool flat = false, self = false;
  double centre[3] = {};
  double fold = 0;
};

// A deflector or rigid body: its role and triangles.
struct SceneShape {
  std::int32_t role = 0;
  float mass = 1;
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<std::int32_t, 3>> faces;
};

struct ClothScene {
  double fps = 24;
  std::int32_t frames = 48;
  std::int32_t substeps = 10;
  float tolerance = 0.1f;
  float gravity = 500;
  float distance = 3;
  std::vector<SceneCloth> cloths;
  std::vector<SceneShape> shapes;
};

// False with a message naming the line for a statement it does not know or
// values it cannot take.
bool ParseClothScene(const std::string& text, ClothScene& scene, std::string& error);

// Runs the scene: set-up at frame 0, a step for every further frame, then
// release.  After set-up and after each step `frame` is called with the
// frame number, the tag and the run state.  The last run state.
using SceneFrameFn = std::function<void(std::int32_t frame, CVeltrixTag& tag, std::int32_t runState)>;
std::int32_t RunClothScene(const ClothScene& scene, const SceneFrameFn& frame);

// The entry's vertices and triangles as OBJ text.
void WriteEntryObj(std::ostream& out, const CMeshTW& entry);
// The group ids of the scene's cloth i and shape i.
std::int64_t SceneClothId(std::size_t i);
std::int64_t SceneShapeId(std::size_t i);
