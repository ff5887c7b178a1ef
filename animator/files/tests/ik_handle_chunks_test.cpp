// IK handles in the project file: each handle's FORM read back field for
// field, its ends bound after the read, and counts the chunk cannot hold
// refused before anything is allocated.
#include "animator/files/ik_handle_chunks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

class IKHandleChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
    ProjectResolvers_Reset();
    IKHandleChunks_Register();
  }
  void TearDown() override {
    ProjectResolvers_Reset();
    ElementRecordTest::TearDown();
  }
  // The handle's FORM body as written.
  static void Written(Element* handle, Strm_MemoryStream& body) {
    Strm_MemoryStream s;
    WriteIKHandle(s, handle);
    FormBody(s, body);
    body.SetPosition(0);
  }
  IKHandleElement* ReadBack(Strm_MemoryStream& body) {
    auto* h = Make<IKHandleElement>(kKindIKHandle);
    ReadIKHandle(body, h, body.Size(), 4500);
    return h;
  }
  IKHandleElement* ReadChunks(const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& chunks) {
    Strm_MemoryStream body;
    for (const auto& [id, bytes] : chunks) WriteChunk(body, *reinterpret_cast<const char(*)[5]>(id), bytes);
    body.SetPosition(0);
    return ReadBack(body);
  }
};

TEST_F(IKHandleChunksTest, AHandleReadsBackWithItsSettingsPoseAndEnds) {
  auto* root = Make<IKHandleElement>(kKindEffector);
  auto* leaf = Make<IKHandleElement>(kKindEffector);
  auto* h = Make<IKHandleElement>(kKindIKHandle);
  IKHandleSetSolver(h, 2);
  h->optionWord = 3;
  h->scaleOption = 1;
  h->poleRelative = 0;
  h->savedPose.reset(new double[2][3]{{0.1, 0.2, 0.3}, {-0.4, 0.5, -0.6}});
  h->savedPoseCount = 2;
  h->root = root;
  h->leaf = leaf;
  Strm_MemoryStream body;
  Written(h, body);
  IKHandleElement* back = ReadBack(body);
  EXPECT_EQ(back->solverKind, 2);
  EXPECT_EQ(back->optionWord, 3u);
  EXPECT_EQ(back->scaleOption, 1);
  EXPECT_EQ(back->poleRelative, 0);
  EXPECT_EQ(back->polePending, 0);
  ASSERT_EQ(back->savedPoseCount, 2);
  EXPECT_EQ(back->restorePose, 1);
  EXPECT_EQ(back->savedPose[1][2], -0.6);
  // The ends come with the references' resolution, with their attachments.
  EXPECT_EQ(back->root, nullptr);
  ResolveProjectReferences();
  EXPECT_EQ(back->root, root);
  EXPECT_EQ(back->leaf, leaf);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(root, 1), back);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(leaf, 2), back);
  EXPECT_EQ(back->solved, 0);
  h->root = h->leaf = nullptr;  // the original never attached itself
}

// The handle keeps its ends when they are deleted from the scene (and
// freed): the save writes an end that has gone as none.
TEST_F(IKHandleChunksTest, EndsDeletedFromTheSceneSaveAsNone) {
  auto* root = Make<IKHandleElement>(kKindEffector);
  auto* leaf = Make<IKHandleElement>(kKindEffector);
  auto* h = Make<IKHandleElement>(kKindIKHandle);
  h->root = root;
  h->leaf = leaf;
  ElementList_Remove(root);
  Element_Delete(root);
  Strm_MemoryStream body;
  Written(h, body);
  std::map<std::string, std::vector<std::uint8_t>> ends;
  for (const TopChunk& c : TopChunks(body))
    if (c.id == "root" || c.id == "leaf")
      ends[c.id] = std::vector<std::uint8_t>(body.Data() + c.position + 8, body.Data() + c.position + 16);
  EXPECT_EQ(ends["root"], std::vector<std::uint8_t>(8, 0)) << "the deleted root";
  EXPECT_EQ(ends["leaf"], (std::vector<std::uint8_t>{0, 0, 0, std::uint8_t(kKindEffector), 0, 0, 0, 1}))
      << "the leaf, now the first effector";
  h->root = h->leaf = nullptr;
}

TEST_F(IKHandleChunksTest, NoRootNoPoseAndNoSwitch) {
  auto* h = Make<IKHandleElement>(kKindIKHandle);
  Strm_MemoryStream body;
  Written(h, body);
  IKHandleElement* back = ReadBack(body);
  ResolveProjectReferences();
  EXPECT_EQ(back->root, nullptr);
  EXPECT_EQ(back->savedPoseCount, 0);
  EXPECT_EQ(back->restorePose, 1);  // 'prfa' with n = 0 still marks the pose
  // Without 'pvll' the switch is on.
  IKHandleElement* bare = ReadChunks({{"engn", Be32(1)}});
  EXPECT_EQ(bare->poleRelative, 1);
  EXPECT_EQ(bare->solverKind, 1);
}

// Mended: the count of 'prfa' is checked against its chunk before the pose
// is allocated.
TEST_F(IKHandleChunksTest, APoseCountBeyondItsChunkIsAReadError) {
  std::vector<std::uint8_t> prfa = Be32(1000);
  const std::vector<std::uint8_t> n = Be32(0x10000000);
  prfa.insert(prfa.end(), n.begin(), n.end());
  prfa.resize(prfa.size() + 24);  // room for one vector only
  EXPECT_THROW(ReadChunks({{"prfa", prfa}}), Atlas::Strm_FormatErrorX);
  std::vector<std::uint8_t> two = Be32(1000);
  const std::vector<std::uint8_t> count = Be32(2);
  two.insert(two.end(), count.begin(), count.end());
  two.resize(two.size() + 24);
  EXPECT_THROW(ReadChunks({{"prfa", two}}), Atlas::Strm_FormatErrorX);
}

// A handle with its pose and both ends, cut at every byte: each cut reads
// or fails as a read error; read whole, its ends bind.
TEST_F(IKHandleChunksTest, EveryCutOfAHandleReadsOrFailsAsAReadError) {
  auto* root = Make<IKHandleElement>(kKindEffector);
  auto* leaf = Make<IKHandleElement>(kKindEffector);
  auto* h = Make<IKHandleElement>(kKindIKHandle);
  h->savedPose.reset(new double[1][3]{{0.1, 0.2, 0.3}});
  h->savedPoseCount = 1;
  h->root = root;
  h->leaf = leaf;
  Strm_MemoryStream body;
  Written(h, body);
  const Bytes bytes(body.Data(), body.Data() + body.Size());
  IKHandleElement* last = nullptr;
  auto read = [&](const Bytes& data) {
    last = Make<IKHandleElement>(kKindIKHandle);
    return ReadsWithoutError(data, [&](Strm_MemoryStream& s, std::uint32_t n) { ReadIKHandle(s, last, n, 4500); });
  };
  EXPECT_GT(FailedCuts(bytes, read), 0);
  DiscardProjectReferences();
  ASSERT_TRUE(read(bytes));
  ResolveProjectReferences();
  EXPECT_EQ(last->root, root);
  EXPECT_EQ(last->leaf, leaf);
  EXPECT_EQ(last->savedPoseCount, 1);
}

}  // namespace
