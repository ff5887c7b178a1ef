/*
 * Builds small ray-tracing test scenes and packs them into an object file and the control job that
 * renders it. The mesh builders give points, 1-based faces and one colour per face; Form turns
 * these into an object form, and Extents gives the bounds sent with it. Job picks materials and
 * options, then hands over to ObjectJob, which writes the object file first because the commands
 * need the offsets of its forms. The order of the command calls is the order of the records in the
 * job.
 */
#include "glass_scene.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <fstream>

#include "lit_scene.h"
#include "renderer/Source/FactReading.h"

namespace glass_scene {

namespace {

// Eye space: x right, y down, z away from the eye.  The floor lies at
// y = 1.5 from x -4 to 4 and z 3 to 13 in squares of one unit.
constexpr float kFloorY = 1.5f;

Mesh Floor() {
  Mesh m;
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 8; ++i) m.Add(float(i - 4), kFloorY, float(3 + j));
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 8; ++i) {
      // A row holds nine points for its eight squares, hence the step of 9, and the + 1 makes the
      // index 1-based. The square i = 0, j = 1 gets a = 10 and corners 10, 19, 20, 11: along z
      // first, then along x.
      const std::uint32_t a = std::uint32_t(j * 9 + i + 1);
      m.faces.push_back({a, a + 9, a + 10, a + 1});
      m.colours.push_back((i + j) % 2 ? Colour{255, 40, 40, 60} : Colour{255, 230, 230, 210});
    }
  return m;
}

// Standing on the floor at the right, turned towards the middle of the scene.
Mesh Mirror() {
  return Quad({{{1.2f, -1.2f, 8.8f}, {3.4f, -1.2f, 6.6f}, {3.4f, kFloorY, 6.6f}, {1.2f, kFloorY, 8.8f}}},
              {255, 20, 20, 20});
}

// Radius 0.8, resting on the floor left of the middle.
Mesh Sphere() {
  Mesh m;
  constexpr int kRings = 10, kSegments = 20;
  constexpr float kR = 0.8f, cx = -0.9f, cy = kFloorY - kR, cz = 6.5f;
  const double pi = std::acos(-1.0);
  const std::uint32_t top = m.Add(cx, cy - kR, cz);
  for (int r = 1; r < kRings; ++r) {
    const double t = pi * r / kRings;
    for (int s = 0; s < kSegments; ++s) {
      const double p = 2 * pi * s / kSegments;
      m.Add(cx + float(kR * std::sin(t) * std::cos(p)), cy - float(kR * std::cos(t)),
            cz + float(kR * std::sin(t) * std::sin(p)));
    }
  }
  const std::uint32_t bottom = m.Add(cx, cy + kR, cz);
  // Point 1 is the top, so ring r starts at 2 + (r - 1) * 20: ring 1 at 2, ring 9 at 162, and the
  // bottom is 182. The remainder closes the ring: at(1, 20) is point 2 again. The numbers hold
  // only while the top is added before the rings.
  auto at = [](int r, int s) { return std::uint32_t(2 + (r - 1) * kSegments + (s % kSegments)); };
  for (int s = 0; s < kSegments; ++s) {
    m.faces.push_back({top, at(1, s + 1), at(1, s), 0});
    for (int r = 1; r + 1 < kRings; ++r) m.faces.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    m.faces.push_back({bottom, at(kRings - 1, s), at(kRings - 1, s + 1), 0});
  }
  m.colours.assign(m.faces.size(), Colour{255, 0, 0, 0});
  return m;
}

// A unit cube on the floor in front of the mirror.
Mesh Cube() {
  Mesh m;
  const float x0 = 0.4f, x1 = 1.4f, y0 = kFloorY - 1, y1 = kFloorY, z0 = 4.8f, z1 = 5.8f;
  for (float z : {z0, z1})
    for (float y : {y0, y1})
      for (float x : {x0, x1}) m.Add(x, y, z);
  // Corners: 1 (x0 y0 z0), 2 (x1 y0 z0), 3 (x0 y1 z0), 4 (x1 y1 z0), 5-8 the same at z1.
  m.faces = {{1, 2, 4, 3}, {5, 7, 8, 6}, {1, 5, 6, 2}, {3, 4, 8, 7}, {1, 3, 7, 5}, {2, 6, 8, 4}};
  m.colours.assign(m.faces.size(), Colour{255, 60, 150, 70});
  return m;
}

// The overload is chosen by the C++ type of a record field, which fixes the number of bytes
// written: changing a field's type changes the record's layout.
void Put(ByteWriter& w, std::int16_t v) { w.BE16(static_cast<std::uint16_t>(v)); }
void Put(ByteWriter& w, std::int32_t v) { w.BE32(static_cast<std::uint32_t>(v)); }
void Put(ByteWriter& w, float v) { w.F32(v); }
void Put(ByteWriter& w, const ARGB& c) { w.U8(c.alpha).U8(c.red).U8(c.green).U8(c.blue); }

}  // namespace

std::uint32_t Mesh::Add(float x, float y, float z) {
  points.push_back({x, y, z});
  // The size after the push is the new point's 1-based index, so 0 stays free to mark a missing
  // fourth corner.
  return static_cast<std::uint32_t>(points.size());
}

std::array<float, 6> Mesh::Extents() const {
  // Starting values far beyond the scene let the first point replace both ends. A mesh without
  // points returns them as they are, minimum above maximum.
  std::array<float, 6> e = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  for (const Point& p : points)
    for (std::size_t k = 0; k < 3; ++k) {
      e[k] = std::min(e[k], p[k]);
      e[k + 3] = std::max(e[k + 3], p[k]);
    }
  return e;
}

