// A merge whose file is cut after its glow layers and radiosity settings
// were read fails and leaves the open project's own as they were; nothing
// the failed read kept waiting for its references binds in the good merge
// after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animator/elements/effector_tools.h"
#include "animator/files/project_operations.h"
#include "animator/files/radiosity_settings.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/glow_layers.h"
#include "base/fourcc.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Puts four bytes together high byte first, so 00 00 01 02 gives 258. The step through uint8_t
// matters where char is signed: a byte of 0x80 or more would otherwise widen with its upper bits
// set and spoil the sum. Nothing here checks the range, so the caller must know that at + 4 lies
// within the string.
std::uint32_t BigEndian(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}

// The end of the top-level FORM of the type, 0 when there is none.
std::size_t EndOfForm(const std::string& b, const char* type) {
  const std::string header = std::string("FORM");
  // A FORM is its id, a four-byte size and a four-byte type, and the size counts from the type on.
  // One found at 100 with size 20 therefore ends at 100 + 8 + 20 = 128. The test for twelve bytes
  // comes first because it covers both the compare and the size read.
  for (std::size_t at = b.find(header); at != std::string::npos; at = b.find(header, at + 1))
    if (at + 12 <= b.size() && b.compare(at + 8, 4, type) == 0) return at + 8 + BigEndian(b, at + 4);
  return 0;
}

// The names come in list order, which the test compares too.
std::vector<std::string> LayerNames() {
  std::vector<std::string> names;
  for (GlowLayer* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l))) {
    FWDynamicString name;
    GlowLayer_GetName(l, name);
    names.push_back(name.CString());
  }
  return names;
}

class FailedMergeReferences : public rendered_scene::RenderedSceneTest {
 protected:
  // The layers and the radiosity lists are program-wide, not members of the fixture, so they are
  // emptied here even when an assertion ended the test early.
  void TearDown() override {
    GlowLayers_FreeAll();
    RadiosityClearLists(&GetRadiositySettings());
    RenderedSceneTest::TearDown();
  }
  // A project with a glow layer carried by one effector with another as its
  // member, and a group in the radiosity export.
  void SaveMerged(const fs::path& file) {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator(file.c_str()))) << LastAlert();
    Element* carrier = EffectorCreateFor(nullptr);
    Element* member = EffectorCreateFor(nullptr);
    Element* group = ImportTriangle("merged.fact");
    ASSERT_TRUE(carrier && member && group);
    const FWStr<63> name("Merged");
    GlowLayer* layer = GlowLayer_New(&name, 4, 0.5);
    GlowLayers_Append(layer);
    GlowLayer_SetElement(layer, carrier);
    ASSERT_TRUE(GlowLayer_AddMember(layer, member));
    ASSERT_TRUE(RadiosityAddObject(&GetRadiositySettings(), group));
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    // With the scene, the layers and the lists emptied after the save, a "Merged" layer seen later
    // can only have come from the file.
    FreeScene();
    GlowLayers_FreeAll();
    RadiosityClearLists(&GetRadiositySettings());
  }
};

TEST_F(FailedMergeReferences, ACutMergeLeavesTheOpenProjectsOwnAndNothingOfItBindsLater) {
  const fs::path good = folder_ / "merged.prj", cut = folder_ / "cut.prj";
  SaveMerged(good);
  // A failed ASSERT returns from SaveMerged alone, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  const std::string bytes = Bytes(good);
  // The larger end serves whichever form comes first in the file. The smaller one, checked next,
  // is 0 if either form is missing, which the larger would hide.
  const std::size_t after = std::max(EndOfForm(bytes, "glll"), EndOfForm(bytes, "rado"));
  ASSERT_GT(std::min(EndOfForm(bytes, "glll"), EndOfForm(bytes, "rado")), 0u);
  ASSERT_LT(after + 12, bytes.size()) << "a chunk follows both";
  // Keeps both forms whole and twelve bytes of what follows: with the later end at 1000, the cut
  // file has 1012 bytes. The unnamed stream closes at the end of the statement, before the merge
  // reads the file.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, after + 12);

  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "open.prj").c_str()))) << LastAlert();
  Element* own = EffectorCreateFor(nullptr);
  Element* ownGroup = ImportTriangle("own.fact");
  ASSERT_TRUE(own && ownGroup);
  const FWStr<63> name("Own");
  GlowLayer* layer = GlowLayer_New(&name, 2, 1);
  GlowLayers_Append(layer);
  ASSERT_TRUE(GlowLayer_AddMember(layer, own));
  ASSERT_TRUE(RadiosityAddObject(&GetRadiositySettings(), ownGroup));

  EXPECT_FALSE(MergeProjectFromFile(Atlas::FS_Locator(cut.c_str()), nullptr));
  EXPECT_EQ(LayerNames(), std::vector<std::string>{"Own"});
  ASSERT_EQ(GetRadiositySettings().objects.size(), 1u);
  EXPECT_EQ(GetRadiositySettings().objects[0].element, ownGroup);

  ASSERT_TRUE(MergeProjectFromFile(Atlas::FS_Locator(good.c_str()), nullptr)) << LastAlert();
  EXPECT_EQ(LayerNames(), (std::vector<std::string>{"Own", "Merged"}));
  // One member each: a reference left over from the failed merge would show as a second.
  for (GlowLayer* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l)))
    EXPECT_EQ(l->members.size(), 1u);
  EXPECT_EQ(GlowLayers_Head()->members[0].element, own);
  EXPECT_TRUE(RadiosityObjectExported(&GetRadiositySettings(), ownGroup));
}

}  // namespace
