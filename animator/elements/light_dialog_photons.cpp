// The light dialog's area-light, photon and flare pages: the area light's
// size, samples, port set and emission, the option bits, the links to the
// master light, the flare plug-in with its option bits, and the photon and
// photon-map settings with the scene's bake record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "animator/channels/layout_channel_services.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/surface/nurbs_surface.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/light_fields.h"
#include "animator/elements/light_flare_photon_services.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/selection_set_popup.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/controls/slider.h"
#include "framework/op_menu.h"

namespace {

constexpr std::int16_t kNoneTexts = 25206;
constexpr std::int16_t kFlareTexts = 25200;
constexpr std::int16_t kErrors = 25102;
constexpr std::int16_t kQuestions = 25103;
constexpr std::int16_t kFieldNames = 25105;
// Answers of FWAskWarningChoiceFromList that the code below tests for; an answer of 0 is treated
// as a cancelled alert.
constexpr std::int32_t kDecline = 4;
constexpr std::int32_t kGoAhead = 3;
constexpr std::int32_t kFieldPhotonFlags = 59;
constexpr std::int32_t kFieldPortSet = 60;
constexpr std::int32_t kFieldBakeSettings = 65;
constexpr std::int32_t kFlareChannel = 3010;
constexpr std::int32_t kPhotonCountChannel = 5440;
constexpr std::int32_t kLightWindowKind = 4;

// Option bits of the area page.
constexpr int kOptionFirstSide = 0;
// This bit and the front bit stand for one choice in popup 128. LightDialogSetAreaEmission leaves
// at most one of them set, and the refresh looks at the texture bit first.
constexpr int kOptionTexture = 1;
constexpr int kOptionFront = 3;
constexpr int kOptionPortA = 8;
constexpr int kOptionPortB = 9;

UndoServices* TheUndo() { return Undo::Get(); }

// For the fields numbered in this file rather than through LightRecordField. Without undo services
// nothing is recorded, and the caller's change still goes ahead.
void RecordOwnField(LightElement* l, std::int32_t field) {
  if (UndoServices* undo = TheUndo()) undo->Undo_RecordObjectField(l, field);
}

// The photon-map flag bit of each check box.
int PhotonBitOf(std::int32_t item) {
  // One mapping serves filling, editing and copying, so a new photon check box needs its case
  // here. The -1 lets CopyLightPageSetting try its next group of items.
  switch (item) {
    case 151: return PhotonMapSettings::kPhotonMapOn;
    case 153: return PhotonMapSettings::kStoreDirectLight;
    case 154: return PhotonMapSettings::kUseShadowCone;
    case 159: return PhotonMapSettings::kWiderLookup;
    case 164: return PhotonMapSettings::kUseRadiosityEnergy;
    default: return -1;
  }
}

int OptionBitOf(std::int32_t item) {
  switch (item) {
    case 48: return kOptionPortA;
    case 49: return kOptionPortB;
    case 127: return kOptionFirstSide;
    default: return -1;
  }
}

// Check boxes 63-68 and 70 and their bits of `flareFlags`.
int FlareBitOf(std::int32_t item) {
  // Bits do not follow the item order: 64 holds bit 2 and 66 holds bit 1. Item 70 shows the
  // opposite of its bit, which the callers handle, not this table.
  switch (item) {
    case 63: return 0;
    case 66: return 1;
    case 64: return 2;
    case 67: return 3;
    case 65: return 4;
    case 68: return 5;
    case 70: return 6;
    default: return -1;
  }
}

// Link check boxes 129-140 and their attribute groups.
std::int32_t LinkGroupOf(std::int32_t item) {
  // The position in the array is the item less 129, and the order is not a plain count: item 134
  // gives group 8, 135 gives 7 and 136 gives 5. The range test guards the array index.
  constexpr std::int32_t kGroups[] = {0, 1, 2, 3, 4, 8, 7, 5, 6, 9, 10, 11};
  return item >= 129 && item <= 140 ? kGroups[item - 129] : -1;
}

// Like the other Change functions here, it compares first, records the old value next and writes
// last, returning false when nothing changed. The undo step is opened by the caller.
bool ChangeFlareBit(LightElement* l, int bit, bool on) {
  if (LightBit(l->flareFlags, bit) == on) return false;
  LightRecordField(l, kLightFieldFlareFlags);
  l->flareFlags = LightWithBit(l->flareFlags, bit, on);
  return true;
}

bool ChangeLink(LightElement* l, std::int32_t group, bool on) {
  if (LightIsLinked(l, group) == on) return false;
  LightRecordField(l, kLightFieldLinkMask);
  LightSetLinked(l, group, on);
  return true;
}

bool ChangePhotonBit(LightElement* l, int bit, bool on) {
  if (l->photonMapSettings.TestFlag(bit) == on) return false;
  LightRecordField(l, kLightFieldPhotonMapFlags);
  l->photonMapSettings.SetFlag(bit, on);
  return true;
}

bool ChangePhotonsOn(LightElement* l, bool on) {
  if (LightGetPhotonsOn(l) == on) return false;
  // The on switch and the photon mode are recorded under the same undo field, so ChangePhotonMode
  // uses this number too.
  RecordOwnField(l, kFieldPhotonFlags);
  LightSetPhotonsOn(l, on);
  return true;
}

bool ChangePhotonMode(LightElement* l, std::int32_t mode) {
  // Popup entries outside 0 to 2 are ignored, so a negative entry never reaches the light.
  if (mode < 0 || mode > 2 || LightGetPhotonMode(l) == mode) return false;
  RecordOwnField(l, kFieldPhotonFlags);
  LightSetPhotonMode(l, mode);
  return true;
}

void UpdateFlareRow(Element* l) {
  if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(l, kFlareChannel);
  Element_PostChange(kChangeRedrawViews, ChangeNumber(kLightWindowKind), 0x7fffff00);
}

// The world element's byte switch at time 0; off without a world.
bool WorldSwitch(std::int32_t channel) {
  Element* world = Element_FirstOfKind(kKindWorld);
  return world && std::uint8_t(LightValueAt(world, channel, 0)) != 0;
}

FWDynamicString ListText(std::int16_t list, std::int16_t entry) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, entry);
  return text;
}

