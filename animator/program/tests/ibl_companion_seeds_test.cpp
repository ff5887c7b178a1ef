// The companion check's fuzz seeds (tests/data/fuzz/ibl_companion), the
// companion the saver writes now and deterministic mutations of them: the
// check takes a whole companion, refuses a cut or damaged one, and in
// every case leaves the scene and the preset's entries as they were,
// allocating nothing the bytes do not account for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/elements/effector_element.h"
#include "animator/files/project_operations.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/ibl/ibl_preset_save.h"
#include "animator/materials/ibl/ibl_project_state.h"
#include "animator/program/tests/ibl_companion_fuzz_driver.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "base/byte_order.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so callers have to check the
// size where that matters.
std::vector<std::uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SetUp builds a project with its camera and the prepared preset, and each check then runs against
// that same scene and options_.
class IBLCompanionSeeds : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    Effectors_Install();
    Undo_CreateRing(16);
    // The IBL project state is global; this copy is put back in TearDown so that one test's preset
    // does not reach the next.
    keptState_ = IBLState();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "seeds.prj").c_str()))) << LastAlert();
    // The preset is prepared last because its map entries need the project's camera and world.
    SetEnvironmentDialogCamera(Element_FirstOfKind(kKindCamera));
    ASSERT_NE(EnvironmentDialogCamera(), nullptr);
    ASSERT_TRUE(IBLCompanionFuzz::PreparePreset(folder_.string(), preset_, options_));
  }
  void TearDown() override {
    // The camera and the light set are globals, cleared before the scene is freed so that neither
    // is left pointing at freed elements.
    SetEnvironmentDialogCamera(nullptr);
    SetIBLLightSet(nullptr);
    FreeScene();
    SelectionSet_FreeAll();
    Undo_DestroyRing();
    IBLState() = keptState_;
    Effectors_Uninstall();
    RenderedSceneTest::TearDown();
  }
  // The companion the saver writes for the preset's scene, GI included.
  std::vector<std::uint8_t> SavedCompanion() {
    // Loads its own preset under "In", apart from the fixture's, and applies it so that the saver
    // has maps and lights to write. The scene stays changed afterwards, which does no harm as each
    // check takes its own snapshot.
    CFileIBL loaded;
    IBLLoadOptions options;
    if (!IBLCompanionFuzz::PreparePreset((folder_ / "In").string(), loaded, options) ||
        !loaded.ApplyLoadOptions(options))
      return {};
    CFileIBL saved;
    saved.DeclareSections();
    saved.FillHeader("Saved", 0);
    IBLSaveChoices choices;
    choices.saveGI = true;
    // A failed step returns no bytes, which the caller's size check turns into a test failure with
    // the last alert.
    if (!WriteIBLPreset(saved, Atlas::FS_Locator((folder_ / "Out" / "Saved").c_str()), choices)) return {};
    return FileBytes(folder_ / "Out" / "Saved" / "Saved.twl");
  }
  bool Check(const std::vector<std::uint8_t>& bytes, bool* accepted = nullptr) {
    return IBLCompanionFuzz::CheckLeavesSceneAlone(bytes.data(), bytes.size(), options_, accepted);
  }

  // Declared before options_ and therefore destroyed after it, since the light entries in options_
  // point at this preset's sections.
  CFileIBL preset_;
  IBLLoadOptions options_;
  IBLProjectState keptState_;
};

TEST_F(IBLCompanionSeeds, WholeSeedsAreTakenAndCutOrDamagedOnesRefusedLeavingTheSceneAlone) {
  const fs::path seeds = fs::path(TEST_DATA_DIR) / "fuzz" / "ibl_companion";
  // The seed's name tells whether the check takes it.
  const std::map<std::string, bool> expected = {
      {"whole.twl", true},           {"whole_gi.twl", true},      {"cut_in_map.twl", false},
      {"cut_in_light.twl", false},   {"huge_form.twl", false},    {"short_town.twl", false},
      {"wrong_form_type.twl", false}, {"map_past_form.twl", false},  {"gi_past_group.twl", false},
  };
  // Together with the lookup below this checks both directions: a file without an expectation
  // stops the test, and an expectation without a file leaves the count short.
  std::size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(seeds)) {
    const std::string name = entry.path().filename().string();
    const auto it = expected.find(name);
    ASSERT_NE(it, expected.end()) << "a seed without an expectation: " << name;
    bool accepted = false;
    EXPECT_TRUE(Check(FileBytes(entry.path()), &accepted)) << name;
    EXPECT_EQ(accepted, it->second) << name;
    ++seen;
  }
  EXPECT_EQ(seen, expected.size());
}

TEST_F(IBLCompanionSeeds, TheSaversCompanionAndItsMutationsLeaveTheSceneAlone) {
  const std::vector<std::uint8_t> saved = SavedCompanion();
  ASSERT_GT(saved.size(), 64u) << LastAlert();
  bool accepted = false;
  ASSERT_TRUE(Check(saved, &accepted));
  EXPECT_TRUE(accepted) << "what the saver writes reads whole";
  std::vector<std::vector<std::uint8_t>> seeds = {saved};
  for (const auto& entry : fs::directory_iterator(fs::path(TEST_DATA_DIR) / "fuzz" / "ibl_companion"))
    seeds.push_back(FileBytes(entry.path()));

  // A fixed start value gives the same draws on every run. Plain remainders are used because the
  // standard distributions may differ between libraries.
  std::mt19937 random(136);
  // Sizes at the edges of chunk arithmetic: around the 4-byte id, the sign bit, and values that
  // wrap. 0xFFFFFFF8 plus an 8-byte chunk header is 0 in 32 bits.
  const std::uint32_t interesting[] = {0, 3, 4, 5, 8, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF8u};
  std::size_t refused = 0;
  for (int i = 0; i < 500; ++i) {
    std::vector<std::uint8_t> m = seeds[random() % seeds.size()];
    // Keeps the remainders below away from a divisor of zero and leaves room for a 4-byte store.
    if (m.size() < 16) continue;
    const int changes = 1 + int(random() % 3);
    // Every position is below size - 4, so a 4-byte store stays inside. With 100 bytes a free draw
    // is at most 95 and writes 95 to 98, while the aligned draw 24 * 4 = 96 wraps to 0.
    for (int c = 0; c < changes; ++c) {
      // Mostly on a 4-byte boundary, where the chunk ids and sizes are.
      const std::size_t at = (random() % 2 ? random() % (m.size() - 4) : (random() % (m.size() / 4)) * 4 % (m.size() - 4));
      // Stored big-endian, as the chunk sizes are, so the reader sees exactly the listed value;
      // the other branch changes a single byte.
      if (random() % 2) Atlas::StoreBE32(&m[at], interesting[random() % std::size(interesting)]);
      else m[at] = std::uint8_t(random());
    }
    // About one in eight is also cut, to anything from 0 to size - 1 bytes, so empty input can
    // occur as well.
    if (random() % 8 == 0) m.resize(random() % m.size());
    bool taken = false;
    // A mutation may be taken or refused; what must hold either way is that scene, entries and
    // allocations stay within the rules.
    ASSERT_TRUE(Check(m, &taken)) << "mutation " << i;
    refused += taken ? 0 : 1;
  }
  // Without a single refusal the loop would also pass for a check that takes everything.
  EXPECT_GT(refused, 0u) << "the mutations reach the check's refusals";
}

}  // namespace
