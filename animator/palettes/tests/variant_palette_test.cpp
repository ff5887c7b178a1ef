/*
 * Drives the variant palette over a copied shader library with scripted dialogs, and checks what
 * ends up in the variance files. The fixture installs the name service, creates a palette that
 * lists two shaders with glow chosen, and empties the service slots on the way out. Many tests
 * change something through the palette and then open a fresh ShaderVariantSet on the same shader,
 * so they compare what was saved and not only what the palette holds in memory. A derived fixture
 * starts from a truncated variance file, where a change may replace the file or must leave it
 * alone.
 */
#include "animator/palettes/variant_palette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/plugin_host/shader_scrap.h"
#include "animator/palettes/tests/shader_library_test.h"
#include "framework/drag_drop.h"
#include "framework/event.h"
#include "framework/view.h"

using Atlas::MakeFourCC;

namespace {

// An unset answer plays Cancel and leaves the name as it was. The count goes up before the answer
// is looked at, so a test can prove that no dialog was opened at all.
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

// The shader dialog: OK sets the first real value (or answers Cancel).
class ScriptedShaderDialog final : public ShaderDialogServices {
 public:
  // The set is copied to shown before the edit, so a test sees what the palette passed in and not
  // what the dialog made of it. Cancel returns with the set untouched; OK changes one value and
  // leaves the other parameters alone.
  bool EditShaderParameters(const Atlas::FS_Locator& file, ShaderParameterSet& edited) override {
    ++runs;
    shown = edited;
    shaderFile = file.Leaf().CString();
    if (!ok) return false;
    for (ShaderParameter& p : edited.entries)
      if (p.kind == MakeFourCC("REAL") || p.kind == MakeFourCC("UREL")) {
        p.real[0] = value;
        break;
      }
    return true;
  }
  std::int32_t EditShaderMapValues(ShaderValueSet&, ShaderMapChannels&, std::unique_ptr<ShadePreviewInterface>) override {
    return -1;
  }
  bool ok = true;
  double value = 0.25;
  int runs = 0;
  ShaderParameterSet shown;
  std::string shaderFile;
};

// Looks for the same two kinds as the scripted dialog writes, so it reads back the value the
// dialog set. The failure is recorded without ending the test, because the ASSERT macros cannot be
// used in a function that returns a value.
double FirstReal(const ShaderParameterSet& set) {
  for (const ShaderParameter& p : set.entries)
    if (p.kind == MakeFourCC("REAL") || p.kind == MakeFourCC("UREL")) return p.real[0];
  ADD_FAILURE() << "no real value";
  return -1;
}

class VariantPalette : public ShaderLibraryTest {
 protected:
  void SetUp() override {
    ShaderLibraryTest::SetUp();
    CopyShaders({"glow.shd", "glow.rsc", "tile.shd", "tile.rsc"});
    AskForNameDialogs::Install(&names);
    palette = VariantPaletteCreate();
    ASSERT_NE(palette, nullptr);
    palette->Show();
    // The entries are counted after an idle pass; the folder test also idles after each change
    // before it counts.
    palette->DoIdle();
    ASSERT_EQ(palette->EntryCount(), 2);
    ASSERT_NE(palette->Variants(), nullptr) << "glow chosen";
  }
  void TearDown() override {
    // The slot holds the address of a fixture member, so it is emptied before the fixture goes
    // away.
    AskForNameDialogs::Install(nullptr);
    // Tests install a dialog that lives on their own stack and do not take it out themselves; this
    // keeps the slot from pointing at a dead object in the next test.
    ShaderDialogs::Install(nullptr);
    ShaderLibraryTest::TearDown();
  }
  // A press in the strip (view 11) or the variants (view 13) on an item.
  void Click(std::int32_t viewId, std::int32_t index, std::uint32_t modifiers = 0) {
    // Sends one press with the given modifiers. Two calls in a row with the same view and index
    // are what the tests use as a double click.
    TWPaletteNodeViewer* viewer = viewId == 11 ? palette->StripViewer() : palette->VariantsViewer();
    FWRect cell;
    ASSERT_TRUE(viewer->ItemRect(index, cell));
    FWEvent press(kMouseDownEvent, palette, modifiers);
    // Points take the vertical first. Four units in from the corner puts the press inside the cell
    // and off its edge.
    press.where = FWPoint(std::int16_t(cell.top + 4), std::int16_t(cell.left + 4));
    auto* view = dynamic_cast<FWEventHandler*>(palette->ViewMngr().FindViewById(viewId));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(palette->HandleControlHit(view, &press));
  }
  // Names in list order with duplicates kept, so one comparison checks the count, the order and
  // the names together.
  static std::vector<std::string> Names(ShaderVariantSet& set) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < set.Count(); ++i) out.push_back(set.VariantAt(i)->name);
    return out;
  }
  CountingNames names;
  TWPaletteVariant* palette = nullptr;
};

