/*
 * Shows one texture map at a time in a modeless dialog and keeps its controls in step with the map
 * record. The free functions at the end are the way in from the rest of the program, and those
 * that need the dialog do nothing when it does not exist. The current map, the reload request and
 * the popup base count live in function statics shared by the dialog and those functions.
 * SelectMap changes the current map, and UpdateControls then fills the pages from the record, with
 * animated values read from their channels. The image facts in info_ steer several panels, so they
 * are read before those panels are updated.
 */
#include "animator/materials/texture_ui/texture_dialog.h"

#include "animator/display/preview/dialog_preview.h"

#include <algorithm>
#include <new>

#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_names.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/materials/texture_ui/map_dialog_operations.h"
#include "animator/materials/texture_ui/texture_dialog_support.h"
#include "animator/media/vid_engine.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_input.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/op_menu.h"
#include "framework/view_containers.h"

using namespace MapChannels;
using namespace texture_dialog;

namespace {

constexpr std::int16_t kInfoTexts = 25501;
// The same multiply setting appears on several panels, so these popups are filled and set
// together. The first one supplies the item count that counts as the base.
constexpr std::int32_t kMultiplyPopups[] = {55, 59, 61, 64, 66, 70};

ModelessDialogHolder<DFWDialogTexture>& TheDialog() {
  static ModelessDialogHolder<DFWDialogTexture> dialog;
  return dialog;
}
// Returns a reference to the pointer, so callers assign through it. The map is borrowed: nothing
// here deletes it, and the pointer has to be cleared before the map goes away.
MapRecord*& TheMap() {
  static MapRecord* map = nullptr;
  return map;
}
// Starts out true and is turned off by TextureDialog_StopReferenceWarning for the rest of the run.
bool& WarnsReference() {
  static bool warns = true;
  return warns;
}
// A one-shot request: TextureDialog_RequestImageReload sets it and the next Refresh of the dialog
// uses it up.
bool& ReloadRequested() {
  static bool requested = false;
  return requested;
}
// The item count the multiply popups have from the layout; -1 until read.
std::int32_t& MultiplyBaseCount() {
  static std::int32_t count = -1;
  return count;
}

// Accepts null, and guards the casts from node to MapRecord in SelectMap.
bool IsMapRecord(const Atlas::ObjectNode* node) { return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap; }

bool NamesFile(const VideoImage::Vid_FileLocator& file) {
  return file.GetMode() != VideoImage::Vid_FileLocator::kEmpty;
}

// The viewer the scene closes when the map or its owner goes.
class Viewer : public SceneViewer {
 public:
  // The null check on the object matters for a map without an owner: its null owner would
  // otherwise match a null object.
  bool Shows(const Atlas::ObjectNode* object) override {
    MapRecord* m = TheMap();
    return m && object && (object == m || object == m->owner);
  }
  void Close() override { TextureDialog_Hide(); }
  void Refresh() override { TextureDialog_Refresh(); }
};
Viewer& TheViewer() {
  static Viewer viewer;
  return viewer;
}

}  // namespace

namespace texture_dialog {

void ShowControl(FWWindow* w, std::int32_t id, bool on) { Dialog_SetControlVisible(w, id, on); }
void Dim(FWWindow* w, std::int32_t id, bool dimmed) { Dialog_SetControlActive(w, id, !dimmed); }
// A missing control is passed over silently, so a wrong id shows up as a page that never changes.
void SetPage(FWWindow* w, std::int32_t id, std::int32_t page) {
  if (auto* g = FWFindControl<FWBranchingControl>(w, id)) g->SelectBranch(page);
}
void SetCheck(FWWindow* w, std::int32_t id, bool on) { FWSetCheckBoxValue(w, id, on, nullptr); }
void SetPopup(FWWindow* w, std::int32_t id, std::int32_t item) { FWSetPopupValue(w, id, item, nullptr); }
// The minimum can raise the number of decimals but not lower it: with 2 decimal places set and a
// minimum of 6 the field gets 6, and with a minimum of 0 it gets 2.
void SetNumber(FWWindow* w, std::int32_t id, double value, int minimumDecimals) {
  FWSetEditTextFloatDigits(w, id, value, std::max(FWGetDecimalPlaces(), minimumDecimals), nullptr);
}
void SetInteger(FWWindow* w, std::int32_t id, std::int32_t value) { FWSetEditTextLong(w, id, value, nullptr); }

// The field's value is passed by copy and comes back as it was unless the channel writes over it,
// so the record itself is not changed by showing an animated value.
double Current(const MapRecord& m, std::int32_t id, double field) {
  MapChannelScalar(m, id, MapTime(), &field);
  return field;
}
// Slots count from 1, so slot 1 reads the first parameter and the first projection channel. Slot 0
// would index before the arrays.
double Size(const MapRecord& m, int slot) {
  return Current(m, m.projectionChannels[slot - 1], m.params.doubles[slot - 1]);
}
// The stored offset is the starting point. A channel for the whole vector wins outright; failing
// that, each axis is looked up in its own channel and keeps the stored value if it has none.
void CurrentOffset(const MapRecord& m, double out[3]) {
  std::copy(m.offset, m.offset + 3, out);
  if (MapChannelVector(m, m.placementChannels[kOffset], MapTime(), out)) return;
  for (int i = 0; i < 3; ++i) out[i] = Current(m, m.placementChannels[kOffsetX + i], m.offset[i]);
}
// True when each axis has its own channel and no channel drives the whole vector. Two axis
// channels out of three are not enough.
bool HasThreePositionChannels(const MapRecord& m) {
  return !m.placementChannels[kOffset] && m.placementChannels[kOffsetX] && m.placementChannels[kOffsetY] &&
         m.placementChannels[kOffsetZ];
}
bool IsShaderMap(const MapRecord& m) { return m.projection == kProjectionShaderMap; }
bool HasTypePanel(const MapRecord& m) { return MapIsOwnerSpecial(&m, m.owner); }
bool IsRotatedFlat(const MapRecord& m) { return m.projection == 1 && m.mapType >= 21 && m.mapType <= 23; }
std::int16_t OwnerKind(const MapRecord& m) {
  return m.owner ? std::int16_t(Atlas::ObjectNodeKind(m.owner)) : std::int16_t(0);
}
void PostDialogRefresh(std::initializer_list<std::int32_t> dialogs) {
  for (std::int32_t id : dialogs) Element_PostChange(kChangeRefreshDialogItems, ChangeNumber(id), 0x7ffff0ff);
}

}  // namespace texture_dialog

