/*
 * Holds the single light dialog and the light it shows, and copies that light's values into the
 * controls. Opening hands ElementDialog_ShowFor two steps: one sets the light, the other writes
 * the title and fills the window. After that, the scene viewer, the notice methods and live drag
 * values bring changes in. A full fill first evaluates the light at the current project time, then
 * sets which controls show for its type, then writes values page by page. The distance after a
 * drag and the smoke popups wait for DoIdle. A pending field edit must be flushed before the light
 * pointer changes.
 */
#include "animator/elements/light_dialog.h"

#include <cmath>
#include <memory>
#include <new>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/light_dialog_preview.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/element_dialog_show.h"
#include "base/string_lists.h"
#include "base/ticks.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/slider.h"
#include "framework/controls/tab_control.h"
#include "framework/draw/disk_image.h"
#include "framework/op_menu.h"
#include "framework/view_containers.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kTitleList = 25500;
constexpr std::int16_t kConeCaptions = 25504;
constexpr std::int16_t kSmokeTexts = 25206;
// Ticks between two checks of the smoke popups in DoIdle.
constexpr std::uint32_t kIdleTicks = 30;

// Returns a reference so that create and destroy can assign through it. It is null before
// creation, after a failed creation and after destruction, so callers test it.
DFWDialogLight*& TheDialog() {
  static DFWDialogLight* dialog = nullptr;
  return dialog;
}

// Borrowed, not owned. The constructor gives the address of this pointer to the map list, so the
// pointer must keep one place in memory, which the static ensures.
Element*& TheLight() {
  static Element* light = nullptr;
  return light;
}

bool Visible() { return TheDialog() && TheDialog()->IsVisible(); }

// The types whose pan, tilt and roll LightShowTransform shows.
bool AimedType(std::int16_t type) {
  return type == kLightInfinite || type == kLightRadial || type == kLightSpot || type == kLightTube ||
         type == kLightArea;
}

// The scene's view of the dialog: removing the dialog's light closes it.
class LightDialogViewer final : public SceneViewer {
 public:
  // A hidden dialog shows nothing to the scene, even if it still holds a light.
  bool Shows(const Atlas::ObjectNode* object) override { return Visible() && object == TheLight(); }
  void Close() override { CloseLightDialog(); }
  void Refresh() override { LightDialogRebuild(); }
};

// The scene keeps this address from CreateLightDialog until DestroyLightDialog registers null in
// its place.
LightDialogViewer& Viewer() {
  static LightDialogViewer viewer;
  return viewer;
}

}  // namespace

// ---------------------------------------------------------------------------
// The dialog

DFWDialogLight::DFWDialogLight() : TWDialog(kLightDialogId, 0) {
  // CreateLightDialog catches this and carries on without a dialog. The destructor does not run
  // for a constructor that throws, so nothing that needs releasing may be acquired above this
  // line.
  if (!CreateFromLayout()) throw std::bad_alloc();
  // Due at once, so the first idle turn with a visible dialog and a light checks the smoke popups.
  nextIdle = FWTickCount();
  if (auto* tabs = FWFindControl<TabControl>(this, 212)) tabs->RemoveTab(8);
  Dialog_AlignRadioSet(this, 215, 39, 40);
  if (auto* list = FWFindControl<ListBox>(this, 1174)) list->SetFlags(0x21001);
  // Passes the address of the pointer, not its value, so the list can follow a change of light
  // without being installed again.
  LightDialogInstallMapList(this, &TheLight());
  LightDialogInstallSlider(this, 214);
  LightDialogInstallSlider(this, 221);
  LightDialogInstallSlider(this, 229);
  previewBackground = DiskImage::Acquire(5050, Atlas::MakeFourCC("PICT"));
  LightDialogInstallPreview(this);
  LightDialogInstallGeometry(this);
  LightDialogInstallDial(this);
  LightDialogInstallGraph(this);
  SaveBounds();
}

// Gives back the one reference the constructor acquired.
DFWDialogLight::~DFWDialogLight() { DiskImage::Release(previewBackground); }

