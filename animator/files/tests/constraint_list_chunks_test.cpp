// An element's constraint list in the project file.
#include "animator/files/constraint_list_chunks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/transform_access.h"
#include "animator/files/undo_transfers.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

namespace {

// An engine of a kind this program does not know, with a body of its own.
class StrangeEngine : public ConstraintEngine {
 public:
  std::int32_t GetTypeCode() const override { return FourCode("zzzz"); }
  // The four bytes written here give the node settings that a reader without this kind has to step
  // over to reach the next chunk.
  void Write(Atlas::Strm_Stream& s) override { Atlas::Strm_Write32(s, 77); }
  void Read(Atlas::Strm_Stream&, std::int32_t) override {}
};

// Elements are built by hand, constrained by kind number, saved to bytes with Body and loaded into
// another element with Read. Loading leaves the targets unresolved until ConstraintListsResolve
// runs, so a test that loads a list and then looks at its target elements has to call that in
// between.
class ConstraintListChunksTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Emptying the inventory before registering the kinds keeps anything an earlier test left
    // there out of this one.
    ConstraintInventoryClear();
    ConstraintKinds_Register();
    Rigging::Install(&ConstraintRiggingServices());
  }
  void TearDown() override {
    // The elements go first, while the inventory and the rigging services are still in place,
    // because deleting a constrained element may call on both. The base class takes down the scene
    // after that.
    ElementList_DeleteAll();
    ConstraintInventoryClear();
    Rigging::Install(nullptr);
    SceneTest::TearDown();
    // The channel tests of this program run on the started scene.
    Scene_Start();
  }
  // The position goes straight into the translation row of the world matrix, so no scene update is
  // needed before a constraint can use it: NewElement(0, 5, 0) sets m[3][1] to 5. The three
  // rotation channels start at 0.0 and sit in the transform folder.
  Element* NewElement(double x, double y, double z) {
    Element* e = Add(kKindEffector);
    e->transformModes = 3u << 4;
    AddFolder(e, kConstraintTransformFolder);
    for (std::int32_t id : {1120, 1130, 1140}) WithValue(AddChannel(e, id), 0.0);
    e->transform.m[kWorldMatrixIndex].m[3][0] = x;
    e->transform.m[kWorldMatrixIndex].m[3][1] = y;
    e->transform.m[kWorldMatrixIndex].m[3][2] = z;
    return e;
  }
  // The cast is unchecked. It holds because the tests link nothing but constraint nodes to their
  // elements; an element without a list gives null.
  static ConstraintNode* Head(const Element* e) { return static_cast<ConstraintNode*>(Element_GetLinkedObject(e)); }
  // The 'conl' FORM's body as written.
  static std::vector<std::uint8_t> Body(const Element* e) {
    Atlas::Strm_MemoryStream out;
    WriteConstraintList(out, e);
    // The first 12 bytes are the FORM tag, its size and its type. An element without constraints
    // writes nothing, and without this check the range below would start past its own end.
    if (out.Size() < 12) return {};
    return std::vector<std::uint8_t>(out.Data() + 12, out.Data() + out.Size());
  }
  // The stream holds exactly `length` bytes and the reader is told the same number, so passing
  // less than body.size() imitates a file that ends inside the list.
  static void Read(const std::vector<std::uint8_t>& body, std::size_t length, Element* into) {
    Atlas::Strm_MemoryStream in;
    in.SetContents(body.data(), std::uint32_t(length));
    in.SetPosition(0);
    ReadConstraintList(in, std::uint32_t(length), into);
  }
  // These are the numbers ConstraintAddTargetOfKind takes. Finding a node in a list uses the
  // four-character codes kAimCode and kAutoBankCode instead.
  static constexpr std::int32_t kAutoBank = 1, kAim = 2;
  // a aiming at b and c, and banking on itself.
  std::array<Element*, 3> AimedAtTwoAndBanked() {
    Element* a = NewElement(0, 0, 0);
    Element* b = NewElement(0, 5, 0);
    Element* c = NewElement(5, 0, 0);
    // Three calls make two nodes: the second aim target joins the node the first one created, and
    // the bank gets its own. The checks are EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    EXPECT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
    EXPECT_EQ(ConstraintAddTargetOfKind(a, kAim, c), kTargetAccepted);
    EXPECT_EQ(ConstraintAddTargetOfKind(a, kAutoBank, a), kTargetAccepted);
    return {a, b, c};
  }
};

