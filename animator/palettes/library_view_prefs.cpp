/*
 * Carries the arrangement and small flag of the materials, shaders and variant palettes between
 * those palettes and the preferences record. Applying stores a palette's preference first and then
 * rebuilds the palette from it; gathering reads the three preferences back into the same record
 * fields. A single static owner object forwards both directions, so the preferences code needs no
 * knowledge of the palettes.
 */
#include "animator/palettes/library_view_prefs.h"

#include <cstdint>

#include "animator/palettes/materials_palette.h"
#include "animator/palettes/shaders_palette.h"
#include "animator/palettes/variant_palette.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"

namespace {

// A choice a damaged file holds outside the palette's arrangements keeps the
// palette's current preference.
bool Within(const PrefsPaletteFolder& folder, std::int32_t last) {
  return folder.choice >= 0 && folder.choice <= last;
}

class LibraryViewOwner final : public PrefsPaletteViewOwnerServices {
 public:
  void ApplyPaletteViews(const PreferencesRecord& record) override { LibraryViewPrefs_Apply(record); }
  void GatherPaletteViews(PreferencesRecord& record) override { LibraryViewPrefs_Gather(record); }
};

}  // namespace

void LibraryViewPrefs_Apply(const PreferencesRecord& record) {
  const PrefsPaletteFolders& p = record.paletteFolders;
  if (Within(p.materials, kArrangeStrip)) {
    // Set before rebuild: the rebuild takes whatever preference is stored at that moment.
    PaletteMaterialsSetViewPreference(p.materials.choice, p.materials.flag != 0);
    PaletteMaterialsRebuild();
  }
  if (Within(p.shaders, kArrangeStrip)) {
    PaletteShadersSetViewPreference(p.shaders.choice, p.shaders.flag != 0);
    PaletteShadersRebuild();
  }
  // The upper bound is the variant palette's own constant, not the strip that bounds the two
  // palettes above.
  if (Within(p.variants, TWPaletteVariant::kVariantsField)) {
    PaletteVariantSetFolderSettings(p.variants.choice, p.variants.flag != 0);
    PaletteVariantRebuild();
  }
}

void LibraryViewPrefs_Gather(PreferencesRecord& record) {
  PrefsPaletteFolders& p = record.paletteFolders;
  auto put = [](PrefsPaletteFolder& folder, std::int32_t arrangement, bool small) {
    folder.choice = arrangement;
    folder.flag = small ? 1 : 0;
  };
  std::int32_t arrangement = 0;
  bool small = false;
  PaletteMaterialsGetViewPreference(arrangement, small);
  put(p.materials, arrangement, small);
  PaletteShadersGetViewPreference(arrangement, small);
  put(p.shaders, arrangement, small);
  PaletteVariantFolderSettings(arrangement, small);
  put(p.variants, arrangement, small);
}

void LibraryViewPrefs_Install() {
  // Static, so the address given to the slot stays valid after this function returns.
  static LibraryViewOwner owner;
  PrefsPaletteViewOwners::Install(&owner);
}