std::vector<std::uint8_t> Mesh::Form() const {
  ByteWriter elements;
  const int width = IndexWidth(static_cast<unsigned>(points.size()));
  // Reads a colour for each face by the same index, so colours must be at least as long as faces.
  for (std::size_t i = 0; i < faces.size(); ++i) AddFacetElement(elements, 0, colours[i], faces[i], width);
  return GroupForm({{"CORD", Coordinates(points)}, {"ELEM", elements.Bytes()}});
}

Mesh Quad(const std::array<Mesh::Point, 4>& corners, Colour colour) {
  Mesh m;
  for (const Mesh::Point& p : corners) m.Add(p[0], p[1], p[2]);
  m.faces.push_back({1, 2, 3, 4});
  m.colours.push_back(colour);
  return m;
}

GATRRecord Material() {
  GATRRecord r;
  InitGATR(&r);
  r.flags0 = 0x0300;  // smooth shading with ray-traced shadows
  return r;
}

std::vector<std::uint8_t> AttributeRecord(const GATRRecord& r) {
  ByteWriter body;
// Expands to one Put per row of the field table, so the table's order is the byte order. The
// encoding and count columns are not used here.
#define GLASS_SCENE_PUT(type, field, encoding, count) Put(body, r.field);
  FACT_GATR_FIELDS(GLASS_SCENE_PUT)
#undef GLASS_SCENE_PUT
  ByteWriter w;
  w.Text("GATR").BE32(static_cast<std::uint32_t>(body.Bytes().size())).Append(body.Bytes());
  return w.Bytes();
}

ControlJobFile ObjectJob(const std::string& folder, const std::vector<SceneObject>& objects, const Frame& frame) {
  std::vector<std::vector<std::uint8_t>> forms;
  for (const SceneObject& o : objects) forms.push_back(o.mesh.Form());
  std::vector<std::int64_t> offsets;
  const std::vector<std::uint8_t> object = ObjectFile(forms, &offsets);
  // The temporary stream closes at the end of this statement, before the job is returned. folder
  // is joined by plain concatenation and must end with a separator.
  std::ofstream(folder + "scene.fact", std::ios::binary)
      .write(reinterpret_cast<const char*>(object.data()), static_cast<std::streamsize>(object.size()));

  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "frame.png"), PathEntry(folder + "scene.fact")};
  file.flags = 1u << 18;  // PNG files
  // The flag and the extra word go together: a recursion of 0 is written as a value, and only a
  // negative one leaves both out.
  if (frame.recursion >= 0) {
    file.flags |= 1u << 20;
    ByteWriter after;
    after.BE32(static_cast<std::uint32_t>(frame.recursion));
    file.afterHeader = after.Bytes();
  }
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("MAIN").BE32(1);
  RenderOptionsFields o;
  o.width = frame.width;
  o.height = frame.height;
  o.output = frame.output;
  o.flags = frame.flags;
  AddRenderOptions(file.commands, o);
  AddCamera(file.commands, frame.camera);
  AddLights(file.commands, frame.lights);
  AddBackground(file.commands, frame.background);
  file.commands.Append(frame.effects);
  file.commands.BE32(static_cast<std::uint32_t>(objects.size()));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    file.commands.BE32(0).BE32(static_cast<std::uint32_t>(offsets[i])).BE32(2).BE32(0);
    AddObjectRecords(file.commands, kIdentityValues, objects[i].mesh.Extents(), objects[i].info,
                     AttributeRecord(objects[i].material));
  }
  file.commands.Text("QUIT");
  return file;
}

ControlJobFile Job(const std::string& folder, const Options& options) {
  const GATRRecord matte = Material();
  GATRRecord mirror = Material();
  mirror.colour26 = {255, 255, 255, 255};  // reflectivity 1
  // Glass: a black surface that lets every colour through and shows its
  // highlights.
  GATRRecord glass = Material();
  glass.colour18 = {255, 255, 255, 255};  // transmission colour white
  glass.real22 = 1.5f;                    // refraction index
  if (options.blurredReflection) {
    // value120 is an integer field that carries a float's bits: 1.0f is stored as 0x3F800000,
    // where a plain assignment would store 1.
    mirror.value120 = std::bit_cast<std::int32_t>(1.0f);  // amount
    mirror.int132 = kBlurSamples;
    mirror.real136 = kBlurAngle;
  }
  if (options.blurredRefraction) {
    glass.value124 = std::bit_cast<std::int32_t>(1.0f);
    glass.int144 = kBlurSamples;
    glass.real148 = kBlurAngle;
  }
  if (options.absorbing) {
    glass.flags78 = static_cast<std::int16_t>(glass.flags78 | 0x4000);
    glass.real208 = 1;  // half distance
  }
  // Every model carries vertex normals (0x400000).
  const std::vector<SceneObject> objects = {{Floor(), matte, 0x400000},
                                            {Mirror(), mirror, 0x402000},
                                            {Sphere(), glass, 0x403000},
                                            {Cube(), matte, 0x400000}};
  Frame frame;
  // Added to the default flags of 3, giving 0xA3; an assignment would drop the ray-tracing level.
  frame.flags |= (1u << 5) | (1u << 7);  // transparency; the sky gradient
  LightFields ambient;
  ambient.kind = 1;
  ambient.intensity = 0.1f;
  frame.lights = {ambient, lit_scene::PointLight(2, -3, 3, 30)};
  frame.background.top = true;
  frame.background.topGradient.colour1 = {255, 70, 110, 200};
  frame.background.topGradient.colour2 = {255, 200, 220, 255};
  frame.effects = options.effects;
  return ObjectJob(folder, objects, frame);
}

}  // namespace glass_scene
