// Writes the control files the front end's tests render, with the renderer
// tests' builders: job_writer <kind> <job folder> <control file>.  Kinds:
// "message" ('INIT', 'MESG', 'QUIT'), "version" (header version 0x117),
// "unknown" (a 'ZZZZ' record), "cube" (one 160 x 120 frame of a cube to
// "cube.png" in the job folder), "slow" (the cube at 640 x 480 in 24 frames,
// for progress, aborts and signals), "endless" (the same in 600 frames: a
// render that is surely still running when a test aborts it, however loaded
// the machine), "movie" (the cube in three frames into "movie.mov",
// run-length coded at depth 24 and 30 frames a second), "vertex" and
// "vertex_traced" (the cubes greyed by the probe shader from the vertices
// it reads, into "vertex.png", with ray tracing off and on), "textured" (the
// renderer tests' square under a flat checker map, 64 x 64 into "frame.png"),
// "plugin", "plugin_objects", "plugin_leaves" and "plugin_edges" (a model plug-in object of
// the library the fourth argument names, as the test probe's cube logging
// into the file the fifth names, into "plugin.png"; the second kind's probe
// also makes, uses and destroys host-API objects, the third's leaves them,
// the fourth's also calls the host API's edge cases),
// "plugin_frames" (two such frames, of the plug-ins the fourth and the fifth
// arguments name, without a log).
#include <array>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "control_file_builder.h"
#include "renderer_fixture.h"
#include "frame_builder.h"
#include "graph_probe_data.h"
#include "model_probe_job.h"
#include "renderer/tests/shaders/probe_shader.h"
#include "textured_square_job.h"
#include "vertex_probe_job.h"

namespace {

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ControlJobFile MessageJob(const std::string& folder) {
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "out.img")};
  AddInit(file.commands, 1, 0, 1);
  AddMessage(file.commands, "Hello from the job");
  file.commands.Text("QUIT");
  return file;
}

// Two cubes with the probe shader, whose custom data holds a smooth graph
// in a slot after its parameters: the shader greys the cubes by the graph.
ControlJobFile CustomDataJob(const std::string& folder) {
  const std::int64_t group = WriteCubeFact(folder);
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "cubes.png"), PathEntry(folder + "cube.fact"),
                PathEntry(std::string(TEST_SHADER_DIR) + "/probe.so")};
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  const GraphProbeData probe = MakeGraphProbeData();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&probe.parameters);
  std::vector<std::uint8_t> parameters(bytes, bytes + sizeof probe.parameters);
  parameters.insert(parameters.end(), {0, 0, 0, 0});
  ByteWriter shad;
  shad.Text("SHAD").Append(ShaderBlock(3, parameters));
  shad.Text("SHA2").Append(probe.table);
  file.commands.Text("MAIN").BE32(1);
  RenderOptionsFields options;
  options.mode = 4;
  options.width = 160;
  options.height = 120;
  options.output = 3 | (4u << 14);
  options.flags = 0;
  AddAmbientScene(file.commands, options);
  AddTwoCubes(file.commands, group, shad.Bytes());
  file.commands.Text("QUIT");
  return file;
}

// The cube at a shading level with rays and the GI buffer switched on.
ControlJobFile GIJob(const std::string& folder) {
  const std::int64_t group = WriteCubeFact(folder);
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "gi.png"), PathEntry(folder + "cube.fact")};
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("MAIN").BE32(1);
  RenderOptionsFields options;
  options.width = 160;
  options.height = 120;
  options.output = 3 | (4u << 14);
  options.flags = 3;
  AddAmbientScene(file.commands, options);
  // Sample area 3 (8 x 8 pixels): the quads, their mesh and its fill.
  file.commands.Text("cgil").BE32(1).BE32(16).BE32(0).BE32(0).BE32(3).Zeros(16 * 4).BE32(1).Zeros(4 * 4);
  file.commands.BE32(0).BE32(0).BE32(0);
  Matrix4Values place = kIdentityValues;
  place[14] = 6;
  file.commands.BE32(1).BE32(0).BE32(static_cast<std::uint32_t>(group)).BE32(2).BE32(0);
  AddObjectRecords(file.commands, place, {-1, -1, -1, 1, 1, 1}, 0x400000);
  file.commands.Text("QUIT");
  return file;
}

// Half a second of a 16-bit mono ramp at 8000 Hz as a WAV file.
std::vector<std::uint8_t> Wave() {
  const std::uint32_t frames = 4000;
  std::vector<std::uint8_t> w(44 + 2 * frames);
  std::memcpy(&w[0], "RIFF", 4);
  Atlas::StoreLE32(&w[4], 36 + 2 * frames);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  Atlas::StoreLE32(&w[16], 16);
  Atlas::StoreLE16(&w[20], 1);
  Atlas::StoreLE16(&w[22], 1);
  Atlas::StoreLE32(&w[24], 8000);
  Atlas::StoreLE32(&w[28], 16000);
  Atlas::StoreLE16(&w[32], 2);
  Atlas::StoreLE16(&w[34], 16);
  std::memcpy(&w[36], "data", 4);
  Atlas::StoreLE32(&w[40], 2 * frames);
  for (std::uint32_t i = 0; i < frames; ++i) Atlas::StoreLE16(&w[44 + 2 * i], static_cast<std::uint16_t>(i * 7));
  return w;
}

