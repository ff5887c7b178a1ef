// The cloth plug-in in the started program: a model plug-in group made from
// the gallery starts it, its settings open, and the project saved and
// reopened gives the instance its stored cloth tag again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/groups/model_plugin_creation.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "base/byte_order.h"

namespace {

namespace fs = std::filesystem;

// Ends each of the plug-in's settings dialogs with OK once it is up (a new
// group opens them as a double click does).
class PlugInDialogOK : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (dialog && !dialog->IsDone()) dialog->Stop(true);
  }
};

class ClothPlugInGroup : public started_program::StartedProgram {
 protected:
  PlugInDialogOK ok_;
  // The instance's stored form: signature, version and folder name.
  static std::string Tag(Element* group, std::uint32_t* version = nullptr) {
    PlugInInstance* instance = Element_GetPlugInInstance(group);
    if (!instance || !instance->data || instance->dataSize < 24) return {};
    const auto* b = static_cast<const std::uint8_t*>(instance->data);
    if (Atlas::LoadBE32(b + 4) != Atlas::MakeFourCC("VTAG")) return {};
    if (version) *version = Atlas::LoadBE32(b + 8);
    const std::uint32_t n = Atlas::LoadBE32(b + 16);
    if (n > 254 || 20 + n > std::uint32_t(instance->dataSize)) return {};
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

}  // namespace