TEST_F(ConstraintListChunksTest, ANodeListReadsBackWithItsKindsSettingsTargetsAndFolders) {
  const auto [a, b, c] = AimedAtTwoAndBanked();
  // Both settings are given values by hand, so the checks after reading can tell saved settings
  // from untouched ones.
  dynamic_cast<ConstraintEngineAim*>(ConstraintListFindKind(Head(a), kAimCode, 0)->engine)->settings.localUp = {1, 0, 0};
  dynamic_cast<ConstraintEngineAutoBank*>(ConstraintListFindKind(Head(a), kAutoBankCode, 0)->engine)->maxRoll = 12;
  EXPECT_EQ(Body(b), std::vector<std::uint8_t>{});  // nothing for an element without constraints

  const std::vector<std::uint8_t> body = Body(a);
  Element* d = NewElement(0, 0, 0);
  Read(body, body.size(), d);
  // Until this call the targets just read are not yet linked to elements, and the comparisons of
  // element pointers below would fail.
  ConstraintListsResolve();
  std::vector<std::int32_t> kinds;
  for (ConstraintNode* n = Head(d); n; n = static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(n)))
    kinds.push_back(n->engine->GetTypeCode());
  std::vector<std::int32_t> written;
  for (ConstraintNode* n = Head(a); n; n = static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(n)))
    written.push_back(n->engine->GetTypeCode());
  // Comparing the codes as sequences checks the order of the nodes as well as their kinds.
  EXPECT_EQ(kinds, written);
  ConstraintNode* aim = ConstraintListFindKind(Head(d), kAimCode, 0);
  ConstraintNode* source = ConstraintListFindKind(Head(a), kAimCode, 0);
  ASSERT_NE(aim, nullptr);
  // The owner is the element the list was read into, not the one that wrote it.
  EXPECT_EQ(aim->engine->owner, d);
  EXPECT_EQ(dynamic_cast<ConstraintEngineAim*>(aim->engine)->settings.localUp.x, 1.0);
  EXPECT_EQ(aim->channelId, source->channelId);
  ASSERT_EQ(aim->targets.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The elements a, b and c are all still in the scene, so what was saved for each target must
    // lead back to the very same pointer.
    EXPECT_EQ(aim->targets[i].element, source->targets[i].element) << i;
    EXPECT_EQ(aim->targets[i].weightChannel, source->targets[i].weightChannel) << i;
  }
  ConstraintNode* bank = ConstraintListFindKind(Head(d), kAutoBankCode, 0);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(dynamic_cast<ConstraintEngineAutoBank*>(bank->engine)->maxRoll, 12.0);
  // The element's own entry names the element it was written from.
  EXPECT_EQ(bank->targets[0].element, a);
}

TEST_F(ConstraintListChunksTest, ANodeOfAnUnknownKindBetweenTwoKnownOnesIsDropped) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 5, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAutoBank, b), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  ConstraintNode* strange = ConstraintNodeNewFromFile(new StrangeEngine);
  strange->targets.push_back({b, 0, 0, 0});
  // The list has two nodes at this point, so inserting after the head puts the strange one in the
  // middle whichever kind comes first. Dropping it must not lose the node behind it.
  Atlas::ObjectNodeInsertAfter(Head(a), strange);
  const std::vector<std::uint8_t> body = Body(a);
  Element* d = NewElement(0, 0, 0);
  Read(body, body.size(), d);
  ASSERT_NE(Head(d), nullptr);
  int nodes = 0;
  for (Atlas::ObjectNode* n = Head(d); n; n = Atlas::ObjectNodeNext(n)) ++nodes;
  // The count would be 1 if reading stopped at the unknown node and 3 if that node were kept.
  EXPECT_EQ(nodes, 2);
  EXPECT_NE(ConstraintListFindKind(Head(d), kAimCode, 0), nullptr);
  EXPECT_NE(ConstraintListFindKind(Head(d), kAutoBankCode, 0), nullptr);
}

