/*
 * Turns a small scene into pixels a test can check: it starts the program headless, imports or
 * adjusts elements, hands the frame to the renderer through a control file, runs a separate host
 * process on it and reads back the PNG. Setup redirects the default image output and the cache
 * folder into temporary folders, and teardown puts the earlier values back. The scene, the project
 * time and the default output are state shared by the whole process, so a test changes them after
 * setup and before the hand-off. The free functions do the work, and fixture methods mostly
 * forward to them with the test's own folder and status.
 */
#include "rendered_scene_fixture.h"

#include <png.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_import.h"
#include "animator/handoff/render_driver.h"
#include "animator/program/program_services.h"
#include "animator/program/tests/x11/saved_project.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "animator/shell/app_setup.h"
#include "animator/views/view_element.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

// POSIX leaves this declaration to the program. Passing it to the spawned processes lets them see
// the XDG_CACHE_HOME that the suite setup put in place.
extern char** environ;

namespace rendered_scene {

// Both failure paths return a picture without pixels. The second one returns a fresh value,
// because the buffer has already been sized by then and may be partly filled.
Rgb ReadRgbPng(const std::filesystem::path& path) {
  Rgb out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  // The size macro works from the format, so the format is set first: a 320 by 240 picture needs
  // 320 * 240 * 3 = 230400 bytes. The row stride of 0 passed below means tightly packed rows.
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) return {};
  out.width = int(image.width);
  out.height = int(image.height);
  return out;
}

namespace fs = std::filesystem;

namespace {

// The per-user temporary folder of this process: the render hand-off keeps
// its record pool there under a fixed name, which test programs run side by
// side would otherwise share.
fs::path OwnCacheFolder() { return fs::temp_directory_path() / ("rendered-cache-" + std::to_string(::getpid())); }

// The value is copied, since a later setenv may invalidate the pointer getenv returned. The flag
// beside it keeps a variable that was unset apart from one that was set but empty.
std::string gKeptCache;
bool gHadCache = false;

}  // namespace

void RenderedSceneTest::SetUpTestSuite() {
  resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  const char* cache = std::getenv("XDG_CACHE_HOME");
  gHadCache = cache != nullptr;
  gKeptCache = cache ? cache : "";
  fs::create_directories(OwnCacheFolder());
  ::setenv("XDG_CACHE_HOME", OwnCacheFolder().c_str(), 1);
}

void RenderedSceneTest::TearDownTestSuite() {
  CloseResourceFile(resources_);
  if (gHadCache) ::setenv("XDG_CACHE_HOME", gKeptCache.c_str(), 1);
  else ::unsetenv("XDG_CACHE_HOME");
  // With an error code the removal does not throw, so a leftover cache folder cannot fail the
  // suite.
  std::error_code ignored;
  fs::remove_all(OwnCacheFolder(), ignored);
}

void RenderedSceneTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = fs::temp_directory_path() /
            ("rendered-" + std::string(info->test_suite_name()) + "-" + std::to_string(::getpid()));
  // The name holds the suite and the process but not the test, so tests of one suite reuse the
  // same path and each has to start from an emptied folder.
  fs::remove_all(folder_);
  fs::create_directories(folder_ / "renderer");
  fs::create_directories(folder_ / "out");
  saved_project::StartHeadlessProgram();
  feedback_ = std::make_unique<project_test::FeedbackScope>();
  keptTime_ = gProjectTime;
  // The default output is saved before UseTestOutput replaces it; in the other order TearDown
  // would restore the test's own folder.
  GetDefaultImageOutputSpec(&kept_);
  UseTestOutput();
}

