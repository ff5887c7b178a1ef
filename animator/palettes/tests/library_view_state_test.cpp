// The library palettes' arrangement and small flag: kept by the project
// ('pitv' in each palette's record) and by the preferences file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "animator/files/project_forms.h"
#include "animator/files/project_reader.h"
#include "animator/palettes/library_view_prefs.h"
#include "animator/palettes/materials_palette.h"
#include "animator/palettes/palette_record.h"
#include "animator/palettes/shaders_palette.h"
#include "animator/palettes/tests/shader_library_test.h"
#include "animator/palettes/variant_palette.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both members take part in the defaulted comparison, so a right arrangement with a wrong size
// still fails a test. The numbers come from two sets: kArrange values for materials and shaders,
// kVariants values for the variant palette.
struct View {
  std::int32_t arrangement;
  bool small;
  bool operator==(const View&) const = default;
};

// A failed ViewState is reported but does not stop the test. The arrangement starts at -1 so that
// a value left unfilled does not look like the list, which is stored as 0.
View Of(const TWPalette& palette) {
  View v{-1, false};
  EXPECT_TRUE(palette.ViewState(v.arrangement, v.small));
  return v;
}

class LibraryViewState : public ShaderLibraryTest {
 protected:
  // The materials folder has to exist and be registered before the palettes are created.
  // Forgetting the palette record here as well as in TearDown keeps one test's record from
  // reaching the next.
  void SetUp() override {
    ShaderLibraryTest::SetUp();
    CopyShaders({"glow.shd", "glow.rsc"});
    std::filesystem::create_directories(library_.Path("materials"));
    Atlas::FS_RegisterFolder(kMaterialLibraryFolder, library_.Locator("materials"));
    PaletteRecord_Forget();
    materials = MaterialsPaletteCreate();
    shaders = ShadersPaletteCreate();
    variant = VariantPaletteCreate();
    ASSERT_TRUE(materials && shaders && variant);
  }
  void TearDown() override {
    // The view owners are withdrawn first; then the shared preferences record, which a test edits
    // in place, goes back to its defaults along with the palettes' own settings.
    PrefsPaletteViewOwners::Install(nullptr);
    Prefs_ResetRecordDefaults(Prefs_Record());
    PaletteMaterialsResetViewPreference();
    PaletteShadersResetViewPreference();
    PaletteVariantResetFolderSettings();
    PaletteRecord_Forget();
    ProjectForms_Reset();
    ShaderLibraryTest::TearDown();
  }
  // The body of the 'pall' FORM the project would hold now.
  static Bytes Saved() {
    Atlas::Strm_MemoryStream s;
    PaletteRecord_Write(s);
    // Drops the 12-byte FORM header: tag, size and type, four bytes each. What remains is the form
    // Read expects.
    return Bytes(s.Data() + 12, s.Data() + s.GetSize());
  }
  static void Read(Bytes body) {
    Atlas::Strm_MemoryStream s(body.data(), std::uint32_t(body.size()));
    PaletteRecord_Read(s, std::uint32_t(body.size()), ProjectReadContext{});
  }
  // The offset of the 'pitv' body in the FORM of `type`.
  static std::size_t ViewBody(const Bytes& body, const char (&type)[5]) {
    // Finds the type first and then the nearest 'pitv' after it, since several palettes store one.
    // Adding 8 steps over the chunk's tag and size: a tag at offset 40 has its body at 48. Without
    // a match the test is marked failed and 0 is returned.
    for (std::size_t i = 0; i + 4 <= body.size(); ++i)
      if (std::equal(type, type + 4, body.begin() + std::ptrdiff_t(i)))
        for (std::size_t k = i; k + 4 <= body.size(); ++k)
          if (std::equal("pitv", "pitv" + 4, body.begin() + std::ptrdiff_t(k))) return k + 8;
    ADD_FAILURE() << "no 'pitv' in " << type;
    return 0;
  }
  TWPaletteMaterials* materials = nullptr;
  TWPaletteShaders* shaders = nullptr;
  TWPaletteVariant* variant = nullptr;
};

TEST_F(LibraryViewState, EachBrowserPaletteComesBackFromTheProjectAsItWasSaved) {
  materials->ChangeArrangement(kArrangeStrip, true);
  shaders->ChangeArrangement(kArrangeList, false);
  variant->SetArrangement(TWPaletteVariant::kVariantsField, false);
  const Bytes saved = Saved();
  const std::size_t at = ViewBody(saved, "dpal");
  // The body is two 32-bit values, the arrangement and then the small flag, so a large list is
  // eight zero bytes.
  EXPECT_EQ(Bytes(saved.begin() + std::ptrdiff_t(at), saved.begin() + std::ptrdiff_t(at + 8)),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0}))
      << "the shaders' list, large";

  // Moves all three palettes away from their saved views, so the matches below can only come from
  // the record that is read.
  materials->ChangeArrangement(kArrangeField, false);
  shaders->ChangeArrangement(kArrangeStrip, true);
  variant->SetArrangement(TWPaletteVariant::kVariantsList, true);
  Read(saved);
  EXPECT_EQ(Of(*materials), (View{kArrangeStrip, true}));
  EXPECT_EQ(Of(*shaders), (View{kArrangeList, false}));
  EXPECT_EQ(Of(*variant), (View{TWPaletteVariant::kVariantsField, false}));

  // A strip read from a project stands the way its content is longer; a
  // variants list made from it has the narrow labels.
  const FWRect content = materials->GetContentRect();
  auto* strip = dynamic_cast<TWPaletteNodeViewerStrip*>(materials->Viewer());
  ASSERT_NE(strip, nullptr);
  // A tie counts as vertical: content of 100 by 100 gives a vertical strip.
  EXPECT_EQ(strip->Vertical(), content.Height() >= content.Width());
  EXPECT_EQ(materials->layoutState, strip->Vertical() ? 1 : 0);
  variant->SetArrangement(TWPaletteVariant::kVariantsField, true);
  Bytes listed = saved;
  // Numbers are stored high byte first, so offset 3 is the low byte of the arrangement. The flag
  // bytes stay as saved, which makes this a large list although the palette was just made small.
  listed[ViewBody(listed, "vpal") + 3] = TWPaletteVariant::kVariantsList;
  Read(listed);
  auto* list = dynamic_cast<TWPaletteNodeViewerList*>(variant->VariantsViewer());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->LabelWidth(), 100);

  // Mode 2 shows the variants in a strip, the way their area is longer.
  Bytes stripped = saved;
  stripped[ViewBody(stripped, "vpal") + 3] = TWPaletteVariant::kVariantsStrip;
  Read(stripped);
  auto* variantStrip = dynamic_cast<TWPaletteNodeViewerStrip*>(variant->VariantsViewer());
  ASSERT_NE(variantStrip, nullptr);
  const FWRect area = variantStrip->GetContentRect();
  EXPECT_EQ(variantStrip->Vertical(), area.Height() >= area.Width());
  EXPECT_EQ(Of(*variant), (View{TWPaletteVariant::kVariantsStrip, false}));
}