// A missing gallery counts as empty, which also keeps the popup's naming loop from touching a null
// gallery.
std::int32_t GalleryCount(const PlugInGallery* g) { return g ? g->Count() : 0; }

PlugInGallery* FlareGallery() { return PlugInGetGallery(PlugInGalleryId::kFlare); }

// 0 has two meanings: the light has no flare instance, or its plug-in is not in the gallery.
// Callers ask LightHasFlare to tell them apart.
std::int32_t FlareGalleryIndex(const LightElement* l) {
  const PlugInGallery* g = FlareGallery();
  return g && l->flareInstance ? PlugInGalleryIndexOf(l->flareInstance, *g) : 0;
}

// Item 157's count; 0 when it does not parse.
std::int32_t PhotonCountField(DFWDialogLight* d) {
  // The reader reports whether the value differs from the one passed in, so starting at -1 makes a
  // typed 0 count as read.
  std::int32_t n = -1;
  return Dialog_GetIntField(d, 157, 1, n, nullptr) ? n : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Filling

void LightDialogFillAreaPage(DFWDialogLight* d, LightElement* l) {
  LightShowNumber(d, 22, LightChannel(l, 5040));
  LightShowNumber(d, 23, LightChannel(l, 5050));
  LightSetCheck(d, 45, LightChannel(l, 5070) != 0);
  LightShowInteger(d, 41, LightChannel(l, 5090));
  LightShowNumber(d, 43, LightChannel(l, 5120));
  LightShowNumber(d, 44, LightChannel(l, 5130));
  LightShowNumber(d, 46, LightChannel(l, 5410));
  // Goes through the same item-to-bit table that the click handler and the copy use, so the three
  // cannot disagree about a box.
  for (std::int32_t item : {48, 49, 127}) LightSetCheck(d, item, LightBit(l->optionBits, OptionBitOf(item)));
  LightSetCheck(d, 61, LightBit(l->optionBits, kLightOptionExclusive));
  LightDialogFillPortSetPopup(d, l);
  LightDialogRefreshAreaEmission(d, l);
  for (std::int32_t item = 129; item <= 140; ++item) LightSetCheck(d, item, LightIsLinked(l, LinkGroupOf(item)));
}

void LightDialogFillFlarePage(DFWDialogLight* d, LightElement* l) {
  LightDialogFillFlarePopup(d, l);
  Dialog_SetControlActive(d, 220, LightHasFlare(l));
  for (std::int32_t item : {63, 64, 65, 66, 67, 68, 70}) {
    const bool bit = LightBit(l->flareFlags, FlareBitOf(item));
    // Item 70 is worded the other way round from its bit: a set bit 6 shows as unchecked.
    // LightDialogPageControl turns it back when the user clicks.
    LightSetCheck(d, item, item == 70 ? !bit : bit);
  }
  LightShowNumber(d, 69, LightChannel(l, 2250));
}

void LightDialogFillPhotonPage(DFWDialogLight* d, LightElement* l) {
  const PhotonMapSettings& p = l->photonMapSettings;
  LightSetCheck(d, 148, LightGetPhotonsOn(l));
  LightShowNumber(d, 149, LightChannel(l, 5010));
  LightShowNumber(d, 150, LightChannel(l, 5020));
  LightSetPopup(d, 170, LightGetPhotonMode(l));
  LightShowNumber(d, 152, LightChannel(l, 5220));
  LightShowNumber(d, 155, LightChannel(l, 5460));
  LightShowNumber(d, 156, LightChannel(l, 5470));
  LightShowInteger(d, 162, LightChannel(l, 5240));
  LightShowNumber(d, 163, LightChannel(l, 5250));
  const double count = LightChannel(l, kPhotonCountChannel);
  LightShowInteger(d, 157, count);
  // 250 steps of one photon: the slider counts its positions, 251.
  if (auto* slider = FWFindControl<Slider>(d, 229)) slider->SetRange(50, 300, 50, 251);
  // Comes after the range is set, so the count is placed on the 50 to 300 scale and not on the
  // range the slider was installed with.
  Dialog_SetSliderValueFloat(d, 229, float(count));
  LightDialogRefreshPhotonRadius(d, l);
  LightDialogRefreshShadowCone(d, l);
  // Item 154 is missing from this list on purpose: its box depends on the light's type and is
  // filled by LightDialogRefreshShadowCone just above.
  for (std::int32_t item : {151, 153, 164, 159}) LightSetCheck(d, item, p.TestFlag(PhotonBitOf(item)));
  LightSetPopup(d, 165, p.GetBakeTarget());
  Dialog_SetControlActive(d, 163, !p.TestFlag(PhotonMapSettings::kUseRadiosityEnergy));
  LightSetPopup(d, 160, p.GetFileMode());
  // This popup shows the scene's own bake record, shared by the lights, whereas the popups before
  // it show this light's settings.
  LightSetPopup(d, 161, PhotonBakeSettings::Current().mode);
}

// ---------------------------------------------------------------------------
// Area light

std::int32_t SelectionSetPolygonCount(const SelectionSet* set) {
  std::int32_t count = 0;
  const std::int32_t n = set ? SelectionSet_Count(set) : 0;
  // Set positions run from 1 to n. Members that are not groups, are hidden or have channel 1000 at
  // zero at time 0 add nothing, so two shown groups of 12 and 6 polygons and a camera give 18.
  for (std::int32_t i = 1; i <= n; ++i) {
    Element* e = SelectionSet_At(set, i);
    if (!e || Atlas::ObjectNodeKind(e) != kKindGroup || !Element_IsShown(e) || LightValueAt(e, 1000, 0) == 0)
      continue;
    const GroupDisplayMesh* mesh = Group_GetModel(e);
    if (!mesh) continue;
    // The override copy's polygons win when there are some; otherwise the mesh's own face set is
    // counted. Either can be missing, hence the test below.
    const PolygonSet* polygons = mesh->overrideCopy && mesh->overrideCopy->polygons ? mesh->overrideCopy->polygons.get()
                                                                                     : mesh->faceSet.get();
    if (polygons) count += polygons->PolygonCount();
  }
  return count;
}

void LightDialogFillPortSetPopup(DFWDialogLight* d, LightElement* l) {
  if (auto* popup = FWFindControl<Popup>(d, 47)) {
    SelectionSetPopupFill(popup, l->portSet);
    Dialog_InvalidateControl(d, 47);
  }
  // The entry is the set's position in the scene's list, with 0 for none. Control 47 reads it back
  // the same way with SelectionSet_AtIndex, so the popup must be filled in list order.
  LightSetPopup(d, 47, l->portSet ? Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), l->portSet) : 0);
  LightDialogRefreshPortSet(d, l);
}

