// Records of element parts and program-wide settings, written and undone
// through the project file transfers.
#include <fstream>
#include <iterator>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/offset_key_settings.h"
#include "animator/elements/records/camera_record.h"
#include "animator/files/deformer_chunk_services.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/render_layer_settings.h"
#include "animator/files/shockwave_settings.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/cl_set_services.h"
#include "animator/scene/environment_palette_services.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_setting_records.h"

namespace {

using element_records_test::ElementRecordTest;

// Deformer data as a run of bytes.
class Chunks : public DeformerChunkServices {
 public:
  using Data = std::vector<std::uint8_t>;
  // A DeformerContext here is really a heap-allocated byte vector behind a cast pointer. It must
  // go back through Of or the other methods of this class, and nothing may read it as a real
  // DeformerContext.
  static DeformerContext* Make(Data bytes) { return reinterpret_cast<DeformerContext*>(new Data(std::move(bytes))); }
  static Data& Of(DeformerContext* d) { return *reinterpret_cast<Data*>(d); }
  // Returns a copy of the bytes, so a record written from it keeps the old run even when the
  // context is changed afterwards.
  std::vector<std::uint8_t> WriteDeformerChunks(const DeformerContext& data) override {
    return *reinterpret_cast<const Data*>(&data);
  }
  DeformerContext* ReadDeformerChunks(const std::vector<std::uint8_t>& bytes) override { return Make(bytes); }
  // Deletes through Data, the type that Make allocated. Null is harmless to delete.
  void FreeDeformerData(DeformerContext* data) override { delete reinterpret_cast<Data*>(data); }
  // Only logs the element, so a test can check which elements a replay refreshed and how often.
  void RefreshDeformation(Element* element) override { refreshed.push_back(element); }
  std::vector<Element*> refreshed;
};

// Holds one borrowed element pointer. A test points it elsewhere after recording, and the replay
// is expected to set it back through SetEnvironmentElement.
class Environment : public EnvironmentPaletteServices {
 public:
  Element* EnvironmentElement() override { return shown; }
  void SetEnvironmentElement(Element* element) override { shown = element; }
  Element* shown = nullptr;
};

// A CLSet of one number: a record keeps the number while a change is
// pending; without one there is nothing to record.
class NumberSet : public CLSetServices {
 public:
  // Ignores the three nodes: whether a record gets written depends on the pending flag alone.
  bool CLSet_CollectForUndo(Atlas::ObjectNode*, Atlas::ObjectNode*, Atlas::ObjectNode*) override { return pending; }
  void CLSet_WriteUndoEntries(Atlas::Strm_Stream& s) override {
    // Eight raw bytes of the double, the same size and native order that CLSet_ReplayUndo reads
    // back.
    s.Write(&value, 8);
    // One write uses up the pending change, so the next collection finds nothing until a test sets
    // the flag again.
    pending = false;
  }
  void CLSet_ReplayUndo(Atlas::Strm_Stream& s) override { value = Atlas::Strm_ReadDoubleNative(s); }
  double value = 0;
  bool pending = false;
};

// Stands in for the rigid body sessions with one 32-bit number per session, so both the record of
// one session and the record of the whole list can be checked by comparing a vector.
class Sessions : public RigidBodySessionServices {
 public:
  std::int32_t RigidBodySessionCount() override { return std::int32_t(values.size()); }
  // Mode 1 writes the session, mode 0 reads over it in place, and mode 2 reads its four bytes and
  // drops them so that the stream still moves on. Modes 0 and 1 need an index that exists in the
  // list, since there is no range check.
  void TransferRigidBodySession(Atlas::Strm_Stream& s, std::int32_t index, int mode) override {
    if (mode == 1) Atlas::Strm_Write32Native(s, std::uint32_t(values[std::size_t(index)]));
    if (mode == 0) values[std::size_t(index)] = std::int32_t(Atlas::Strm_Read32Native(s));
    if (mode == 2) Atlas::Strm_Read32Native(s);
  }
  // Stores the count first and then each value: {10, 20} is written as 2, 10, 20. Any mode other
  // than 1 reads and replaces the whole list.
  void TransferRigidBodySessions(Atlas::Strm_Stream& s, int mode) override {
    if (mode == 1) {
      Atlas::Strm_Write32Native(s, std::uint32_t(values.size()));
      for (std::int32_t v : values) Atlas::Strm_Write32Native(s, std::uint32_t(v));
      return;
    }
    // The stored count sizes the list before the loop fills it, so a longer or shorter current
    // list does not matter. A count of 0 leaves it empty.
    values.assign(Atlas::Strm_Read32Native(s), 0);
    for (std::int32_t& v : values) v = std::int32_t(Atlas::Strm_Read32Native(s));
  }
  std::vector<std::int32_t> values;
};

class UndoPartRecordsTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    DeformerChunks::Install(&chunks_);
    EnvironmentPalette::Install(&environment_);
    CLSets::Install(&clset_);
    RigidBodySessions::Install(&sessions_);
    // The contexts in these tests come from Chunks::Make, so the mock has to delete them as byte
    // vectors. Deleting them as DeformerContext would use the wrong type.
    ON_CALL(deformers_, DeformerContextDelete(::testing::_)).WillByDefault([](DeformerContext* d) {
      delete &Chunks::Of(d);
    });
  }
  // The installed services are members of this fixture, so their global pointers are cleared
  // before the members are destroyed.
  void TearDown() override {
    DeformerChunks::Install(nullptr);
    EnvironmentPalette::Install(nullptr);
    CLSets::Install(nullptr);
    RigidBodySessions::Install(nullptr);
    ElementRecordTest::TearDown();
  }
  // Reads the whole file of one undo slot. A file that can't be opened gives an empty vector, so
  // callers check the size before indexing.
  std::vector<std::uint8_t> SlotBytes(std::int32_t slot) {
    std::ifstream in(Undo_SlotLocation(slot).PathString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  Chunks chunks_;
  Environment environment_;
  NumberSet clset_;
  Sessions sessions_;
};

TEST_F(UndoPartRecordsTest, GroupBytesAreStoredThirdFirstSecondFourthAndComeBackInPlace) {
  auto* group = Make<GroupElement>(kKindGroup);
  // Four different values, so that any swap of places shows up.
  const std::uint8_t settings[4] = {11, 22, 33, 44};
  Group_SetByteSettings(group, settings);
  const std::int32_t depth = Undo_Depth();
  Undo_RecordGroupBytes(group);  // no step open: it makes its own
  EXPECT_EQ(Undo_Depth(), depth + 1);

  auto bytes = SlotBytes(Undo_RingIndex());
  // Length word, kind 1, kind 5 and place 1, field 31, count 4, the bytes.
  ASSERT_GE(bytes.size(), 4u + 2 + 6 + 8 + 4);
  // The bytes start at 20: 4 for the length word, 2 for the record kind, 6 for kind and place, 8
  // for field and count. The settings 11, 22, 33, 44 are therefore found as 33, 11, 22, 44.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 20, bytes.begin() + 24),
            (std::vector<std::uint8_t>{33, 11, 22, 44}));

  // Zeros replace the settings, so the values read back below can only come from the undo.
  const std::uint8_t other[4] = {0, 0, 0, 0};
  Group_SetByteSettings(group, other);
  Undo_PerformStep();
  std::uint8_t back[4] = {};
  Group_GetByteSettings(group, back);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + 4), (std::vector<std::uint8_t>{11, 22, 33, 44}));
}

