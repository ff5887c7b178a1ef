/*
 * Builds complete render jobs for object-light tests out of small Model values: points, 1-based
 * faces, colours and extra records. The model functions supply geometry, the light functions stack
 * extension blocks on a basic area light, and Job writes both into one control file. Job works in
 * a fixed sequence (object forms, file table, options, camera, lights, background, objects), and
 * the portal mask relies on the light order set there. MeanRed measures the finished picture.
 */
#include "object_light_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "caustics_scene.h"
#include "renderer/tests/shaders/probe_shader.h"
#include "lit_scene.h"
#include "renderer/Source/FactReading.h"

namespace object_light_scene {

namespace {

constexpr std::array<std::uint8_t, 3> kWhite = {255, 255, 255};

// The model's attribute record: smooth shading with ray-traced shadows, its
// colour, and its luminous colour with no luminosity.
std::vector<std::uint8_t> Attributes(const Model& m) {
  GATRRecord r;
  InitGATR(&r);
  r.flags0 = 0x0300;
  r.colour2 = ARGB{255, m.colour[0], m.colour[1], m.colour[2]};
  r.colour30 = ARGB{0, m.luminous[0], m.luminous[1], m.luminous[2]};
  r.colour26 = ARGB{255, m.reflectivity[0], m.reflectivity[1], m.reflectivity[2]};
  return caustics_scene::AttributeRecord(r);
}

}  // namespace

// The corners run so that (c1 - c0) x (c2 - c1) = (40, 0, 0) x (0, 0, 10) = (0, -400, 0); with y
// down, the floor faces up towards the models.
Model Floor() {
  Model m;
  m.points = {{-20, 1.5f, 3}, {20, 1.5f, 3}, {20, 1.5f, 13}, {-20, 1.5f, 13}};
  m.faces = {{1, 2, 3, 4}};
  return m;
}

Model Square(float y) {
  Model m;
  // Wound the other way from the floor: (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so the square faces
  // down. Reversing the corners would turn its face away from the floor.
  m.points = {{-0.5f, y, 5.5f}, {-0.5f, y, 6.5f}, {0.5f, y, 6.5f}, {0.5f, y, 5.5f}};
  m.faces = {{1, 2, 3, 4}};
  m.luminous = kWhite;
  m.colour = kWhite;
  m.portal = true;
  return m;
}

Model Ball() {
  Model m;
  m.luminous = m.colour = kWhite;
  m.portal = true;
  const double r = 0.5, cy = 0.5, cz = 6;
  m.points.push_back({0, float(cy - r), float(cz)});  // top (y down)
  // Rings at 60 and 120 degrees from the top: y = 0.25 and 0.75, radius about 0.433. The push
  // order fixes the corner numbers used below: 1 is the top, 2 to 5 the upper ring, 6 to 9 the
  // lower ring, 10 the bottom.
  for (int ring = 1; ring <= 2; ++ring) {
    const double th = M_PI * ring / 3;
    for (int k = 0; k < 4; ++k) {
      const double ph = M_PI / 2 * k;
      m.points.push_back({float(r * std::sin(th) * std::cos(ph)), float(cy - r * std::cos(th)),
                          float(cz + r * std::sin(th) * std::sin(ph))});
    }
  }
  m.points.push_back({0, float(cy + r), float(cz)});
  // The remainder closes the ring: upper(4) is corner 2 again.
  auto upper = [](int k) { return std::uint32_t(2 + k % 4); };
  auto lower = [](int k) { return std::uint32_t(6 + k % 4); };
  std::vector<std::vector<std::uint32_t>> faces;
  for (int k = 0; k < 4; ++k) {
    faces.push_back({1, upper(k), upper(k + 1)});
    faces.push_back({upper(k), lower(k), lower(k + 1), upper(k + 1)});
    faces.push_back({lower(k), 10, lower(k + 1)});
  }
  // Each facet turned so that (c1 - c0) x (c2 - c1) points away from the centre.
  for (std::vector<std::uint32_t>& f : faces) {
    const auto& a = m.points[f[0] - 1];
    const auto& b = m.points[f[1] - 1];
    const auto& c = m.points[f[2] - 1];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double out[3] = {a[0] - 0.0, a[1] - cy, a[2] - cz};
    // Reversing keeps the outline and flips the normal. For facet {1, 2, 3} the product with the
    // outward vector (0, -0.5, 0) is about 0.094, so it keeps its order.
    if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0) std::reverse(f.begin(), f.end());
    m.faces.push_back({f[0], f[1], f[2], f.size() > 3 ? f[3] : 0});
  }
  return m;
}

