#pragma once
// Ray-traced test scenes: objects of facets with their materials written to
// one object file, and a job of one 'MAIN' frame of them; among them the
// mirror and glass scene: a two-colour checker floor of quads, a mirror
// quad, a glass sphere, a matte cube, an ambient light of 0.1 and a point
// light with ray-traced shadows under a sky gradient, 160 x 120 with
// antialiasing level 2, rendered to a 32-bit PNG.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "renderer/services/fact_records/FactRecords.h"

namespace glass_scene {

constexpr int kWidth = 160, kHeight = 120;
// The pixel that shows the glass sphere's centre; the ray through it
// crosses 1.6 units of glass.
constexpr int kSphereCentreX = 66, kSphereCentreY = 70;
constexpr double kSphereChord = 1.6;
// The sphere lies within this many pixels of its centre; the mirror, and
// everything seen in it, right of column kMirrorLeft.
constexpr int kSpherePixelRadius = 15, kMirrorLeft = 99;

// Facets in eye space: x right, y down, z away from the eye.
struct Mesh {
  using Point = std::array<float, 3>;
  using Face = std::array<std::uint32_t, 4>;  // 1-based corners; a 0 fourth makes a triangle
  std::vector<Point> points;
  std::vector<Face> faces;
  std::vector<Colour> colours;

  std::uint32_t Add(float x, float y, float z);
  std::array<float, 6> Extents() const;
  std::vector<std::uint8_t> Form() const;
};
Mesh Quad(const std::array<Mesh::Point, 4>& corners, Colour colour);

struct SceneObject {
  Mesh mesh;
  GATRRecord material;
  std::uint32_t info;  // information flags: 0x2000 ray-traced reflection (0x80 sky only), 0x1000 refraction
};
// The default material with smooth shading and ray-traced shadows.
GATRRecord Material();

struct Frame {
  std::int32_t width = kWidth, height = kHeight;
  std::uint32_t output = 3 | (4u << 14);  // true colour, 32 bits, antialiased
  std::uint32_t flags = 3;                // shading level 4: ray tracing
  CameraFields camera;
  std::vector<LightFields> lights;
  BackgroundFields background;
  std::int32_t recursion = -1;  // RTRECURSION; -1 leaves the preference
  std::vector<std::uint8_t> effects;  // records after the background ('cgil')
};
// Writes the objects to folder + "scene.fact" and returns the job, whose
// frame goes to folder + "frame.png".
ControlJobFile ObjectJob(const std::string& folder, const std::vector<SceneObject>& objects, const Frame& frame);

struct Options {
  // The sphere's glass absorbs: half the light is left per unit travelled
  // inside it.
  bool absorbing = false;
  // Glossy rays: the mirror's reflection and the sphere's refraction spread
  // over a cone of kBlurAngle degrees, kBlurSamples rays a side.
  bool blurredReflection = false;
  bool blurredRefraction = false;
  // Records after the background ('cgil').
  std::vector<std::uint8_t> effects;
};
constexpr float kBlurAngle = 12;
constexpr std::int32_t kBlurSamples = 4;
// The mirror and glass scene.
ControlJobFile Job(const std::string& folder, const Options& options = {});

// A material attribute record ('GATR') as the control file carries it.
std::vector<std::uint8_t> AttributeRecord(const GATRRecord& r);

}  // namespace glass_scene