// A target deleted from the scene (and freed) is still in its node: the
// save writes it as no element, in its place, and it reads as none.
TEST_F(ConstraintListChunksTest, ATargetDeletedFromTheSceneSavesAsNoElementInItsPlace) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 5, 0);
  Element* c = NewElement(5, 0, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, c), kTargetAccepted);
  // From here on the first target of a holds the address of a freed element. It also moves c up
  // one place among the effectors, so the saved number of c has to be the one it has at the time
  // of the save.
  ElementList_Remove(b);
  Element_Delete(b);
  const std::vector<std::uint8_t> body = Body(a);
  // The new element is made after the body is written. Made earlier, it could be allocated at the
  // address b had, and the stale pointer would then match a live element.
  Element* d = NewElement(0, 0, 0);
  Read(body, body.size(), d);
  ConstraintListsResolve();
  ASSERT_NE(Head(d), nullptr);
  // Two targets, not one: the lost target keeps its slot, so c stays at index 1.
  ASSERT_EQ(Head(d)->targets.size(), 2u);
  EXPECT_EQ(Head(d)->targets[0].element, nullptr) << "the deleted target";
  EXPECT_EQ(Head(d)->targets[1].element, c);
  // Removes the address of the freed element from the node, so that the teardown cannot meet it
  // while deleting a.
  Head(a)->targets[0].element = nullptr;
}

TEST_F(ConstraintListChunksTest, ACutListIsAReadErrorAndLeavesTheElementsListAsItWas) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 5, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  const std::vector<std::uint8_t> body = Body(a);
  ASSERT_GT(body.size(), 8u);
  Element* d = NewElement(0, 0, 0);
  Element* e = NewElement(0, 0, 4);
  // The receiving element gets a list of its own first; without one, a failed read that wiped the
  // list would go unnoticed.
  ASSERT_EQ(ConstraintAddTargetOfKind(d, kAutoBank, e), kTargetAccepted);
  ConstraintNode* before = Head(d);
  // Runs from one byte to one short of the whole. Length zero is left out because an empty body
  // contains no chunk that could be cut.
  for (std::size_t n = 1; n < body.size(); ++n) {
    EXPECT_ANY_THROW(Read(body, n, d)) << n;
    // The head must be the same object, not an equal copy. A reader that replaced the nodes as it
    // went would fail here as soon as a cut fell after the first one.
    EXPECT_EQ(Head(d), before) << n;
  }
  // A target record of another size is broken too.
  std::vector<std::uint8_t> shortTarget(body);
  const std::uint8_t trgt[] = {'t', 'r', 'g', 't'};
  auto at = std::search(shortTarget.begin(), shortTarget.end(), std::begin(trgt), std::end(trgt));
  ASSERT_NE(at, shortTarget.end());
  // The four id bytes are followed by a big-endian size, so at[7] is its lowest byte and the
  // record now claims 12 bytes. The data itself is unchanged.
  at[7] = 12;
  EXPECT_THROW(Read(shortTarget, shortTarget.size(), d), Atlas::Strm_FormatErrorX);
  EXPECT_EQ(Head(d), before);
}

TEST_F(ConstraintListChunksTest, ATargetPastTheLastElementOfItsKindResolvesToNothing) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 5, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  std::vector<std::uint8_t> body = Body(a);
  const std::uint8_t trgt[] = {'t', 'r', 'g', 't'};
  auto at = std::search(body.begin(), body.end(), std::begin(trgt), std::end(trgt));
  ASSERT_NE(at, body.end());
  Element* d = NewElement(0, 0, 0);
  // Eight bytes of id and size come first, then the index word at bytes 8 to 11 of the record, so
  // offset 19 is its last byte. With a, b and d as the effectors the count is 3 and the byte
  // becomes 4. The element d has to exist before the count is taken, or the number could name d
  // itself.
  at[8 + 11] = std::uint8_t(Element_CountOfKind(kKindEffector) + 1);  // the index word's low byte
  Read(body, body.size(), d);
  ConstraintListsResolve();
  ASSERT_NE(Head(d), nullptr);
  ASSERT_EQ(Head(d)->targets.size(), 1u);
  // The entry survives with no element; a number that leads nowhere is not a read error.
  EXPECT_EQ(Head(d)->targets[0].element, nullptr);
}