// A movie compressed by the host: its codec, depth and quality at 30 frames a second.
void MovieThroughHost(ControlJobFile& file, Atlas::FourCC codec, std::uint32_t depth, std::uint32_t quality) {
  file.flags = (1u << 29) | (1u << 27);
  ByteWriter compressor;
  for (std::uint32_t word : {codec, depth, quality, 0u, 30u << 16, 0u, 0u, 0u, 0u, 0u}) compressor.BE32(word);
  file.afterHeader = compressor.Bytes();
}

// The movie job's three frames, then 'QTAS' (movie, sound, interleaved) and
// 'QTOB' (three columns of a closed turn).
ControlJobFile FinishJob(const std::string& folder) {
  const std::int64_t group = WriteCubeFact(folder);
  Write(folder + "ramp.wav", Wave());
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "movie.mov"), PathEntry(folder + "cube.fact"),
                PathEntry(folder + "ramp.wav")};
  MovieThroughHost(file, Atlas::MakeFourCC("rle "), 24, 512);
  file.frameData.assign(128, 0);
  AddInit(file.commands, 3, 0, 1);
  for (int f = 0; f < 3; ++f) {
    file.commands.Text("MAIN").BE32(1);
    Matrix4Values place = kIdentityValues;
    place[14] = 6;
    AddCubeFrame(file.commands, 160, 120, group, 2, place);
  }
  file.commands.Text("QTAS").BE32(1).BE32(3).BE32(1);
  file.commands.Text("QTOB").BE32(1).BE32(1).BE32(3).BE32(1).BE32(1).BE32(0);
  file.commands.F32(0).F32(360).F32(0).F32(0).F32(45);
  file.commands.Text("QUIT");
  return file;
}

// A QuickTime VR scene: four quarters of a turn into a temporary image of
// views ('BTMP'), then 'QTVR' into the scene movie and the views' deletion,
// as the animation program writes a scene job.
ControlJobFile SceneJob(const std::string& folder) {
  const std::int64_t group = WriteCubeFact(folder);
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(folder + "scene.mov"), PathEntry(folder + "cube.fact"),
                PathEntry(folder + "views.img")};
  MovieThroughHost(file, Atlas::MakeFourCC("raw "), 32, 1024);
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  for (int quarter = 0; quarter < 4; ++quarter) {
    file.commands.Text("BTMP").BE32(3);
    const double c = quarter % 2 ? 0 : quarter ? -1 : 1, s = quarter % 2 ? (quarter == 1 ? 1 : -1) : 0;
    Matrix4Values place = kIdentityValues;
    place[0] = c;
    place[2] = -s;
    place[8] = s;
    place[10] = c;
    place[14] = 6;
    AddCubeFrame(file.commands, 64, 48, group, 2, place);
  }
  file.commands.Text("QTVR").BE32(3).BE32(1);
  file.commands.Text("DELT").BE32(3);
  file.commands.Text("QUIT");
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: job_writer <kind> <job folder/> <control file> [plug-in [log]]\n");
    return 2;
  }
  const std::string kind = argv[1], folder = argv[2], control = argv[3];
  ControlJobFile file;
  if (kind == "message") {
    file = MessageJob(folder);
  } else if (kind == "version") {
    file = MessageJob(folder);
    file.version = 0x117;
  } else if (kind == "unknown") {
    file.table = {PathEntry(folder, true), PathEntry(folder + "out.img")};
    AddInit(file.commands, 1, 0, 1);
    file.commands.Text("ZZZZ");
    file.commands.Text("QUIT");
  } else if (kind == "cube") {
    file = CubeJob(folder, 160, 120, 1);
  } else if (kind == "unwritable") {
    // The output's folder is a regular file: no user, root included, may write into it.
    file = CubeJob(folder, 160, 120, 1);
    Write(folder + "locked", {});
    file.table[1] = PathEntry(folder + "locked/frame.img");
  } else if (kind == "movie") {
    file = CubeJob(folder, 160, 120, 3);
    file.table[1] = PathEntry(folder + "movie.mov");
    MovieThroughHost(file, Atlas::MakeFourCC("rle "), 24, 512);  // a movie, compressed by the host
  } else if (kind == "custom") {
    file = CustomDataJob(folder);
  } else if (kind == "vertex" || kind == "vertex_traced") {
    file = VertexProbeJob(folder, "vertex", std::string(TEST_SHADER_DIR) + "/probe.so", kind == "vertex_traced");
  } else if (kind == "finish") {
    file = FinishJob(folder);
  } else if (kind == "scene") {
    file = SceneJob(folder);
  } else if (kind == "gi") {
    file = GIJob(folder);
  } else if (kind == "textured") {
    file = TexturedSquareJob(folder, SquareChecker());
  } else if ((kind == "plugin" || kind == "plugin_objects" || kind == "plugin_leaves" || kind == "plugin_edges") &&
             argc >= 5) {
    ModelProbeSettings settings = CubeProbeSettings(argc == 6 ? argv[5] : "");
    settings.hostObjects = kind == "plugin_objects" ? 1 : kind == "plugin_leaves" ? 2 : kind == "plugin_edges" ? 3 : 0;
    file = ModelProbeJob(folder, {argv[4]}, folder + "plugin.png", settings);
  } else if (kind == "plugin_frames" && argc == 6) {
    // One frame of each of the two plug-ins.
    file = ModelProbeJob(folder, {argv[4], argv[5]}, folder + "plugin.png", CubeProbeSettings(""));
  } else if (kind == "slow") {
    file = CubeJob(folder, 640, 480, 24);
  } else if (kind == "endless") {
    file = CubeJob(folder, 640, 480, 600);
  } else {
    std::fprintf(stderr, "job_writer: unknown kind %s\n", kind.c_str());
    return 2;
  }
  Write(control, file.Bytes());
  return 0;
}
