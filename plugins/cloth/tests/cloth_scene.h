#pragma once
// Cloth scenes of the headless runs: a small text names the run's settings
// and its grid cloths; the scene is built as child groups of the in-process
// host and run through the simulation's set-up, frame steps and release.
//
// One statement a line, '#' starts a comment:
//   fps F | frames N (at most 100000) | substeps N (1 to 8192) |
//   tolerance T | gravity G
//   grid SIDE EDGE        a cloth of SIDE x SIDE vertices EDGE apart in the
//                         XY plane, top row at y = 0, hanging down
//   pin I...              vertices (row-major) pinned by weight map 1
//   stretch CHOICE K C    stretch model 1-3 with its stiffness and damping
//   bend CHOICE K C       bend model 1-4 with its stiffness and damping
//   mass M | drag D
// Statements after a grid line apply to that grid.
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
};

struct ClothScene {
  double fps = 24;
  std::int32_t frames = 48;
  std::int32_t substeps = 10;
  float tolerance = 0.1f;
  float gravity = 500;
  std::vector<SceneCloth> cloths;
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
// The group id of the scene's cloth i.
std::int64_t SceneClothId(std::size_t i);