// Does the deferred work, but only for a visible dialog with a light. Until then distanceFlag
// stays set, unless a fill clears it, and nextIdle does not move.
void DFWDialogLight::DoIdle() {
  TWDialog::DoIdle();
  LightElement* l = Light_Record(TheLight());
  if (!IsVisible() || !l) return;
  // However many drag moves set the flag between two turns, the distance is worked out once.
  if (distanceFlag) {
    LightShowDistance(this, l);
    distanceFlag = false;
  }
  const std::uint32_t now = FWTickCount();
  // The unsigned difference read as signed survives a wrap of the tick count. With nextIdle
  // 0xFFFFFFF0 and now 5 the difference is 21, so the work is due, where a plain now >= nextIdle
  // would say no.
  if (std::int32_t(now - nextIdle) >= 0) {
    LightDialogRebuildSmokePopups(this, l);
    // Counted from now, not from the old due time, so a long gap is not followed by a burst of
    // catch-up runs.
    nextIdle = now + kIdleTicks;
  }
}

bool DFWDialogLight::Notice_IsCurrent(const Element* element) { return IsLightDialogElement(element); }
// An element without a light record is ignored and the dialog keeps its light. This switches the
// pointer only; the title and the fields are refreshed by the notices below.
void DFWDialogLight::Notice_MakeCurrent(Element* element) {
  if (Light_Record(element)) LightDialogSetElement(element);
}
void DFWDialogLight::Notice_UpdateTitle() { LightDialogSetTitle(); }
void DFWDialogLight::Notice_Refresh() { LightDialogRebuild(); }
void DFWDialogLight::Notice_Update() { LightDialogRebuild(); }

// ---------------------------------------------------------------------------
// Module operations

namespace {
// The texture-map list is the light dialog's one own item.
MapListDialogEdit& Edit() {
  // Built on first use and kept, since install and remove must pass the same address. The
  // callbacks capture nothing and look up the dialog and the light when called, so they stay right
  // when either changes.
  static MapListDialogEdit edit({
      kLightDialogId,
      [] { return static_cast<FWWindow*>(LightDialog()); },
      [] { return std::int16_t(LightDialogListHasFocus() ? 3 : 0); },  // "Texture Map"
      [] {
        // Starts false, so the answer needs both the focus and a selected row.
        bool selected = false;
        return LightDialogListFocus(&selected) && selected;
      },
      LightDialogCopyMaps,
      LightDialogElement,
      [] { return std::int32_t(23); },  // the light's maps
      LightDialogRebuild,
  });
  return edit;
}
}  // namespace