void LightDialogRefreshPortSet(DFWDialogLight* d, LightElement* l) {
  // A port set and the typed size exclude each other: with a set, boxes 48 and 49 come alive and
  // fields 43 and 44 go dim. A null light counts as having no set, and the polygon text is then
  // cleared.
  const bool has = l && l->portSet;
  Dialog_SetControlActive(d, 48, has);
  Dialog_SetControlActive(d, 49, has);
  Dialog_SetControlActive(d, 43, !has);
  Dialog_SetControlActive(d, 44, !has);
  char text[64] = "";
  if (has) std::snprintf(text, sizeof text, "Light Polygons: %ld", long(SelectionSetPolygonCount(l->portSet)));
  Dialog_SetControlText(d, 231, FWDynamicString(text), nullptr);
}

void LightDialogRefreshAreaEmission(DFWDialogLight* d, LightElement* l) {
  if (!l) return;
  Dialog_SetControlVisible(d, 128, l->type == kLightArea);
  const bool one = LightAreaHasOneTexture(l);
  if (auto* popup = FWFindControl<Popup>(d, 128))
    if (FWOpMenu* menu = popup->GetMenu()) menu->SetItemEnabled(2, one);
  // A set texture bit shows entry 2 only while the light has exactly one usable texture, and
  // otherwise shows 0. The stored bit is not cleared, so entry 2 returns when the map list again
  // meets the condition.
  std::int32_t entry = 0;
  if (LightBit(l->optionBits, kOptionTexture))
    entry = one ? 2 : 0;
  else if (LightBit(l->optionBits, kOptionFront))
    entry = 1;
  LightSetPopup(d, 128, entry);
}

