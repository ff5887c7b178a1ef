/*
 * Carries preference values between the program's one record and the parts of the program that use
 * them. Prefs_ApplyRecord pushes the record outwards and Prefs_GatherRecord pulls current values
 * back, through paired helpers that must stay mirror images, or a setting changes on its way
 * through. Owners reached through a service slot may be absent; their step is then skipped and the
 * record keeps what it holds. The render hand-off works the other way round: it asks a source
 * installed here, which reads the record on demand.
 */
#include "animator/shell/prefs_owners.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include "animator/channels/channel_prefs.h"
#include "animator/channels/curves/animation_prefs.h"
#include "animator/files/project_preferences.h"
#include "animator/scene/map_record_defaults.h"
#include "animator/scene/skin_preferences.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_settings.h"
#include "animator/shell/prefs_record.h"
#include "base/field_chart.h"
#include "framework/alerts.h"

namespace {

// The field chart's settings live in the base library; the preferences keep
// them in their 'fcht' block: the option word, the divisions, five colours.
void ApplyFieldChart(const PrefsFramework& f) {
  const auto word = std::uint32_t(f.flagWord);
  for (int bit = 0; bit < 32; ++bit) {
    // The grid mode is two bits wide and is passed whole at its first bit, so its second bit must
    // not be sent as an option of its own. With both bits set, the mode goes over as 3.
    if (bit == kFieldChartGridMode + 1) continue;  // the mode's second bit
    FieldChart_SetOption(bit, bit == kFieldChartGridMode ? (word >> bit) & 3u : (word >> bit) & 1u);
  }
  FieldChart_SetDivisions(f.sizeValue);
  for (int i = 0; i < kFieldChartColours; ++i) {
    const PrefsColor& c = f.colours[std::size_t(i)];
    FieldChart_SetColor(i, Atlas::ColorARGB{c.a, c.r, c.g, c.b});
  }
}

void GatherFieldChart(PrefsFramework& f) {
  std::uint32_t word = 0;
  // Shifting the mode's value of up to 3 by its first bit fills both of its bits, which is why the
  // second one is skipped here too.
  for (int bit = 0; bit < 32; ++bit)
    if (bit != kFieldChartGridMode + 1) word |= FieldChart_GetOption(bit) << bit;
  f.flagWord = std::int32_t(word);
  f.sizeValue = FieldChart_Divisions();
  for (int i = 0; i < kFieldChartColours; ++i) {
    const Atlas::ColorARGB c = FieldChart_StoredColor(i);
    f.colours[std::size_t(i)] = PrefsColor{c.alpha, c.red, c.green, c.blue};
  }
}

// Does nothing while no ring exists or when the depth already matches, so applying unchanged
// preferences does not make the ring anew. A standard exception from making it is reported and
// swallowed, and the remaining settings are still applied.
void ApplyUndoDepth(std::int32_t depth) {
  if (!Undo_RingExists() || Undo_RingSize() == depth) return;
  try {
    Undo_CreateRing(depth);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Orvane Animator: the undo steps could not be made: %s\n", e.what());
  }
}

// The 'keyf' words and the animation preference word each one carries.
struct KeyWord {
  std::int32_t PrefsKeys::*record;
  std::int32_t AnimationPrefWords::*owner;
};
// One table serves both directions: apply copies record to owner, gather copies owner to record. A
// new word needs just a row here, and a wrong pairing would go unnoticed in a round trip, because
// both directions would share it.
constexpr KeyWord kKeyWords[] = {
    {&PrefsKeys::keyInt1, &AnimationPrefWords::furtherWord1},
    {&PrefsKeys::keyInt2, &AnimationPrefWords::allChannelsLocked},
    {&PrefsKeys::keyInt3, &AnimationPrefWords::newSecondPointMode},
    {&PrefsKeys::keyInt4, &AnimationPrefWords::speedOnNewChannels},
    {&PrefsKeys::keyCode, &AnimationPrefWords::defaultInterpolation},
    {&PrefsKeys::keyInt5, &AnimationPrefWords::furtherWord3},
    {&PrefsKeys::keyChoice1, &AnimationPrefWords::newPositionMode},
    {&PrefsKeys::keyChoice2, &AnimationPrefWords::newRotationMode},
    {&PrefsKeys::keyChoice3, &AnimationPrefWords::newChannelsUnlocked},
};

// Answers from the record as it stands, so an edit applied is read at once.
class RecordRenderPreferences : public RenderPreferenceServices {
 public:
  // The reference returned is to a member that the next call overwrites, so a caller that needs a
  // lasting snapshot must copy it.
  const RenderPreferences& GetRenderPreferences() override {
    prefs_ = Prefs_RenderPreferences(Prefs_Record());
    return prefs_;
  }

