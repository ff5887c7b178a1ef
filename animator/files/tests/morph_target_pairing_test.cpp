// Morph target files written by the program's own writer, paired with an
// imported model of two groups by each matching mode, loaded into a set's
// records, and scanned when their chunks lie or the file is cut.
#include <gtest/gtest.h>

#include <fstream>

#include "animator/deformers/morph_evaluator.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/morph_target_loading.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_file_writer.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/tests/morph_file_fixture.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/transform_access.h"
#include "base/files/fs_locator.h"
#include "base/string_lists.h"

namespace {

using namespace object_file_test;
using namespace FactIds;

// Answers the unmatched-target question with discard and keeps the model file of each call, so a
// test can check both that it was asked and about what.
class Questions : public MorphQuestionServices {
 public:
  bool AskUnmatchedTarget(Element* modelFile) override {
    asked.push_back(modelFile);
    return discard;
  }
  std::vector<Element*> asked;
  bool discard = false;
};

// A file of one group whose header claims `claimed` points and whose
// position chunk is `code` of `bytes` bytes.
Bytes OneGroupFile(Atlas::FourCC code, std::uint32_t bytes, std::int32_t claimed, const char* name) {
  return Build([&](Atlas::Strm_Stream& s) {
    Form(s, k3DFL, [&] {
      Form(s, kFHDR, [&] { Chunk(s, kTVER, Bytes(8)); });
      Form(s, kGRUP, [&] {
        Form(s, kGHDR, [&] {
          GroupInfoRecord info;
          info.coordinateCount = claimed;
          info.polygonCount = 1;
          // The name is stored as a length byte followed by its characters, with no terminator.
          info.name[0] = std::uint8_t(std::strlen(name));
          std::memcpy(info.name + 1, name, std::strlen(name));
          ChunkScope c(s, Atlas::MakeFourCC("GINF"));
          TransferObjectHeader(s, &info, kGroupInfoSize, 1);
          c.Complete();
        });
        // The points are all zero: the scan is tested on the size of the chunk, not on its
        // contents.
        Chunk(s, code, Bytes(bytes, 0));
        Chunk(s, kELEM, Bytes{0, 0, 0, 0, 0, 0, 1, 2, 3, 4});
      });
    });
  });
}

// A quad group: four points, one face.
Bytes QuadFile() {
  // 48 bytes at 12 for each point give the four points, in agreement with the header's claim.
  Bytes b = OneGroupFile(kCORD, 48, 4, "");
  return b;
}

// Imports a model of two cubes and writes target files that differ from it in order, in point
// count or in having no groups at all. The match mode a test sets is put back by the base fixture.
class MorphTargetPairingTest : public MorphFileFixture {
 protected:
  void SetUp() override {
    MorphFileFixture::SetUp();
    MorphQuestions::Install(&questions_);

    const fs::path cube = Path("model");
    WriteBytes(cube, ObjectFile({CubeGroup(), CubeGroup()}));
    model_ = ImportObjectFile(kImportSilent, Atlas::FS_Locator(cube.c_str()), Atlas::FS_Locator());
    ASSERT_NE(model_, nullptr);
    const std::vector<Element*> groups = OfKind(kKindGroup);
    ASSERT_EQ(groups.size(), 2u);
    body_ = groups[0], head_ = groups[1];
    Element_SetName(body_, FWDynamicString("Body"));
    Element_SetName(head_, FWDynamicString("Head"));
    // The pairing cases rest on these values: a group's hint is its place in the file it was
    // imported from, counted from 0.
    ASSERT_EQ(MorphGroupHint(body_), 0);
    ASSERT_EQ(MorphGroupHint(head_), 1);
    ASSERT_EQ(MorphGroupVertexCount(body_), 8);

    // The targets: the groups moved, in the same order, after a camera, and
    // a group of the body's name with four points.
    Move(body_, 10, 0);
    Move(head_, 0, 10);
    same_ = Write("same", {body_, head_});
    camera_ = Make(kKindCamera);
    // The camera takes the first entry and pushes both groups back by one, so their hints 0 and 1
    // no longer point at their own forms.
    extra_ = Write("extra", {camera_, body_, head_});
    const fs::path quad = Path("quad");
    WriteBytes(quad, QuadFile());
    Element* quadModel = ImportObjectFile(kImportSilent, Atlas::FS_Locator(quad.c_str()), Atlas::FS_Locator());
    ASSERT_NE(quadModel, nullptr);
    // The quad was imported last, so it is the last group of the scene.
    quad_ = OfKind(kKindGroup).back();
    Element_SetName(quad_, FWDynamicString("Body"));
    counts_ = Write("counts", {quad_});
    light_ = Make(kKindLight);
    cameraAndLight_ = Write("camlight", {camera_, light_});
    // The model goes back to the origin now that the files are written, so targets and model
    // differ by 10 on one axis each.
    Move(body_, 0, 0);
    Move(head_, 0, 0);
  }
  void TearDown() override {
    MorphQuestions::Install(nullptr);
    // The plain groups of the fixture free no sets of their own.
    for (Element* g : OfKind(kKindGroup)) {
      FreeMorphSetList(Element_GetDeformations(g));
      // Cleared straight after freeing, so the base fixture's teardown does not meet a freed list.
      Element_SetDeformations(g, nullptr);
    }
    MorphFileFixture::TearDown();
  }

