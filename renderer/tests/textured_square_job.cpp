/*
 * Builds complete render jobs around one square and writes the files they read into the job
 * folder. SquareJob does the common work: it encodes the geometry, fills the file table and then
 * appends the commands for each frame. The two other job builders first write their pictures, put
 * the map records into a SquareScene and pass it on. Records and commands name files by table
 * index, so the order is fixed: folder, frame, geometry, first map, further maps, and last the
 * frames of several placements.
 */
#include "textured_square_job.h"

#include <fstream>

#include "own_image_bytes.h"

const std::uint8_t kCheckerColours[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 0}}};

void SaveFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // job can read the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ControlJobFile SquareJob(const std::string& job, const SquareScene& scene) {
  ByteWriter elements;
  AddFacetElement(elements, 1, scene.colour, {1, 2, 3, 4}, 1);
  std::vector<std::int64_t> offsets;
  const float h = scene.halfSide;
  // ObjectFile also fills in the offsets; the commands below need offsets[0], so the geometry is
  // built before them.
  const std::vector<std::uint8_t> fact = ObjectFile(
      {GroupForm({{"CORD", Coordinates({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}})}, {"ELEM", elements.Bytes()}})},
      &offsets);
  SaveFile(job + "square.fact", fact);
  ControlJobFile file;
  file.table = {PathEntry(job, true), PathEntry(job + (scene.depthFrame ? "frame.img" : "frame.png")),
                PathEntry(job + "square.fact"), PathEntry(job + scene.mapName)};
  for (const std::string& path : scene.moreFiles) file.table.push_back(PathEntry(path));
  std::vector<Matrix4Values> places = scene.places;
  // Without placements there is one frame: element 14 of the identity moves the square to depth 4.
  if (places.empty()) {
    places.push_back(kIdentityValues);
    places[0][14] = 4;
  }
  // The frames of several placements go to table entries after the others.
  const bool framed = !scene.places.empty();
  // Taken before the frames are added, so it is the index of the first one. With no further maps
  // the table holds 4 entries, and frame k (from 0) is entry 4 + k.
  const std::int32_t firstOutput = std::int32_t(file.table.size());
  if (framed)
    for (std::size_t k = 1; k <= places.size(); ++k)
      file.table.push_back(PathEntry(job + "frame" + std::to_string(k) + ".png"));
  if (!scene.depthFrame) file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, std::int32_t(places.size()), 0, framed ? firstOutput : 1);
  for (std::size_t k = 0; k < places.size(); ++k) {
    file.commands.Text("MAIN").BE32(framed ? std::uint32_t(firstOutput + std::int32_t(k)) : 1);
    RenderOptionsFields options;
    options.width = scene.width;
    options.height = scene.height;
    options.output = scene.depthFrame ? 3 | 4 : scene.output;
    options.flags = scene.shading;
    if (scene.depthFrame) options.low = 100, options.high = 50;
    if (scene.lights.empty()) {
      AddAmbientScene(file.commands, options);
    } else {
      AddRenderOptions(file.commands, options);
      AddCamera(file.commands, CameraFields{});
      // The scene is const, so the weak ambient light goes to the front of a copy of its lights.
      std::vector<LightFields> lights = scene.lights;
      LightFields ambient;
      ambient.kind = 1;
      ambient.intensity = 0.1f;
      lights.insert(lights.begin(), ambient);
      AddLights(file.commands, lights);
      AddBackground(file.commands, BackgroundFields{});
    }
    file.commands.BE32(1).BE32(0).BE32(std::uint32_t(offsets[0])).BE32(2).BE32(0);
    AddObjectRecords(file.commands, places[k], {-h, -h, -1, h, h, 1}, scene.info, scene.records);
  }
  file.commands.Text("QUIT");
  return file;
}

ControlJobFile TexturedSquareJob(const std::string& job, const MapFields& map) {
  OwnFrame checker;
  checker.right = checker.bottom = 8;
  for (int row = 0; row < 8; ++row)
    for (int x = 0; x < 8; ++x) {
      // Integer division picks the quarter: row 5, column 2 gives [1][0], blue.
      const std::uint8_t* c = kCheckerColours[row / 4][x / 4];
      checker.data.insert(checker.data.end(), c, c + 3);
    }
  SaveFile(job + "checker.img", OwnImageBytes({checker}));
  SquareScene scene;
  ByteWriter records;
  Inline(records, "TMAP", TMAPBody(map));
  scene.records = records.Bytes();
  return SquareJob(job, scene);
}

ControlJobFile EffectSquareJob(const std::string& job, const std::vector<std::uint8_t>& block,
                               const std::vector<std::string>& mapNames, std::uint8_t alpha, bool antialiased) {
  OwnFrame grey;
  grey.right = grey.bottom = 8;
  grey.data.assign(8 * 8 * 3, 128);
  SquareScene scene;
  ByteWriter records;
  for (std::size_t i = 0; i < mapNames.size(); ++i) {
    SaveFile(job + mapNames[i], OwnImageBytes({grey}));
    MapFields m = SquareChecker();
    // The first map is table entry 3 through mapName; the others follow from 4 through moreFiles,
    // so i = 1 gives 4.
    m.fileIndex = static_cast<std::int32_t>(3 + i);
    Inline(records, "TMAP", TMAPBody(m));
    Real(records.Text("TOPA"), 0.6f);
    if (i == 0) scene.mapName = mapNames[i];
    else scene.moreFiles.push_back(job + mapNames[i]);
  }
  scene.colour.a = alpha;
  scene.records = records.Bytes();
  scene.height = 48;
  scene.halfSide = 0.5f;
  // The bit of value 4 turns antialiasing off.
  if (!antialiased) scene.output |= 4;
  ControlJobFile file = SquareJob(job, scene);
  // Or-ed in, because SquareJob has already set the PNG flag.
  file.flags |= 1u << 21;  // the effect block follows the header
  ByteWriter length;
  // The block is preceded by its length in four big-endian bytes: 300 bytes give 00 00 01 2C.
  length.BE32(static_cast<std::uint32_t>(block.size()));
  file.afterHeader = length.Bytes();
  file.afterHeader.insert(file.afterHeader.end(), block.begin(), block.end());
  return file;
}

MapFields SquareChecker() {
  MapFields m;
  m.mode = 10;
  m.rect[2] = m.rect[3] = 8;
  // With centre and scale both 4, model -1 maps to 4 - 4 = 0 and model 1 to 4 + 4 = 8.
  m.centre[0] = m.centre[1] = 4;
  m.scale[0] = m.scale[1] = 4;
  m.centre[2] = 0.5f;
  m.fileIndex = 3;
  return m;
}
