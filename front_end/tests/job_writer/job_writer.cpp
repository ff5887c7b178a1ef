// Writes the control files the front end's tests render, with the renderer
// tests' builders: job_writer <kind> <job folder> <control file>.  Kinds:
// "message" ('INIT', 'MESG', 'QUIT'), "version" (header version 0x117),
// "unknown" (a 'ZZZZ' record), "cube" (one 160 x 120 frame of a cube to
// "cube.png" in the job folder), "slow" (the cube at 640 x 480 in 24 frames,
// for progress, aborts and signals), "endless" (the same in 600 frames: a
// render that is surely still running when a test aborts it, however loaded
// the machine), "movie" (the cube in three frames into "movie.mov",
// run-length coded at depth 24 and 30 frames a second).
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/fourcc.h"
#include "control_file_builder.h"
#include "renderer_fixture.h"
#include "frame_builder.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: job_writer <kind> <job folder/> <control file>\n");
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
  } else if (kind == "movie") {
    file = CubeJob(folder, 160, 120, 3);
    file.table[1] = PathEntry(folder + "movie.mov");
    file.flags = (1u << 29) | (1u << 27);  // a movie, compressed by the host
    ByteWriter compressor;
    for (std::uint32_t word : {Atlas::MakeFourCC("rle "), 24u, 512u, 0u, 30u << 16, 0u, 0u, 0u, 0u, 0u})
      compressor.BE32(word);
    file.afterHeader = compressor.Bytes();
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