// Adding does not number the names or refuse a duplicate: a variant is known by its index, not by
// its name.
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
  // Added variants share one name, so each gets its own here to show which ones survive. This
  // changes only the set in memory; the Save below brings the file into line.
  for (int i = 0; i < 5; ++i) palette->Variants()->VariantAt(i)->name = "v" + std::to_string(i);
  ASSERT_TRUE(palette->Variants()->Save());
  // False starts a new selection, true adds to it. Indexes 1, 3 and 4 are chosen with a gap
  // because removal shifts what follows: once 1 is gone, index 3 names v4 and index 4 nothing, so
  // a plain pass from the front would delete the wrong ones.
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
  // Both refusals come before the dialog opens, so the user is never asked for a name that cannot
  // be used.
  EXPECT_EQ(names.asked, 0);
  // With true, an index that is already selected is taken out again, which leaves variant 0 alone
  // selected.
  palette->SelectVariant(1, true);
  ASSERT_TRUE(palette->RenameSelected());
  EXPECT_EQ(names.asked, 1);
  ShaderVariantSet saved(Shader("glow.shd"));
  EXPECT_EQ(Names(saved), (std::vector<std::string>{"Bright", "Variant"}));

  // A name over the 255-byte field loses the character it would split.
  names.answer = std::string(253, 'r') + "\xE2\x82\xAC";
  // 253 letters and a three-byte character make 256 bytes, one too many. A cut at 255 would leave
  // two bytes of that character, so all three go and 253 letters remain. Variant 0 is still
  // selected from the rename before.
  ASSERT_TRUE(palette->RenameSelected());
  EXPECT_EQ(ShaderVariantSet(Shader("glow.shd")).VariantAt(0)->name, std::string(253, 'r'));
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
  // Three entries were dropped but one variant each is expected: the second tile entry carries no
  // parameters and adds nothing.
  ShaderVariantSet glowSet(Shader("glow.shd")), tileSet(Shader("tile.shd"));
  EXPECT_EQ(Names(glowSet), std::vector<std::string>{"Shared"});
  EXPECT_EQ(Names(tileSet), std::vector<std::string>{"Shared"});
  EXPECT_EQ(palette->Variants()->Count(), 1) << "the chosen shader's variants reloaded";

  names.answer.reset();
  palette->DropShaderData(&bundle);
  EXPECT_EQ(ShaderVariantSet(Shader("glow.shd")).Count(), 1) << "Cancel keeps nothing";
}

TEST_F(VariantPalette, ADoubleClickOnTheShaderKeepsTheDialogsValuesAsANewVariant) {
  ScriptedShaderDialog dialog;
  ShaderDialogs::Install(&dialog);
  ShaderParameterSet defaults;
  ASSERT_TRUE(ReadShaderParamTemplate(Shader("glow.shd"), &defaults));
  dialog.ok = false;
  // The first press only selects; the second opens the dialog, hence one run for two presses.
  Click(11, 0);
  Click(11, 0);
  EXPECT_EQ(dialog.runs, 1);
  // The shader's defaults (a custom value is never known to be unchanged,
  // so the sets are compared by their layout and first real value).
  EXPECT_EQ(dialog.shown.Count(), defaults.Count());
  EXPECT_DOUBLE_EQ(FirstReal(dialog.shown), FirstReal(defaults));
  EXPECT_EQ(palette->Variants()->Count(), 0) << "Cancel keeps nothing";

  dialog.ok = true;
  // One press is enough here, because it pairs with the press before it: three presses in a row
  // open the dialog twice.
  Click(11, 0);
  ASSERT_EQ(dialog.runs, 2);
  ASSERT_EQ(palette->Variants()->Count(), 1);
  EXPECT_EQ(palette->VariantsViewer()->ItemCount(), 1);
  ShaderVariantSet saved(Shader("glow.shd"));
  ASSERT_EQ(Names(saved), std::vector<std::string>{"Variant"});
  EXPECT_DOUBLE_EQ(FirstReal(*saved.ParametersAt(0)), 0.25);

  // With Shift it is no double click: nothing is asked.
  Click(11, 0, kShiftModifier);
  Click(11, 0, kShiftModifier);
  EXPECT_EQ(dialog.runs, 2);
}