// The map is let go through SelectMap, which settles a pending edit first. The result is false
// whatever the base class answers.
bool DFWDialogTexture::CanClose() {
  SelectMap(nullptr);
  TWDialog::CanClose();
  return false;
}

// An unset use counts as 3. When the image is known to have no alpha, 2 and 3 become 1, so an
// unset use on such an image ends as 1. The record is not altered, and the stored choice returns
// with an image that has alpha.
std::int16_t DFWDialogTexture::EffectiveChannelUse(const MapRecord& m) const {
  std::int16_t use = m.channelUse == 0 ? std::int16_t(3) : m.channelUse;
  if (info_.valid && info_.alphaDepth == 0 && (use == 2 || use == 3)) use = 1;
  return use;
}

// Takes null to clear the selection, a map to select it, or an element. For an element it looks
// for the map that best matches the one shown before, and does nothing if none was shown. A node
// that is not a map is cast to Element unchecked, so callers must pass nothing else.
void DFWDialogTexture::SelectMap(Atlas::ObjectNode* node) {
  MapRecord* old = TheMap();
  // This has to come before the current map changes, so that a pending edit is settled while the
  // map it was typed for is still current.
  FlushPendingControl();
  if (!node) {
    TheMap() = nullptr;
  } else if (IsMapRecord(node)) {
    TheMap() = static_cast<MapRecord*>(node);
  } else if (old) {
    MapRecord* found = nullptr;
    Atlas::ObjectNode* maps = Element_GetTextureMaps(static_cast<Element*>(node));
    // The first pass wants a map of the same type as the old one.
    for (Atlas::ObjectNode* n = maps; n && !found; n = Atlas::ObjectNodeNext(n))
      if (IsMapRecord(n) && static_cast<MapRecord*>(n)->mapType == old->mapType) found = static_cast<MapRecord*>(n);
    // The second pass runs only if the first found nothing, and settles for the first map that can
    // carry an image. If that fails too, the old map stays selected.
    for (Atlas::ObjectNode* n = maps; n && !found; n = Atlas::ObjectNodeNext(n))
      if (IsMapRecord(n) && MapCanCarryImage(*static_cast<MapRecord*>(n))) found = static_cast<MapRecord*>(n);
    if (found) TheMap() = found;
  }
  if (TheMap() != old) {
    MapRecord* now = TheMap();
    // Gaining a first map or losing the last one counts as a change of owner. Otherwise the two
    // owners are compared, which reads the old map, so it must still be alive at this point.
    const bool ownerChanged = !now ? old != nullptr : !old || now->owner != old->owner;
    // The old image's facts are dropped at once. Kept, its alpha depth could change the channel
    // use shown for the new map.
    info_ = TextureImageInfo();
    UpdateHdrControls(false);
    MapChanged(now, ownerChanged);
    UpdateAlphaModeItems();
  }
  // The tool is reset even when the same map is selected again.
  toolMode_ = 1;
}