// True even when construction fails; the dialog pointer is then null. The pointer is assigned only
// once the constructor has returned, so code called from the constructor still gets null from
// LightDialog().
bool CreateLightDialog() {
  TheLight() = nullptr;
  try {
    TheDialog() = new DFWDialogLight;
    SceneViewer_Register(kViewerLightDialog, &Viewer());
    ElementDialogEdit_Install(&Edit());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

// The edit handler and the viewer are unhooked first, so the shell and the scene cannot call into
// a dialog that is being deleted.
void DestroyLightDialog() {
  ElementDialogEdit_Remove(&Edit());
  SceneViewer_Register(kViewerLightDialog, nullptr);
  LightDialogForgetRollDrag();
  delete TheDialog();
  TheDialog() = nullptr;
  TheLight() = nullptr;
}

DFWDialogLight* LightDialog() { return TheDialog(); }

// Ignores elements that are not lights. The first step captures the parameter by reference, so it
// has to run before this function returns.
void OpenLightDialogFor(Element* light) {
  DFWDialogLight* d = TheDialog();
  if (!d || !Light_Record(light)) return;
  ElementDialog_ShowFor(
      d, light, [&] { TheLight() = light; },
      [] {
        LightDialogSetTitle();
        LightDialogRebuild();
      });
}

// The flush comes before the light is cleared, because a deferred number field edits the dialog's
// light and would otherwise find none.
void CloseLightDialog() {
  DFWDialogLight* d = TheDialog();
  if (!d) return;
  d->Hide();
  d->FlushPendingControl();
  TheLight() = nullptr;
}

// Needs a dialog and a light but does not test visibility.
void LightDialogRebuild() {
  DFWDialogLight* d = TheDialog();
  LightElement* l = Light_Record(TheLight());
  if (d && l) LightDialogFill(d, l);
}

// String 1 of the list with the light's name as parameter 0, so a rename needs another call.
void LightDialogSetTitle() {
  DFWDialogLight* d = TheDialog();
  if (!d || !TheLight()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  title.SubstituteParam(Element_NameString(TheLight()), 0);
  d->SetTitle(title, true);
}

// Flushes first, so a value typed for the old light goes into the old light and not into the new
// one. Nothing is refilled here.
void LightDialogSetElement(Element* light) {
  if (DFWDialogLight* d = TheDialog()) d->FlushPendingControl();
  TheLight() = light;
}

// Unlike CloseLightDialog, this neither hides the window nor flushes a pending edit.
void LightDialogClearElement() { TheLight() = nullptr; }
Element* LightDialogElement() { return TheLight(); }
bool IsLightDialogElement(const Element* element) { return element && element == TheLight(); }

void LightDialogMarkDistance() {
  if (DFWDialogLight* d = TheDialog()) d->distanceFlag = true;
}

void LightDialogGIChanged() {
  DFWDialogLight* d = TheDialog();
  LightElement* l = Light_Record(TheLight());
  if (d && l) LightDialogRefreshGIItems(d, l);
}

// Draws a value from a drag without storing it, and only if the element is the light on show. The
// array must hold three numbers for kinds 1 and 2, and one for the other kinds handled.
void LightDialogShowLiveValue(Element* element, std::int32_t kind, const double* v) {
  DFWDialogLight* d = TheDialog();
  LightElement* l = Light_Record(element);
  if (!d || !d->IsVisible() || !l || element != TheLight() || !v) return;
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(l, nullptr, p);
  // For a light the "rotation" values serve as its second point: they go to LightDistance as a
  // point, and fields 13 to 15 show them.
  Element_GetRotation(l, nullptr, t);
  switch (kind) {
    case 1:
    case 2:
      // Kind 1 writes items 9 to 11, kind 2 items 13 to 15.
      for (int i = 0; i < 3; ++i) LightShowNumber(d, (kind == 1 ? 9 : 13) + i, v[i]);
      // The dragged point is live and the other one comes from the light, so the distance matches
      // what the drag shows.
      LightShowNumber(d, 20, kind == 1 ? LightDistance(v, t) : LightDistance(p, v));
      LightDialogRefreshRangeFields(d, l);
      LightDialogRefreshPhotonRadius(d, l);
      return;
    case 3:
      LightShowNumber(d, 19, v[0]);
      LightDialogShowRoll(d, v[0]);
      return;
    case 41: LightShowNumber(d, 28, v[0]); return;
    case 42: LightShowNumber(d, 27, v[0]); return;
    case 62:
    case 63:
      // Kind 62 goes to item 22 for an area light and 155 for the rest; kind 63 goes to the item
      // after, 23 or 156.
      LightShowNumber(d, (l->type == kLightArea ? 22 : 155) + (kind - 62), v[0]);
      LightDialogRefreshPhotonCount(d, l, 0);
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Filling

void LightDialogFill(DFWDialogLight* d, LightElement* l) {
  // Brings the light to the project's current frame and time before any value is read, so the
  // fields show that moment.
  ChannelTiming now;
  ChannelTiming_Init(&now, 2, 0, gProjectTime.currentFrame, gProjectTime.currentTime, 0);
  Element_EvaluateAtTime(l, &now);
  LightDialogRefreshForType(d, l);
  // Types and modes count from 1 but popup entries from 0, so type 3 selects entry 2.
  LightSetPopup(d, 2, l->type - 1);
  LightSetPopup(d, 169, l->modeWord - 1);
  for (const LightFlagItem& item : kLightFlagItems) LightSetCheck(d, item.item, l->flags[item.flag]);
  LightSetCheck(d, 21, LightChannel(l, 1000) != 0);
  LightSetPopup(d, 12, std::int32_t(CameraPositionMode(l)) - 1);
  LightSetPopup(d, 16, std::int32_t(CameraSecondPointMode(l)) - 1);
  LightShowTransform(d, l);
  // LightShowTransform has just written the distance, so a request waiting for the idle turn is
  // dropped.
  d->distanceFlag = false;
  for (int i = 0; i < 3; ++i) {
    // The channel tests take one bit per axis: 1, 2 and 4 for i = 0, 1 and 2. A field is editable
    // only where its test is false.
    const std::int32_t axis = 1 << i;
    LightSetEditable(d, 9 + i, !Element_TestPositionChannel(l, axis));
    LightSetEditable(d, 13 + i, !Element_TestRotationChannel(l, axis));
  }
  for (const LightChannelItem& c : kLightChannelItems) LightShowNumber(d, c.item, LightChannel(l, c.channel));
  LightShowNumber(d, 27, LightChannel(l, 2010));
  LightShowNumber(d, 28, LightChannel(l, 2000));
  LightDialogFillObjectList(d, l);
  Dialog_SetControlActive(d, 218, false);
  LightSetRadio(d, 216, LightObjectList_GetMode(&l->objectList));
  LightSetPopup(d, 37, l->dropoffType);
  LightShowNumber(d, 38, LightChannel(l, 5190));
  LightShowNumber(d, 36, LightChannel(l, 5200));
  // Slider 214 and field 36 show the same channel, so they are set together.
  Dialog_SetSliderValueFloat(d, 214, float(LightChannel(l, 5200)));
  // The shift binds tighter than the mask, so this picks out one bit: bit number 3 of a value 10
  // gives 10 >> 3 = 1, then 1 & 1 = 1.
  LightSetCheck(d, 51, l->optionBits >> kLightOptionFirstCurve & 1u);
  LightSetCheck(d, 60, l->optionBits >> kLightOptionSecondCurve & 1u);
  LightSetPopup(d, 50, std::int32_t(l->optionBits >> kLightOptionGraphShowsSecond & 1u));
  LightDialogRefreshCurveFields(d, l);
  LightDialogRefreshCurveGraph(d, l);
  LightSetCheck(d, 71, l->flags[kLightShadowsOn]);
  LightSetPopup(d, 72, l->shadow.type);
  // An area light takes branch 2 whatever its shadow type, as in LightDialogRefreshForType.
  if (auto* group = FWFindControl<FWBranchingControl>(d, 177))
    group->SelectBranch(l->type == kLightArea ? 2 : l->shadow.type);
  LightDialogFillShadowPage(d, l);
  LightDialogRefreshRangeMode(d, l);
  LightDialogFillVolumePage(d, l);
  LightDialogFillGeometry(d, l);
  LightDialogFillColours(d, l);
  LightDialogFillMapList(d, l);
  LightDialogFillAreaPage(d, l);
  LightDialogFillFlarePage(d, l);
  LightDialogFillPhotonPage(d, l);
  d->InvalidateRect(nullptr);
}

void LightShowTransform(DFWDialogLight* d, LightElement* l) {
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(l, nullptr, p);
  Element_GetRotation(l, nullptr, t);
  for (int i = 0; i < 3; ++i) {
    LightShowNumber(d, 9 + i, p[i]);
    LightShowNumber(d, 13 + i, t[i]);
  }
  LightShowNumber(d, 20, LightDistance(p, t));
  if (AimedType(l->type)) {
    double pan = 0, tilt = 0;
    ElementPanTilt(l, &pan, &tilt);
    LightShowNumber(d, 17, pan);
    LightShowNumber(d, 18, tilt);
    LightShowNumber(d, 19, LightChannel(l, 1110));
  }
  // The dial is set for every type, with 0 for those without a roll, so it does not keep the angle
  // of the light shown before.
  LightDialogShowRoll(d, AimedType(l->type) ? LightChannel(l, 1110) : 0);
}

// The small part of LightShowTransform that DoIdle needs after a drag: it rewrites item 20 and
// leaves the other fields alone.
void LightShowDistance(DFWDialogLight* d, LightElement* l) {
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(l, nullptr, p);
  Element_GetRotation(l, nullptr, t);
  LightShowNumber(d, 20, LightDistance(p, t));
}

void LightDialogRefreshForType(DFWDialogLight* d, LightElement* l) {
  const std::int16_t type = l->type;
  // Relies on the type constants being in order from kLightCamera to kLightArea; a new type
  // outside that range counts as unknown and shows item 29.
  const bool known = type >= kLightCamera && type <= kLightArea;
  Dialog_SetControlVisible(d, 29, type == kLightSpot || !known);
  Dialog_SetControlVisible(d, 274, type != kLightAmbient);
  for (std::int32_t id : {178, 188})
    if (auto* group = FWFindControl<FWBranchingControl>(d, id)) group->SelectBranch(type == kLightInfinite ? 1 : 0);
  LightDialogRefreshConeCaption(d, l);
  Dialog_SetControlActive(d, 150, LightIsRadialSpotOrArea(l));
  for (std::int32_t id : {86, 87, 88, 89}) Dialog_SetControlActive(d, id, true);
  Dialog_SetControlVisible(d, 32, type == kLightSpot);
  Dialog_SetControlVisible(d, 28, type == kLightSpot);
  Dialog_SetControlVisible(d, 172, LightHasRange(l));
  const bool photons = LightEmitsPhotons(l);
  Dialog_SetControlVisible(d, 177, photons);
  Dialog_SetControlVisible(d, 72, photons);
  Dialog_SetControlActive(d, 71, photons);
  Dialog_SetControlVisible(d, 186, LightIsProjectionType(l));
  Dialog_SetControlVisible(d, 187, photons);
  Dialog_SetControlVisible(d, 194, type == kLightArea && !l->portSet);
  Dialog_SetControlVisible(d, 175, type == kLightArea);
  // Only the controls are set here; the shadow type stored in the light keeps its value.
  if (type == kLightArea) {
    LightSetPopup(d, 72, 1);
    if (auto* group = FWFindControl<FWBranchingControl>(d, 177)) group->SelectBranch(2);
  }
  LightDialogRefreshAreaEmission(d, l);
  const bool volumes = LightHasVolumeEffects(l);
  Dialog_SetControlVisible(d, 179, volumes);
  Dialog_SetControlVisible(d, 180, volumes);
}

// Picks the caption for the cone field, or hides the field. A spot light gets entry 1. Infinite
// and radial lights get entry 2 if they have shadows, projection maps or a photon cone. An area
// light needs the photon cone, so one with only shadows on gets entry 0.
void LightDialogRefreshConeCaption(DFWDialogLight* d, LightElement* l) {
  const std::int16_t type = l->type;
  const bool photonCone = l->photonMapSettings.TestFlag(PhotonMapSettings::kUseShadowCone) &&
                          l->photonMapSettings.IsOn();
  std::int16_t entry = 0;
  if (type == kLightSpot)
    entry = 1;
  else if ((type == kLightInfinite || type == kLightRadial) &&
           (l->flags[kLightShadowsOn] || LightHasProjectionMaps(l) || photonCone))
    entry = 2;
  else if (type == kLightArea && photonCone)
    entry = 2;
  Dialog_SetControlVisible(d, 27, entry != 0);
  if (entry == 0) return;
  FWDynamicString caption;
  GetIndStringToFWString(caption, kConeCaptions, entry);
  Dialog_SetControlText(d, 274, caption, nullptr);
}

// Makes new menus only when the number of smoke elements differs from the number they were built
// for, but sets both selections on every call.
void LightDialogRebuildSmokePopups(DFWDialogLight* d, LightElement* l) {
  const std::int32_t count = Element_CountOfKind(kKindSmoke);
  if (count != d->smokeCount) {
    d->smokeCount = count;
    for (std::int32_t id : {108, 123}) {
      auto* popup = FWFindControl<Popup>(d, id);
      if (!popup) continue;
      try {
        // Each popup gets its own menu. The unique_ptr frees a half-built one if an allocation
        // throws; release() gives it up only when it is complete.
        auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
        FWDynamicString none;
        GetIndStringToFWString(none, kSmokeTexts, 3);
        menu->AppendItem(new FWOpItem(none, 1, 0));
        // The "none" item has taken number 1, so the first smoke element gets 2.
        std::int32_t n = 1;
        for (Element* s = Element_FirstOfKind(kKindSmoke); s; s = Element_NextOfKind(s))
          menu->AppendItem(new FWOpItem(Element_NameString(s), ++n, 0));
        popup->SetMenu(menu.release(), true);
      } catch (const std::bad_alloc&) {
        // The old menu stays; the next turn tries again.
        d->smokeCount = -1;
      }
      Dialog_InvalidateControl(d, id);
    }
  }
  // Entry 0 is the "none" item, so an element's index is used as it is; the first smoke element
  // has to count as 1, in the order of the loop above.
  LightSetPopup(d, 108, l->glowSmoke ? Element_IndexInKind(l->glowSmoke) : 0);
  LightSetPopup(d, 123, l->fogSmoke ? Element_IndexInKind(l->fogSmoke) : 0);
}

void LightDialogFillObjectList(DFWDialogLight* d, LightElement* l) {
  auto* list = FWFindControl<ListBox>(d, 1174);
  if (!list) return;
  list->RemoveAllItems();
  const std::int32_t n = LightObjectList_Count(&l->objectList);
  // Entries count from 1, and each row carries its entry's index.
  for (std::int32_t i = 1; i <= n; ++i) {
    SelectionSet* set = LightObjectList_SelectionSetAt(&l->objectList, i);
    FWDynamicString name;
    // An entry without a set still gets a row, with an empty name, so that rows and entries stay
    // in step.
    if (set) NamedEntry_GetName(set, name);
    ListBoxItem* row = list->AddItem(name, i, nullptr);
    if (row) row->SetChecked(LightObjectList_FlagsAt(&l->objectList, i) & kObjectEntryActive);
  }
  list->Invalidate();
}