void LightDialogSetAreaEmission(LightElement* l, std::int32_t entry) {
  // The new word is built aside and compared before an undo step opens. From a word of 8 (front),
  // entry 2 gives 2 and entry 0 gives 0; the other option bits pass through.
  std::uint32_t word = l->optionBits;
  switch (entry) {
    case 0: word = LightWithBit(LightWithBit(word, kOptionFront, false), kOptionTexture, false); break;
    case 1: word = LightWithBit(LightWithBit(word, kOptionFront, true), kOptionTexture, false); break;
    case 2: word = LightWithBit(LightWithBit(word, kOptionFront, false), kOptionTexture, true); break;
    default: return;
  }
  if (word == l->optionBits) return;
  CameraUndoStep step;
  LightRecordField(l, kLightFieldOptionBits);
  l->optionBits = word;
}

// ---------------------------------------------------------------------------
// Flare

void LightDialogFillFlarePopup(DFWDialogLight* d, LightElement* l) {
  auto* popup = FWFindControl<Popup>(d, 62);
  if (!popup) return;
  const PlugInGallery* g = FlareGallery();
  const std::int32_t count = GalleryCount(g);
  const std::int32_t index = FlareGalleryIndex(l);
  // The light has a flare whose plug-in the gallery does not list. It gets a row of its own at the
  // end, so the popup can still show it.
  const bool extra = LightHasFlare(l) && index == 0;
  try {
    // Commands run one ahead of popup entries. With three gallery plug-ins and an extra one, the
    // commands are 1 for none, 2 to 4 for the gallery and 5 for the extra, shown as entries 0, 1
    // to 3 and 4.
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    menu->AppendItem(new FWOpItem(ListText(kNoneTexts, 3), 1, 0));
    auto add = [&](const FWString& name, std::int32_t command) {
      FWDynamicString text = ListText(kFlareTexts, 7);
      text.SubstituteParam(name, 0);
      menu->AppendItem(new FWOpItem(text, command, 0));
    };
    for (std::int32_t i = 1; i <= count; ++i) {
      FWDynamicString name;
      g->Name(i, name);
      add(name, i + 1);
    }
    if (extra) {
      // An instance read from a damaged project may name no file at all.
      FWDynamicString leaf;
      if (!l->flareInstance->location.IsEmpty()) l->flareInstance->location.GetLeaf(leaf);
      add(leaf, count + 2);
    }
    // The popup takes the menu over only once it is complete. Until then the unique_ptr owns it,
    // so a failed allocation frees the half-built menu.
    popup->SetMenu(menu.release(), true);
  } catch (const std::bad_alloc&) {
    // The popup keeps the menu it had.
  }
  LightSetPopup(d, 62, !LightHasFlare(l) ? 0 : extra ? count + 1 : index);
  Dialog_InvalidateControl(d, 62);
}

// Entry v is 0 for none, 1 to count for a gallery plug-in, and above count for the extra row.
void LightDialogChooseFlare(DFWDialogLight* d, LightElement* l, std::int32_t v) {
  const std::int32_t count = GalleryCount(FlareGallery());
  bool same = false;
  if (LightHasFlare(l)) {
    const std::int32_t g = FlareGalleryIndex(l);
    // Picking what the light already has must not load it again. With a count of 3, entry 2 is the
    // same for a flare at gallery index 2, and entry 4 is the same for a flare outside the
    // gallery.
    same = (g >= 1 && v == g) || (g == 0 && v > count);
  } else {
    same = v <= 0;
  }
  if (!same) {
    LightFlarePhotonServices* flares = LightFlarePhoton::Get();
    if (flares && flares->SelectLightFlare(l, v)) UpdateFlareRow(l);
  }
  // The popup shows the flare the light really has, chosen or not.
  LightDialogFillFlarePopup(d, l);
  Dialog_SetControlActive(d, 220, LightHasFlare(l));
  l->flareFlags |= 1u;
  LightSetCheck(d, 63, true);
}

// ---------------------------------------------------------------------------
// Photons

float PhotonBakeSettings::SegmentLength() const {
  if (useSegmentPercent == 0) return segmentLength;
  const double m = LightsMinPhotonRadius(0, nullptr, nullptr);
  // The step is a percentage of the smallest photon radius: a radius of 20 at 25 percent gives 5.
  // A negative radius means there is none and is passed on unscaled, which
  // LightDialogRefreshBakeStep shows as N/A.
  return m >= 0 ? float(m * segmentPercent / 100) : float(m);
}

void LightDialogRefreshBakeStep(DFWDialogLight* d, LightElement* l) {
  Dialog_SetControlVisible(d, 243, l && l->photonMapSettings.BakesToDatabase());
  // Whole steps print with one decimal, as 3.0, larger fractional ones with two, as 2.75, and
  // those below 1 in short form, as 0.125, so that small steps do not round away.
  const float x = PhotonBakeSettings::Current().SegmentLength();
  char text[64];
  if (x < 0)
    std::snprintf(text, sizeof text, "Bake Step: N/A");
  else if (x == std::trunc(x))
    std::snprintf(text, sizeof text, "Bake Step: %.1f", double(x));
  else if (x > 1)
    std::snprintf(text, sizeof text, "Bake Step: %.2f", double(x));
  else
    std::snprintf(text, sizeof text, "Bake Step: %g", double(x));
  Dialog_SetControlText(d, 243, FWDynamicString(text), nullptr);
}

