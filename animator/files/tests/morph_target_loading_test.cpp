#include "animator/files/morph_target_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "animator/deformers/morph_target_services.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/files/vertex_list.h"

namespace {

using namespace object_file_test;

// Morph targets of two sub-records each, kept in the double: which lists
// they hold and which were set.
class Targets : public MorphTargetServices {
 public:
  // The loader knows a target only by the address of its node, so a Target must not move once it
  // is listed; the vector holds pointers for that reason. The arrays go by sub-record, then list.
  // A null list is recorded with a count of -1.
  struct Target {
    Atlas::ObjectNode node;
    Atlas::FS_Locator file;
    bool reload = false;
    bool held[2][3] = {};
    int set[2][3] = {};
    std::int32_t counts[2][3] = {};
  };
  std::vector<Atlas::ObjectNode*> MorphTargets(Element*) override {
    std::vector<Atlas::ObjectNode*> out;
    for (auto& t : targets) out.push_back(&t->node);
    return out;
  }
  bool MorphTarget_ReloadAll(Atlas::ObjectNode* n) override { return Of(n).reload; }
  Atlas::FS_Locator MorphTarget_File(Atlas::ObjectNode* n) override { return Of(n).file; }
  std::int32_t MorphTarget_SubRecordCount(Atlas::ObjectNode*) override { return 2; }
  MorphListSource MorphTarget_ListSource(Atlas::ObjectNode*, std::int32_t, std::int32_t list) override {
    // Every list names the file's coordinate chunk: as coordinates or as normals.
    return {list == 1 ? FactIds::kNVRT : FactIds::kCORD, coordinates, 96};
  }
  bool MorphTarget_HasList(Atlas::ObjectNode* n, std::int32_t sub, std::int32_t list) override {
    return Of(n).held[sub][list];
  }
  void MorphTarget_SetList(Atlas::ObjectNode* n, std::int32_t sub, std::int32_t list,
                           std::unique_ptr<VertexList> v) override {
    Target& t = Of(n);
    ++t.set[sub][list];
    t.held[sub][list] = v != nullptr;
    t.counts[sub][list] = v ? v->Count() : -1;
  }
  // The node must be one that MorphTargets returned: the search result is used without a test for
  // the end.
  Target& Of(Atlas::ObjectNode* n) {
    return **std::find_if(targets.begin(), targets.end(), [&](auto& t) { return &t->node == n; });
  }
  std::vector<std::unique_ptr<Target>> targets;
  std::uint32_t coordinates = 0;
};

class MorphTargetLoadingTest : public ObjectFileFixture {
 protected:
  void SetUp() override {
    ObjectFileFixture::SetUp();
    MorphTargets::Install(&targets_);
  }
  void TearDown() override {
    MorphTargets::Install(nullptr);
    ObjectFileFixture::TearDown();
  }
  Targets targets_;
};

TEST_F(MorphTargetLoadingTest, AListMissingFromOneSubRecordIsReadForAllAndMarkedTargetsAgain) {
  const Bytes file = ObjectFile({CubeGroup()});
  const fs::path p = Path("morph");
  WriteBytes(p, file);
  const char cord[] = "CORD";
  // Moves from the chunk's id past its 8-byte header to the first coordinate. The 96 bytes there
  // are the cube's 8 points at 12 bytes each.
  targets_.coordinates = std::uint32_t(std::search(file.begin(), file.end(), cord, cord + 4) - file.begin()) + 8;
  for (int i = 0; i < 3; ++i) {
    targets_.targets.push_back(std::make_unique<Targets::Target>());
    targets_.targets.back()->file = Atlas::FS_Locator(p.c_str());
    // The third list stays missing in every target, which must not count as lacking in the
    // ordinary load.
    for (auto& sub : targets_.targets.back()->held) sub[0] = sub[1] = true;
  }
  Targets::Target& lacking = *targets_.targets[0];
  lacking.held[1][1] = false;
  Targets::Target& complete = *targets_.targets[1];
  // Opening this file would fail, so the target passes only if the loader asks for nothing from
  // it.
  complete.file = Atlas::FS_Locator("/nonexistent/never-opened.fct");
  Targets::Target& marked = *targets_.targets[2];
  marked.reload = true;

  LoadMorphTargetVertexLists();
  EXPECT_EQ(lacking.set[0][0] + lacking.set[1][0], 0);
  // Only the second sub-record lacked the list, yet both are given it again, while the list both
  // held is not touched.
  EXPECT_EQ(lacking.set[0][1] + lacking.set[1][1], 2);
  EXPECT_EQ(lacking.counts[0][1], 8);
  EXPECT_TRUE(lacking.held[1][1]);
  EXPECT_EQ(complete.set[0][0] + complete.set[0][1] + complete.set[1][0] + complete.set[1][1], 0);
  // Two lists for each of the two sub-records, although all four were held.
  EXPECT_EQ(marked.set[0][0] + marked.set[0][1] + marked.set[1][0] + marked.set[1][1], 4);
  EXPECT_EQ(marked.counts[1][0], 8);
  EXPECT_EQ(marked.set[0][2], 0);

  // The chain form reads all three lists of every target.
  complete.file = Atlas::FS_Locator(p.c_str());
  LoadMorphTargetListsOf(nullptr);
  EXPECT_EQ(complete.set[0][2] + complete.set[1][2], 2);
}

}  // namespace