void DFWDialogTexture::OpenForMap(MapRecord* map) {
  if (!map) return;
  // Taken before the window is shown at the end, since a hidden dialog is filled in every case.
  const bool wasVisible = IsVisible();
  SelectMap(map);
  // A dialog already open skips the refill while show-in-editor changes are suppressed. It still
  // comes to the front, and the change is still posted.
  if (!wasVisible || !Element_IsChangeSuppressed(kChangeShowInEditor)) {
    TextureDialog_UpdateTitle();
    UpdateControls();
    RebindPreview();
    // A map shown afresh brings its image onto the preview.
    DialogDrawEngine3D* preview = PreviewEngine();
    if (preview && !preview->GetTexel()) {
      ReloadPreviewTexture();
      UpdatePreviewTexel();
    }
  }
  TWDialog::Show();
  BringToFront();
  Element_PostChange(kChangeShowInEditor, map, 0x7ffff0ff);
}

void DFWDialogTexture::Refresh() {
  UpdateControls();
  if (ReloadRequested()) {
    // Cleared before the reload starts, so a request made while reloading is kept for the next
    // refresh instead of being lost.
    ReloadRequested() = false;
    ShowPreviewImage(TheMap());
    ReloadPreviewTexture();
  } else {
    RefreshPreviewTexture();
  }
  UpdatePreviewTexel();
}

void DFWDialogTexture::ShowRotation() {
  MapRecord* m = TheMap();
  if (!m) return;
  for (int i = 0; i < 3; ++i) SetNumber(this, 2 + i, Current(*m, m->placementChannels[kRotationX + i], m->rotation[i]));
}

// Refills the whole dialog from the current map. The order matters in places: the image facts must
// be read before the channel and advanced panels, which decide what to show by them.
void DFWDialogTexture::UpdateControls() {
  MapRecord* m = TheMap();
  if (!m) return;
  UpdateCropFrame();
  // Bit 22 of the flags overrides the stored target with choice 9.
  SetRadio(this, 126, (m->mapFlags >> 22 & 1u) ? 9 : m->alignTarget);
  const bool noAlignment = (m->role == 1 || m->role == 2 || m->role == 4) && m->projection == 6;
  ShowControl(this, 126, !noAlignment);
  ShowControl(this, 134, !noAlignment);
  SetPage(this, 1, noAlignment || m->alignment != 0 ? 1 : 0);

  double position[3];
  CurrentOffset(*m, position);
  for (int i = 0; i < 3; ++i) SetNumber(this, 5 + i, position[i]);
  SetPopup(this, 8, HasThreePositionChannels(*m) ? 1 : 0);
  ShowRotation();
  UpdateReferencePopup();

  const bool shared = (m->mapType == 11 && OwnerKind(*m) == kKindWorld) || (m->mapType >= 18 && m->mapType <= 22);
  // Bit 15 is ignored for maps that are not offered the shared setting, so a leftover bit does not
  // tick the hidden box.
  const bool sharedOn = shared && (m->mapFlags >> 15 & 1u);
  ShowControl(this, 87, shared);
  SetCheck(this, 87, sharedOn);
  ShowControl(this, 133, sharedOn);

  const bool reflection = m->role == 2;
  // The projection choice has three states: no popup at all on page 0, the reflection list on page
  // 2, and the general list on page 1. Each list has its own popup, 10 and 9, set from the same
  // index.
  if ((reflection && (m->projection == 4 || m->projection == 5 || m->projection == 6 ||
                      m->projection == kProjectionShaderMap)) ||
      m->role == 3 || m->projection == 6 || m->projection == kProjectionShaderMap) {
    ShowControl(this, 9, false);
    SetPage(this, 93, 0);
  } else if (reflection) {
    ShowControl(this, 9, true);
    SetPage(this, 93, 2);
    SetPopup(this, 10, ProjectionPopupIndex(m->projection));
  } else {
    ShowControl(this, 9, true);
    SetPage(this, 93, 1);
    SetPopup(this, 9, ProjectionPopupIndex(m->projection));
  }
  UpdateSizeControls();
  // Fills info_ and must stay ahead of the channel and advanced controls below, which read its
  // alpha depth, pixel depth and valid flag.
  ReadImageInfo();
  SetPopup(this, 12, m->repeatH);
  SetPopup(this, 11, m->repeatV);
  if (!IsShaderMap(*m)) {
    // The box shows the opposite of bit 8: a clear bit is a ticked box.
    SetCheck(this, 73, !(m->mapFlags >> 8 & 1u));
    // Either of two option bits ticks this box and the next, so a tick does not tell which of the
    // pair is set.
    SetCheck(this, 51, (m->options >> 11 & 1u) || (m->options >> 6 & 1u));
    SetCheck(this, 52, (m->options >> 5 & 1u) || (m->options >> 12 & 1u));
    SetCheck(this, 49, m->options >> 13 & 1u);
    SetCheck(this, 50, m->mapFlags & 1u);
    SetNumber(this, 46, Current(*m, m->parameterChannels[kMmapValue], m->mmapValue));
    SetInteger(this, 47, m->mmapCount);
  }
  for (int i = 0; i < 3; ++i) SetNumber(this, 74 + i, Current(*m, m->parameterChannels[kFalloffX + i], m->falloff[i]));
  // An animated opacity is shown from its channel; the record keeps its own.
  const double opacity = Current(*m, m->parameterChannels[kOpacity], m->opacity);
  SetNumber(this, 48, opacity);
  Dialog_SetSliderRange(this, 128, opacity, 0, 1, false);
  UpdateChannelControls();
  if (m->role == 1 || m->role == 2) {
    if (m->projection != 4 && m->projection != 5) {
      ShowControl(this, 44, true);
      SetInteger(this, 44, ShownStartFrame(*m));
    } else {
      ShowControl(this, 44, false);
    }
  }
  SetCheck(this, 78, m->mapFlags >> 10 & 1u);
  const double bump = Current(*m, m->parameterChannels[kBumpScale], m->bumpScale);
  const double displace = Current(*m, m->parameterChannels[kDisplaceScale], m->displaceScale);
  // Bump and displacement each have two fields on different panels, and both copies are set so
  // that they agree whichever is showing.
  SetNumber(this, 77, bump);
  SetNumber(this, 82, bump);
  SetNumber(this, 79, displace);
  SetNumber(this, 83, displace);
  SetNumber(this, 80, Current(*m, m->parameterChannels[kDisplaceOffset], m->displaceOffset));
  SetNumber(this, 81, m->parameterChannels[kDisplaceScale] ? displace : m->colorScale);
  SetCheck(this, 85, m->params.truths[0] != 0);
  SetCheck(this, 86, m->params.truths[1] != 0);
  SetInteger(this, 84, m->params.words[0]);
  UpdateAdvancedControls();
  UpdateDimming();
  InvalidateRect(nullptr);
}

