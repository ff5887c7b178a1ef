// The cloth plug-in in the started program: a model plug-in group made from
// the gallery starts it, its settings open, and the project saved and
// reopened gives the instance its stored cloth tag again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/handoff/preview_settings.h"
#include "animator/groups/model_plugin_creation.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/media/image_output_spec.h"
#include "animator/program/tests/rendered_scene_fixture.h"
#include "animator/program/tests/simulation_road.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/linking.h"
#include "animator/views/view_preview.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/shell/change_messages.h"
#include "base/byte_order.h"
#include "base/counted_alloc.h"

namespace {

namespace fs = std::filesystem;

class ClothPlugInGroup : public started_program::StartedProgram {
 protected:
  started_program::PlugInDialogOK ok_;
  void BakeTheDrape(std::string& folder, std::vector<std::string>& chunks,
                    const std::function<void()>& beforePlay = {});
  // The project saved, closed and opened again from its file; false when
  // it is not open then.
  bool SavedClosedAndReopened(const fs::path& project) {
    if (!SaveProject(FWStr<1>(""))) return false;
    Menu(5);
    files_.next = project.string();
    Menu(2);
    for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
    return Project_State().open;
  }
  // The instance's stored form: signature, version and folder name.
  static std::string Tag(Element* group, std::uint32_t* version = nullptr, std::uint32_t* dataMode = nullptr) {
    PlugInInstance* instance = Element_GetPlugInInstance(group);
    if (!instance || !instance->data || instance->dataSize < 24) return {};
    const auto* b = static_cast<const std::uint8_t*>(instance->data);
    if (Atlas::LoadBE32(b + 4) != Atlas::MakeFourCC("VTAG")) return {};
    if (version) *version = Atlas::LoadBE32(b + 8);
    const std::uint32_t n = Atlas::LoadBE32(b + 16);
    if (n > 254 || 24 + n > std::uint32_t(instance->dataSize)) return {};
    if (dataMode) *dataMode = Atlas::LoadBE32(b + 20 + n);
    return std::string(reinterpret_cast<const char*>(b + 20), n);
  }
};

TEST_F(ClothPlugInGroup, AGroupStartsEditsAndComesBackWithItsTag) {
  for (const char* file : {"Veltrix.plm", "Veltrix.rsc"})
    fs::copy_file(fs::path(CLOTH_MODULE_DIR) / file, sockets_ / file);
  ASSERT_TRUE(Start()->Started());
  feedback_.answer = kAnswerSecond;
  files_.next = (scratch_ / "cloth.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  PlugInGallery* models = PlugInGetGallery(PlugInGalleryId::kModel);
  ASSERT_NE(models, nullptr);
  const std::int32_t index = models->IndexOfName(FWStr<255>("Veltrix.plm"));
  ASSERT_GT(index, 0);
  // The folders the tick counts of the next two seconds name already hold
  // other tags' frames: the new tag counts on to a free name.  (The module
  // keeps its own ticks of the monotonic clock, not the program's virtual one.)
  const auto ticks = [] {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    return std::uint32_t(std::uint32_t(ms) * 60u) / 1000u;
  };
  constexpr std::uint32_t kTaken = 120;
  const auto hex = [](std::uint32_t t) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", t);
    return std::string(text);
  };
  const std::uint32_t now = ticks();
  for (std::uint32_t t = now; t < now + kTaken; ++t) fs::create_directories(sockets_ / "Veltrix Files" / hex(t));
  FWIdleTimer::Start(&ok_, 10);
  Element* group = CreateModelPlugInGroup(index);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_NE(group, nullptr);
  Element_AddToScene(group);
  std::uint32_t version = 0;
  const std::string folder = Tag(group, &version);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(version, 0x00010006u);
  EXPECT_EQ(folder.find_first_not_of("0123456789abcdef"), std::string::npos) << folder;
  EXPECT_GE(std::strtoul(folder.c_str(), nullptr, 16), now + kTaken) << folder;
  // Its settings open again (a double click on the group; OK answers the
  // dialog) and keep the tag.
  EditModelPlugInSettings(group);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  EXPECT_EQ(Tag(group), folder);

  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  Menu(5);
  ASSERT_FALSE(Project_State().open);
  files_.next = (scratch_ / "cloth.prj").string();
  Menu(2);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* back = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(Tag(back).empty());
  EditModelPlugInSettings(back);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  EXPECT_FALSE(Tag(back).empty());
  FWIdleTimer::Stop(&ok_);
  Menu(5);
}

// Stops the preview's playback once it reached the range's last frame (or
// after a bound of looks, when it never does).
class StopAfterLastFrame : public FWIdleTimer {
 public:
  void Fire() override {
    reachedLast = reachedLast || gProjectTime.currentFrame == gProjectTime.rangeLast;
    if ((reachedLast || ++looks > 100000) && Preview_Window()) Preview_Window()->StopPreview();
  }
  bool reachedLast = false;
  int looks = 0;
};

// The top-level chunk ids of a baked frame file: id, big-endian size of
// what follows the size field, then that many bytes.
std::vector<std::string> TopChunks(const fs::path& file) {
  std::vector<std::string> ids;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    ids.push_back(bytes.substr(at, 4));
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data() + at + 4);
    at += 8 + Atlas::LoadBE32(b);
  }
  return ids;
}