// The chunk ids of the first 'cons' of a 'conl' body.
std::vector<std::string> NodeChunkIds(const std::vector<std::uint8_t>& body) {
  // Copies the body to a stream, takes the contents of its first FORM and lists the chunks in file
  // order. The rewind is needed because writing leaves the position at the end.
  Atlas::Strm_MemoryStream list;
  list.Write(body.data(), std::uint32_t(body.size()));
  list.SetPosition(0);
  Atlas::Strm_MemoryStream node;
  project_test::FormBody(list, node);
  std::vector<std::string> ids;
  for (const project_test::TopChunk& c : project_test::TopChunks(node)) ids.push_back(c.id);
  return ids;
}

TEST_F(ConstraintListChunksTest, ANodeWithoutTargetsWritesOnlyItsKindSettingsAndFolder) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 5, 0);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  // The targets are cleared directly because ConstraintRemoveTarget deletes the node along with
  // its last target, and there would be nothing left to save.
  Head(a)->targets.clear();
  const std::vector<std::uint8_t> body = Body(a);
  // The exact list shows that no 'trgt' chunk is written and that the folder is written all the
  // same.
  EXPECT_EQ(NodeChunkIds(body), (std::vector<std::string>{"vtyp", "priv", "chid"}));
  Element* d = NewElement(0, 0, 0);
  Read(body, body.size(), d);
  ASSERT_NE(Head(d), nullptr);
  EXPECT_EQ(Head(d)->engine->GetTypeCode(), kAimCode);
  EXPECT_TRUE(Head(d)->targets.empty());
}

// Nodes the program cannot make are dropped; a list of nothing else is no
// list, whatever the element held before.
TEST_F(ConstraintListChunksTest, NodesWithoutAKnownKindYieldNoList) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 5, 0);
  ConstraintNode* first = ConstraintNodeNewFromFile(new StrangeEngine);
  first->targets.push_back({b, 0, 0, 0});
  // The chain is joined before it is attached, and its second node has no targets, so both shapes
  // of an unknown node are read.
  Atlas::ObjectNodeInsertAfter(first, ConstraintNodeNewFromFile(new StrangeEngine));
  Element_SetLinkedObject(a, first);
  std::vector<std::uint8_t> unknown = Body(a);
  // A node with a folder but no kind at all.
  Atlas::Strm_MemoryStream kindless;
  {
    FormScope form(kindless, Atlas::MakeFourCC("cons"));
    project_test::WriteChunk(kindless, "chid", project_test::Be32(kConstraintTransformFolder));
    form.Complete();
  }
  const struct {
    const char* what;
    std::vector<std::uint8_t> body;
  } cases[] = {
      {"two nodes of an unknown kind", unknown},
      {"a 'cons' with 'chid' and no 'vtyp'", {kindless.Data(), kindless.Data() + kindless.Size()}},
  };
  for (const auto& c : cases) {
    Element* d = NewElement(0, 0, 0);
    Element* e = NewElement(0, 0, 4);
    // The constraint is there so that a null head afterwards proves the old list was replaced. A
    // list that reads without error replaces even when it comes out empty, whereas a cut one
    // leaves the old list alone.
    ASSERT_EQ(ConstraintAddTargetOfKind(d, kAutoBank, e), kTargetAccepted);
    Read(c.body, c.body.size(), d);
    EXPECT_EQ(Head(d), nullptr) << c.what;
  }
}

