#include "animator/palettes/variant_palette.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/plugin_host/shader_scrap.h"
#include "animator/palettes/tests/shader_library_test.h"
#include "framework/drag_drop.h"

using Atlas::MakeFourCC;

namespace {

class CountingNames final : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t) override {
    ++asked;
    if (!answer) return false;
    name = *answer;
    return true;
  }
  std::optional<std::string> answer;
  int asked = 0;
};

class VariantPalette : public ShaderLibraryTest {
 protected:
  void SetUp() override {
    ShaderLibraryTest::SetUp();
    CopyShaders({"glow.shd", "glow.rsc", "tile.shd", "tile.rsc"});
    AskForNameDialogs::Install(&names);
    palette = VariantPaletteCreate();
    ASSERT_NE(palette, nullptr);
    palette->Show();
    palette->DoIdle();
    ASSERT_EQ(palette->EntryCount(), 2);
    ASSERT_NE(palette->Variants(), nullptr) << "glow chosen";
  }
  void TearDown() override {
    AskForNameDialogs::Install(nullptr);
    ShaderLibraryTest::TearDown();
  }
  static std::vector<std::string> Names(ShaderVariantSet& set) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < set.Count(); ++i) out.push_back(set.VariantAt(i)->name);
    return out;
  }
  CountingNames names;
  TWPaletteVariant* palette = nullptr;
};

TEST_F(VariantPalette, AddingTwiceGivesTwoVariantsNamedVariant) {
  ASSERT_TRUE(palette->AddVariant());
  ASSERT_TRUE(palette->AddVariant());
  EXPECT_EQ(Names(*palette->Variants()), (std::vector<std::string>{"Variant", "Variant"}));
  ShaderVariantSet saved(Shader("glow.shd"));
  EXPECT_EQ(Names(saved), (std::vector<std::string>{"Variant", "Variant"}));
  EXPECT_EQ(palette->VariantsViewer()->ItemCount(), 2);
}

TEST_F(VariantPalette, DeletingTheSelectedKeepsTheOthersInOrder) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(palette->AddVariant());
  for (int i = 0; i < 5; ++i) palette->Variants()->VariantAt(i)->name = "v" + std::to_string(i);
  ASSERT_TRUE(palette->Variants()->Save());
  palette->SelectVariant(1, false);
  palette->SelectVariant(3, true);
  palette->SelectVariant(4, true);
  ASSERT_EQ(palette->SelectedCount(), 3);
  ASSERT_TRUE(palette->DeleteSelected());
  EXPECT_EQ(Names(*palette->Variants()), (std::vector<std::string>{"v0", "v2"}));
  ShaderVariantSet saved(Shader("glow.shd"));
  EXPECT_EQ(Names(saved), (std::vector<std::string>{"v0", "v2"}));
  EXPECT_EQ(palette->SelectedCount(), 0);
}

TEST_F(VariantPalette, RenamingNeedsExactlyOneSelected) {
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(palette->AddVariant());
  names.answer = "Bright";
  EXPECT_FALSE(palette->RenameSelected()) << "none selected";
  palette->SelectVariant(0, false);
  palette->SelectVariant(1, true);
  EXPECT_FALSE(palette->RenameSelected()) << "two selected";
  EXPECT_EQ(names.asked, 0);
  palette->SelectVariant(1, true);
  ASSERT_TRUE(palette->RenameSelected());
  EXPECT_EQ(names.asked, 1);
  ShaderVariantSet saved(Shader("glow.shd"));
  EXPECT_EQ(Names(saved), (std::vector<std::string>{"Bright", "Variant"}));
}

TEST_F(VariantPalette, DroppedDataOfTwoShadersIsKeptByEach) {
  ShaderParameterSet glow, tile;
  ASSERT_TRUE(ReadShaderParamTemplate(Shader("glow.shd"), &glow));
  ASSERT_TRUE(ReadShaderParamTemplate(Shader("tile.shd"), &tile));
  FWDragBundle bundle;
  auto* scrap = new ShaderScrap(true);
  scrap->AddShaderWithParameters(Shader("glow.shd"), glow);
  scrap->AddShaderWithParameters(Shader("tile.shd"), tile);
  scrap->AddShader(Shader("tile.shd"));  // no parameters: nothing to keep
  bundle.AddScrap(scrap);
  names.answer = "Shared";
  palette->DropShaderData(&bundle);
  ShaderVariantSet glowSet(Shader("glow.shd")), tileSet(Shader("tile.shd"));
  EXPECT_EQ(Names(glowSet), std::vector<std::string>{"Shared"});
  EXPECT_EQ(Names(tileSet), std::vector<std::string>{"Shared"});
  EXPECT_EQ(palette->Variants()->Count(), 1) << "the chosen shader's variants reloaded";

  names.answer.reset();
  palette->DropShaderData(&bundle);
  EXPECT_EQ(ShaderVariantSet(Shader("glow.shd")).Count(), 1) << "Cancel keeps nothing";
}

}  // namespace