TEST_F(VariantPalette, ADoubleClickOnAVariantEditsItsValuesInTheVarianceFile) {
  ASSERT_TRUE(palette->AddVariant());
  ASSERT_TRUE(palette->AddVariant());
  ScriptedShaderDialog dialog;
  ShaderDialogs::Install(&dialog);
  dialog.value = 0.75;
  Click(13, 1);
  // Variant 1 is edited and not 0, so a change written to the wrong index would show in the checks
  // below.
  Click(13, 1);
  ASSERT_EQ(dialog.runs, 1);
  EXPECT_EQ(dialog.shaderFile, "glow.shd");
  ShaderVariantSet saved(Shader("glow.shd"));
  EXPECT_DOUBLE_EQ(FirstReal(*saved.ParametersAt(1)), 0.75) << "kept in the variance file";
  EXPECT_NE(FirstReal(*saved.ParametersAt(0)), 0.75) << "the other variant as it was";
  EXPECT_EQ(palette->SelectedCount(), 1) << "the first press selected it; the second selects nothing more";

  // A variant's double click after a strip click on the same index is
  // another area's: no double click.
  Click(11, 0);
  Click(13, 0);
  EXPECT_EQ(dialog.runs, 1);
}

TEST_F(VariantPalette, ADoubleClickOnAFolderGoneSinceTheScanReadsTheFolderAgain) {
  std::filesystem::create_directories(library_.Path("root/Gone"));
  // The folder was made after the fixture's scan, so the library is set again to have it listed as
  // a third entry, behind the two shaders.
  palette->SetFolder(library_.Locator("root"));
  palette->DoIdle();
  ASSERT_EQ(palette->EntryCount(), 3);
  std::filesystem::remove_all(library_.Path("root/Gone"));
  Click(11, 2);
  Click(11, 2);
  // The palette must stay where it was and not enter a folder that no longer exists.
  EXPECT_TRUE(palette->Folder().Equals(library_.Locator("root")));
  palette->DoIdle();
  EXPECT_EQ(palette->EntryCount(), 2) << "the two shaders, the folder gone";
}

// A variance file cut inside its second variant.
class DamagedVariance : public VariantPalette {
 protected:
  void SetUp() override {
    VariantPalette::SetUp();
    ASSERT_TRUE(palette->AddVariant());
    ASSERT_TRUE(palette->AddVariant());
    whole = library_.ReadFile("root/glow.var");
    // Ten bytes off the end fall inside the second variant, while the head of the file stays
    // readable.
    cut = whole.substr(0, whole.size() - 10);
    library_.WriteFile("root/glow.var", cut);
    // Choosing the shader again makes the palette read the cut file in place of the set it had in
    // memory.
    palette->Choose(0);
    ASSERT_TRUE(palette->Variants()->ReadFailed());
  }
  std::string whole, cut;
};

TEST_F(DamagedVariance, AChangeReplacesTheFileOnlyWhenTheUserAgreesAndKeepsItsOldBytes) {
  alerts.yes = false;
  EXPECT_FALSE(palette->AddVariant());
  EXPECT_EQ(alerts.yesNoQuestions.size(), 1u);
  EXPECT_EQ(library_.ReadFile("root/glow.var"), cut);
  EXPECT_EQ(palette->Variants()->Count(), 0) << "a variant that was not kept is not shown";
  EXPECT_EQ(palette->VariantsViewer()->ItemCount(), 0);

  alerts.yes = true;
  EXPECT_TRUE(palette->AddVariant());
  EXPECT_EQ(library_.ReadFile("root/glow.var.damaged"), cut);
  ShaderVariantSet saved(Shader("glow.shd"));
  EXPECT_FALSE(saved.ReadFailed());
  // One name shows that the new file starts afresh: the first variant of the damaged file, though
  // whole, is not carried over.
  EXPECT_EQ(Names(saved), std::vector<std::string>{"Variant"});
}

TEST_F(DamagedVariance, AMergeOfAFileThatFailsToReadIsSaidAndChangesNothing) {
  // Undoes the fixture's damage, so that the palette's own file is good and only the file to be
  // merged is cut.
  library_.WriteFile("root/glow.var", whole);
  palette->Choose(0);
  ASSERT_EQ(palette->Variants()->Count(), 2);
  std::filesystem::create_directory(library_.Path("root/other"));
  library_.WriteFile("root/other/glow.var", cut);
  Atlas::FS_Locator other = library_.Locator("root/other/glow.var");
  other.SetKind(MakeFourCC("VARI"));
  ASSERT_TRUE(palette->Variants()->MatchesFile(other)) << "its head is whole";
  EXPECT_FALSE(palette->Merge(other));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].first, kAlertStop);
  EXPECT_EQ(library_.ReadFile("root/glow.var"), whole);
  EXPECT_EQ(palette->Variants()->Count(), 2);
}

TEST_F(VariantPalette, AFailedSaveIsSaidAndTheVariantNotShown) {
  // A directory in the file's place makes the save fail, and the last check makes sure that the
  // attempt did not remove it.
  std::filesystem::create_directory(library_.Path("root/glow.var"));
  palette->Choose(0);
  EXPECT_FALSE(palette->AddVariant());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].second, "The variant could not be saved.");
  EXPECT_EQ(palette->Variants()->Count(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(library_.Path("root/glow.var")));
}

}  // namespace