// Targets are read as (kind, number) and found only once the project is
// read: one whose element comes later in the file is found.
TEST_F(ConstraintListChunksTest, ATargetReadBeforeItsElementIsFoundWhenTheProjectIsResolved) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 5, 0);
  Element* c = NewElement(5, 0, 0);
  // The third element is aimed at before the second, so the order of the targets differs from the
  // order of the elements and a mix-up of the two would show.
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, c), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted);
  const std::vector<std::uint8_t> body = Body(a);
  // The saved bytes outlive the elements. The new d takes the place of a as first effector, and
  // the places of b and c stay empty while the list is read.
  ElementList_DeleteAll();
  Element* d = NewElement(0, 0, 0);
  Read(body, body.size(), d);
  Element* second = NewElement(0, 5, 0);  // the effectors after the reader's
  Element* third = NewElement(5, 0, 0);
  ConstraintListsResolve();
  ASSERT_NE(Head(d), nullptr);
  ASSERT_EQ(Head(d)->targets.size(), 2u);
  // The first target was c, the third effector when saved, so it resolves to the element now
  // third.
  EXPECT_EQ(Head(d)->targets[0].element, third);
  EXPECT_EQ(Head(d)->targets[1].element, second);
}

TEST_F(ConstraintListChunksTest, EveryCutOfAListReadsOrFailsAsDamage) {
  Element* a = AimedAtTwoAndBanked()[0];
  const std::vector<std::uint8_t> bytes = Body(a);
  Atlas::Strm_MemoryStream body;
  body.Write(bytes.data(), std::uint32_t(bytes.size()));
  Element* d = NewElement(0, 0, 0);
  // Here a cut may also read without error, unlike in the test that expects a throw for each
  // length. Resolving runs after every cut, including those that threw, so anything a failed read
  // left waiting is worked through as well.
  project_test::ReadEveryCut(
      body, [&](Atlas::Strm_MemoryStream& cut, std::uint32_t n) { ReadConstraintList(cut, n, d); },
      [] { ConstraintListsResolve(); });
}

// Each constraint edit is one step of the real undo ring, and undoing it
// gives back the list, the channels and the pose.
class ConstraintUndoTest : public ConstraintListChunksTest {
 protected:
  void SetUp() override {
    ConstraintListChunksTest::SetUp();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/constraint_undo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    // Maps the temporary folder to a directory of this test's own, before the undo store and ring
    // are set up, so that files made there go away with it.
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    ConstraintInventory::Install(&ConstraintRegistryServices());
    SceneOwners::Install(&owners_);
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
  }
  void TearDown() override {
    // The ring goes first, while the transfers, owners and inventory its steps may need are still
    // installed. The directory is removed last, once nothing uses it.
    Undo_DestroyRing();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    SceneOwners::Install(nullptr);
    ConstraintInventory::Install(nullptr);
    ConstraintListChunksTest::TearDown();
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
  }
  // The element's channel ids and the values of its rotation channels.
  static std::vector<double> State(Element* e) {
    std::vector<double> out;
    // The ids are kept in list order, so a channel that was added, lost or moved makes two states
    // differ.
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) out.push_back(c->id);
    // The pose as the scene's next update shows it: the channels at the
    // current time.
    ChannelTiming now;
    ChannelTiming_Init(&now, 2, 0, 1, 0.0, Time_FrameDuration());
    double angles[3] = {};
    Element_GetRotation(e, &now, angles);
    for (int i = 0; i < 3; ++i) {
      // Gives 1120, 1130 and 1140, the channels NewElement creates; the element passed in must
      // have all three.
      Channel* c = Channel_FindById(Element_GetChannels(e), 1120 + 10 * i);
      out.push_back(angles[i]);
      // The flag bit is compared too, so an undo that restored the angles but not the flag would
      // fail.
      out.push_back(c->flags & 2u);
    }
    return out;
  }
  template <class Edit>
  static void Step(Edit edit) {
    // Whatever the edit does between these calls is one step, undone by one Undo_PerformStep. A
    // failing ASSERT inside a lambda returns from that lambda alone, so the step is still closed.
    Undo_BeginStep();
    edit();
    Undo_EndStep();
  }
  ConstraintSceneOwners owners_;
  std::string folder_;
};

