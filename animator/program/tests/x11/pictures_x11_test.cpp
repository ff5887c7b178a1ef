// The program's pictures of a saved project holding a unit cube: the camera
// window's and the side window's draw areas, taken from the display as a
// user sees them, against golden pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/fact_records.h"
#include "animator/files/object_file_format.h"
#include "animator/program/tests/x11/program_process.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "framework/image_codec/png_file.h"
#include "framework/tests/golden_image.h"

namespace {

using namespace program_test;

// An object file of one group: a cube of side 1 at the origin, its six
// faces opaque white.
std::string UnitCubeObjectFile() {
  using namespace FactIds;
  Atlas::Strm_MemoryStream s;
  {
    FormScope file(s, k3DFL);
    {
      FormScope header(s, kFHDR);
      ChunkWriteHeader(s, kTVER, 8);
      for (int i = 0; i < 8; ++i) Atlas::Strm_Write8(s, 0);
      header.Complete();
    }
    FormScope group(s, kGRUP);
    {
      FormScope ghdr(s, kGHDR);
      GroupInfoRecord info;
      info.coordinateCount = 8;
      info.polygonCount = 6;
      const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
      std::copy(std::begin(box), std::end(box), info.box);
      ChunkScope c(s, Atlas::MakeFourCC("GINF"));
      TransferObjectHeader(s, &info, kGroupInfoSize, 1);
      c.Complete();
      ghdr.Complete();
    }
    {
      ChunkScope c(s, kCORD);
      for (int v = 0; v < 8; ++v)
        for (int axis = 0; axis < 3; ++axis) Atlas::Strm_WriteFloat(s, (v >> axis) & 1 ? 0.5f : -0.5f);
      c.Complete();
    }
    {
      // Counter-clockwise seen from outside (1-based vertices).
      const std::uint32_t quads[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                         {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
      std::vector<ObjectPolygon> faces;
      for (const auto& q : quads) {
        ObjectPolygon p;
        p.indices.assign(std::begin(q), std::end(q));
        std::fill(std::begin(p.attributes), std::end(p.attributes), std::uint8_t(255));
        faces.push_back(p);
      }
      ChunkScope c(s, kELEM);
      EncodeElemChunk(s, faces, 8);
      c.Complete();
    }
    group.Complete();
    file.Complete();
  }
  return std::string(reinterpret_cast<const char*>(s.Data()), s.Size());
}

// The chunk of the first-start preferences with this id.
const TopChunk* Block(const std::vector<TopChunk>& blocks, const char* id) {
  const auto at = std::find_if(blocks.begin(), blocks.end(), [&](const TopChunk& b) { return b.id == id; });
  return at == blocks.end() ? nullptr : &*at;
}

// The first start's preferences with the grid and rulers off, display mode
// 6 (lit) and the views' display quality `engineKind`; empty, with a
// failure, when they cannot be made.
std::string PicturePreferences(const std::string& first, int engineKind) {
  const std::vector<TopChunk> blocks = TopChunks(first, 32);
  const TopChunk* grid = Block(blocks, "grid");
  const TopChunk* rulers = Block(blocks, "rulr");
  const TopChunk* display = Block(blocks, "dtad");
  if (!grid || !rulers || !display) {
    ADD_FAILURE() << "the preferences lack a block";
    return {};
  }
  // Each body starts with its version byte.
  std::string p = first;
  p[grid->position + 9] = 0;
  p[rulers->position + 9] = 0;
  // After the view minimum (a double): the display mode and quality.
  p[display->position + 17] = 0;
  p[display->position + 18] = 6;
  p[display->position + 19] = 0;
  p[display->position + 20] = char(engineKind);
  return p;
}

// The window's picture from the display, as `import` takes it; empty when
// it cannot be taken.
FWDecodedImage Capture(const std::string& window, const fs::path& png) {
  FWDecodedImage image;
  const std::string take =
      "DISPLAY=" + std::string(TestDisplay()) + " import -window " + window + " png24:" + png.string() + " 2>/dev/null";
  std::string error;
  if (std::system(take.c_str()) != 0 || !FWReadPng(png, image, error)) return {};
  return image;
}

}  // namespace

namespace {

const std::string kSaveDialog = "^Save the new project as:$";

// Control+Q and the program's end by itself; its status, or -1.
int QuitStatus(ProgramProcess& program, const std::string& window) {
  if (!SendKeys(window, "ctrl+q")) return -1;
  return program.WaitForEnd();
}

bool EndedWithStatusZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Control+N with "scene.prj" typed into the save dialog; the bytes New
// wrote, once the program has quit, or empty with a failure.
std::string SceneMadeByNew(const std::string& preferences) {
  ProgramProcess program({}, {{kPreferencesFile, preferences}});
  const std::string window = program.MainFrame();
  if (window.empty()) {
    ADD_FAILURE() << "main frame: " << program.State();
    return {};
  }
  const fs::path file = program.Home() / "scene.prj";
  std::string dialog;
  SendKeysUntil(window, "ctrl+n", [&] {
    return !program.Running() || !(dialog = FirstWindowNamed(TestDisplay(), kSaveDialog)).empty();
  });
  NewProjectNamed(dialog, "scene.prj");
  if (!Eventually([&] { return HoldsWholeChunks(file); })) {
    ADD_FAILURE() << "New wrote no project: " << program.State();
    return {};
  }
  const std::string bytes = FileBytes(file);
  EXPECT_TRUE(EndedWithStatusZero(QuitStatus(program, window))) << program.State();
  return bytes;
}

}  // namespace

namespace {

bool HoldsChunk(const std::string& bytes, const char* id) {
  for (const TopChunk& chunk : TopChunks(bytes))
    if (chunk.id == id) return true;
  return false;
}

// `scene` opened with the cube's object file handed in beside it, so that
// the program imports it, then saved: the saved bytes, once the program has
// quit, or empty with a failure.
std::string SceneWithTheCube(const std::string& preferences, const std::string& scene, const std::string& cube) {
  ProgramProcess program({"scene.prj", "cube.fac"},
                         {{kPreferencesFile, preferences}, {"scene.prj", scene}, {"cube.fac", cube}});
  const std::string window = program.MainFrame();
  if (window.empty()) {
    ADD_FAILURE() << "main frame: " << program.State();
    return {};
  }
  const fs::path file = program.Home() / "scene.prj";
  // The project opens and the cube comes a moment after the window: saved
  // again until the file holds a group.
  std::string bytes;
  FileStamp before = Stamp(file);
  const bool saved = SendKeysUntil(window, "ctrl+s", [&] {
    if (!Rewritten(file, before) || !HoldsWholeChunks(file)) return false;
    bytes = FileBytes(file);
    before = Stamp(file);
    return HoldsChunk(bytes, "grpl");
  });
  if (!saved) {
    ADD_FAILURE() << "no saved project holds the cube: " << program.State();
    return {};
  }
  EXPECT_TRUE(EndedWithStatusZero(QuitStatus(program, window))) << program.State();
  return bytes;
}

}  // namespace

TEST(ProgramPictures, Probe) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  const std::string first = FirstStartPreferences();
  ASSERT_FALSE(first.empty());
  const std::string cube = UnitCubeObjectFile();
  const std::string prefs = PicturePreferences(first, 1);
  const std::string made = SceneMadeByNew(prefs);
  ASSERT_FALSE(made.empty());
  const std::string withCube = SceneWithTheCube(prefs, made, cube);
  ASSERT_FALSE(withCube.empty());
  ProgramProcess program({"scene.prj"}, {{kPreferencesFile, prefs}, {"scene.prj", withCube}, {"cube.fac", cube}});
  const std::string window = program.MainFrame();
  std::string camera, side;
  ASSERT_TRUE(Eventually([&] {
    camera = program.Window("^Camera 1 \\(scene.prj\\)$");
    side = program.Window("^Side \\(scene.prj\\)$");
    return PlacedWindow(camera).viewable && PlacedWindow(side).viewable;
  }));
  ::sleep(8);
  std::system(("DISPLAY=:179 xwininfo -children -id " + camera + " > /tmp/y73a_children.txt").c_str());
  std::system(("DISPLAY=:179 import -window root /tmp/y73a_root.png"));
  Capture(camera, "/tmp/y73a_camera.png");
  Capture(side, "/tmp/y73a_side.png");
  EXPECT_TRUE(EndedWithStatusZero(QuitStatus(program, window))) << program.State();
}