// A sheet over a box, the children of a cloth group whose stored settings
// give the first the cloth's role and the second the deflector's (as its
// dialog stores them); the output range 1 to 24 played from a view's Play
// button bakes every frame into the sheet's file.  `beforePlay` runs in the
// saved and reopened project before the playback.  The tag's folder and the
// baked file's top-level chunks in `folder` and `chunks`.
void ClothPlugInGroup::BakeTheDrape(std::string& folder, std::vector<std::string>& chunks,
                                    const std::function<void()>& beforePlay) {
  // The 64-bit twin is the one the renderer loads.
  for (const char* file : {"Veltrix.plm", "Veltrix.rsc", "Veltrix_64.plm"})
    fs::copy_file(fs::path(CLOTH_MODULE_DIR) / file, sockets_ / file);
  ASSERT_TRUE(Start()->Started());
  feedback_.answer = kAnswerSecond;
  files_.next = (scratch_ / "drape.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  const std::int32_t index = PlugInGetGallery(PlugInGalleryId::kModel)->IndexOfName(FWStr<255>("Veltrix.plm"));
  ASSERT_GT(index, 0);
  FWIdleTimer::Start(&ok_, 10);
  Element* cloth = CreateModelPlugInGroup(index);
  FWIdleTimer::Stop(&ok_);
  ASSERT_NE(cloth, nullptr);
  Element_AddToScene(cloth);
  group_file::WriteSquareObjectFile(scratch_ / "sheet.obj", 40);
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator((scratch_ / "sheet.obj").c_str()), Atlas::FS_Locator()),
            nullptr);
  Element* sheet = nullptr;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Atlas::ObjectNodeKind(e) == kKindGroup && e != cloth) sheet = e;
  ASSERT_NE(sheet, nullptr);
  const float size[3] = {20, 20, 20};
  Element* box = simulation_road::ImportBox(scratch_ / "box.obj", size);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box, sheet);
  simulation_road::PlaceAt(sheet, 0, 30, 0);
  Element_LinkTo(sheet, cloth, false);
  Element_LinkTo(box, cloth, false);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  PlugInInstance* instance = Element_GetPlugInInstance(cloth);
  ASSERT_NE(instance, nullptr);
  ASSERT_GE(instance->dataSize, 24);
  // The stored form with two rows: what its dialog's OK stores after the
  // user gave the roles.
  std::vector<std::uint8_t> data(static_cast<const std::uint8_t*>(instance->data),
                                 static_cast<const std::uint8_t*>(instance->data) + instance->dataSize);
  const std::uint32_t name = Atlas::LoadBE32(data.data() + 16);
  const std::size_t counted = 20 + name + 8 * 4;
  ASSERT_LE(counted + 4, data.size());
  data.resize(counted);
  const auto word = [&](std::uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(std::uint8_t(w >> shift));
  };
  word(2);
  for (std::uint32_t role : {3u, 2u}) {
    // Flags, role, file number, then the row's defaults.
    const float f[] = {1, 250, 1};
    std::uint32_t words[23] = {0, role, std::uint32_t(-1)};
    std::memcpy(&words[3], &f[0], 4);
    std::memcpy(&words[4], &f[1], 4);
    std::memcpy(&words[5], &f[2], 4);
    words[6] = words[7] = 1;
    words[8] = 3;
    const float model[] = {200, 1, 100, 50, 1, 200, 1};
    for (int k = 0; k < 7; ++k) std::memcpy(&words[9 + k], &model[k], 4);
    words[16] = 4;
    const float second[] = {10, 0.1f, 1, 0.1f, 0.1f, 0.1f};
    for (int k = 0; k < 6; ++k) std::memcpy(&words[17 + k], &second[k], 4);
    for (std::uint32_t w : words) word(w);
  }
  Atlas::FreeWithHeader(instance->data);
  instance->data = Atlas::AllocWithHeader(data.size());
  std::memcpy(instance->data, data.data(), data.size());
  instance->dataSize = std::int32_t(data.size());
  ASSERT_TRUE(SavedClosedAndReopened(scratch_ / "drape.prj"));
  folder = Tag(Element_FirstOfKind(kKindGroup));
  ASSERT_FALSE(folder.empty());
  if (beforePlay) beforePlay();
  if (HasFatalFailure()) return;

  gProjectTime.framesPerSecond = 24;
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 24;
  // Every frame played, none dropped; the user stops the playback once the
  // last frame was shown.
  GetPreviewSettings().loop = false;
  StopAfterLastFrame stop;
  FWIdleTimer::Start(&stop, 1);
  simulation_road::PressPlay();
  FWIdleTimer::Stop(&stop);
  EXPECT_TRUE(stop.reachedLast);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  const fs::path baked = sockets_ / "Veltrix Files" / folder / "1.gnm";
  ASSERT_TRUE(fs::exists(baked)) << baked;
  chunks = TopChunks(baked);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front(), "HEAD");
  EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "FRAM"), 24);
  std::uint32_t mode = 0;
  EXPECT_EQ(Tag(Element_FirstOfKind(kKindGroup), nullptr, &mode), folder);
  EXPECT_EQ(mode, 2u) << "the run's end switches to the stored frames";
}

