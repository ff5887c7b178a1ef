/*
 * Exercises the layer entry points against the global lists and manager: unique list names, groups
 * joining and leaving lists, layers made and walked by shader callbacks, and value slots. The
 * fixture fills gLayerOutput.lists with four short names before each test; tests that need pixel
 * states initialise theLM themselves. Membership tests write words to a scratch file and open it
 * as gControlFile, from which ReadGroupLayers takes them. Because this state is global, TearDown
 * closes and empties it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/Layers/LayerSets.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer_fixture.h"

namespace {

class LayerEntriesTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    for (const char* name : {"A", "A", "B", "A"}) {
      CLayerShaderList* list = gLayerOutput.lists.AppendNew();
      // Names are stored length byte first, so a one-letter name takes two bytes.
      list->name.SetCapacity(2);
      list->name.Append(std::uint8_t(1));
      list->name.Append(std::uint8_t(name[0]));
    }
  }
  void TearDown() override {
    // Only tests that call Stream have a control file to close.
    if (gControlFile) {
      CloseInFile(gControlFile);
      UFReleaseFile(gControlFile);
      gControlFile = nullptr;
    }
    gLayerOutput.lists.SetCapacity(0);
    gLayerOutput.currentList = -1;
    DestroyLayersManager(theLM);
    RendererTest::TearDown();
  }
  // The control stream holds the group's 'layr' override words.
  void Stream(const std::vector<std::uint8_t>& bytes) {
    WriteBytes(Scratch() + "control", bytes);
    UFGetPathFile((Scratch() + "control").c_str(), &gControlFile);
    ASSERT_TRUE(OpenInFile(gControlFile));
  }
};

TEST_F(LayerEntriesTest, UniqueListNames) {
  const char* want[4] = {"A", "A(2)", "B", "A(3)"};
  for (std::uint32_t i = 0; i < 4; ++i) {
    char buffer[272];
    OutputNameOfSet(gLayerOutput.lists, i, buffer);
    EXPECT_EQ(std::string(buffer), want[i]);
  }
}

TEST_F(LayerEntriesTest, MembershipJoinsNamedListsOnly) {
  GroupRec group{};
  // The words are the pseudo-transparency flag 1, the count 3, then the list indices 2, 7 and 0.
  Stream(ByteWriter().BE32(1).BE32(3).BE32(2).BE32(7).BE32(0).Bytes());
  ReadGroupLayers(&group);
  ASSERT_FALSE(UEAborted());
  EXPECT_TRUE(IsPseudoTrans(&group));
  EXPECT_EQ(gLayerOutput.lists[2].groups.Count(), 1u);
  EXPECT_EQ(gLayerOutput.lists[0].groups.Count(), 1u);
  EXPECT_EQ(gLayerOutput.lists[1].groups.Count(), 0u);  // list 7 of 4 names none
  GroupRec copy{};
  CopyGroupLayers(&copy, group.layerData);
  EXPECT_EQ(gLayerOutput.lists[2].groups.Count(), 2u);
  // Only this group's entries leave the lists; the copy keeps its own, so list 2 drops from two
  // groups to one.
  DoneGroupLayers(&group);
  EXPECT_EQ(group.layerData, nullptr);
  ASSERT_EQ(gLayerOutput.lists[2].groups.Count(), 1u);
  EXPECT_EQ(gLayerOutput.lists[2].groups[0], &copy);
  DoneGroupLayers(&copy);
}

TEST_F(LayerEntriesTest, MembershipCountsBeyondTheStreamAreRefused) {
  GroupRec group{};
  // The count claims 1000 list indices but a single word follows it.
  Stream(ByteWriter().BE32(0).BE32(1000).BE32(1).Bytes());
  ReadGroupLayers(&group);
  EXPECT_EQ(ErrorId(), "LAYR 22");
  EXPECT_EQ(group.layerData, nullptr);
}

TEST_F(LayerEntriesTest, ShaderCallbacksMakeTheListsSet) {
  ASSERT_TRUE(InitLayersManager(theLM, 2));
  // The set the shader makes is recorded on the current list, so lists[2] receives setIndex 0
  // below.
  gLayerOutput.currentList = 2;
  gLayerOutput.inLayerSetup = true;
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  LayerInfoInit(&info);
  info.type = 7;
  info.flags = kLayerOutput;  // fails the check: no set is made
  EXPECT_EQ(TWLayerCreate(&info), -1);
  EXPECT_EQ(theLM.states[0].sets.Count(), 0u);
  EXPECT_EQ(TWLayerEnum(&info), -1);
  info.type = 2;
  info.flags = kLayerOutput | kLayerTransparent;
  info.standardKind = 11;
  ASSERT_EQ(TWLayerCreate(&info), 0);
  ASSERT_EQ(theLM.states[0].sets.Count(), 1u);
  EXPECT_EQ(gLayerOutput.lists[2].setIndex, 0);
  EXPECT_EQ(theLM.states[0].sets[0].layers.Count(), 2u);  // with its transparency layer
  // A zeroed id starts the walk, and each call moves it on. Ids hold the set in the high 16 bits
  // and the layer in the low ones, both counted from 1, so the first is 65537.
  TWLayerInfo walk{};
  ASSERT_EQ(TWLayerEnum(&walk), 0);
  EXPECT_EQ(walk.id, (1 << 16) | 1);
  ASSERT_EQ(TWLayerEnum(&walk), 0);
  EXPECT_EQ(walk.standardKind, 9);
  EXPECT_EQ(TWLayerEnum(&walk), -1);  // past the last layer
  EXPECT_EQ(TWLayerCreate(nullptr), -1);
  // Sizes a page cannot hold, and layers made once set-up is over, are refused:
  // the records keep their size.
  const std::int32_t before = theLM.states[0].recordSize;
  // One size is negative and the other is above 65536, the largest record a page holds.
  for (std::int32_t size : {-4, 70000}) {
    info.type = 7;
    info.flags = kLayerPostProcess;
    info.size = size;
    EXPECT_EQ(TWLayerCreate(&info), -1) << size;
  }
  gLayerOutput.inLayerSetup = false;
  info.type = 2;
  info.flags = 0;
  EXPECT_EQ(TWLayerCreate(&info), -1);
  EXPECT_EQ(theLM.states[0].recordSize, before);
  EXPECT_EQ(theLM.states[0].sets[0].layers.Count(), 2u);
}

TEST_F(LayerEntriesTest, ValueSlotsWhileOutputIsOn) {
  ASSERT_TRUE(InitLayersManager(theLM, 1));
  EXPECT_EQ(AddLayerValue(3, 1, 2, 3, 0.5f, 0), -1);  // output off
  gRenderScene.LayersOutput = true;
  EXPECT_EQ(AddLayerValue(16, 1, 2, 3, 0.5f, 0), 0);
  // The fifth argument lands in value[0], ahead of the three coordinates.
  EXPECT_EQ(theLM.states[0].slots[16].value[0], 0.5f);
  EXPECT_EQ(theLM.states[0].slots[16].value[3], 3.0f);
  EXPECT_EQ(AddLayerValue(17, 1, 2, 3, 0.5f, 0), -1);
  EXPECT_EQ(AddLayerValue(1, 1, 2, 3, 0.5f, 5), -1);  // no such thread
  // Starting a new pixel on thread 0 clears the marks of its slots.
  InitLayersPixel(0);
  EXPECT_FALSE(theLM.states[0].slots[16].set);
  gRenderScene.LayersOutput = false;
}

}  // namespace