Element* RenderedSceneTest::ImportTriangle(const char* name) {
  return Import(name, [](const fs::path& file) {
    // The box agrees with the three points written below, (0,0,0), (1,0,0) and (0,1,0): lowest
    // corner (0,0,0), highest corner (1,1,0). Change both together.
    const float box[6] = {0, 0, 0, 1, 1, 0};
    rendered_scene::WriteGroupObjectFile(file, box, 3, {rendered_scene::WhiteFacet({1, 2, 3})},
                                         [](Atlas::Strm_Stream& s) {
                                           ChunkScope c(s, FactIds::kCORD);
                                           for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
                                             Atlas::Strm_WriteFloat(s, v);
                                           c.Complete();
                                         });
  });
}

// Finds the centres of the red stretches in one row, from left to right. The row must lie inside
// the picture.
std::vector<int> RedRunMiddles(const Rgb& picture, int row) {
  std::vector<int> middles;
  const auto red = [&](int x) {
    const std::uint8_t* p = picture.At(x, row);
    // Red has to beat twice each other channel by more than 10, which keeps grey and white out:
    // (200, 90, 90) passes as 200 > 190, while (200, 100, 100) fails against 210.
    return p[0] > 40 && p[0] > 2 * p[1] + 10 && p[0] > 2 * p[2] + 10;
  };
  for (int x = 0; x < picture.width;) {
    if (!red(x)) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < picture.width && red(x)) ++x;
    // Here x is one past the run. Pixels 10 to 13 give start 10 and x 14, so the length is 4 and
    // the middle 12; runs of three pixels or fewer are dropped as specks.
    if (x - start >= 4) middles.push_back((start + x) / 2);
  }
  return middles;
}

ImageOutputSpec PngOutputInto(const fs::path& out) {
  ImageOutputSpec output;
  // Starting from the current default keeps every setting that is not overwritten here, such as
  // the flags SwitchMaps changes.
  GetDefaultImageOutputSpec(&output);
  output.formatCode = kOutputPng;
  output.name = "frame.png";
  output.outputFolder = Atlas::FS_Locator(out.c_str());
  return output;
}

void RenderedSceneTest::UseTestOutput() {
  ImageOutputSpec output = PngOutputInto(folder_ / "out");
  AdjustOutput(output);
  SetDefaultImageOutputSpec(output);
}

void RenderedSceneTest::FreeScene() {
  ViewElement_Reset();
  ElementList_DeleteAll();
  MeshListFreeAll();  // its meshes name the model files just freed
}

void RenderedSceneTest::TearDown() {
  // The elements go before the registry is reset, and the saved output and time come back
  // afterwards, so nothing a test changed there reaches the next one.
  FreeScene();
  Element_ResetRegistry();
  SetDefaultImageOutputSpec(kept_);
  gProjectTime = keptTime_;
  feedback_.reset();
  FWSetWindowSystem(nullptr);
  fs::remove_all(folder_);
}

// The assertion needs a void function and leaves only this helper. A missing channel is therefore
// recorded as a fatal failure, yet the caller runs on unless it checks for that itself.
void SetChannelDouble(Element* e, std::int32_t id, double value) {
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  ASSERT_NE(c, nullptr) << id;
  Channel_SetValue(c, ValueTypeDouble, &value, 0);
}

void SetChannelThree(Element* e, std::int32_t id, double x, double y, double z) {
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  ASSERT_NE(c, nullptr) << id;
  const double v[3] = {x, y, z};
  Channel_SetValue(c, ValueTypeThree, v, 0);
}

void SetChannelColour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  ASSERT_NE(c, nullptr) << id;
  // The first of the four bytes is fixed at 255; the colour follows in the order red, green, blue.
  const std::uint8_t argb[4] = {255, r, g, b};
  Channel_SetColorValue(c, argb, 1);
}

// RenderInFolder accepts only 320 by 240 frames, so a camera rendered through it needs this format
// or an equal one. The film size of 4/3 by 1 has the same proportions as 320 / 240.
void UseOwnFormatAndBackground(Element* camera) {
  CameraElement* record = Camera_Record(camera);
  ASSERT_NE(record, nullptr);
  record->ownFilmFormat = 1;
  record->filmFormat.width = 320;
  record->filmFormat.height = 240;
  record->filmFormat.filmPreset = 0;
  record->filmFormat.filmWidth = 4.0 / 3.0;
  record->filmFormat.filmHeight = 1;
  record->renderOptionBits |= 1u;  // the background colour on
  SetChannelDouble(camera, 2000, 2);
  SetChannelColour(camera, 3070, 0, 64, 128);
}