  // Sets the translation in the last row of the cached world matrix. The values are absolute, so
  // Move(group, 0, 0) takes an earlier move back.
  static void Move(Element* group, double x, double y) {
    TransformRecord moved;
    Element_CopyMatrixCache(group, &moved);
    moved.m[kWorldMatrixIndex].m[3][0] = x;
    moved.m[kWorldMatrixIndex].m[3][1] = y;
    Element_SetMatrixCache(group, moved);
  }
  Atlas::FS_Locator Write(const std::string& name, const std::vector<Element*>& elements) {
    const fs::path p = Path(name);
    // Writing in world space is what puts the moved positions into the file's points.
    EXPECT_TRUE(WriteObjectFile(Atlas::FS_Locator(p.c_str()), elements, kObjectListGiven, kExportWorldSpace));
    return Atlas::FS_Locator(p.c_str());
  }
  // The set joins the end of the owner's list, which TearDown frees for groups. Calling this again
  // for the same owner adds a further set.
  MorphSet* SetOf(Element* owner) {
    MorphSet* set = NewMorphSet(nullptr, owner, false);
    Element_SetDeformations(owner, Atlas::ListAppendAfterTail(Element_GetDeformations(owner), set, nullptr));
    return set;
  }
  // Looks the note up in the string list, so the tests do not repeat its wording.
  static std::string Text(std::int16_t item) {
    FWDynamicString text;
    text.SetFromStringList(kMorphNoteList, item);
    return text.CString();
  }