TEST_F(LibraryViewState, AViewRecordOfAnotherSizeOrArrangementChangesNothing) {
  shaders->ChangeArrangement(kArrangeList, true);
  variant->SetArrangement(TWPaletteVariant::kVariantsList, true);
  const Bytes saved = Saved();
  shaders->ChangeArrangement(kArrangeField, false);
  variant->SetArrangement(TWPaletteVariant::kVariantsField, false);
  // Taken after the palettes have left the saved views, so a record that is wrongly applied shows
  // up as a difference.
  const View shadersBefore = Of(*shaders), variantBefore = Of(*variant);

  Bytes outOfRange = saved;
  // Makes the stored arrangement 3, which neither palette accepts. The saved small flag is set
  // while the palettes are large, so the checks also prove that the flag is not taken from a
  // refused record.
  outOfRange[ViewBody(outOfRange, "dpal") + 3] = 3;
  outOfRange[ViewBody(outOfRange, "vpal") + 3] = 3;
  Read(outOfRange);
  EXPECT_EQ(Of(*shaders), shadersBefore);
  EXPECT_EQ(Of(*variant), variantBefore);

  // The chunk claims 4 bytes: a record of another size is passed over.
  Bytes shortBody = saved;
  const std::size_t at = ViewBody(shortBody, "dpal");
  // The chunk's size ends just before its body, so this is its low byte. The four flag bytes are
  // then erased to match, leaving a valid arrangement that would turn the field into a list if it
  // were read.
  shortBody[at - 1] = 4;
  shortBody.erase(shortBody.begin() + std::ptrdiff_t(at + 4), shortBody.begin() + std::ptrdiff_t(at + 8));
  const std::size_t form = std::size_t(std::search(shortBody.begin(), shortBody.end(), "dpal", "dpal" + 4) -
                                       shortBody.begin());
  // The FORM's size sits just before its type and must shrink by the same four bytes, say from 60
  // to 56, or the forms after it would be read from the wrong place.
  shortBody[form - 1] = std::uint8_t(shortBody[form - 1] - 4);  // the FORM's size, far below 256
  Read(shortBody);
  EXPECT_EQ(Of(*shaders), shadersBefore);
}

TEST_F(LibraryViewState, ThePreferencesSetEachPalettesViewAndTakeItBack) {
  LibraryViewPrefs_Install();
  // A reference to the program's own record: the edits below take effect on the palettes when
  // Prefs_ApplyRecord runs.
  PreferencesRecord& record = Prefs_Record();
  record.paletteFolders.materials = {kArrangeStrip, 1};
  record.paletteFolders.shaders = {kArrangeList, 0};
  record.paletteFolders.variants = {TWPaletteVariant::kVariantsField, 0};
  Prefs_ApplyRecord();
  EXPECT_EQ(Of(*materials), (View{kArrangeStrip, true}));
  EXPECT_EQ(Of(*shaders), (View{kArrangeList, false}));
  EXPECT_EQ(Of(*variant), (View{TWPaletteVariant::kVariantsField, false}));

  PreferencesRecord gathered;
  // Gathering starts from defaults, so the equality below holds only if the palettes' current
  // views were written into the record.
  Prefs_ResetRecordDefaults(gathered);
  LibraryViewPrefs_Gather(gathered);
  EXPECT_EQ(gathered.paletteFolders, record.paletteFolders);

  // A choice a damaged file holds outside the arrangements keeps the view.
  record.paletteFolders.shaders = {7, 1};
  // From the preferences 2 is refused for the variants, although the project's record accepts a
  // strip. Both refused entries carry a set small flag, and the unchanged views show that it is
  // dropped with the arrangement.
  record.paletteFolders.variants = {2, 1};
  Prefs_ApplyRecord();
  EXPECT_EQ(Of(*shaders), (View{kArrangeList, false}));
  EXPECT_EQ(Of(*variant), (View{TWPaletteVariant::kVariantsField, false}));
  // The same arrangement with another small flag changes only the size.
  record.paletteFolders.variants = {TWPaletteVariant::kVariantsField, 1};
  Prefs_ApplyRecord();
  EXPECT_EQ(Of(*variant), (View{TWPaletteVariant::kVariantsField, true}));
}

}  // namespace
