/*
 * Builds the jobs that the frame tests render: a ground with a cube above it, written to disk as
 * an object file, and a control file whose commands light and render it. Job, ScaledJob and Frames
 * first call WriteScene, which returns the offset of each group in the file; AddFrame then writes
 * those offsets into the frame's object records. The light helpers return LightFields with
 * hand-packed bytes, so the order and width of each value written there is part of the format.
 * File references are positions in the job's path table, so table order and the indices passed on
 * must change together.
 */
#include "lit_scene.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include "renderer/Source/FactReading.h"
#include "renderer/Source/LightRec.h"

namespace lit_scene {

namespace {

// Eye space has y pointing down: the ground lies at y 1.5 and the cube spans y 0 to 1, so it hangs
// half a unit above the ground.
const std::vector<std::array<float, 3>> kGround = {{-8, 1.5f, 3}, {8, 1.5f, 3}, {8, 1.5f, 13}, {-8, 1.5f, 13}};
const std::vector<std::array<float, 3>> kCube = {{-0.5f, 0, 5.5f}, {0.5f, 0, 5.5f}, {0.5f, 1, 5.5f},
                                                 {-0.5f, 1, 5.5f}, {-0.5f, 0, 6.5f}, {0.5f, 0, 6.5f},
                                                 {0.5f, 1, 6.5f},  {-0.5f, 1, 6.5f}};
// Indices count from 1 into kCube. All six faces are wound the same way round, so reordering the
// corners of one would turn it against the rest.
const std::vector<std::array<std::uint32_t, 4>> kFaces = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2},
                                                          {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}};

}  // namespace

// Writes the object file and returns its group offsets, the floor's first. With cells above 1 the
// ground becomes a grid with vertex normals, and the cube is then left out unless withCube is set.
std::vector<std::int64_t> WriteScene(const std::string& path, int cells, bool withCube) {
  ByteWriter ground, cube;
  std::vector<std::array<float, 3>> points = kGround, normals;
  if (cells <= 1) {
    // 204 of 255 is the 0.8 grey from which the lit frame tests work out their expected levels.
    AddFacetElement(ground, 1, {255, 204, 204, 204}, {1, 2, 3, 4}, 1);
  } else {
    points.clear();
    const int n = cells + 1;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        points.push_back({-8 + 16.0f * i / cells, 1.5f, 3 + 10.0f * j / cells});
        // Every other normal points down: the bake turns them to the facets' side.
        normals.push_back({0, (i + j) % 2 ? 1.0f : -1.0f, 0});
      }
    // Indices take as many bytes as the group's vertex count needs.
    const int width = IndexWidth(unsigned(n * n));
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        // The grid is stored row by row with n points to a row. For 2 cells n is 3, so the cell at
        // i = 1, j = 1 starts at point 5 and uses 5, 6, 9 and 8.
        const std::uint32_t a = std::uint32_t(j * n + i + 1);
        AddFacetElement(ground, 1, {255, 204, 204, 204}, {a, a + 1, a + 1 + std::uint32_t(n), a + std::uint32_t(n)},
                        width);
      }
  }
  for (const auto& f : kFaces) AddFacetElement(cube, 1, {255, 200, 100, 50}, f, 1);
  std::vector<FactChunk> floor = {{"CORD", Coordinates(points)}};
  if (!normals.empty()) floor.push_back({"NVRT", Coordinates(normals)});
  floor.push_back({"ELEM", ground.Bytes()});
  std::vector<std::vector<std::uint8_t>> groups = {GroupForm(floor)};
  // The cube must stay behind the floor, since AddFrame takes offsets[0] to be the floor.
  if (cells <= 1 || withCube) groups.push_back(GroupForm({{"CORD", Coordinates(kCube)}, {"ELEM", cube.Bytes()}}));
  std::vector<std::int64_t> offsets;
  const std::vector<std::uint8_t> file = ObjectFile(groups, &offsets);
  // The stream closes when the function returns, so the file is complete before a caller can run
  // the job.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return offsets;
}