  Questions questions_;
  Element* model_ = nullptr;
  Element* body_ = nullptr;
  Element* head_ = nullptr;
  Element* quad_ = nullptr;
  Element* camera_ = nullptr;
  Element* light_ = nullptr;
  Atlas::FS_Locator same_, extra_, counts_, cameraAndLight_;
};

TEST_F(MorphTargetPairingTest, EachModePairsTheModelsGroupsAsItsRuleSays) {
  struct Case {
    const char* what;
    std::int32_t mode;
    const Atlas::FS_Locator* file;
    std::int32_t body, head;  // 1 + the entry paired, 0 for none
  };
  // In the extra file the camera is entry 1, the body 2 and the head 3. Mode 2 gives 2 for both:
  // the body's hint 0 lands on the camera and moves on to the next group, while the head's hint 1
  // is that same entry. Mode 1 gets 2 and 3, as the names correct the hints. Mode 4 gives 1 for
  // both in the same-order file because both cubes have 8 points and the first entry fits.
  const Case cases[] = {
      {"mode 0: every group with the first group", 0, &same_, 1, 1},
      {"mode 0 past a camera", 0, &extra_, 2, 2},
      {"mode 2: one to one", 2, &same_, 1, 2},
      {"mode 2: an extra form first", 2, &extra_, 2, 2},
      {"mode 1: hint, name and count", 1, &same_, 1, 2},
      {"mode 1: the hint's entry differs, found by name", 1, &extra_, 2, 3},
      {"mode 1: a name match of another count", 1, &counts_, 0, 0},
      {"mode 3: by name, whatever the count", 3, &counts_, 1, 0},
      {"mode 4: by count", 4, &same_, 1, 1},
      {"mode 4: no count matches", 4, &counts_, 0, 0},
      {"an unknown mode", 7, &same_, 0, 0},
      {"a camera and a light", 0, &cameraAndLight_, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MorphGroupTable table;
    ASSERT_GT(LoadObjectFileGroups(*c.file, &table), 0);
    MorphMatchMode() = c.mode;
    EXPECT_EQ(MorphMatchGroup(&table, body_, MorphGroupHint(body_)), c.body);
    EXPECT_EQ(MorphMatchGroup(&table, head_, MorphGroupHint(head_)), c.head);
  }
}

TEST_F(MorphTargetPairingTest, AddingAFileMakesOneTargetPerPairedGroupWithItsPointsRead) {
  MorphMatchMode() = kMatchOrder;
  MorphSet* set = SetOf(model_);
  MorphRecord* record = MorphSetAddRecordFromFile(set, &same_, false);
  ASSERT_NE(record, nullptr);
  // Both groups found a partner, so there is nothing to ask about.
  EXPECT_TRUE(questions_.asked.empty());
  ASSERT_EQ(Atlas::ObjectNodeCount(record->targets), 2);
  auto* first = static_cast<MorphTarget*>(record->targets);
  auto* second = static_cast<MorphTarget*>(first->next);
  EXPECT_EQ(first->group, body_);
  EXPECT_EQ(second->group, head_);
  // The program's writer stores the positions as DCOR. The file has nothing for the third slot,
  // which therefore names no chunk.
  EXPECT_EQ(first->slots[kMorphPositions].chunkCode, kDCOR);
  EXPECT_EQ(first->slots[kMorphThirdSlot].chunkCode, kMorphNoChunk);
  ASSERT_NE(first->slots[kMorphPositions].list, nullptr);
  ASSERT_EQ(first->slots[kMorphPositions].list->Count(), 8);
  double v[4];
  first->slots[kMorphPositions].list->Get(0, v);
  EXPECT_EQ(v[0], 9);  // the first corner, -1, moved by 10
  second->slots[kMorphPositions].list->Get(0, v);
  // The head was moved along y instead, so its first corner shows the 10 there: -1 + 10.
  EXPECT_EQ(v[1], 9);
  for (Element* g : {body_, head_}) EXPECT_FALSE(Element_FlagBit16(g));

  // The same file again is refused with a note; nothing changes.
  EXPECT_EQ(MorphSetAddRecordFromFile(set, &same_, false), nullptr);
  EXPECT_EQ(MorphSetRecordCount(set), 1);
  ASSERT_FALSE(feedback_.alerts.empty());
  EXPECT_EQ(feedback_.alerts.back(), Text(kMorphFileHeld));
}

TEST_F(MorphTargetPairingTest, UnpairedGroupsAreAskedAboutAndAYesDiscardsTheRecord) {
  // The file holds one group, named Body, so the head stays unpaired and the question is raised.
  MorphMatchMode() = kMatchName;
  MorphSet* set = SetOf(model_);
  questions_.discard = true;
  EXPECT_EQ(MorphSetAddRecordFromFile(set, &counts_, false), nullptr);
  ASSERT_EQ(questions_.asked.size(), 1u);
  EXPECT_EQ(questions_.asked[0], model_);
  EXPECT_EQ(set->records, nullptr);
  questions_.discard = false;
  // The discarded record left nothing in the set, so the same file is not refused as already held.
  MorphRecord* kept = MorphSetAddRecordFromFile(set, &counts_, false);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(Atlas::ObjectNodeCount(kept->targets), 1);
  // The body morphs its first four points only.
  auto* target = static_cast<MorphTarget*>(kept->targets);
  ASSERT_NE(target->slots[kMorphPositions].list, nullptr);
  EXPECT_EQ(target->slots[kMorphPositions].list->Count(), 4);
  kept->weight = 1;
  // The base has the body's 8 points but the target only 4; the evaluator must stop at the shorter
  // of the two.
  auto base = std::make_unique<CVertexListVec<Cxyz>>(8);
  MorphEvaluator e;
  e.Build(body_, set, base.get(), kMorphSelectPositions, 1, 1);
  ASSERT_EQ(e.Entries().size(), 1u);
  EXPECT_EQ(e.Entries()[0].remaining, 4);
  for (Element* g : {body_, head_}) EXPECT_FALSE(Element_FlagBit16(g)) << "marks are cleared at the end";
}

TEST_F(MorphTargetPairingTest, AHintPastTheTableNeverPairsAndMarksTheGroup) {
  MorphMatchMode() = kMatchFirstGroup;
  // Table entries 0 and 1 exist. The body pairs under the same mode, so it is the hint alone that
  // keeps the head out.
  const std::int32_t far = 3;  // the file has two entries
  Element_AssignLinkValues(head_, nullptr, nullptr, &far, nullptr);
  auto* record = NewMorphRecord(nullptr, &same_);
  Atlas::ObjectNode* targets = nullptr;
  bool unmatched = false;
  // The call succeeds with one group left over; the leftover is reported through the last
  // argument.
  EXPECT_TRUE(MorphLoadTargets(same_, model_, record, &targets, &unmatched));
  EXPECT_TRUE(unmatched);
  ASSERT_EQ(Atlas::ObjectNodeCount(targets), 1);
  EXPECT_EQ(static_cast<MorphTarget*>(targets)->group, body_);
  // A direct call leaves the mark on the unpaired group, whereas adding a record through the set
  // clears it, as the tests above check.
  EXPECT_TRUE(Element_FlagBit16(head_));
  EXPECT_FALSE(Element_FlagBit16(body_));
  // The targets were never attached to the record, so the two are freed separately.
  FreeMorphTargetList(targets);
  FreeMorphRecord(record);
}

TEST_F(MorphTargetPairingTest, FilesThatPairNothingAddNothingAndSaySo) {
  MorphMatchMode() = kMatchFirstGroup;
  // A model file is shown the unmatched dialog, a group a note.
  EXPECT_EQ(MorphSetAddRecordFromFile(SetOf(model_), &cameraAndLight_, false), nullptr);
  // The question is answered with no discard here, yet no record is kept, since it would have no
  // target.
  EXPECT_EQ(questions_.asked.size(), 1u);
  MorphSet* own = SetOf(body_);
  EXPECT_EQ(MorphSetAddRecordFromFile(own, &cameraAndLight_, false), nullptr);
  ASSERT_FALSE(feedback_.alerts.empty());
  EXPECT_EQ(feedback_.alerts.back(), Text(kMorphFileMatchesNothing));
  EXPECT_EQ(own->records, nullptr);
}

// A file cut anywhere is no table at all: nothing half-scanned pairs, and
// adding it makes no target.
TEST_F(MorphTargetPairingTest, ACutTargetFileMakesNoTargetAndAlerts) {
  const fs::path whole = same_.PathString();
  const Bytes bytes = ReadBytes(whole);
  // The cuts run from the bare FORM id to a file short of a single byte; even that one is refused.
  for (std::size_t cut : {std::size_t(4), std::size_t(20), bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    const fs::path p = Path("cut" + std::to_string(cut));
    WriteBytes(p, Bytes(bytes.begin(), bytes.begin() + long(cut)));
    const Atlas::FS_Locator file(p.c_str());
    MorphGroupTable table;
    EXPECT_EQ(LoadObjectFileGroups(file, &table), 0);
    EXPECT_TRUE(table.entries.empty());
    // The alerts add up over the cases, so each case checks for exactly one more.
    const std::size_t alerts = feedback_.alerts.size();
    EXPECT_EQ(MorphSetAddRecordFromFile(SetOf(body_), &file, false), nullptr);
    ASSERT_EQ(feedback_.alerts.size(), alerts + 1);
    EXPECT_EQ(feedback_.alerts.back(), Text(kMorphFileMatchesNothing));
  }
}

// The vertex count is what the position chunk holds in whole points: not
// the header's claim, and no more than the chunk's bytes.
TEST_F(MorphTargetPairingTest, APositionChunkCountsItsWholePointsOnly) {
  struct Case {
    Atlas::FourCC code;
    std::uint32_t bytes;
    std::int32_t claimed;
    std::int32_t count;
  };
  // The point sizes are 32 bytes for WCOR, 30 for XCOR and 24 for DCOR. So 330 / 32 gives 10 with
  // 10 bytes left over, and 31 / 32 gives 0. The claims of 100000 and 0 change nothing.
  const Case cases[] = {
      {kWCOR, 320, 10, 10}, {kWCOR, 330, 10, 10}, {kWCOR, 320, 100000, 10},
      {kWCOR, 31, 1, 0},    {kXCOR, 300, 10, 10}, {kDCOR, 240, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " " << c.claimed);
    const fs::path p = Path("wcor");
    WriteBytes(p, OneGroupFile(c.code, c.bytes, c.claimed, "Ten"));
    MorphGroupTable table;
    // A chunk too short for one point still leaves its group in the table, with a count of 0.
    ASSERT_EQ(LoadObjectFileGroups(Atlas::FS_Locator(p.c_str()), &table), 1);
    EXPECT_EQ(table.entries[0].kind, kGRUP);
    EXPECT_EQ(std::string(table.entries[0].name.CString()), "Ten");
    EXPECT_EQ(table.entries[0].vertexCount, c.count);
    // The size keeps the bytes that make no whole point: 330 stays 330 beside a count of 10.
    EXPECT_EQ(table.entries[0].positions.size, std::int32_t(c.bytes));
  }
  // Modes 1 and 4 pair a 320-byte 'WCOR' with a group of ten points.
  const fs::path p = Path("wcor");
  WriteBytes(p, OneGroupFile(kWCOR, 320, 10, "Ten"));
  MorphGroupTable table;
  ASSERT_EQ(LoadObjectFileGroups(Atlas::FS_Locator(p.c_str()), &table), 1);
  Element_SetName(body_, FWDynamicString("Ten"));
  // Replaces the imported cube's 8 points by 10, so that the count matches the entry. The point
  // type need not match the file's, as pairing compares counts only.
  Element_GetGroupModel(body_)->vertices = std::make_unique<CVertexListVec<Fxyz>>(10);
  for (std::int32_t mode : {kMatchNameAndCount, kMatchCount}) {
    MorphMatchMode() = mode;
    EXPECT_EQ(MorphMatchGroup(&table, body_, 0), 1) << mode;
  }
}

}  // namespace