// Count and radius follow from each other, and source names the item that changed. 158 turns the
// typed radius into a count and stores it; other sources work out the radius from the count field
// and store nothing, so their callers do the storing.
void LightDialogRefreshPhotonCount(DFWDialogLight* d, LightElement* l, std::int32_t source) {
  if (!LightEmitsPhotons(l)) return;
  if (source == 158) {
    // Any typed radius differs from NaN, so the reader answers whether it
    // parsed; rule 4 leaves NaN alone when it did not.
    double r = std::nan("");
    if (!Dialog_GetFloatField(d, 158, 4, r, nullptr) || !(r == r)) return;
    const std::int32_t n = LightPhotonCount(l, r);
    LightShowInteger(d, 157, n);
    {
      CameraUndoStep step;
      LightSetChannel(l, kPhotonCountChannel, n);
    }
    Dialog_SetSliderValueFloat(d, 229, float(n));
  } else {
    // Read from the field and not from the channel, so a slider drag can preview a count before it
    // is stored. Callers must therefore write field 157 first.
    const std::int32_t n = PhotonCountField(d);
    LightShowDecimals(d, 158, LightPhotonRadius(l, &n, nullptr, 0), 2);
    // The slider is moved for a typed count but not for source 229, where it is itself being
    // dragged.
    if (source == 157) Dialog_SetSliderValueFloat(d, 229, float(n));
  }
  LightDialogRefreshBakeStep(d, l);
}

void LightDialogRefreshShadowCone(DFWDialogLight* d, LightElement* l) {
  if (!l) return;
  // For these two types the box is fixed by the type: checked for a spot, unchecked for an area
  // light, and dim for both. The stored flag is untouched and shows again if the type changes.
  if (l->type == kLightSpot || l->type == kLightArea) {
    Dialog_SetControlActive(d, 154, false);
    LightSetCheck(d, 154, l->type == kLightSpot);
    return;
  }
  Dialog_SetControlActive(d, 154, true);
  LightSetCheck(d, 154, l->photonMapSettings.TestFlag(PhotonMapSettings::kUseShadowCone));
}

bool LightDialogPhotonBitFromCheck(DFWDialogLight* d, LightElement* l, std::int32_t item, int bit) {
  const bool on = FWGetCheckBoxValue(d, item);
  bool changed = false;
  {
    CameraUndoStep step;
    // Compares against the light and not the earlier look of the box, so the result is true only
    // when the stored bit really flipped.
    changed = ChangePhotonBit(l, bit, on);
  }
  // A step the physical-dropoff offer left open ends with the bit.
  if (UndoServices* undo = TheUndo(); undo && undo->Undo_IsRecording()) undo->Undo_EndStep();
  return changed;
}

void LightDialogRecordPhotonFlags(LightElement* l) {
  CameraUndoStep step;
  LightRecordField(l, kLightFieldPhotonMapFlags);
}

// Returns true only when it opened an undo step, which it leaves open so that the caller's bit
// change joins it; LightDialogPhotonBitFromCheck then ends it. False covers no offer needed, a
// declined offer, and changes made inside a step already running.
bool LightDialogOfferPhysicalDropoff(DFWDialogLight* d, LightElement* l, std::int32_t item) {
  if (!LightHasRange(l)) return false;
  if (l->flags[kLightRangeOn] && l->dropoffType == 1) return false;
  const std::int32_t answer = FWAskWarningChoiceFromList(kQuestions, item == 151 ? 37 : 36, 1);
  // A cancelled alert declines too.
  if (answer == kDecline || answer == 0) return false;
  UndoServices* undo = TheUndo();
  const bool opened = undo && !undo->Undo_IsRecording();
  if (opened) undo->Undo_BeginStep();
  // The range switch and the dropoff type are handled separately, so a light that already has one
  // of them right gets an undo record and a control update only for the other.
  if (!l->flags[kLightRangeOn]) {
    LightRecordField(l, kLightFieldRangeOn);
    l->flags[kLightRangeOn] = 1;
    LightSetCheck(d, 35, true);
  }
  if (l->dropoffType != 1) {
    LightRecordField(l, kLightFieldDropoffType);
    l->dropoffType = 1;
    LightSetPopup(d, 37, 1);
  }
  LightChangeOptionBit(l, kLightOptionDropoffPercent, true);
  LightDialogRefreshRangeMode(d, l);
  return opened;
}