namespace {

// One frame of the scene to the table's output entry.
void AddFrame(ControlJobFile& file, std::int32_t output, std::int32_t scene, const std::vector<std::int64_t>& offsets,
              const std::vector<LightFields>& lights, std::uint32_t floorFlags = 0x400000, float ambientLight = 0.1f,
              const std::vector<std::uint8_t>& effects = {}, int width = kWidth, int height = kHeight,
              const Look& look = {}, const std::vector<std::uint8_t>& floorAttributes = {}) {
  file.commands.Text("MAIN").BE32(static_cast<std::uint32_t>(output));
  RenderOptionsFields options;
  options.width = width;
  options.height = height;
  options.output = look.output;
  options.flags = look.flags;
  options.low = look.low;
  options.high = look.high;
  AddRenderOptions(file.commands, options);
  CameraFields camera;
  // The scale grows with the width, so a picture twice as wide as kWidth spans the same view
  // horizontally at twice the detail.
  camera.scale = camera.scale2 = camera.scale * width / kWidth;
  camera.gammaOut = look.gammaOut;
  AddCamera(file.commands, camera);
  LightFields ambient;
  ambient.kind = 1;
  ambient.intensity = ambientLight;
  // The ambient light always comes first, so a frame given no lights still has this one.
  std::vector<LightFields> all = {ambient};
  all.insert(all.end(), lights.begin(), lights.end());
  AddLights(file.commands, all);
  AddBackground(file.commands, look.background);
  file.commands.Append(effects);
  // This count has to match the number of object records that the loop below writes.
  file.commands.BE32(static_cast<std::uint32_t>(offsets.size()));
  for (std::int64_t offset : offsets) {
    const std::uint32_t info = offset == offsets[0] ? floorFlags : 0x400000;
    file.commands.BE32(0).BE32(static_cast<std::uint32_t>(offset)).BE32(static_cast<std::uint32_t>(scene)).BE32(0);
    // Attributes: the flags word alone, smooth shading with ray-traced shadows.
    ByteWriter attributes;
    if (offset == offsets[0] && !floorAttributes.empty())
      attributes.Append(floorAttributes);
    else
      attributes.Text("GATR").BE32(2).BE16(0x0300);
    // One box serves both groups: its top, y 0, comes from the cube and the rest from the ground.
    AddObjectRecords(file.commands, kIdentityValues, {-8, 0, 3, 8, 1.5f, 13}, info, attributes.Bytes());
  }
}

}  // namespace

ControlJobFile Job(const std::string& folder, const std::vector<LightFields>& lights,
                   const std::vector<std::uint8_t>& effects, const std::vector<std::uint8_t>& floorAttributes) {
  const std::vector<std::int64_t> offsets = WriteScene(folder + "scene.fact");
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "frame.png"), PathEntry(folder + "scene.fact")};
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  // 1 and 2 are the table positions of frame.png and scene.fact. A path that a caller appends
  // lands at 3, which is the index a light's map record then has to carry.
  AddFrame(file, 1, 2, offsets, lights, 0x400000, 0.1f, effects, kWidth, kHeight, {}, floorAttributes);
  file.commands.Text("QUIT");
  return file;
}

ControlJobFile ScaledJob(const std::string& folder, const std::vector<LightFields>& lights, int cells, int width,
                         int height, const Look& look) {
  const std::vector<std::int64_t> offsets = WriteScene(folder + "scene.fact", cells, true);
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "frame.png"), PathEntry(folder + "scene.fact")};
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  AddFrame(file, 1, 2, offsets, lights, cells > 1 ? 0x600000 : 0x400000, 0.1f, look.effects, width, height, look);
  file.commands.Text("QUIT");
  return file;
}

// Renders several frames of one scene file, each with its own lights. The scene sits at table
// position 1 and the outputs start at 2, so with three frames the pictures take 2 to 4 and the
// first path of `more` is at 5.
ControlJobFile Frames(const std::string& folder, const std::vector<std::vector<LightFields>>& frames,
                      const std::vector<std::string>& more, int floorCells, float ambient) {
  const std::vector<std::int64_t> offsets = WriteScene(folder + "scene.fact", floorCells);
  // A tessellated floor keeps vertex normals and may keep vertex colours.
  const std::uint32_t floorFlags = floorCells > 1 ? 0x600000 : 0x400000;
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "scene.fact")};
  for (std::size_t k = 0; k < frames.size(); ++k)
    file.table.push_back(PathEntry(folder + "frame" + std::to_string(k + 1) + ".png"));
  for (const std::string& name : more) file.table.push_back(PathEntry(folder + name));
  file.flags = 1u << 18;
  file.frameData.assign(128, 0);
  AddInit(file.commands, static_cast<std::int32_t>(frames.size()), 0, 2);
  for (std::size_t k = 0; k < frames.size(); ++k) AddFrame(file, static_cast<std::int32_t>(2 + k), 1, offsets, frames[k], floorFlags, ambient);
  file.commands.Text("QUIT");
  return file;
}