TEST_F(ConstraintUndoTest, AddingAConstraintATargetAndRemovingThemAreOneStepEach) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 0, 5);
  Element* c = NewElement(5, 0, 0);
  // An angle other than the 0.0 of a new element, so that undo has to restore a value and not
  // merely reset it.
  WithValue(Channel_FindById(Element_GetChannels(a), 1130), 20.0);
  const std::vector<double> bare = State(a);
  Step([&] { ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted); });
  ConstraintCollectTargets(Head(a));
  const std::vector<double> one = State(a);
  // If the constraint changed nothing visible, the comparisons after undo would prove nothing.
  ASSERT_NE(one, bare);
  Step([&] { ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, c), kTargetAccepted); });
  ASSERT_EQ(Head(a)->targets.size(), 2u);

  // Steps are undone newest first, so the constraint itself stays until the second call.
  Undo_PerformStep();  // the second target
  ASSERT_NE(Head(a), nullptr);
  ASSERT_EQ(Head(a)->targets.size(), 1u);
  EXPECT_EQ(Head(a)->targets[0].element, b);
  EXPECT_EQ(State(a), one);
  Undo_PerformStep();  // the constraint
  EXPECT_EQ(Head(a), nullptr);
  EXPECT_EQ(State(a), bare);
}

TEST_F(ConstraintUndoTest, UndoingTheRemovalOfTheLastTargetBringsTheConstraintBack) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 0, 5);
  Step([&] { ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted); });
  ConstraintCollectTargets(Head(a));
  const std::vector<double> aimed = State(a);
  // The id is copied out because the removal deletes the node that holds it.
  const std::int32_t weight = Head(a)->targets[0].weightChannel;
  Step([&] { ASSERT_TRUE(ConstraintRemoveTarget(a, Head(a), b)); });
  EXPECT_EQ(Head(a), nullptr);
  Undo_PerformStep();
  ASSERT_NE(Head(a), nullptr);
  ASSERT_EQ(Head(a)->targets.size(), 1u);
  EXPECT_EQ(Head(a)->targets[0].element, b);
  // The same id as before, since a new one would part the target from its weight channel.
  EXPECT_EQ(Head(a)->targets[0].weightChannel, weight);
  EXPECT_EQ(State(a), aimed);
}

// Samples on a channel the constraint drives would go on overriding its
// values: locking frees them, and Undo brings them back with the lock.
TEST_F(ConstraintUndoTest, LockingASampledChannelFreesItsSamplesWhichUndoBringsBack) {
  Element* a = NewElement(0, 0, 0);
  Element* b = NewElement(0, 0, 5);
  Channel* yaw = Channel_FindById(Element_GetChannels(a), 1130);
  // Frames 1, 2 and 3 get the values 10, 20 and 30.
  for (std::int32_t frame = 1; frame <= 3; ++frame) {
    const double value = 10.0 * frame;
    Channel_PutFrameValue(yaw, frame, ValueTypeDouble, &value);
  }
  ASSERT_EQ(Channel_SampleCount(yaw), 3);
  Step([&] { ASSERT_EQ(ConstraintAddTargetOfKind(a, kAim, b), kTargetAccepted); });
  // The channel is looked up again after the edit and after the undo, as either may have put
  // another object in its place.
  yaw = Channel_FindById(Element_GetChannels(a), 1130);
  EXPECT_FALSE(ConstraintChannelIsFree(yaw));
  EXPECT_EQ(Channel_SampleCount(yaw), 0);
  Undo_PerformStep();
  EXPECT_EQ(Head(a), nullptr);
  yaw = Channel_FindById(Element_GetChannels(a), 1130);
  EXPECT_TRUE(ConstraintChannelIsFree(yaw));
  ASSERT_EQ(Channel_SampleCount(yaw), 3);
  double value = 0;
  CurveBlock* curves[4];
  ASSERT_GE(Channel_ValueCurves(yaw, curves), 1);
  // The count alone would not show that the values came back: frame 2 must hold 10 times 2.
  ASSERT_TRUE(Curve_FrameTableGet(curves[0], 2, &value));
  EXPECT_EQ(value, 20.0);
}

}  // namespace