// Four kinds of part are recorded in one step, changed, and then brought back by a single undo.
TEST_F(UndoPartRecordsTest, SkinsDeformersAndChannelContentsAreRestored) {
  auto* group = Make<GroupElement>(kKindGroup);
  auto* skin = new SkinData;
  skin->falloff = 5;
  Element_SetSkin(group, skin);
  group->deformerData = Chunks::Make({1, 2, 3});
  auto* effector = Make<EffectorElement>(kKindEffector);
  SkinBinding binding;
  binding.bound = group;
  binding.weights.push_back({3, 4, 0.25});
  effector->skinBindings.push_back(binding);
  Channel* channel = AddChannel(group, 2000);
  const double v0 = 1, v1 = 2, v2 = 3;
  Channel_InsertKey(channel, 0, ValueTypeDouble, &v0);
  Channel_InsertKey(channel, 1, ValueTypeDouble, &v1);

  // The records must be taken while the old values still stand, because they save what the undo
  // will put back.
  Undo_BeginStep();
  Undo_RecordSkin(group);
  Undo_RecordSkin(effector);
  Undo_RecordDeformers(group);
  Undo_RecordChannelContents(group, 2000);
  Undo_EndStep();
  Element_GetSkin(group)->falloff = 9;
  effector->skinBindings.clear();
  Chunks::Of(group->deformerData) = {7};
  Channel_InsertKey(channel, 2, ValueTypeDouble, &v2);
  // Confirms that the third key went in; otherwise the count of 2 after the undo would prove
  // nothing.
  ASSERT_EQ(Channel_GetMainCurve(channel)->count, 3);

  Undo_PerformStep();
  EXPECT_EQ(Element_GetSkin(group)->falloff, 5);
  ASSERT_EQ(effector->skinBindings.size(), 1u);
  EXPECT_EQ(effector->skinBindings[0].bound, group);
  EXPECT_EQ(effector->skinBindings[0].weights[0].weight, 0.25);
  EXPECT_EQ(Chunks::Of(group->deformerData), (std::vector<std::uint8_t>{1, 2, 3}));
  // The log shows one refresh in all, for the group whose deformer data came back.
  EXPECT_EQ(chunks_.refreshed, std::vector<Element*>{group});
  // The channel is looked up again by id instead of through the old pointer, since restoring its
  // contents may replace the object.
  Channel* back = Channel_FindById(Element_GetChannels(group), 2000);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Channel_GetMainCurve(back)->count, 2);
  EXPECT_EQ(back->element, group);
}