// Fills what the light helpers share; the caller still has to set `fields`, whose layout depends
// on the kind and flags. The matrix turns the light's z axis to eye +y, so a spot shines straight
// down, and its last row is the position.
LightFields Light(std::int32_t kind, std::uint32_t flags, double x, double y, double z) {
  LightFields l;
  l.kind = kind;
  l.lightClass = 1;  // lights always
  l.flags = flags | 0x10000;
  l.matrix = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, x, y, z, 1};
  l.matrix2 = l.matrix;
  return l;
}

LightFields MappedSpot(const MapFields& map) {
  LightFields l = Light(2, kLightSpot, 0, -2, 9);
  ByteWriter fields;
  // After the short and 24 zero bytes come the outer cone, the inner cone and the exponent; from 1
  // to 60 degrees the light fades.
  fields.BE16(0).Zeros(24).F32(60).F32(1).F32(1);
  l.fields = fields.Bytes();
  ByteWriter ext;
  Inline(ext, "RMAP", TMAPBody(map));
  l.extension = ext.Bytes();
  return l;
}

LightFields PointLight(double x, double y, double z, float range) {
  LightFields l = Light(2, 0x1, x, y, z);
  ByteWriter fields;
  // The range comes before the short and goes with flag 0x1; lights made without that flag start
  // with the short.
  fields.F32(range).BE16(0);
  l.fields = fields.Bytes();
  return l;
}

LightFields PhotonPointLight(std::int32_t flags, std::int32_t fileIndex, double x) {
  LightFields light = Light(2, 0, x, -1, 6);
  ByteWriter fields;
  fields.BE16(0);  // the short of the ray-traced shadow flag
  light.fields = fields.Bytes();
  ByteWriter phmp;
  phmp.BE32(static_cast<std::uint32_t>(flags)).F32(1000).F32(3).BE32(0).F32(0).F32(0.1f).F32(0.1f);
  // The file index is present only with flag 0x10, making the block 32 bytes instead of 28;
  // without the flag, fileIndex is ignored.
  if (flags & 0x10) phmp.BE32(static_cast<std::uint32_t>(fileIndex));
  ByteWriter ext;
  ext.Text("PHMP").BE32(static_cast<std::uint32_t>(phmp.Bytes().size())).Append(phmp.Bytes());
  light.extension = ext.Bytes();
  return light;
}

LightFields WithBake(LightFields light, float step, std::int32_t edgeMax, bool edges) {
  ByteWriter phgr;
  phgr.F32(step).BE32(static_cast<std::uint32_t>(edgeMax)).BE32(edges ? 1 : 0).U8(0).U8(0).U8(255).U8(0);
  ByteWriter ext;
  // The bake block goes after whatever extension the light already has, so helpers can be chained.
  ext.Append(light.extension).Text("PHGR").BE32(static_cast<std::uint32_t>(phgr.Bytes().size())).Append(phgr.Bytes());
  light.extension = ext.Bytes();
  return light;
}

LightFields AreaLight(float width, float height, std::int32_t samples, std::int32_t secondary, double y) {
  LightFields l = Light(2, 0, 0, y, 6);
  ByteWriter fields;
  fields.BE16(0);  // the short of the ray-traced shadow flag
  l.fields = fields.Bytes();
  ByteWriter area;
  area.Text("ASIZ").BE32(8).F32(width).F32(height);
  // Lengths leave out the tag and the length word: five 4-byte values make 20, and the enclosing
  // AREA block comes to 16 + 28 = 44 bytes.
  area.Text("APRO").BE32(20).BE32(0).BE32(static_cast<std::uint32_t>(samples));
  area.BE32(static_cast<std::uint32_t>(secondary)).F32(0).F32(0);
  ByteWriter ext;
  ext.Text("AREA").BE32(static_cast<std::uint32_t>(area.Bytes().size())).Append(area.Bytes());
  l.extension = ext.Bytes();
  return l;
}

LightFields WithArea(LightFields light, float size) {
  ByteWriter area;
  area.Text("ASIZ").BE32(8).F32(size).F32(size);
  area.Text("APRO").BE32(20).BE32(1).BE32(1).BE32(0).F32(0).F32(0);
  ByteWriter ext;
  // Unlike WithBake, this puts its block ahead of the light's existing extension.
  ext.Text("AREA").BE32(static_cast<std::uint32_t>(area.Bytes().size())).Append(area.Bytes()).Append(light.extension);
  light.extension = ext.Bytes();
  return light;
}

}  // namespace lit_scene