// Picks the page of size fields by role, projection and alignment, and fills it. Page 0 remains
// when no branch applies, for instance for projection 1 with an alignment set.
void DFWDialogTexture::UpdateSizeControls() {
  MapRecord* m = TheMap();
  if (!m) return;
  const bool unaligned = m->alignment == 0;
  std::int32_t page = 0;
  // Fills three fields with consecutive ids from slots 1 to 3, so sizes(13, 6) sets 13, 14 and 15
  // with at least six decimals.
  auto sizes = [&](std::int32_t first, int decimals) {
    for (int i = 0; i < 3; ++i) SetNumber(this, first + i, Size(*m, i + 1), decimals);
  };
  if (m->role == 3) {
    page = 0;
  } else if (m->projection == 1 && unaligned) {
    sizes(13, 6);
    SetPopup(this, 17, MapRecordFitPopupIndex(m));
    page = 1;
  } else if (m->projection == 2) {
    sizes(18, 0);
    // Unlike the flat page, this one and the next stay up when the map is aligned; only the field
    // for the first size is hidden.
    ShowControl(this, 18, unaligned);
    page = 2;
  } else if (m->projection == 3) {
    // The ids do not follow the slots here: the first size sits in 24, while slots 2 to 4 go to 21
    // to 23.
    SetNumber(this, 24, Size(*m, 1));
    SetNumber(this, 21, Size(*m, 2));
    SetNumber(this, 22, Size(*m, 3));
    SetNumber(this, 23, Size(*m, 4));
    ShowControl(this, 24, unaligned);
    page = 3;
  } else if (m->projection == 4 && m->role == 2) {
    // A reflection with projection 4 shows the width of its crop instead of sizes. This test has
    // to stand before the general one for projection 4, which would take such a map when it is
    // unaligned.
    SetInteger(this, 29, m->cropRect.right - m->cropRect.left);
    page = 5;
  } else if ((m->projection == 4 || m->projection == 1001) && unaligned) {
    sizes(25, 6);
    page = 4;
  } else if (m->projection == kProjectionShaderMap && unaligned) {
    sizes(30, 0);
    page = 6;
  } else if (m->projection >= 7 && m->projection <= 9) {
    SetNumber(this, 34, Size(*m, 1));
    page = 7;
  }
  SetPage(this, 94, page);
  if (auto* lock = FWFindControl<Popup>(this, 16))
    if (FWOpMenu* menu = lock->GetMenu())
      if (FWUserOp* first = menu->GetItem(0)) {
        // The first lock item names the axes it ties together, three for projection 4 and two
        // otherwise. It is selected again only if it was already selected, so the user's choice
        // does not move.
        first->SetText(FWStr<255>(m->projection == 4 ? "XYZ" : "XY"));
        if (lock->GetSelectedItem() == 0) lock->SelectItem(0);
      }
  for (std::int32_t id : {16, 28, 33}) SetPopup(this, id, m->mapFlags >> 14 & 1u);
}