 private:
  RenderPreferences prefs_;
};

// The icon groups whose owners are built.
constexpr int kOwnedIconGroups[] = {1, 2, 3, 4, 5, 6, 7};

void GatherIconSizes(PrefsIcons& icons) {
  PrefsIconOwnerServices* owners = PrefsIconOwners::Get();
  if (!owners) return;
  // Groups count from 1 and the array from 0, so group 7 is stored at index 6. The eighth group is
  // not in the list and keeps its record values, as does a group for which the owner answers
  // false.
  for (int group : kOwnedIconGroups) {
    float sizes[4];
    if (owners->GetIconSizes(group, sizes))
      std::copy(sizes, sizes + 4, icons.groups[std::size_t(group - 1)].begin());
  }
}

// The grids the views show and snap to live in the project's workspace
// record; the preferences file carries their starting values.
std::uint32_t GridColourWord(const PrefsColor& c) {
  // Packs as 0xAARRGGBB: {0, 140, 160, 204} becomes 0x008CA0CC. Widening to unsigned first keeps a
  // high alpha from being shifted into the sign bit of an int.
  return std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}
PrefsColor GridColour(std::uint32_t w) {
  return PrefsColor{std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
}

// gridA takes the visible grid and gridB the snapping grid. Each field set here has its
// counterpart in GatherGrids, so change the two together.
void ApplyGrids(const PrefsGrid& g) {
  ProjectPreferences& p = ProjectPreferences_Current();
  p.gridA.enabled = g.shown;
  p.gridB.enabled = g.snapOn;
  for (int i = 0; i < 3; ++i) {
    p.gridA.offset[i] = g.centre[std::size_t(i)];
    p.gridA.scale[i] = g.spacing[std::size_t(i)];
    p.gridA.majorScale[i] = g.majorSpacing[std::size_t(i)];
    p.gridB.offset[i] = g.snapOrigin[std::size_t(i)];
    p.gridB.scale[i] = g.snapSpacing[std::size_t(i)];
  }
  p.gridA.extent = g.extent;
  p.gridA.lines = std::int16_t(g.lineCount);
  p.gridA.colours[0] = GridColourWord(g.colour1);
  p.gridA.colours[1] = GridColourWord(g.colour2);
  p.gridA.colours[2] = GridColourWord(g.colour3);
}

void GatherGrids(PrefsGrid& g) {
  const ProjectPreferences& p = ProjectPreferences_Current();
  g.shown = p.gridA.enabled;
  g.snapOn = p.gridB.enabled;
  for (int i = 0; i < 3; ++i) {
    g.centre[std::size_t(i)] = p.gridA.offset[i];
    g.spacing[std::size_t(i)] = p.gridA.scale[i];
    g.majorSpacing[std::size_t(i)] = p.gridA.majorScale[i];
    g.snapOrigin[std::size_t(i)] = p.gridB.offset[i];
    g.snapSpacing[std::size_t(i)] = p.gridB.scale[i];
  }
  g.extent = p.gridA.extent;
  // Undoes the signed cast in ApplyGrids: a count of 40000 is handed over as -25536 and comes back
  // as 40000.
  g.lineCount = std::uint16_t(p.gridA.lines);
  g.colour1 = GridColour(p.gridA.colours[0]);
  g.colour2 = GridColour(p.gridA.colours[1]);
  g.colour3 = GridColour(p.gridA.colours[2]);
}

}  // namespace

void Prefs_ApplyIconSizes(const PrefsIcons& icons) {
  PrefsIconOwnerServices* owners = PrefsIconOwners::Get();
  if (!owners) return;
  for (int group : kOwnedIconGroups) owners->SetIconSizes(group, icons.groups[std::size_t(group - 1)].data());
}

RenderPreferences Prefs_RenderPreferences(const PreferencesRecord& r) {
  RenderPreferences p;
  // One word, items 85 to 87: its bits 0 and 1 go into the control file's
  // option word, and bit 2 chooses the snapshot folder.
  p.preferenceBits = r.render.optionBits;
  p.optionWord = r.render.optionBits;
  // Clamped before narrowing, since a plain cast would wrap: 300 gives 255 here, not 44.
  p.renderValue = std::uint8_t(std::clamp<std::int32_t>(r.render.value, 0, 255));
  constexpr double kLargestFloat = std::numeric_limits<float>::max();
  // A double beyond the float range has no defined conversion, so 1e39 is first brought down to
  // the largest float.
  p.viewFactor = float(std::clamp(r.render.real, -kLargestFloat, kLargestFloat));
  p.locationMode1 = r.outputFolders.mode1;
  p.locationMode2 = r.outputFolders.mode2;
  p.userFolder1 = r.outputFolders.folder1;
  p.userFolder2 = r.outputFolders.folder2;
  return p;
}

void Prefs_InstallRenderPreferences() {
  // Static because the slot is given its address, which must stay valid after this function
  // returns.
  static RecordRenderPreferences source;
  RenderPreferenceSource::Install(&source);
}

void Prefs_ApplyRecord() {
  PreferencesRecord& r = Prefs_Record();
  Dialog_SetDecimals(r.numbers.decimals);
  Dialog_SetControlActionDelay(Dialog_SecondsToTicks(r.redraw.noticeDelay));
  ApplyUndoDepth(r.project.undoDepth);

  SearchPaths& paths = SearchPaths_Global();
  // The project folder belongs to the open project, not to the preferences. It is copied out
  // before the whole object is overwritten and put back afterwards; without that, applying
  // preferences would replace it with the record's folder.
  const Atlas::FS_Locator projectFolder = paths.ProjectFolder();
  paths = r.searchPaths;
  paths.SetProjectFolder(projectFolder);

  const PrefsKeys& k = r.keys;
  AnimationPrefs_SetArcPrecision(k.keyRealA);
  AnimationPrefs_SetValueTolerance(k.keyRealB);
  for (const KeyWord& w : kKeyWords) AnimationPrefs().*w.owner = k.*w.record;

  App_SetToolTipsEnabled(r.interfaceOptions.toolTips);
  Prefs_ApplyIconSizes(r.icons);
  SkinPrefs_SetMaxInfluences(r.skinning.count);
  // Exactly 1 switches the threshold on. A stored 2 switches it off, and the next gather writes 0.
  SkinPrefs_SetThresholdOn(r.skinning.flag == 1);
  SkinPrefs_SetThreshold(r.skinning.tolerance);
  // The record holds this choice as a double; the cast drops any fraction, so 3.0 gives 3 and 2.9
  // gives 2.
  SkinPrefs_SetFalloff(std::int32_t(r.skinning.choice));
  ApplyFieldChart(r.framework);
  ApplyGrids(r.grid);
  if (PrefsViewDisplayOwnerServices* views = PrefsViewDisplayOwners::Get()) views->ApplyViewDisplay(r);
  if (PrefsPaletteViewOwnerServices* palettes = PrefsPaletteViewOwners::Get()) palettes->ApplyPaletteViews(r);
  // A mode outside 0 to 3 from a damaged file keeps the current one.
  MapRecordDefaults& maps = MapRecord_Defaults();
  if (r.objects.choice1 >= 0 && r.objects.choice1 <= 3) maps.repeatH = std::int16_t(r.objects.choice1);
  if (r.objects.choice2 >= 0 && r.objects.choice2 <= 3) maps.repeatV = std::int16_t(r.objects.choice2);
  maps.autoBumpScale = r.objects.flagA;
  // An infinity or NaN is passed over, and the factor in use stays.
  if (std::isfinite(r.objects.real)) maps.bumpScaleFactor = r.objects.real;
}

// Overwrites the record with what the owners hold now. The undo depth and the notice delay are
// applied but not read back, so for these two the record itself is the place to change them.
void Prefs_GatherRecord() {
  PreferencesRecord& r = Prefs_Record();
  const std::int32_t decimals = FWGetDecimalPlaces();
  // A number of places outside 0 to 12 is ignored and the record keeps its earlier one.
  if (decimals >= 0 && decimals <= 12) r.numbers.decimals = std::int16_t(decimals);

  // This copies the project folder along with the rest; Prefs_ApplyRecord disregards that part
  // when the paths go back.
  r.searchPaths = SearchPaths_Global();

  PrefsKeys& k = r.keys;
  k.keyRealA = AnimationPrefs_ArcPrecision();
  k.keyRealB = AnimationPrefs_ValueTolerance();
  for (const KeyWord& w : kKeyWords) k.*w.record = AnimationPrefs().*w.owner;

  r.interfaceOptions.toolTips = App_ToolTipsEnabled();
  GatherIconSizes(r.icons);
  r.skinning.count = SkinPrefs_GetMaxInfluences();
  r.skinning.flag = SkinPrefs_GetThresholdOn() ? 1 : 0;
  r.skinning.tolerance = SkinPrefs_GetThreshold();
  r.skinning.choice = SkinPrefs_GetFalloff();
  GatherFieldChart(r.framework);
  GatherGrids(r.grid);
  if (PrefsViewDisplayOwnerServices* views = PrefsViewDisplayOwners::Get()) views->GatherViewDisplay(r);
  if (PrefsPaletteViewOwnerServices* palettes = PrefsPaletteViewOwners::Get()) palettes->GatherPaletteViews(r);
  r.objects.choice1 = MapRecord_Defaults().repeatH;
  r.objects.choice2 = MapRecord_Defaults().repeatV;
  r.objects.flagA = MapRecord_Defaults().autoBumpScale;
  r.objects.real = float(MapRecord_Defaults().bumpScaleFactor);
}