Model FlatSquare() {
  Model m = Square();
  // Replaces just the points; the face, colours and portal flag of Square stay. With edges along x
  // alone, the cross product is zero.
  m.points = {{-0.5f, -1.5f, 6}, {0, -1.5f, 6}, {0.25f, -1.5f, 6}, {0.5f, -1.5f, 6}};
  return m;
}

Model Speck() {
  Model m = Square();
  m.points = {{0, -1.5f, 6}, {0.002f, -1.5f, 6}, {0, -1.5f, 6.002f}};
  // (0, 0, 0.002) x (0.002, 0, -0.002) = (0, 4e-6, 0): pointing down, with a length below 1e-5.
  m.faces = {{1, 3, 2, 0}};
  return m;
}

ControlJobFile Job(const std::string& folder, const std::vector<Model>& models, const LightFields& light,
                   const std::vector<LightFields>& more) {
  std::vector<std::vector<std::uint8_t>> forms;
  for (const Model& m : models) {
    ByteWriter elements;
    const int width = IndexWidth(static_cast<unsigned>(m.points.size()));
    for (const auto& f : m.faces)
      AddFacetElement(elements, 1, {255, m.colour[0], m.colour[1], m.colour[2]}, f, width);
    forms.push_back(GroupForm({{"CORD", Coordinates(m.points)}, {"ELEM", elements.Bytes()}}));
  }
  std::vector<std::int64_t> offsets;
  ControlJobFile job = caustics_scene::StartJob(folder, forms, &offsets);
  // Has to directly follow the entries StartJob made: LightProbeShader names this library by its
  // table index, 3.
  job.table.push_back(PathEntry(std::string(TEST_SHADER_DIR) + "/probe.so"));
  RenderOptionsFields options;
  options.width = options.height = kSize;
  options.output = 3 | (4u << 14);
  options.flags = 3;
  AddRenderOptions(job.commands, options);
  CameraFields camera;
  // The product is computed before either scale is assigned, so both get the default scale times
  // kSize / lit_scene::kWidth.
  camera.scale = camera.scale2 = camera.scale * kSize / lit_scene::kWidth;
  AddCamera(job.commands, camera);
  LightFields ambient;
  ambient.kind = 1;
  ambient.intensity = 0.1f;
  // The ambient light is index 0, `light` index 1 and `more` starts at 2. Another light put before
  // `light` would break the portal mask below.
  std::vector<LightFields> lights = {ambient, light};
  lights.insert(lights.end(), more.begin(), more.end());
  AddLights(job.commands, lights);
  AddBackground(job.commands, BackgroundFields{});
  // The object count precedes the objects. offsets[i] is paired with models[i], so the forms have
  // to be built in the order of the models.
  job.commands.BE32(static_cast<std::uint32_t>(offsets.size()));
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    job.commands.BE32(0).BE32(static_cast<std::uint32_t>(offsets[i])).BE32(2).BE32(0);
    std::vector<std::uint8_t> records = Attributes(models[i]);
    records.insert(records.end(), models[i].records.begin(), models[i].records.end());
    if (models[i].portal) {
      // The light is the frame's second light record (index 1).
      ByteWriter port;
      // Mask bits count from the top of the byte: 0x80 is light 0, 0x40 light 1. The 1 is the
      // body's length in bytes.
      port.Text("PORT").BE32(1).U8(0x40);
      records.insert(records.end(), port.Bytes().begin(), port.Bytes().end());
    }
    AddObjectRecords(job.commands, kIdentityValues, {-20, -2, 3, 20, 1.5f, 13}, 0x400000, records);
  }
  job.commands.Text("QUIT");
  return job;
}