TEST_F(UndoPartRecordsTest, ProgramWideSettingsComeBack) {
  gOffsetKeySettings.enableBits = 5;
  gOffsetKeySettings.values[14] = 2.5;
  gShockWaveSettings.creaseAngle = 12.5;
  gShockWaveSettings.writeNameList = false;
  gShockWaveSettings.patterns[7] = FWStr<31>("last");
  sessions_.values = {10, 20};
  auto* camera = Make<CameraElement>(kKindCamera);
  environment_.shown = camera;
  // Without this flag the CLSet has nothing to collect. The value recorded is the starting 0,
  // which is why 0 is expected after the undo.
  clset_.pending = true;

  Undo_BeginStep();
  Undo_RecordOffsetKeySettings();
  Undo_RecordShockwaveSettings();
  Undo_RecordRigidBodySession(1);
  Undo_RecordRigidBodySession(5);  // no such session: nothing
  Undo_RecordRigidBodySessions();
  Undo_RecordEnvironmentElement();
  Undo_RecordCLSet(camera, nullptr, nullptr);
  Undo_EndStep();
  gOffsetKeySettings = {};
  ShockWaveSettingsReset();
  // Session 1 no longer exists in this shorter list. Its own record can only be read in place
  // because the record of the whole list is replayed before it and makes the list two long again.
  sessions_.values = {1};
  environment_.shown = nullptr;
  clset_.value = 4;

  Undo_PerformStep();
  EXPECT_EQ(gOffsetKeySettings.enableBits, 5u);
  EXPECT_EQ(gOffsetKeySettings.values[14], 2.5);
  EXPECT_EQ(gShockWaveSettings.creaseAngle, 12.5);
  EXPECT_FALSE(gShockWaveSettings.writeNameList);
  EXPECT_STREQ(gShockWaveSettings.patterns[7].CString(), "last");
  // The list of sessions comes back first (newest record), then session 1.
  EXPECT_EQ(sessions_.values, (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(environment_.shown, camera);
  EXPECT_EQ(clset_.value, 0);

  // A CLSet with nothing to record records nothing.
  const std::int32_t depth = Undo_Depth();
  // The earlier write cleared the pending flag, so the changed value alone adds no step and the
  // depth stays the same.
  clset_.value = 4;
  Undo_RecordCLSet(camera, nullptr, nullptr);
  EXPECT_EQ(Undo_Depth(), depth);
  // These settings are global, so they are reset to keep this test's values from reaching later
  // ones.
  ShockWaveSettingsReset();
}

// Logs the two output calls in the order they arrive, so the test can check their sequence as well
// as their number.
class OutputLog : public RadiosityOutputServices {
 public:
  void RadiosityCloseOutput() override { calls.push_back("close"); }
  void RadiosityLoadSolution() override { calls.push_back("load"); }
  std::vector<std::string> calls;
};

TEST_F(UndoPartRecordsTest, RadiositySettingsComeBackBetweenClosingTheReadBackAndLoadingIt) {
  OutputLog log;
  RadiosityOutput::Install(&log);
  auto* group = Make<GroupElement>(kKindGroup);
  RadiositySettings& r = gRadiositySettings;
  // This copy serves twice: assigned after the step it wipes the values just recorded, and at the
  // end it puts the global settings back for other tests.
  const RadiositySettings before = r;
  r.resultFile = Atlas::FS_Locator("/scenes/Rad00001.fac");
  r.outputFolder = Atlas::FS_Locator("/scenes/out");
  r.resultName = FWStr<255>("out");
  r.reloadMode = 0;
  r.reloadInterval = 0.5f;
  r.solutionId = 6;
  r.solutionTitle = "Hall";
  r.lightsSolved = 1;
  r.options.areaError = 9.5;
  r.options.bestLevels = 2;
  // The light and the object below refer to the group by pointer, so the undo has to find the same
  // element again.
  r.lights = {{1, group, 4}};
  r.nextObjectId = 5;
  r.objects = {{5, 1, 1, group, 4}};
  Undo_BeginStep();
  Undo_RecordRadiositySettings();
  Undo_EndStep();
  r = before;
  Undo_PerformStep();
  EXPECT_EQ(r.resultFile.PathString(), "/scenes/Rad00001.fac");
  EXPECT_EQ(r.outputFolder.PathString(), "/scenes/out");
  EXPECT_STREQ(r.resultName.CString(), "out");
  EXPECT_EQ(r.reloadMode, 0);
  EXPECT_EQ(r.reloadInterval, 0.5f);
  EXPECT_EQ(r.solutionId, 6);
  EXPECT_EQ(r.solutionTitle, "Hall");
  EXPECT_EQ(r.lightsSolved, 1);
  EXPECT_EQ(r.options.areaError, 9.5);
  EXPECT_EQ(r.options.bestLevels, 2);
  ASSERT_EQ(r.lights.size(), 1u);
  EXPECT_EQ(r.lights[0].element, group);
  EXPECT_EQ(r.lights[0].elementId, 4);
  EXPECT_EQ(r.nextObjectId, 5);
  ASSERT_EQ(r.objects.size(), 1u);
  EXPECT_EQ(r.objects[0].objectId, 5);
  EXPECT_EQ(r.objects[0].keepOwnGeometry, 1);
  EXPECT_EQ(r.objects[0].element, group);
  // Exactly one close and then one load: no repeats and no other order.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"close", "load"}));
  // The log is a local variable, so the global pointer to it is cleared before it goes out of
  // scope.
  RadiosityOutput::Install(nullptr);
  r = before;
}

TEST_F(UndoPartRecordsTest, RenderLayerSettingsComeBackThroughTheirRecord) {
  RenderLayerSettings settings;
  settings.rotator = std::make_unique<element_records_test::NumberRecord>(12);
  settings.layers = {3, {"front", "back"}};
  settings.shortsC[5] = -2;
  settings.wordF = 77;
  RenderLayerSettingsRecord record(settings);
  // Registers the record for the replay, which gets no record passed to it. The record works on
  // the settings object above, so restored values appear there.
  Undo_SetLayerSets(&record);
  Undo_BeginStep();
  Undo::Get()->Undo_RecordLayerSets(record);
  Undo_EndStep();
  settings.layers = {};
  settings.shortsC[5] = 0;
  settings.wordF = 0;
  // The rotator is held through a base pointer, so the cast is needed to reach its number.
  // Changing 12 to 0 shows that the undo also restores the data behind that pointer.
  static_cast<element_records_test::NumberRecord*>(settings.rotator.get())->number = 0;
  Undo_PerformStep();
  EXPECT_EQ(settings.layers.names, (std::vector<std::string>{"front", "back"}));
  EXPECT_EQ(settings.shortsC[5], -2);
  EXPECT_EQ(settings.wordF, 77);
  EXPECT_EQ(static_cast<element_records_test::NumberRecord*>(settings.rotator.get())->number, 12);
  // The registered record is local to this test and must not stay registered after it ends.
  Undo_SetLayerSets(nullptr);
}

}  // namespace