// Gathers the facts of the map's image into info_ and shows them. The colour image is preferred,
// and the alpha file stands in when the first is unnamed or does not exist.
void DFWDialogTexture::ReadImageInfo() {
  MapRecord* m = TheMap();
  if (!m) return;
  VideoImage::Vid_FileLocator* file = nullptr;
  if (NamesFile(m->imageFile) && m->imageFile.Exists()) file = &m->imageFile;
  else if (NamesFile(m->alphaFile) && m->alphaFile.Exists()) file = &m->alphaFile;
  // Reset before the file is tried, so a missing or unreadable file leaves valid false and takes
  // the zero texts below.
  info_ = TextureImageInfo();
  if (file) {
    FWRect bounds;
    FWPoint size;
    std::int16_t depth = 0, alpha = 0;
    std::int32_t frames = 0;
    VideoImage::DepthDescription description;
    if (VideoImage::Vid_GetFileInfo(*file, &bounds, &size, &depth, &alpha, &frames, &description)) {
      info_.valid = true;
      info_.rect = bounds;
      info_.height = std::int16_t(size.v);
      info_.width = std::int16_t(size.h);
      info_.depth = depth;
      info_.alphaDepth = alpha;
      info_.frameCount = frames;
      info_.format = description.total;
    }
  }
  if (info_.valid) {
    ShowImageInfo(*m);
    // Only a high-dynamic-range image has HDR settings to edit; the flag is
    // the running program's, never saved.
    std::unique_ptr<VideoImage::Vid_Input> input = file->OpenInput();
    // The file pointer cannot be null here, because valid is set only after a file was found. An
    // input that fails to open counts as not high range.
    m->hdr.highRange = input && input->IsDynamic();
    if (!IsShaderMap(*m)) UpdateHdrControls(m->hdr.highRange != 0);
  } else {
    ShowControl(this, 98, false);
    Dim(this, 95, true);
    FWDynamicString text;
    GetIndStringToFWString(text, kInfoTexts, 1);
    text.SubstituteParam(FWStr<255>("0"), 0);
    text.SubstituteParam(FWStr<255>("0"), 1);
    Dialog_SetControlText(this, 135, text, nullptr);
    GetIndStringToFWString(text, kInfoTexts, 2);
    text.SubstituteParam(FWStr<255>("0"), 0);
    Dialog_SetControlText(this, 136, text, nullptr);
    GetIndStringToFWString(text, kInfoTexts, 4);
    text.SubstituteParam(FWStr<255>("0"), 0);
    Dialog_SetControlText(this, 137, text, nullptr);
  }
  // The crop is shown whenever an image is named, even if its file could not be read. A map with
  // just an alpha file leaves these fields alone.
  if (NamesFile(m->imageFile)) {
    SetInteger(this, 35, m->cropRect.left);
    SetInteger(this, 36, m->cropRect.right);
    SetInteger(this, 37, m->cropRect.top);
    SetInteger(this, 38, m->cropRect.bottom);
  }
}

void DFWDialogTexture::ShowImageInfo(MapRecord& m) {
  FWDynamicString text;
  GetIndStringToFWString(text, kInfoTexts, 1);
  text.SubstituteParam(Decimal(info_.width), 0);
  text.SubstituteParam(Decimal(info_.height), 1);
  Dialog_SetControlText(this, 135, text, nullptr);
  GetIndStringToFWString(text, kInfoTexts, 2);
  text.SubstituteParam(info_.format, 0);
  Dialog_SetControlText(this, 136, text, nullptr);
  // The text depends on whether there are several frames: a count of 1 takes string 3, a count of
  // 24 takes string 4.
  GetIndStringToFWString(text, kInfoTexts, info_.frameCount > 1 ? 4 : 3);
  text.SubstituteParam(Decimal(info_.frameCount), 0);
  Dialog_SetControlText(this, 137, text, nullptr);
  Dim(this, 95, false);
  // Called from here because its controls depend on the pixel depth that was just read.
  UpdateBumpControls();
  if (info_.frameCount > 1) {
    SetPopup(this, 40, m.sequence.last);
    SetInteger(this, 41, m.sequence.words[0]);
    SetInteger(this, 42, m.sequence.words[1]);
    SetNumber(this, 43, m.sequence.rate);
    SetPopup(this, 39, m.frameFromChannel);
    // The frame may come from a channel as a fraction; the cast drops it, so 12.7 shows as 12.
    SetInteger(this, 45, std::int32_t(Current(m, m.frameChannel, m.channelFrame)));
    SetPage(this, 117, m.frameFromChannel ? 1 : 0);
    ShowControl(this, 98, true);
  } else {
    ShowControl(this, 98, false);
  }
  // The frame count is the dialog's to know; the record keeps the count
  // the user or the file reader gave it.
}

