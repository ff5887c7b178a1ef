/*
 * Supplies the objects, light and frame of a box room with one red and one green side wall.
 * Objects and Lights are independent of each other; Frame takes the lights and, optionally, the GI
 * values.
 */
#include "gi_box_scene.h"

#include "lit_scene.h"

namespace gi_box {

std::vector<glass_scene::SceneObject> Objects(const Options& o) {
  using glass_scene::Quad;
  const Colour white{255, 255, 255, 255}, red{255, 255, 0, 0}, green{255, 0, 255, 0}, black{255, 0, 0, 0};
  // The room spans -1 to 1 in x and y and 1.2 to 4 in depth; no quad closes the near end at z0.
  const float a = 1, z0 = 1.2f, z1 = 4;
  const GATRRecord matte = glass_scene::Material();
  GATRRecord reflective = matte;
  reflective.colour26 = {255, 255, 255, 255};  // reflectivity 1
  // Eye space: y down, so the floor lies at y = 1.
  std::vector<glass_scene::SceneObject> objects = {
      {Quad({{{-a, a, z0}, {a, a, z0}, {a, a, z1}, {-a, a, z1}}}, white), o.floor ? *o.floor : matte, 0},  // floor
      {Quad({{{-a, -a, z0}, {-a, -a, z1}, {a, -a, z1}, {a, -a, z0}}}, white), matte, 0},  // ceiling
      {Quad({{{-a, -a, z1}, {-a, a, z1}, {a, a, z1}, {a, -a, z1}}}, o.mirror ? black : white),
       o.mirror ? reflective : matte, o.mirror ? 0x2000u : 0u},  // back
      {Quad({{{-a, -a, z0}, {-a, a, z0}, {-a, a, z1}, {-a, -a, z1}}}, red), matte, 0},    // left
      {Quad({{{a, -a, z0}, {a, -a, z1}, {a, a, z1}, {a, a, z0}}}, green), matte, 0},      // right
  };
  // The panel stands on the floor at depth 2, from y = 0.7 down to y = 1.
  if (o.panel)
    objects.push_back({Quad({{{0.5f, 0.7f, 2}, {0.5f, a, 2}, {-0.5f, a, 2}, {-0.5f, 0.7f, 2}}}, red), matte, 0});
  return objects;
}

// With y down, -0.8 puts the light 0.2 below the ceiling.
std::vector<LightFields> Lights() { return {lit_scene::PointLight(0, -0.8, 2.6, 30)}; }

glass_scene::Frame Frame(const std::vector<LightFields>& lights, const CgilValues* gi) {
  glass_scene::Frame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.camera.scale = frame.camera.scale2 = 40;
  frame.lights = lights;
  // A null gi leaves the frame's default effects in place.
  if (gi) frame.effects = CgilRecord(*gi);
  return frame;
}

}  // namespace gi_box