bool LightDialogSetBaking(DFWDialogLight* d, LightElement* l, std::int32_t v) {
  PhotonMapSettings& p = l->photonMapSettings;
  const std::int32_t old = p.GetBakeTarget();
  // The function reports whether baking as a whole went on or off, not whether the entry changed:
  // going from 0 to 2 returns true, from 1 to 2 false.
  const bool wasOn = old > 0, nowOn = v > 0;
  UndoServices* undo = TheUndo();
  bool opened = false;
  // May be called twice, since the first call leaves a step recording and the second then does
  // nothing. A step that someone else began is joined, and is not ended below.
  auto open = [&] {
    if (undo && !undo->Undo_IsRecording()) {
      undo->Undo_BeginStep();
      opened = true;
    }
  };
  // Entry 2 brings up the bake settings even when it was already chosen, so picking it again is
  // the way to edit them.
  if (v == 2) {
    Element* smallest = nullptr;
    const double m = LightsMinPhotonRadius(0, p.IsOn() ? l : nullptr, &smallest);
    // The dialog edits a copy. Leaving it without agreeing keeps the scene's settings, and the
    // popup goes back to the old entry.
    PhotonBakeSettings copy = PhotonBakeSettings::Current();
    FWDynamicString name;
    if (smallest) name = Element_NameString(smallest);
    LightFlarePhotonServices* dialogs = LightFlarePhoton::Get();
    if (!dialogs || !dialogs->RunPhotonMapBakeDialog(&copy, name, m)) {
      LightSetPopup(d, 165, old);
      return false;
    }
    open();
    RecordOwnField(l, kFieldBakeSettings);
    PhotonBakeSettings::Current() = copy;
  }
  if (v != old) {
    open();
    if (wasOn && nowOn)
      RecordOwnField(l, kFieldBakeSettings);
    else
      LightRecordField(l, kLightFieldPhotonMapFlags);
    p.SetBakeMode(v);
  }
  if (opened) undo->Undo_EndStep();
  LightDialogRefreshBakeStep(d, l);
  return wasOn != nowOn;
}

void LightDialogSetGlobalPhotonMode(DFWDialogLight* d, std::int32_t v) {
  PhotonBakeSettings& scene = PhotonBakeSettings::Current();
  if (v == scene.mode || v < 0 || v > 2) return;
  const bool gi = WorldSwitch(2510);
  // The popup already shows the user's pick by now, so each refusal from here on sets it back to
  // the scene's mode before returning.
  if (v == 2 && gi) {
    LightSetPopup(d, 161, scene.mode);
    FWShowError(ListText(kErrors, 203));
    return;
  }
  // The extra question is asked only when both world switches are on, and an answer other than
  // kGoAhead refuses. Because of the order of the tests, the general confirmation below still
  // follows a yes.
  if (v == 1 && gi && WorldSwitch(2600) && FWAskWarningChoiceFromList(kQuestions, 43, 0) != kGoAhead) {
    LightSetPopup(d, 161, scene.mode);
    return;
  }
  if (!FWAskDecision(ListText(kErrors, 190))) {
    LightSetPopup(d, 161, scene.mode);
    return;
  }
  CameraUndoStep step;
  if (LightElement* l = Light_Record(LightDialogElement())) RecordOwnField(l, kFieldBakeSettings);
  scene.mode = v;
}

// ---------------------------------------------------------------------------
// Number fields