// Popup items count from 0 and uses from 1. Use 3 selects item 2 and page 0, while uses 1 and 2
// select items 0 and 1 and pages 1 and 2.
void DFWDialogTexture::ShowChannelUse(const MapRecord& m, std::int32_t group) {
  const std::int16_t use = EffectiveChannelUse(m);
  SetPopup(this, 72, use - 1);
  SetPage(this, group, use == 3 ? 0 : use);
}

void DFWDialogTexture::UpdateChannelControls() {
  MapRecord* m = TheMap();
  if (!m) return;
  if (m->role == 4) {
    ShowControl(this, 72, false);
    SetPage(this, 100, 3);
  } else {
    ShowControl(this, 72, !IsShaderMap(*m));
    // With an image known to have no alpha there is nothing to choose. Without a valid image the
    // popup stays, since the alpha is unknown.
    if (info_.valid && info_.alphaDepth == 0) ShowControl(this, 72, false);
    if (IsShaderMap(*m)) {
      SetPage(this, 100, 2);
    } else if (HasTypePanel(*m)) {
      SetPage(this, 100, 1);
      if (m->mapType == 1 && (m->mapFlags >> 10 & 1u)) ShowControl(this, 72, false);
      ShowChannelUse(*m, 102);
    } else {
      SetPage(this, 100, 0);
      ShowChannelUse(*m, 101);
    }
    const bool edgesShown = !(m->mapFlags >> 16 & 1u) && !(HasTypePanel(*m) && !IsShaderMap(*m));
    for (std::int32_t id : {64, 66, 70}) ShowControl(this, id, edgesShown);
  }
  SetRadio(this, 129, m->mapFlags >> 5 & 1u);
  SetRadio(this, 130, m->mapFlags >> 5 & 1u);
  // The same option has a box on several panels, and all copies are set so that changing the page
  // never shows a stale one.
  for (std::int32_t id : {56, 60, 62, 67, 69}) SetCheck(this, id, m->options >> 1 & 1u);
  for (std::int32_t id : {54, 58}) SetCheck(this, id, m->mapFlags >> 4 & 1u);
  // The extra items must be in place before the multiply level is set below, as the level may
  // refer to one of them.
  UpdateAlphaModeItems();
  for (std::int32_t id : kMultiplyPopups) SetPopup(this, id, m->multiplyLevel);
  for (std::int32_t id : {53, 57, 63, 65, 68, 71}) SetCheck(this, id, m->options >> 7 & 1u);
}

// Adds two alpha choices to the multiply popups for map types 21 to 23 and takes them away for
// other types or when there is no map. Removal works from the last item back to the base count.
void DFWDialogTexture::UpdateAlphaModeItems() {
  MapRecord* m = TheMap();
  auto* first = FWFindControl<Popup>(this, kMultiplyPopups[0]);
  if (!first) return;
  // Read once, before anything has been appended. A count taken later could include the extra
  // items, and they would then never be removed.
  if (MultiplyBaseCount() < 0) MultiplyBaseCount() = first->GetItemCount();
  const std::int32_t base = MultiplyBaseCount();
  const bool frameType = m && m->mapType >= 21 && m->mapType <= 23;
  for (std::int32_t id : kMultiplyPopups) {
    auto* popup = FWFindControl<Popup>(this, id);
    FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
    if (!menu) continue;
    // The count check keeps a second call from adding the items twice.
    if (frameType && popup->GetItemCount() <= base) {
      menu->AppendItem(new FWOpItem(FWStr<255>("-"), 0, kOpSeparator));
      // The number given to an item is its place counted from 1. With a base of 4 the separator is
      // fifth, this item is 6 and the next is 7.
      menu->AppendItem(new FWOpItem(FWStr<255>("Alpha Sum"), base + 2, 0));
      menu->AppendItem(new FWOpItem(FWStr<255>("Alpha Layer"), base + 3, 0));
    } else if (!frameType) {
      while (popup->GetItemCount() > base) menu->DeleteItem(popup->GetItemCount() - 1);
    }
  }
}

void DFWDialogTexture::UpdateAdvancedControls() {
  MapRecord* m = TheMap();
  if (!m || !(info_.valid || IsShaderMap(*m))) {
    // With neither a readable image nor a shader map there is nothing to set, so the whole group
    // is hidden.
    ShowControl(this, 103, false);
    return;
  }
  const bool noBox = m->mapType == 0 || m->mapType == 11 || (m->mapType >= 18 && m->mapType <= 23);
  ShowControl(this, 124, !noBox);
  const std::uint32_t f = m->mapFlags;
  // Two flag bits form one item number: bit 16 counts 1 and bit 17 counts 2, so bit 17 alone
  // selects item 2. Popup 90 does the same with bits 19 and 20.
  SetPopup(this, 88, std::int32_t((f >> 16 & 1u) + 2 * (f >> 17 & 1u)));
  SetPopup(this, 89, std::int32_t(f >> 18 & 1u));
  SetPopup(this, 90, std::int32_t((f >> 19 & 1u) + 2 * (f >> 20 & 1u)));
  SetCheck(this, 91, f >> 21 & 1u);
  UpdateEdgeModeControls();
  ShowControl(this, 103, true);
  if (IsShaderMap(*m)) {
    SetPage(this, 103, 3);
    ShowControl(this, 123, false);
    PlaceAdvancedBox(false);
    UpdateHdrControls(false);
    Dim(this, 131, !IsClassicShaderMap(*m));
    return;
  }
  if (m->mapType == 1) {
    SetPage(this, 103, 1);
    UpdateBumpControls();
  } else {
    SetPage(this, 103, m->mapType == 2 ? 2 : 0);
  }
  if (m->projection == 6) {
    PlaceAdvancedBox(true);
    UpdateOptionControls();
    return;
  }
  PlaceAdvancedBox(false);
}