LightFields RectangleLight(std::int32_t samples, float y) {
  LightFields l = lit_scene::Light(2, 0, 0, y, 6);
  ByteWriter fields;
  fields.BE16(0);  // the short of the ray-traced shadow flag
  l.fields = fields.Bytes();
  ByteWriter area;
  // A body length follows each tag: two floats make 8, five words make 20. With tags and lengths
  // the block comes to 16 + 28 = 44 bytes, the size written after 'AREA'.
  area.Text("ASIZ").BE32(8).F32(1).F32(1);
  // One-sided, the sample counts, emission exponents 2: the cosine of a surface.
  area.Text("APRO").BE32(20).BE32(0).BE32(static_cast<std::uint32_t>(samples));
  area.BE32(static_cast<std::uint32_t>(samples)).F32(2).F32(2);
  ByteWriter ext;
  ext.Text("AREA").BE32(static_cast<std::uint32_t>(area.Bytes().size())).Append(area.Bytes());
  l.extension = ext.Bytes();
  return l;
}

LightFields ObjectLight(std::int32_t samples) {
  // Keeps the 'AREA' block, sample counts included, and puts 'LFL2' ahead of it.
  LightFields l = RectangleLight(samples);
  ByteWriter ext;
  // The rectangle and object-light bits of 'LFL2'.
  ext.Text("LFL2").BE32(4).BE32(0xC).Append(l.extension);
  l.extension = ext.Bytes();
  return l;
}

LightFields WithPhotons(LightFields light) {
  ByteWriter phmp;
  // Mode 3 storing the direct light (flags 0x4 and 0x40), 200 thousand
  // photons, near distance 3, no bounce, lookup radii 0.1.
  phmp.BE32(0x44).F32(200).F32(3).BE32(0).F32(0).F32(0.1f).F32(0.1f);
  ByteWriter ext;
  // Appended behind whatever extension the light has, so it works on a RectangleLight or an
  // ObjectLight. The body is seven words, 28 bytes.
  ext.Append(light.extension).Text("PHMP").BE32(static_cast<std::uint32_t>(phmp.Bytes().size())).Append(phmp.Bytes());
  light.extension = ext.Bytes();
  return light;
}

std::vector<std::uint8_t> LightProbeShader(bool highlights) {
  ProbeParameters p;
  // `|` binds tighter than `?:`, so the two flags are joined for the diffuse case alone.
  p.flags = highlights ? kShaderAddedColour2 : kShaderColourResult | kShaderUsesLighting;
  p.mode = highlights ? kProbeHighlight : kProbeLights;
  std::vector<std::uint8_t> parameters(sizeof p);
  std::memcpy(parameters.data(), &p, sizeof p);
  ByteWriter w;
  w.Text("SHAD").Append(ShaderBlock(3, parameters));
  return w.Bytes();
}

// Both ends of the ranges are included, and the rows must be kSize pixels of 4 bytes, red first: x
// = 2, y = 1 reads byte 4 * 130 = 520. An empty range gives 0.
double MeanRed(const std::vector<std::uint8_t>& rgba, int firstRow, int lastRow, int firstColumn, int lastColumn) {
  double sum = 0;
  int n = 0;
  for (int y = firstRow; y <= lastRow; ++y)
    for (int x = firstColumn; x <= lastColumn; ++x, ++n) sum += rgba[4 * std::size_t(y * kSize + x)];
  return n ? sum / n : 0;
}

}  // namespace object_light_scene