bool LightDialogPageField(DFWDialogLight* d, LightElement* l, std::int32_t item) {
  // Ties a number field to its channel and the rule its reader applies; rule 1 marks the
  // whole-number fields.
  struct Field {
    std::int32_t item, channel, rule;
  };
  constexpr Field kFields[] = {
      {22, 5040, 3}, {23, 5050, 3}, {41, 5090, 1}, {43, 5120, 3}, {44, 5130, 3}, {46, 5410, 3},
      {69, 2250, 3}, {149, 5010, 3}, {150, 5020, 3}, {152, 5220, 3}, {155, 5460, 3}, {156, 5470, 3},
      {157, 5440, 1}, {162, 5240, 1}, {163, 5250, 3},
  };
  // The radius has no channel of its own. It is turned into a photon count, and that is what gets
  // stored.
  if (item == 158) {
    LightDialogRefreshPhotonCount(d, l, 158);
    return true;
  }
  const Field* f = nullptr;
  for (const Field& field : kFields)
    if (field.item == item) f = &field;
  // False means the item belongs to another page. From here on the answer is true even if the text
  // does not parse, because the field has been dealt with.
  if (!f) return false;
  const double old = LightChannel(l, f->channel);
  double v = old;
  if (f->rule == 1) {
    std::int32_t n = std::int32_t(std::lround(old));
    if (!Dialog_GetIntField(d, item, 1, n, nullptr)) return true;
    v = n;
  } else if (item == 163) {
    // This field is held to the range 0 to 0.9 and takes a field name for the reader's use, so it
    // cannot go through the plain reader below.
    if (!Dialog_GetRangedFloatField(d, item, 3, v, 0, 0.9, 0.65, ListText(kFieldNames, 71), nullptr)) return true;
  } else if (!Dialog_GetFloatField(d, item, f->rule, v, nullptr)) {
    return true;
  }
  // An unchanged value stops here, before an undo step is opened or a notice is posted.
  if (v == old) return true;
  {
    CameraUndoStep step;
    LightSetChannel(l, f->channel, v);
  }
  switch (item) {
    case 43: case 44: Element_PostChange(kChangeLights, nullptr, 0x7fffff00); break;
    case 46:
      Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
      break;
    // These values feed the photon radius, so its field is worked out again; source 0 leaves the
    // slider where it is, as the count itself has not changed.
    case 152: case 155: case 156: LightDialogRefreshPhotonCount(d, l, 0); break;
    case 157: LightDialogRefreshPhotonCount(d, l, 157); break;
    default: break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Controls

bool LightDialogPageControl(DFWDialogLight* d, LightElement* l, std::int32_t item) {
  // Both readings are taken up front, although a given item is either a box or a popup; each case
  // uses the one that fits its control.
  const bool checked = FWGetCheckBoxValue(d, item);
  const std::int32_t entry = FWGetPopupValue(d, item);
  if (const std::int32_t group = LinkGroupOf(item); group >= 0) {
    bool changed = false;
    {
      CameraUndoStep step;
      changed = ChangeLink(l, group, checked);
    }
    // Items 139 and 140, groups 10 and 11, change the link without asking the views to redraw.
    if (changed && item <= 138) LightPostViews();
    return true;
  }
  if (const int bit = FlareBitOf(item); bit >= 0) {
    // The click is still reported as handled, so no other page tries the item.
    if (!LightSupportsProjection(l)) return true;
    CameraUndoStep step;
    ChangeFlareBit(l, bit, item == 70 ? !checked : checked);
    return true;
  }
  switch (item) {
    case 45: {
      const bool before = LightChannel(l, 5070) != 0;
      if (before == checked) return true;
      {
        CameraUndoStep step;
        LightSetChannel(l, 5070, checked ? 1 : 0);
      }
      LightDialogRefreshPhotonCount(d, l, 0);
      Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
      return true;
    }
    case 47: {
      if (entry < 0) return true;
      {
        CameraUndoStep step;
        RecordOwnField(l, kFieldPortSet);
        l->portSet = entry > 0 ? SelectionSet_AtIndex(entry) : nullptr;
      }
      LightDialogRefreshPortSet(d, l);
      // Control 194 is for an area light sized by its own fields, so it hides as soon as a port
      // set supplies the shape.
      Dialog_SetControlVisible(d, 194, l->type == kLightArea && !l->portSet);
      LightPostViews();
      return true;
    }
    case 48: case 49: case 127: {
      CameraUndoStep step;
      LightChangeOptionBit(l, OptionBitOf(item), checked);
      return true;
    }
    case 61: {
      // Turning the option on goes through LightMakeExclusive and opens no undo step here; turning
      // it off is a plain bit change and needs one.
      if (checked) {
        LightMakeExclusive(l);
      } else {
        CameraUndoStep step;
        LightChangeOptionBit(l, kLightOptionExclusive, false);
      }
      return true;
    }
    case 128: LightDialogSetAreaEmission(l, entry); return true;
    case 62:
      if (LightSupportsProjection(l)) LightDialogChooseFlare(d, l, entry);
      return true;
    case 220: {
      LightFlarePhotonServices* flares = LightFlarePhoton::Get();
      if (LightSupportsProjection(l) && flares && flares->EditLightFlare(l)) UpdateFlareRow(l);
      return true;
    }
    case 148: {
      CameraUndoStep step;
      ChangePhotonsOn(l, checked);
      return true;
    }
    case 170: {
      CameraUndoStep step;
      ChangePhotonMode(l, entry);
      return true;
    }
    case 151: {
      // The offer must come first: the step it may leave open is ended by the next call, which
      // puts the range changes and the bit into a single undo. Declining does not stop the photon
      // map from being turned on.
      if (checked) LightDialogOfferPhysicalDropoff(d, l, 151);
      LightDialogPhotonBitFromCheck(d, l, 151, PhotonMapSettings::kPhotonMapOn);
      LightDialogRefreshRangeFields(d, l);
      LightDialogRefreshPhotonRadius(d, l);
      LightDialogRefreshBakeStep(d, l);
      LightPostViews();
      return true;
    }
    case 153: case 159: case 164:
      LightDialogPhotonBitFromCheck(d, l, item, PhotonBitOf(item));
      if (item == 164)
        Dialog_SetControlActive(d, 163, !l->photonMapSettings.TestFlag(PhotonMapSettings::kUseRadiosityEnergy));
      return true;
    case 154:
      LightDialogPhotonBitFromCheck(d, l, 154, PhotonMapSettings::kUseShadowCone);
      // The shadow cone affects the radius shown for the count, so it is recomputed whether or not
      // the map is on; the views are told only if it is.
      LightDialogRefreshPhotonCount(d, l, 0);
      LightDialogRefreshConeCaption(d, l);
      if (l->photonMapSettings.IsOn()) LightPostViews();
      return true;
    case 160: {
      // Entry 2 acts as a command that opens the file editor. The popup is then put back to the
      // mode the light really has.
      if (entry == 2) {
        if (LightFlarePhotonServices* files = LightFlarePhoton::Get()) files->EditLightPhotonMapFile(l);
        LightSetPopup(d, 160, l->photonMapSettings.GetFileMode());
        return true;
      }
      if (entry < 0 || entry == l->photonMapSettings.GetFileMode()) return true;
      LightDialogRecordPhotonFlags(l);
      l->photonMapSettings.SetFileMode(entry);
      return true;
    }
    case 165:
      if (entry >= 0 && entry <= 2) LightDialogSetBaking(d, l, entry);
      return true;
    case 161: LightDialogSetGlobalPhotonMode(d, entry); return true;
    case 229: {
      const auto n = std::int32_t(Dialog_GetSliderValue(d, 229));
      // The field is written before the refresh, which reads its count from there. Source 157 then
      // sets the slider to that whole count.
      LightShowInteger(d, 157, n);
      {
        CameraUndoStep step;
        LightSetChannel(l, kPhotonCountChannel, n);
      }
      LightDialogRefreshPhotonCount(d, l, 157);
      return true;
    }
    default: return false;
  }
}

bool LightDialogPhotonSliderTracking(DFWDialogLight* d, LightElement* l, std::int32_t phase) {
  // While the slider is dragged, only the fields follow; the channel is not written until the
  // slider arrives as control 229 in LightDialogPageControl, which keeps a drag to one undo step.
  if (phase != 1) return true;
  LightShowInteger(d, 157, std::int32_t(Dialog_GetSliderValue(d, 229)));
  LightDialogRefreshPhotonCount(d, l, 229);
  return true;
}

// ---------------------------------------------------------------------------
// The copy to other lights

void CopyLightPhotonBit(Element* source, Element* target, int bit) {
  const LightElement* s = Light_Record(source);
  LightElement* t = Light_Record(target);
  // Either element may not be a light, and then nothing is copied. No undo step is opened, since
  // the copy is meant to run inside the caller's.
  if (s && t) ChangePhotonBit(t, bit, s->photonMapSettings.TestFlag(bit));
}

void CopyLightPhotonFileMode(Element* source, Element* target) {
  const LightElement* s = Light_Record(source);
  LightElement* t = Light_Record(target);
  // Leaving before the record is made keeps targets that already match out of the undo step.
  if (!s || !t || s->photonMapSettings.GetFileMode() == t->photonMapSettings.GetFileMode()) return;
  LightRecordField(t, kLightFieldPhotonMapFlags);
  t->photonMapSettings.SetFileMode(s->photonMapSettings.GetFileMode());
}

void CopyLightBakeMode(Element* source, Element* target) {
  const LightElement* s = Light_Record(source);
  LightElement* t = Light_Record(target);
  if (!s || !t) return;
  // Copies the light's bake target alone; the scene's bake settings are shared and need no
  // copying.
  const std::int32_t v = s->photonMapSettings.GetBakeTarget();
  if (t->photonMapSettings.GetBakeTarget() == v) return;
  LightRecordField(t, kLightFieldPhotonMapFlags);
  t->photonMapSettings.SetBakeMode(v);
}

// The settings are tried in the order links, flare, options, photon bits, then the rest, and false
// means the item is not one of this page's. Both lights must be non-null, as their fields are read
// directly.
bool CopyLightPageSetting(LightElement* s, LightElement* t, std::int32_t item) {
  if (const std::int32_t group = LinkGroupOf(item); group >= 0) {
    ChangeLink(t, group, LightIsLinked(s, group));
    return true;
  }
  if (const int bit = FlareBitOf(item); bit >= 0) {
    // Item 63 goes to any light, the other flare boxes only to one that supports projection.
    // Stored bits are copied, so item 70 needs no turning round here.
    if (item == 63 || LightSupportsProjection(t)) ChangeFlareBit(t, bit, LightBit(s->flareFlags, bit));
    return true;
  }
  if (const int bit = OptionBitOf(item); bit >= 0) {
    LightChangeOptionBit(t, bit, LightBit(s->optionBits, bit));
    return true;
  }
  // For item 154 this copies the stored flag, which on a spot or area light can differ from what
  // the dim box shows.
  if (const int bit = PhotonBitOf(item); bit >= 0) {
    CopyLightPhotonBit(s, t, bit);
    return true;
  }
  switch (item) {
    case 148: ChangePhotonsOn(t, LightGetPhotonsOn(s)); return true;
    case 170: ChangePhotonMode(t, LightGetPhotonMode(s)); return true;
    case 160: CopyLightPhotonFileMode(s, t); return true;
    case 165: CopyLightBakeMode(s, t); return true;
    default: return false;
  }
}