void DFWDialogTexture::UpdateEdgeModeControls() {
  MapRecord* m = TheMap();
  if (!m) return;
  const std::uint32_t s = (m->mapFlags >> 16 & 1u) + 2 * (m->mapFlags >> 17 & 1u);
  // These three controls are usable only in mode 2, that is with bit 17 set and bit 16 clear.
  for (std::int32_t id : {89, 90, 91}) Dim(this, id, s != 2);
  for (std::int32_t id : {64, 66, 70}) ShowControl(this, id, s != 1);
  Element_PostChange(kChangeRefreshDialogItems, ChangeNumber(410), 0x7ffff0ff);
}

// Both controls hang on the first truth value, the one shown in check box 85.
void DFWDialogTexture::UpdateOptionControls() {
  MapRecord* m = TheMap();
  if (!m) return;
  Dim(this, 84, m->params.truths[0] == 0);
  Dim(this, 86, m->params.truths[0] == 0);
}

void DFWDialogTexture::UpdateBumpControls() {
  MapRecord* m = TheMap();
  if (!m) return;
  const bool deep = info_.depth >= 24;
  ShowControl(this, 78, deep);
  const double bump = Current(*m, m->parameterChannels[kBumpScale], m->bumpScale);
  // Displacement is dimmed when the bump is zero, and also when bit 10 is set on an image of 24
  // bits or more. On a shallower image the box for bit 10 is hidden and the bit is ignored.
  const bool dim = bump == 0 || (deep && (m->mapFlags >> 10 & 1u));
  Dim(this, 79, dim);
  Dim(this, 80, dim);
}

// Works without a current map, unlike its neighbours, because SelectMap calls it after clearing
// the selection. The boxes are then unticked.
void DFWDialogTexture::UpdateHdrControls(bool hdrImage) {
  MapRecord* m = TheMap();
  ShowControl(this, 132, hdrImage);
  for (std::int32_t id : {53, 57, 63, 65, 68, 71}) {
    Dim(this, id, hdrImage);
    SetCheck(this, id, !hdrImage && m && (m->options >> 7 & 1u));
  }
}

void DFWDialogTexture::UpdateReferencePopup() {
  MapRecord* m = TheMap();
  bool second = false;
  const bool offered = MapRecordHasReferenceChoice(m, &second);
  ShowControl(this, 92, offered);
  auto* popup = FWFindControl<Popup>(this, 92);
  if (!offered || !popup) return;
  // The item is what the popup displays and the mark is the ticked choice. Bit 1 is tested before
  // bit 9 and wins if both are set. With neither set an item is still displayed, but the mark
  // stays 0.
  std::int32_t item = 0, mark = 0;
  if (m->mapFlags >> 1 & 1u) item = mark = 2;
  else if (m->mapFlags >> 9 & 1u) item = mark = 1;
  else item = second ? 0 : 1;
  popup->SelectItem(item);
  popup->CheckItem(mark);
}

void DFWDialogTexture::UpdateDimming() {
  MapRecord* m = TheMap();
  if (!m) return;
  const std::int16_t p = m->projection;
  // A reflection takes an offset only with projection 1 or lower; for higher ones the three
  // position fields are dimmed.
  for (std::int32_t id : {5, 6, 7}) Dim(this, id, m->role == 2 && p > 1);
  for (std::int32_t id : {2, 3, 4}) Dim(this, id, IsRotatedFlat(*m));
  Dim(this, 23, m->role == 2);
  const bool noCrop = (p >= 7 && p <= 9) || p == kProjectionShaderMap;
  for (std::int32_t id : {35, 36, 37, 38, 11, 12}) Dim(this, id, noCrop);
  ShowControl(this, 17, IsRotatedFlat(*m));
  const bool shader = IsShaderMap(*m);
  for (std::int32_t id : {73, 52, 46, 47}) Dim(this, id, shader);
  ShowControl(this, 46, !shader);
  ShowControl(this, 47, !shader);
  for (std::int32_t id : {49, 51}) Dim(this, id, shader || m->role == 2);
  for (std::int32_t id : {74, 75, 76}) Dim(this, id, m->role == 2);
  ShowControl(this, 50, p == 4);
  ForceFrontViewKind();
}