void RenderedSceneTest::SetDouble(Element* e, std::int32_t id, double value) { SetChannelDouble(e, id, value); }
void RenderedSceneTest::SetThree(Element* e, std::int32_t id, double x, double y, double z) {
  SetChannelThree(e, id, x, y, z);
}
void RenderedSceneTest::SetColour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  SetChannelColour(e, id, r, g, b);
}
void RenderedSceneTest::OwnFormatAndBackground(Element* camera) { UseOwnFormatAndBackground(camera); }

Rgb RenderedSceneTest::RenderFrameZero() {
  Element* camera = Element_FirstOfKind(kKindCamera);
  if (!camera) return {};
  return RenderWith(camera);
}

// Runs the program on the control file, waits for it and returns what it printed. A null env
// passes on this process's own environment.
std::string RunFrontEnd(const fs::path& control, const fs::path& logFile, int& status, char* const* env) {
  std::string program = RADEDA_PATH, file = control.string();
  char* argv[] = {program.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // This follows the opening of descriptor 1, so that errors land in the same log file as normal
  // output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // If the spawn fails, status stays -1, which does not read as a normal exit, so the caller's
  // check fails too.
  status = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, env ? env : environ);
  EXPECT_EQ(spawned, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) waitpid(pid, &status, 0);
  std::ifstream in(logFile);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Yields a frame only if exactly one output of 320 by 240 appears; otherwise a failure is recorded
// and the picture is empty. The default image output must already point at this folder's "out".
// With frontEnd set, no renderer is placed and client is not used.
Rgb RenderInFolder(const fs::path& folder, Element* camera, int& status, const std::function<std::string()>& alert,
                   bool frontEnd, const char* client) {
  // Emptying the folder first ensures that the single file counted later comes from this render
  // and not from an earlier one.
  if (fs::exists(folder / "out"))
    for (const auto& e : fs::directory_iterator(folder / "out")) fs::remove_all(e.path());
  if (!frontEnd) PlaceRendererIn(folder / "renderer", client ? client : REZARO_PATH);
  if (!RenderToRenderer(camera, Atlas::FS_Locator((folder / "renderer" / "Radeda.ccn").c_str()), 0)) {
    ADD_FAILURE() << alert();
    return {};
  }
  const std::string log = frontEnd ? RunFrontEnd(folder / "renderer" / "Radeda.ccn", folder / "host.log", status)
                                   : RunTestHost(folder / "renderer", folder / "host.log", status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  std::vector<fs::path> outputs;
  for (const auto& e : fs::directory_iterator(folder / "out")) outputs.push_back(e.path());
  if (outputs.size() != 1) {
    ADD_FAILURE() << outputs.size() << " outputs\n" << log;
    return {};
  }
  const Rgb frame = ReadRgbPng(outputs.front());
  EXPECT_EQ(frame.width, 320) << log;
  EXPECT_EQ(frame.height, 240);
  return frame.width == 320 && frame.height == 240 ? frame : Rgb{};
}

Rgb RenderedSceneTest::RenderWith(Element* camera, const char* client) {
  return RenderInFolder(folder_, camera, status_, [this] { return LastAlert(); }, false, client);
}

void RenderedSceneTest::AimCameraAtOrigin() {
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  OwnFormatAndBackground(camera);
  SetThree(camera, 1010, 10, 0, 0);
  SetThree(camera, 1100, 0, 0, 0);
  LightSetType(Element_FirstOfKind(kKindLight), 4);
}

void RenderedSceneTest::MapsOff() { SwitchMaps(false); }

void RenderedSceneTest::SwitchMaps(bool on) {
  constexpr std::uint32_t kMapBits = (1u << 6) | (1u << 5) | (1u << 3);
  ImageOutputSpec output;
  GetDefaultImageOutputSpec(&output);
  // The mask is 64 + 32 + 8 = 0x68, and other flags survive: 0x69 becomes 0x01 when switched off,
  // and 0x01 becomes 0x69 when switched on.
  output.outputFlags = on ? output.outputFlags | kMapBits : output.outputFlags & ~kMapBits;
  SetDefaultImageOutputSpec(output);
}

std::string RenderedSceneTest::LastAlert() const {
  return feedback_->feedback.alerts.empty() ? "" : feedback_->feedback.alerts.back().second;
}

// The new group is found by comparison: the groups are listed before the import, and the first one
// not in that list is returned. A refused import records the last alert and gives null.
Element* RenderedSceneTest::Import(const char* name, const std::function<void(const fs::path&)>& write) {
  const fs::path file = folder_ / name;
  write(file);
  std::vector<Element*> before;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) before.push_back(g);
  if (!ImportObjectFile(kImportSilent, Atlas::FS_Locator(file.c_str()), Atlas::FS_Locator())) {
    ADD_FAILURE() << LastAlert();
    return nullptr;
  }
  EXPECT_EQ(Element_CountOfKind(kKindGroup), std::int32_t(before.size()) + 1);
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (std::find(before.begin(), before.end(), g) == before.end()) return g;
  return nullptr;
}

namespace {

// A program copied beside the others under a new name and renamed over the
// old copy: the old one may still be running from an earlier render, and a
// running program cannot be opened for writing.
void PlaceProgram(const fs::path& from, const fs::path& to) {
  const fs::path copy = to.string() + ".new";
  fs::copy_file(from, copy, fs::copy_options::overwrite_existing);
  // The copy lies in the target's own folder, so the rename stays within one file system and
  // replaces the name in one step.
  fs::rename(copy, to);
}

}  // namespace

void PlaceRendererIn(const fs::path& renderer, const char* client) {
  // The test host takes the name "Radeda", which is the program RunTestHost starts from this
  // folder.
  PlaceProgram(client, renderer / "Rezaro_64");
  PlaceProgram(TEST_HOST_PATH, renderer / "Radeda");
}

std::string RunTestHost(const fs::path& renderer, const fs::path& logFile, int& status, const fs::path& control) {
  const std::string log = logFile.string();
  // The front end serves the renderer's picture requests (PNG maps among
  // them) with the renderer library; so does the host here.
  std::vector<std::string> args = {(renderer / "Radeda").string(), "--log", log, "--quicktime"};
  if (!control.empty()) args.insert(args.end(), {"--control", control.string()});
  std::vector<char*> argv;
  // These pointers refer into the strings of args, so the list must be complete by now; adding to
  // it later could move them.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  status = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  waitpid(pid, &status, 0);
  std::ifstream in(log);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RenderedSceneTest::PlaceRenderer(const char* client) { PlaceRendererIn(Renderer(), client); }

// Only writes the hand-off for frames 1 to 2 and renders nothing. ControlBytes can then inspect
// the control file, and RunHost can run the host.
void RenderedSceneTest::HandOffFramesOneAndTwo(const char* client) {
  PlaceRenderer(client);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  SetThree(camera, 1010, 40, 5, 0);
  SetThree(camera, 1100, 0, 5, 0);
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 2;
  ASSERT_TRUE(RenderToRenderer(camera, Atlas::FS_Locator(Control().c_str()), 0)) << LastAlert();
}

std::string RenderedSceneTest::ControlBytes() const {
  std::ifstream in(Control(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string RenderedSceneTest::RunHost(const fs::path& control) {
  return RunTestHost(Renderer(), folder_ / "host.log", status_, control);
}

}  // namespace rendered_scene
