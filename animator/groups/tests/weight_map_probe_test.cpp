// The kit's probe plug-in reads a painted group's weight maps through the
// host: their count, each one's name and bytes, and a refusal past the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animator/groups/group_map_entries.h"
#include "animator/groups/group_plugin_slot.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/scene_start.h"
#include "base/object_list.h"

namespace {

// Holds one group with painted maps and the slot through which plug-ins reach it. A test paints
// first and then runs a script, since the script is executed while the probe is being initialised.
class WeightMapProbe : public plugin_test::PlugInHostTest {
 protected:
  // The scene is started before the group is created, and the slot is installed before a test can
  // start a plug-in.
  void SetUp() override {
    PlugInHostTest::SetUp();
    Scene_Start();
    group_ = Group_KindRoutines().Create(nullptr);
    GroupPlugIns::Install(&slot_);
  }
  // The plug-ins are freed while the group they were created on still exists; the group goes next,
  // and the scene it was made in is stopped after it.
  void TearDown() override {
    GroupPlugIns::Install(nullptr);
    PlugInFreeAll();
    GroupElement* g = Group_Record(group_);
    FreeGroupMapEntryList(g->strengthMaps);  // no groups service frees them with the group here
    g->strengthMaps = nullptr;
    Group_KindRoutines().Free(group_);
    Scene_Stop();
    PlugInHostTest::TearDown();
  }
  // Maps are appended, so the order of the Paint calls is the order in which the probe numbers
  // them.
  void Paint(const char* name, std::vector<std::uint8_t> bytes) {
    GroupMapEntry* e = NewGroupMapEntry(group_);
    e->entryKind = 1;
    e->name.Set(name);
    e->data = std::move(bytes);
    GroupElement* g = Group_Record(group_);
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, e);
  }
  // A probe on the group running the script at its start.
  void Run(const std::string& script) {
    // The library must be found before an instance is made. The assertion leaves only this
    // function, so a failed load shows up in the caller as missing log lines too.
    const Atlas::FS_Locator location(Install("probe.plm", "probe.plm").c_str());
    const std::int32_t library = PlugInLibraryFor(kPlugInKindModel, location);
    ASSERT_NE(library, 0);
    PlugInInstance* instance = PlugInInstanceNew(kPlugInKindModel, location, library, PlugInHostCallbackModel, group_,
                                                 kPlugInCreatorModel, script.data(), std::int32_t(script.size()));
    PlugInListInsertAfter(nullptr, instance);
    PlugInCallInit(instance);
  }
  Element* group_ = nullptr;
  GroupPlugInSlot slot_;
};

TEST_F(WeightMapProbe, TheProbeReadsEachMapsNameAndBytesAndIsRefusedPastTheLast) {
  Paint("Left", {0, 128, 255});
  Paint("Right", {9, 8, 7});
  // Four requests match the four lines looked for: the count, the two maps and the refusal. Each
  // line is searched for anywhere in the log, so their order is not checked.
  Run("call INIT GETW 0\ncall INIT GETW 1\ncall INIT GETW 2\ncall INIT GETW 3\n");
  const std::vector<std::string> log = TakeLog();
  for (const char* line : {"GETW count 2", "GETW Left 0 128 255", "GETW Right 9 8 7", "GETW -> 3"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line << " in " << ::testing::PrintToString(log);
}

}  // namespace