// Writes a value that a channel has just changed into its fields, without refilling the dialog.
// Values for another map, or for a hidden dialog, are dropped. Roles 1 and 3 read three numbers
// from v, the others one.
void DFWDialogTexture::ShowChannelValue(MapRecord* map, std::int32_t role, const double* v) {
  MapRecord* m = TheMap();
  if (!IsVisible() || !m || map != m || !v) return;
  if (role == 1) {
    for (int i = 0; i < 3; ++i) SetNumber(this, 5 + i, v[i]);
    return;
  }
  if (role == 3) {
    for (int i = 0; i < 3; ++i) SetNumber(this, 2 + i, v[i]);
    return;
  }
  if (role >= 20 && role <= 22) {
    // Roles 20 to 22 are the single rotation axes, so role 21 goes to control 3.
    SetNumber(this, 2 + role - 20, v[0]);
    return;
  }
  if (role < 30 || role > 32) return;
  // Roles 30 to 32 are the sizes. Their fields depend on the page in use, so the tests follow
  // UpdateSizeControls: role 31 on an unaligned map of projection 1 goes to control 14.
  const int k = role - 30;
  const bool unaligned = m->alignment == 0;
  if (m->projection == 1 && unaligned) SetNumber(this, 13 + k, v[0], 6);
  else if (m->projection == 2) SetNumber(this, (std::int32_t[]){19, 20, 20}[k], v[0]);
  else if (m->projection == 3) SetNumber(this, (std::int32_t[]){21, 22, 24}[k], v[0]);
  else if (m->projection == 4 && m->role != 2 && unaligned) SetNumber(this, 25 + k, v[0], 6);
  else if (m->projection == kProjectionShaderMap && unaligned) SetNumber(this, 30 + k, v[0]);
}

// The viewer is registered only if the dialog was really made, yet the result is true either way,
// so callers cannot learn from it whether a dialog exists.
bool TextureDialog_Create() {
  TheMap() = nullptr;
  TheDialog().Create();
  if (TheDialog()) SceneViewer_Register(kViewerTextureDialog, &TheViewer());
  return true;
}

void TextureDialog_Close() {
  // The scene must drop the viewer before the dialog is destroyed, so that it cannot call into a
  // window that is gone.
  if (TheDialog()) SceneViewer_Register(kViewerTextureDialog, nullptr);
  TheDialog().Destroy();
  TheMap() = nullptr;
  // Back to unread, so that the next dialog's popups are counted afresh.
  MultiplyBaseCount() = -1;
}

DFWDialogTexture* TextureDialog() { return TheDialog(); }
MapRecord* TextureDialog_CurrentMap() { return TheMap(); }

void TextureDialog_OpenForMap(MapRecord* map) {
  if (DFWDialogTexture* d = TheDialog()) d->OpenForMap(map);
}

void TextureDialog_SelectMap(Atlas::ObjectNode* mapOrElement) {
  if (DFWDialogTexture* d = TheDialog()) d->SelectMap(mapOrElement);
}

void TextureDialog_Refresh() {
  DFWDialogTexture* d = TheDialog();
  // A hidden dialog is not refreshed, so a reload request made meanwhile waits until it is visible
  // again.
  if (d && d->IsVisible()) d->Refresh();
}

void TextureDialog_Hide() {
  DFWDialogTexture* d = TheDialog();
  if (!d) return;
  d->Hide();
  d->SelectMap(nullptr);
}

void TextureDialog_UpdateTitle() {
  DFWDialogTexture* d = TheDialog();
  if (!d || !TheMap()) return;
  FWDynamicString title;
  MapRecordDescribe(title, TheMap());
  d->SetTitle(title, true);
}

void TextureDialog_ChannelChanged(MapRecord* map, std::int32_t role, const double* values) {
  if (DFWDialogTexture* d = TheDialog()) d->ShowChannelValue(map, role, values);
}

bool TextureDialog_IsCurrentMap(const Atlas::ObjectNode* object) { return object && object == TheMap(); }

// With no map shown, a null element counts as the current one. Otherwise the map's owner decides,
// and null matches a map without an owner.
bool TextureDialog_IsCurrentElement(const Element* element) {
  if (!TheMap()) return element == nullptr;
  return element == TheMap()->owner;
}

// Drops the pointer without settling edits or announcing a change, so the old map is not touched.
// SelectMap(nullptr) does both and needs the old map to be alive.
void TextureDialog_ForgetMap() { TheMap() = nullptr; }

void TextureDialog_RequestImageReload() { ReloadRequested() = true; }

bool TextureDialog_ShowsReferenceWarning() { return WarnsReference(); }
void TextureDialog_StopReferenceWarning() { WarnsReference() = false; }