// The project saved after the run comes back showing its stored frames.
TEST_F(ClothPlugInGroup, APlayedRangeBakesTheSheetAndTheSavedProjectKeepsTheBake) {
  std::string folder;
  std::vector<std::string> chunks;
  BakeTheDrape(folder, chunks);
  if (HasFatalFailure()) return;
  const fs::path baked = sockets_ / "Veltrix Files" / folder / "1.gnm";
  std::uint32_t mode = 0;

  // Saved after the run, closed and opened again in this session: the tag
  // keeps its folder and its stored frames, and the last one is shown.
  ASSERT_TRUE(SavedClosedAndReopened(scratch_ / "drape.prj"));
  Element* reopened = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(reopened, nullptr);
  gProjectTime.currentFrame = 24;
  gProjectTime.currentTime = Time_FrameToTime(24);
  App_UpdateSceneToCurrentTime();
  GroupPlugIns::Require("group plug-ins").RegenerateShownModelPlugInGroup(reopened, 24, gProjectTime.currentTime,
                                                                         Time_FrameDuration());
  EXPECT_EQ(Tag(reopened, nullptr, &mode), folder);
  EXPECT_EQ(mode, 2u);
  EXPECT_EQ(TopChunks(baked), chunks) << "showing the frames writes nothing";
  const GroupElement* shown = Group_Record(reopened);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->mesh, nullptr);
  const VertexList* vertices = shown->mesh->vertices.get();
  ASSERT_NE(vertices, nullptr) << "the stored frame is the cloth group's geometry";
  ASSERT_GE(vertices->Count(), 4);
  for (std::int32_t i = 0; i < vertices->Count(); ++i) {
    double v[4];
    vertices->Get(i, v);
    EXPECT_LT(v[1], 29.0) << "vertex " << i << " fell from the sheet's height";
  }
  Menu(5);
}

// The bake saved, reopened and rendered by Rezaro_64 at the range's last
// frame: the cloth shows in its stored shape, hanging over the box's sides,
// where the render before the bake saw the flat sheet edge on.
TEST_F(ClothPlugInGroup, ASavedBakeRendersInTheStoredShape) {
  const fs::path folder = scratch_ / "render";
  fs::create_directories(folder / "renderer");
  fs::create_directories(folder / "out");
  const auto render = [&] {
    SetDefaultImageOutputSpec(rendered_scene::PngOutputInto(folder / "out"));
    Element* camera = Element_FirstOfKind(kKindCamera);
    EXPECT_NE(camera, nullptr);
    if (!camera) return rendered_scene::Rgb{};
    rendered_scene::UseOwnFormatAndBackground(camera);
    rendered_scene::SetChannelThree(camera, 1010, 120, 15, 0);
    rendered_scene::SetChannelThree(camera, 1100, 0, 0, 0);
    const ProjectTime kept = gProjectTime;
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = gProjectTime.rangeLast = 24;
    int status = -1;
    const rendered_scene::Rgb picture = rendered_scene::RenderInFolder(
        folder, camera, status, [&] { return feedback_.alerts.empty() ? "" : feedback_.alerts.back().second; },
        true);
    gProjectTime = kept;
    return picture;
  };
  rendered_scene::Rgb flat;
  std::string tag;
  std::vector<std::string> chunks;
  BakeTheDrape(tag, chunks, [&] { flat = render(); });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(SavedClosedAndReopened(scratch_ / "drape.prj"));
  const rendered_scene::Rgb draped = render();
  ASSERT_FALSE(flat.bytes.empty());
  ASSERT_FALSE(draped.bytes.empty());
  const auto same = [](const std::uint8_t* a, const std::uint8_t* b) { return std::equal(a, a + 3, b); };
  // The box's top edge: the first row down the middle that is not the
  // background of the picture's corner.
  int boxTop = -1;
  for (int y = 0; y < flat.height && boxTop < 0; ++y)
    if (!same(flat.At(flat.width / 2, y), flat.At(0, 0))) boxTop = y;
  ASSERT_GT(boxTop, 0) << "the box is in the picture";
  // The cloth: what covers the background the render before the bake
  // showed, lying on the box, not above it where the sheet started.
  int covered = 0, lowest = -1, highest = flat.height;
  for (int y = 0; y < flat.height; ++y)
    for (int x = 0; x < flat.width; ++x)
      if (same(flat.At(x, y), flat.At(0, 0)) && !same(draped.At(x, y), flat.At(0, 0)))
        ++covered, lowest = std::max(lowest, y), highest = std::min(highest, y);
  EXPECT_GT(covered, 200) << "the stored frame is rendered";
  EXPECT_GT(highest, boxTop - 20) << "the cloth rests on the box";
  EXPECT_LT(lowest, boxTop + 4) << "the cloth rests on the box";
  Menu(5);
}

}  // namespace
