// The texture dialog's edits: number fields when their entry completes,
// and popups, check boxes, radio sets, the slider and buttons when used.
// Each edit is one undo step; an animated value is written through its
// channel (which records its own undo) and its field is left alone.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/custom_channels.h"
#include "animator/channels/element_channels.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/materials/gi_dialog_services.h"
#include "animator/materials/maps/map_hdr_settings.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/shader_settings.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/texture_ui/custom_bounds_dialog.h"
#include "animator/materials/texture_ui/map_dialog_operations.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/materials/texture_ui/texture_dialog_support.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_engine.h"
#include "animator/media/vid_file_info.h"
#include "animator/palettes/modifier_key_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/map_region.h"
#include "animator/scene/region_box.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/views/tw_window_view.h"
#include "base/bit_fields.h"
#include "base/number_format.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/dialogs.h"
#include "framework/view_manager.h"

using namespace MapChannels;
using namespace texture_dialog;

namespace {

constexpr std::int16_t kFieldNames = 25105, kQuestions = 25103, kShaderAsImage = 18, kUnreadableImage = 46;
constexpr std::int32_t kReferenceWarning = 3014;
// Code 33 with no object: a map took a new image file.
constexpr std::int32_t kChangeNewImage = 33;
constexpr std::int16_t kProjectionFailed = 44;
// Passed as the last argument of Channel_SetValue wherever an edit goes to a channel; a few calls
// below write the literal 0, which is the same value.
constexpr std::int32_t kKeyByTimeMode = 0;
constexpr std::uint32_t kModifierF1 = 1u << 3;
constexpr std::uint32_t kRedrawMask = 0x7fffff00, kDialogMask = 0x7ffff0ff;
// Bits of mapFlags. With the size lock on, an edit of one size is copied to its neighbours; the
// own-bounds bit makes the alignment radio set show 9 and is cleared when a stock alignment is
// picked.
constexpr int kSizeLockBit = 14, kOwnBoundsBit = 22;
// The map channels' group, selection and folder name, and the position's name.
constexpr std::int16_t kMapChannelGroup = 100, kMapChannelSelection = 1, kMapsFolderName = 162;
constexpr std::int16_t kPositionName = 16;

// Codes for MapRecordUndoField, saying which field is recorded before it is overwritten. Not all
// codes are listed here: rotations are computed as 30 + 10 * axis, sizes as 200 or 380 + 10 *
// component, and the projection parameters take theirs from a table in TextField.
enum : std::int32_t {
  kUndoOffset = 20,
  kUndoOptions = 60,
  kUndoChannelUse = 80,
  kUndoMmapValue = 110,
  kUndoFalloff = 120,
  kUndoOpacity = 130,
  kUndoMmapCount = 140,
  kUndoBumpScale = 150,
  kUndoCrop = 170,
  kUndoMapFlags = 300,
  kUndoMultiply = 320,
  kUndoSequence = 340,
  kUndoRepeatH = 360,
  kUndoRepeatV = 370,
  kUndoAlignTarget = 420,
  kUndoRenderSwitch = 430,
  kUndoRenderSecond = 440,
  kUndoPixelSize = 450,
  kUndoStartFrame = 460,
  kUndoFrameSource = 470,
  kUndoChannelFrame = 480,
  kUndoDisplaceScale = 520,
  kUndoColorScale = 530,
  kUndoDisplaceOffset = 540,
};

// Gives 0 for null or for a handler that is not a view; Control has no case 0, so such a handler
// changes nothing there.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// Null means "not animated" to the callers, which then write the plain field. An id of 0 or a map
// without an owner gives null without a lookup.
Channel* MapChannel(const MapRecord& m, std::int32_t id) {
  return id && m.owner ? Channel_FindById(Element_GetChannels(m.owner), id) : nullptr;
}

FWDynamicString FieldName(std::int16_t item) {
  FWDynamicString name;
  GetIndStringToFWString(name, kFieldNames, item);
  return name;
}

// The field's old value recorded under its code, then the new one.
template <class Field, class Value>
void Put(MapRecord& m, std::int32_t code, Field& field, Value value) {
  // The record must come before the assignment, or undo would bring back the new value. The caller
  // has to have a step open.
  MapRecordUndoField(&m, code);
  // The conversion to the field's own type happens here, so a popup index may go into a 16-bit
  // field and a double into a float.
  field = Field(value);
}

// Through the channel when animated, else the field with its undo.
void PutValue(MapRecord& m, std::int32_t id, std::int32_t code, double& field, double value) {
  // While a channel exists the field keeps its old value and no field undo is recorded; the
  // channel call takes over both.
  if (Channel* c = MapChannel(m, id)) {
    Channel_SetValue(c, ValueTypeDouble, &value, kKeyByTimeMode);
    return;
  }
  Put(m, code, field, value);
}

void SetBit(std::uint32_t& word, int bit, bool on) { Atlas::SetBitField32(&word, bit, on ? 1u : 0u, 1); }

// A map-flag bit written in its own step when it changes.
bool PutFlag(MapRecord& m, int bit, bool on) {
  // Compared before the step is opened, so a click that changes nothing leaves no empty step. The
  // result tells the caller whether previews and notifications need to follow.
  if (bool(m.mapFlags >> bit & 1u) == on) return false;
  SceneUndoStep step;
  MapRecordUndoField(&m, kUndoMapFlags);
  SetBit(m.mapFlags, bit, on);
  return true;
}

// Gives several option bits the same value in one step. The bits are set on a copy first: for {6,
// 11} switched on with bit 6 already set, the copy still differs through bit 11 and the word is
// written once.
bool PutOptions(MapRecord& m, std::initializer_list<int> bits, bool on) {
  std::uint32_t next = m.options;
  for (int bit : bits) SetBit(next, bit, on);
  if (next == m.options) return false;
  SceneUndoStep step;
  Put(m, kUndoOptions, m.options, next);
  return true;
}

// The front view window draws the map anew (a new frame of its image).
void RedrawInFrontView(const MapRecord& m) {
  MapRecordNotifyDisplay(&m);
  if (TWWindowView* front = GetFrontTWWindowView()) front->InvalidateView();
}

// A byte of the rendered image's switches, recorded in its own step.
bool PutSwitch(MapRecord& m, int which, bool on) {
  // Index 0 and index 1 share this code but record under different undo codes, so a new switch
  // would need a code of its own here.
  std::uint8_t& byte = m.params.truths[which];
  if (bool(byte) == on) return false;
  SceneUndoStep step;
  Put(m, which == 0 ? kUndoRenderSwitch : kUndoRenderSecond, byte, on ? 1 : 0);
  return true;
}

// Three position channels become one of three components that keeps every
// key of each: a key of one axis keys all three at its time, with the
// other axes' values there.  The list is stored back however it ends.
void MergePositionChannels(MapRecord& m) {
  Element* owner = m.owner;
  // All three axes must have a channel; with one missing the function leaves before anything is
  // touched.
  Channel* axes[3] = {};
  for (int i = 0; i < 3; ++i)
    if (!(axes[i] = MapChannel(m, m.placementChannels[kOffsetX + i]))) return;
  // Key times of the three axes in one list. Keys of x at 0 and 2, y at 0 and 1, z at 2 give 0, 0,
  // 1, 2, 2 after sorting and 0, 1, 2 after the duplicates go, so the merged channel gets three
  // keys. Sorting has to come first because unique drops only neighbours that are equal.
  std::vector<double> times;
  for (Channel* c : axes)
    for (std::int32_t k = 0; k < Channel_MainKeyCount(c); ++k) times.push_back(Channel_KeyTime(c, k));
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  // Starts from the stored offset, which stands for an axis unless the channel read overwrites it.
  auto valuesAt = [&](const MapTime& t, double out[3]) {
    for (int i = 0; i < 3; ++i) {
      out[i] = m.offset[i];
      MapChannelScalar(m, m.placementChannels[kOffsetX + i], t, &out[i]);
    }
  };
  double now[3];
  // A default MapTime means the present time; these values become the new channel's starting
  // value.
  valuesAt(MapTime(), now);
  // The values are sampled in full while the three old channels still exist, since they are the
  // source and are deleted further down.
  std::vector<std::array<double, 3>> keys;
  for (double t : times) {
    std::array<double, 3> v;
    valuesAt(MapTime(t), v.data());
    keys.push_back(v);
  }
  // The new channel goes under the same parent as the x channel, or under the placement folder
  // when x has no parent. Both ids are read now, before the channel list is changed.
  const std::int32_t parent = axes[0]->parent ? axes[0]->parent->id : m.placementChannels[kPlacementFolder];
  const std::int32_t before = axes[0]->id;
  try {
    MapChannelBuilder& builder = MapChannelBuilderInUse();
    builder.Begin(owner, kMapChannelGroup, kMapChannelSelection, kMapsFolderId, kMapsFolderName);
    std::int32_t id = 0;
    // Begin must be matched by End even when Add throws, hence the inner try; the exception then
    // goes on to the outer one.
    try {
      FWStr<255> name;
      GetIndStringToFWString(name, ChannelNameListId, kPositionName);
      id = builder.Add(CustomCoordinates, std::string(name.Data(), name.Length()).c_str(), false, now, before, parent);
    } catch (...) {
      builder.End();
      throw;
    }
    builder.End();
    Channel* merged = id ? MapChannel(m, id) : nullptr;
    if (!merged) return;
    // Entry k of keys belongs to entry k of times. The keys are inserted before the old channels
    // are deleted, so a throw here leaves the three originals in place.
    for (std::size_t k = 0; k < times.size(); ++k) Channel_InsertKey(merged, times[k], ValueTypeThree, keys[k].data());
    for (int i = 0; i < 3; ++i) {
      Channel_DeleteGroup(owner, m.placementChannels[kOffsetX + i]);
      // The id is cleared along with its channel, so later MapChannel calls do not look for a
      // deleted channel.
      m.placementChannels[kOffsetX + i] = 0;
    }
    // From now on the offset fields find this id first and write all three components together.
    m.placementChannels[kOffset] = id;
  } catch (...) {
  }
  Channel_ResetRefCounts(Element_GetChannels(owner));
  Element_SetChannels(owner, Element_GetChannels(owner));
}

void BothNotifications(MapRecord& m) {
  MapRecordNotifyDisplay(&m);
  MapRecordNotifyOwner(&m);
}

// A typed number: false for text that is not a number.  The value read
// opens a step even when it equals the old one.
bool ReadAny(FWWindow* w, std::int32_t id, std::int32_t rule, double& value) {
  // Works in two passes: the text is parsed once just to learn whether it is refused, and then the
  // dialog's own read fills value. On a refusal value is left for the dialog to show again, and
  // the caller must open no step.
  PStr text[256];
  Dialog_GetFieldText(text, w, id);
  double parsed = value;
  if (ParseNumberField(text, parsed, rule) == FieldParse::kRefused) {
    Dialog_GetFloatField(w, id, rule, value, nullptr);  // puts the kept value back
    return false;
  }
  Dialog_GetFloatField(w, id, rule, value, nullptr);
  return true;
}

// A whole number past what 32 bits hold is refused as "1e999" is: the
// field shows the kept value again.
bool KeepsInt32(FWWindow* w, std::int32_t id, double whole, std::int32_t kept) {
  // Tested on the double before any cast, because converting a double outside the 32-bit range is
  // undefined in C++. Both limits are exact as doubles, and a NaN fails the comparison and is
  // refused too.
  if (whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max())
    return true;
  SetInteger(w, id, kept);
  return false;
}

bool ReadAnyInt(FWWindow* w, std::int32_t id, std::int32_t& value) {
  double v = value;
  if (!ReadAny(w, id, 4, v)) return false;
  // Rounding goes down, not toward zero: 3.7 becomes 3 and -0.5 becomes -1. Until the range test
  // has passed, value still holds the number to show again.
  if (!KeepsInt32(w, id, std::floor(v), value)) return false;
  value = std::int32_t(std::floor(v));
  return true;
}

}  // namespace

// The entry point for completed number fields; popups, check boxes, radio sets, the slider and
// buttons come through DoControl instead. Without a current map only the base class acts.
void DFWDialogTexture::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  if (view && TextureDialog_CurrentMap()) TextField(view->GetItemId());
}

void DFWDialogTexture::CropField(MapRecord& m, std::int32_t item) {
  const FWRect& image = m.imageRect;
  // The edit is made on a copy, with value pointing into it, so a refused entry leaves the map's
  // own rectangle untouched.
  FWRect crop = m.cropRect;
  std::int16_t* value = nullptr;
  std::int32_t lo = 0, hi = 0, proposed = 0;
  std::int16_t name = 0;
  switch (item) {
    case 35: value = &crop.left, lo = image.left, hi = image.right, proposed = image.left, name = 41; break;
    case 36: value = &crop.right, lo = image.left, hi = image.right, proposed = image.right, name = 42; break;
    case 37: value = &crop.top, lo = image.top, hi = image.bottom, proposed = image.top, name = 43; break;
    // Stands for item 38, the one other item TextField sends here.
    default: value = &crop.bottom, lo = image.top, hi = image.bottom, proposed = image.bottom, name = 44; break;
  }
  if (!Dialog_GetRangedShortField(this, item, 1, *value, lo, hi, proposed, FieldName(name), nullptr)) return;
  {
    // The inner scope closes the step before CropChanged runs, so the redraws and posted changes
    // happen outside it.
    SceneUndoStep step;
    Put(m, kUndoCrop, m.cropRect, crop);
  }
  CropChanged(m);
}

// Shared follow-up to a new crop. The preview's texture is reloaded before its texel is updated,
// and the camera display change is posted only when this is the owner's current map.
void DFWDialogTexture::CropChanged(MapRecord& m) {
  UpdateCropFrame();
  ReloadPreviewTexture();
  UpdatePreviewTexel();
  MapRecordNotifyDisplay(&m);
  MapRecordNotifyOwner(&m);
  RedrawInFrontView(m);
  if (MapRecordIsOwnersCurrentMap(&m)) Element_PostChange(kChangeCameraDisplayMode, ChangeNumber(1), kRedrawMask);
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(410), kDialogMask);
}

// Handles one completed field by its item number. The cases share a pattern: take the present
// value, let the dialog read over it, leave if it was refused, write inside a step, then refresh
// what shows the value. An item not listed is ignored.
void DFWDialogTexture::TextField(std::int32_t item) {
  MapRecord* map = TextureDialog_CurrentMap();
  if (!map) return;
  MapRecord& m = *map;
  // Called after the inner scope has closed the step, so the listeners see the finished value.
  auto texelFollowUp = [&] {
    UpdatePreviewTexel();
    BothNotifications(m);
  };
  switch (item) {
    case 2: case 3: case 4: {
      // Items 2, 3, 4 are axes 0, 1, 2, recorded under 30, 40 and 50. Item 3, for example, edits
      // rotation[1] under code 40.
      const int axis = item - 2;
      double v = Current(m, m.placementChannels[kRotationX + axis], m.rotation[axis]);
      if (!ReadAny(this, item, 4, v)) return;
      {
        // The linked environment maps are turned inside the same step, so that one undo covers
        // this map and the others.
        SceneUndoStep step;
        PutValue(m, m.placementChannels[kRotationX + axis], 30 + 10 * axis, m.rotation[axis], v);
        LinkedEnvironmentMapsSetRotation(&m, axis, v);
      }
      texelFollowUp();
      return;
    }
    case 5: case 6: case 7: {
      // All three components are fetched though one is typed, because a merged offset channel
      // takes them together.
      double p[3];
      CurrentOffset(m, p);
      if (!ReadAny(this, item, 4, p[item - 5])) return;
      {
        SceneUndoStep step;
        // The offset can be held in three ways, tried in this order: one channel of three
        // components, a channel for the typed axis, or the plain field. Just one of them is
        // written.
        if (Channel* c = MapChannel(m, m.placementChannels[kOffset])) {
          Channel_SetValue(c, ValueTypeThree, p, kKeyByTimeMode);
        } else if (Channel* one = MapChannel(m, m.placementChannels[kOffsetX + item - 5])) {
          Channel_SetValue(one, ValueTypeDouble, &p[item - 5], kKeyByTimeMode);
        } else {
          MapRecordUndoField(&m, kUndoOffset);
          std::copy(p, p + 3, m.offset);
        }
      }
      texelFollowUp();
      return;
    }
    case 13: case 14: case 15: case 25: case 26: case 27: case 30: case 31: case 32:
      EditSizeComponent(m, item);
      texelFollowUp();
      return;
    case 18: case 19: case 20: case 24: case 21: case 22: case 23: case 34: {
      // Which parameter a field edits: its 1-based slot, the number rule for reading it and its
      // undo code. Several fields can show one slot, as 18, 24 and 34 show slot 1, but each
      // records under its own code.
      struct Slot {
        std::int32_t item, slot, rule, code;
      };
      static constexpr Slot kSlots[] = {{18, 1, 1, 230}, {19, 2, 4, 240}, {20, 3, 4, 250}, {24, 1, 1, 260},
                                        {21, 2, 4, 270}, {22, 3, 4, 280}, {23, 4, 4, 290}, {34, 1, 1, 500}};
      // Always finds an entry, because the case labels above and the table list the same eight
      // items. A new label needs a row here, or s would point past the end.
      const Slot* s = std::find_if(std::begin(kSlots), std::end(kSlots), [&](const Slot& x) { return x.item == item; });
      double v = Size(m, s->slot);
      if (!ReadAny(this, item, s->rule, v)) return;
      {
        SceneUndoStep step;
        // The slot counts from 1 and the arrays from 0: item 21 has slot 2, so it writes
        // doubles[1] under code 270.
        PutValue(m, m.projectionChannels[s->slot - 1], s->code, m.params.doubles[s->slot - 1], v);
      }
      texelFollowUp();
      return;
    }
    case 29: {
      // One number sets both width and height. The present crop width is the starting and the
      // proposed value; typing 512 makes crop and image rectangle 0, 0, 512, 512. The limit of
      // 16000 keeps the casts to 16 bits below from overflowing.
      std::int32_t n = m.cropRect.right - m.cropRect.left;
      if (!Dialog_GetRangedIntField(this, item, 1, n, 0, 16000, n, FieldName(36), nullptr)) return;
      {
        SceneUndoStep step;
        MapRecordUndoField(&m, kUndoCrop);
        m.cropRect = FWRect(0, 0, std::int16_t(n), std::int16_t(n));
        m.imageRect = m.cropRect;
      }
      Element_PostChange(kChangeRefreshDialog, ChangeNumber(410), kDialogMask);
      return;
    }
    case 35: case 36: case 37: case 38: CropField(m, item); return;
    case 41: case 42: {
      // Limited by the frames the image has; a count not known limits nothing.
      const std::int32_t count = ImageInfo().valid ? ImageInfo().frameCount : m.frameCountOverride;
      const std::int32_t last = count > 0 ? count : std::numeric_limits<std::int32_t>::max();
      const bool first = item == 41;
      // Item 41 edits word 0 and starts at 1; item 42 edits word 1 and may be 0. The lower limit
      // is also the proposed value.
      std::int32_t v = m.sequence.words[first ? 0 : 1];
      if (!Dialog_GetRangedIntField(this, item, 1, v, first ? 1 : 0, last, first ? 1 : 0, FieldName(first ? 47 : 49),
                                    nullptr))
        return;
      {
        SceneUndoStep step;
        MapRecordUndoField(&m, kUndoSequence);
        m.sequence.words[first ? 0 : 1] = v;
      }
      RedrawInFrontView(m);
      return;
    }
    case 43: {
      double v = m.sequence.rate;
      if (!ReadAny(this, item, 1, v)) return;
      {
        SceneUndoStep step;
        MapRecordUndoField(&m, kUndoSequence);
        m.sequence.rate = v;
      }
      RedrawInFrontView(m);
      return;
    }
    case 44: {
      // Kept apart from shown, which the read overwrites, so that the second range test can put
      // the old number back.
      const std::int32_t kept = ShownStartFrame(m);
      std::int32_t shown = kept;
      if (!ReadAnyInt(this, item, shown)) return;
      // The field counts from the scene's frame offset plus one: with an offset of 0, a shown 1 is
      // stored as 0. The subtraction is done in double, since near the lowest 32-bit number it
      // would overflow in integers.
      const double start = double(shown) - SceneFrameOffset() - 1;
      if (!KeepsInt32(this, item, start, kept)) return;
      SceneUndoStep step;
      Put(m, kUndoStartFrame, m.startFrame, std::int32_t(start));
      return;
    }
    case 45: {
      if (Channel* c = MapChannel(m, m.frameChannel)) {
        // The channel receives a 32-bit integer, so the value goes through a local of that type
        // and the ValueTypeInt32 tag must match it.
        std::int32_t v = std::int32_t(Current(m, m.frameChannel, m.channelFrame));
        if (!ReadAnyInt(this, item, v)) return;
        SceneUndoStep step;
        Channel_SetValue(c, ValueTypeInt32, &v, kKeyByTimeMode);
      } else {
        std::int32_t v = m.channelFrame;
        if (!ReadAnyInt(this, item, v)) return;
        SceneUndoStep step;
        Put(m, kUndoChannelFrame, m.channelFrame, v);
      }
      RedrawInFrontView(m);
      return;
    }
    case 46: {
      double v = Current(m, m.parameterChannels[kMmapValue], m.mmapValue);
      if (!ReadAny(this, item, 4, v)) return;
      SceneUndoStep step;
      // The channel takes the double as typed, while the field is a float and holds it rounded to
      // that precision.
      if (Channel* c = MapChannel(m, m.parameterChannels[kMmapValue])) Channel_SetValue(c, ValueTypeDouble, &v, 0);
      else Put(m, kUndoMmapValue, m.mmapValue, float(v));
      return;
    }
    case 47: {
      std::int32_t v = m.mmapCount;
      if (!Dialog_GetRangedIntField(this, item, 1, v, 0, 16000, 5, FieldName(35), nullptr)) return;
      SceneUndoStep step;
      Put(m, kUndoMmapCount, m.mmapCount, v);
      return;
    }
    case 48: {
      double v = Current(m, m.parameterChannels[kOpacity], m.opacity);
      if (!ReadAny(this, item, 1, v)) return;
      {
        SceneUndoStep step;
        if (Channel* c = MapChannel(m, m.parameterChannels[kOpacity])) Channel_SetValue(c, ValueTypeDouble, &v, 0);
        Put(m, kUndoOpacity, m.opacity, v);
      }
      // Field 48 and slider 128 show the same opacity; whichever one is used sets the other, as
      // the slider's case in Control does in reverse.
      Dialog_SetSliderValue(this, 128, float(v), true);
      OpacityChanged();
      return;
    }
    case 74: case 75: case 76: {
      const int axis = item - 74;
      double v = Current(m, m.parameterChannels[kFalloffX + axis], m.falloff[axis]);
      if (!ReadAny(this, item, 1, v)) return;
      SceneUndoStep step;
      if (Channel* c = MapChannel(m, m.parameterChannels[kFalloffX + axis])) {
        Channel_SetValue(c, ValueTypeDouble, &v, 0);
      } else {
        MapRecordUndoField(&m, kUndoFalloff);
        m.falloff[axis] = v;
      }
      return;
    }
    case 77: case 82: {
      double v = Current(m, m.parameterChannels[kBumpScale], m.bumpScale);
      if (!ReadAny(this, item, 4, v)) return;
      {
        SceneUndoStep step;
        PutValue(m, m.parameterChannels[kBumpScale], kUndoBumpScale, m.bumpScale, v);
      }
      // Fields 77 and 82 show one bump scale, so the one not typed in is brought up to date here.
      SetNumber(this, item == 77 ? 82 : 77, v);
      UpdateBumpControls();
      return;
    }
    case 79: case 83: {
      double v = Current(m, m.parameterChannels[kDisplaceScale], m.displaceScale);
      if (!ReadAny(this, item, 4, v)) return;
      {
        SceneUndoStep step;
        PutValue(m, m.parameterChannels[kDisplaceScale], kUndoDisplaceScale, m.displaceScale, v);
      }
      // The displacement scale also has two fields, 79 and 83, kept equal in the same way.
      SetNumber(this, item == 79 ? 83 : 79, v);
      return;
    }
    case 80: {
      // Only the animated offset takes typed values; the field alone has no
      // effect of its own.
      Channel* c = MapChannel(m, m.parameterChannels[kDisplaceOffset]);
      double v = Current(m, m.parameterChannels[kDisplaceOffset], m.displaceOffset);
      if (!c) {
        // Puts the present value back over whatever was typed; no step is opened.
        SetNumber(this, item, v);
        return;
      }
      if (!ReadAny(this, item, 4, v)) return;
      SceneUndoStep step;
      Channel_SetValue(c, ValueTypeDouble, &v, kKeyByTimeMode);
      return;
    }
    case 81: {
      // Shown from the displacement scale's channel when there is one.
      const std::int32_t id = m.parameterChannels[kDisplaceScale];
      double v = id ? Current(m, id, m.displaceScale) : m.colorScale;
      const double old = v;
      // A refused read ends the edit only if it left v alone. When the dialog call has put another
      // value into v, that value is stored like a typed one.
      if (!Dialog_GetRangedFloatField(this, item, 1, v, 0, 1, 0.5, FieldName(50), nullptr) && v == old) return;
      SceneUndoStep step;
      if (Channel* c = MapChannel(m, id)) Channel_SetValue(c, ValueTypeDouble, &v, kKeyByTimeMode);
      else Put(m, kUndoColorScale, m.colorScale, v);
      return;
    }
    case 84: {
      std::int32_t v = m.params.words[0];
      if (!Dialog_GetRangedIntField(this, item, 1, v, 1, 16000, 1024, FieldName(1), nullptr)) return;
      SceneUndoStep step;
      Put(m, kUndoPixelSize, m.params.words[0], v);
      return;
    }
    default: return;
  }
}

void DFWDialogTexture::EditSizeComponent(MapRecord& m, std::int32_t item) {
  // The three groups of size fields, 13 to 15, 25 to 27 and 30 to 32, each map to components 0 to
  // 2. Item 26 gives component 1, which records as 210; item 31 gives the same component but
  // records as 390.
  const int component = item <= 15 ? item - 13 : item <= 27 ? item - 25 : item - 30;
  double v = Size(m, component + 1);
  if (!ReadAny(this, item, 4, v)) return;
  SceneUndoStep step;
  auto put = [&](int c) {
    // The sizes of flat and cubic maps record as 200 to 220, shader sizes as
    // 380 to 400.
    const std::int32_t code = (item >= 30 ? 380 : 200) + 10 * c;
    PutValue(m, m.projectionChannels[c], code, m.params.doubles[c], v);
  };
  put(component);
  if (!(m.mapFlags >> kSizeLockBit & 1u)) return;
  // How many leading components follow a locked edit. In the group 13 to 15 the first two move
  // together and item 15 stands alone, so 0 copies nothing; in the other groups all three are
  // tied.
  const int locked = item <= 15 ? (item == 15 ? 0 : 2) : 3;
  for (int c = 0; c < locked; ++c)
    if (c != component) put(c);
  // Item minus component is the group's first field, for 26 that is 25, so the whole group is
  // shown again after the copies.
  for (int c = 0; c < 3; ++c) SetNumber(this, item - component + c, Size(m, c + 1), item >= 30 ? 0 : 6);
}

// Serves two callers. With a popup's item it stores the lock from that popup, sets the other lock
// popups alike and evens the sizes when switched on. With 0, after a change of projection, it only
// evens them, and only if the lock is on and the projection is one of the three named below.
void DFWDialogTexture::ApplySizeLock(MapRecord& m, std::int32_t popup) {
  if (popup) {
    const bool on = FWGetPopupValue(this, popup) == 1;
    if (on == bool(m.mapFlags >> kSizeLockBit & 1u)) return;
    SceneUndoStep step;
    MapRecordUndoField(&m, kUndoMapFlags);
    SetBit(m.mapFlags, kSizeLockBit, on);
    for (std::int32_t id : {16, 28, 33}) SetPopup(this, id, on);
    if (!on) return;
  } else if (!(m.mapFlags >> kSizeLockBit & 1u) || !(m.projection == 1 || m.projection == 4 || m.projection == 1000)) {
    return;
  }
  const int count = m.projection == 1 ? 2 : 3;
  // Largest by magnitude, but the sign is kept so a mirrored size stays mirrored. With channels on
  // all three components, sizes 2, -5 and 3 all become -5.
  double largest = Size(m, 1);
  for (int c = 1; c < count && m.projectionChannels[c]; ++c)
    if (std::fabs(Size(m, c + 1)) > std::fabs(largest)) largest = Size(m, c + 1);
  SceneUndoStep step;
  // Sizes already equal to the largest are passed over and get no undo record. The codes are those
  // EditSizeComponent uses for the same fields, so undo restores either edit alike.
  for (int c = 0; c < count; ++c)
    if (Size(m, c + 1) != largest)
      PutValue(m, m.projectionChannels[c], (m.projection == 1000 ? 380 : 200) + 10 * c, m.params.doubles[c], largest);
}

// Runs before the switch in Control, so the change is posted even when the control then turns out
// to hold the old value.
void DFWDialogTexture::NotifyBeforeControl(MapRecord& m, std::int32_t item) {
  if (!MapRecordIsOwnersCurrentMap(&m)) return;
  if (item == 11 || item == 12 || (item == 17 && m.projection == 1))
    Element_PostChange(kChangeCameraDisplayMode, ChangeNumber(1), kRedrawMask);
}

// The base class has the first say, then the preview's own controls; what neither takes goes to
// Control. The current map is tested here because Control uses it without a test. The event counts
// as handled in every case.
bool DFWDialogTexture::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  if (TextureDialog_CurrentMap() && !PreviewControl(ItemOf(control))) Control(ItemOf(control));
  return true;
}

void DFWDialogTexture::Control(std::int32_t item) {
  // Needs a current map; DoControl makes sure of it.
  MapRecord& m = *TextureDialog_CurrentMap();
  NotifyBeforeControl(m, item);
  // Read before any case runs, though only the alignment click, item 126, looks at it.
  const std::uint32_t keys = HeldKeys();
  auto previewFollowUp = [&] {
    RefreshPreviewTexture();
    MapRecordNotifyDisplay(&m);
  };
  auto check = [&] { return FWGetCheckBoxValue(this, item); };
  auto popup = [&] { return FWGetPopupValue(this, item); };
  switch (item) {
    case 8:
      // Choosing the first entry merges the position channels, but only for roles 1 and 2 and when
      // three separate ones exist.
      if (popup() == 0 && (m.role == 1 || m.role == 2) && HasThreePositionChannels(m)) {
        MergePositionChannels(m);
        // The popup is set from what the record now has, not from the click, as the merge can end
        // without having replaced the channels.
        SetPopup(this, 8, HasThreePositionChannels(m) ? 1 : 0);
      }
      return;
    case 9: case 10: ChangeProjection(m, item); return;
    case 11: case 12: {
      // Item 11 is the vertical repeat and item 12 the horizontal one.
      std::int16_t& field = item == 11 ? m.repeatV : m.repeatH;
      if (field == popup()) return;
      {
        SceneUndoStep step;
        Put(m, item == 11 ? kUndoRepeatV : kUndoRepeatH, field, popup());
      }
      previewFollowUp();
      BothNotifications(m);
      return;
    }
    case 16: case 28: case 33: ApplySizeLock(m, item); return;
    case 17: {
      // The new bits are worked out on a copy of the flags, so an unchanged choice can be told
      // apart and opens no step. The two-bit choices further down do the same.
      std::uint32_t next = m.mapFlags;
      SetFitBitsFromPopupIndex(popup(), &next);
      if (next == m.mapFlags) return;
      {
        SceneUndoStep step;
        Put(m, kUndoMapFlags, m.mapFlags, next);
      }
      UpdatePreviewTexel();
      return;
    }
    case 39: {
      if (m.frameFromChannel == popup()) return;
      {
        SceneUndoStep step;
        Put(m, kUndoFrameSource, m.frameFromChannel, popup());
      }
      SetPage(this, 117, m.frameFromChannel ? 1 : 0);
      RedrawInFrontView(m);
      return;
    }
    case 40: {
      if (m.sequence.last == popup()) return;
      {
        SceneUndoStep step;
        // The sequence code is recorded here too, as for the frame limits and the rate: they all
        // live in m.sequence.
        MapRecordUndoField(&m, kUndoSequence);
        m.sequence.last = popup();
      }
      RedrawInFrontView(m);
      return;
    }
    case 49: if (PutOptions(m, {13}, check())) previewFollowUp(); return;
    case 50: PutFlag(m, 0, check()); return;
    // One check box drives two option bits, 6 and 11, which are switched together; the next case
    // does the same with 5 and 12.
    case 51: PutOptions(m, {6, 11}, check()); return;
    case 52: PutOptions(m, {5, 12}, check()); return;
    case 53: case 57: case 63: case 65: case 68: case 71: {
      const bool on = check();
      if (!PutOptions(m, {7}, on)) return;
      // Six check boxes stand for this one bit, so all are set alike. A new copy of the box has to
      // be added both to the case labels and to this list. The cases for bit 4, the multiply level
      // and option bit 1 work the same way.
      for (std::int32_t id : {53, 57, 63, 65, 68, 71}) SetCheck(this, id, on);
      previewFollowUp();
      BothNotifications(m);
      return;
    }
    case 54: case 58: {
      const bool on = check();
      if (!PutFlag(m, 4, on)) return;
      for (std::int32_t id : {54, 58}) SetCheck(this, id, on);
      previewFollowUp();
      return;
    }
    case 55: case 59: case 61: case 64: case 66: case 70: {
      const std::int32_t v = popup();
      if (v == m.multiplyLevel) return;
      {
        SceneUndoStep step;
        Put(m, kUndoMultiply, m.multiplyLevel, v);
      }
      for (std::int32_t id : {55, 59, 61, 64, 66, 70}) SetPopup(this, id, v);
      MapRecordNotifyDisplay(&m);
      RefreshPreviewTexture();
      return;
    }
    case 56: case 60: case 62: case 67: case 69: {
      const bool on = check();
      if (!PutOptions(m, {1}, on)) return;
      for (std::int32_t id : {56, 60, 62, 67, 69}) SetCheck(this, id, on);
      previewFollowUp();
      return;
    }
    case 72: {
      // The popup counts from 0 and the stored use from 1, so the first entry is use 1.
      const std::int16_t use = std::int16_t(popup() + 1);
      if (use == m.channelUse) return;
      {
        SceneUndoStep step;
        Put(m, kUndoChannelUse, m.channelUse, use);
      }
      // Use 3 shows page 0, any other use the page of its own number. The page control is 102 for
      // a map with a type panel, else 101.
      SetPage(this, HasTypePanel(m) ? 102 : 101, use == 3 ? 0 : use);
      previewFollowUp();
      return;
    }
    // Inverted: bit 8 is set while the box is not checked.
    case 73: PutFlag(m, 8, !check()); return;
    case 78:
      if (!PutFlag(m, 10, check())) return;
      ReloadPreviewTexture();
      UpdateBumpControls();
      return;
    case 85: if (PutSwitch(m, 0, check())) UpdateOptionControls(); return;
    case 86: PutSwitch(m, 1, check()); return;
    case 87: {
      const bool on = check();
      if (bool(m.mapFlags >> 15 & 1u) == on) return;
      {
        SceneUndoStep step;
        MapRecordUndoField(&m, kUndoMapFlags);
        // The bit is set before the rotation is shared, and both lie in one step, so undo takes
        // back the link together with the turn it caused.
        SetBit(m.mapFlags, 15, on);
        // Linked, the map turns with the other linked environment maps.
        if (on) LinkedEnvironmentMapsShareRotation(&m);
      }
      // Button 133 is there to break the link, so it shows only while the link is on.
      ShowControl(this, 133, on);
      if (on) {
        // Linking may have changed the rotation, so its fields are shown again; unlinking leaves
        // it as it was.
        ShowRotation();
        UpdatePreviewTexel();
      }
      PostDialogRefresh({409, 425, 400, 436});
      return;
    }
    case 88: {
      std::uint32_t next = m.mapFlags;
      // Stores the popup's choice in flag bits 16 and 17; case 90 uses 19 and 20.
      SetTwoBitChoice(popup(), &next, 16, 17);
      if (next != m.mapFlags) {
        SceneUndoStep step;
        Put(m, kUndoMapFlags, m.mapFlags, next);
      }
      // Runs even when the flags are unchanged.
      UpdateEdgeModeControls();
      return;
    }
    case 89: PutFlag(m, 18, popup() == 1); return;
    case 90: {
      std::uint32_t next = m.mapFlags;
      SetTwoBitChoice(popup(), &next, 19, 20);
      if (next == m.mapFlags) return;
      SceneUndoStep step;
      Put(m, kUndoMapFlags, m.mapFlags, next);
      return;
    }
    case 91: PutFlag(m, 21, check()); return;
    case 92: ChangeReference(m); return;
    case 126:
      // A click with F1 held does not change the alignment.
      if (!(keys & kModifierF1)) ChangeAlignment(m);
      return;
    case 127:
      // Cancelled or refused, the file has not changed and none of the refreshes below is needed.
      if (!PickImageFile(m)) return;
      Element_PostChange(kChangeNewImage, nullptr, 0x4fffff0);
      PostDialogRefresh({410, 409, 400, 425});
      ReadImageInfo();
      UpdateChannelControls();
      InvalidateRect(nullptr);
      BothNotifications(m);
      ShowPreviewImage(&m);
      ReloadPreviewTexture();
      return;
    case 128: {
      double v = Dialog_GetSliderValue(this, 128);
      {
        SceneUndoStep step;
        PutValue(m, m.parameterChannels[kOpacity], kUndoOpacity, m.opacity, v);
      }
      SetNumber(this, 48, v);
      OpacityChanged();
      return;
    }
    case 129: case 130: {
      if (PutFlag(m, 5, FWGetRadioButtonSetValue(this, item) == 1)) previewFollowUp();
      return;
    }
    case 131:
      if (IsClassicShaderMap(m)) MapRecordOpenShaderSettings(m);
      return;
    case 132: EditHdrSettings(m); return;
    case 133: {
      // Does what unchecking box 87 does, but from the button, so the box has to be cleared by
      // hand. If the link is already off there is nothing to refresh.
      if (!PutFlag(m, 15, false)) return;
      SetCheck(this, 87, false);
      ShowControl(this, 133, false);
      PostDialogRefresh({409, 425, 400, 436});
      return;
    }
    default: return;
  }
}

// Changes the projection code together with the channels and placement that depend on it. All of
// it is one undo step, and a failure on the way is undone and reported.
void DFWDialogTexture::ChangeProjection(MapRecord& m, std::int32_t item) {
  const std::int16_t next = ProjectionFromPopupIndex(&m, FWGetPopupValue(this, item));
  const std::int16_t old = m.projection;
  if (next == old) return;
  UndoServices* undo = Undo::Get();
  // A step is opened only if none is being recorded; otherwise the change joins the caller's step,
  // and ending or undoing that is left to the caller.
  const bool ownStep = undo && !undo->Undo_IsRecording();
  if (ownStep) undo->Undo_BeginStep();
  bool failed = false;
  try {
    // The whole record first: undo brings back the code, the channel ids
    // and the placement the refit changes.
    MapRecordPrepareForUndo(m);
    if (undo) undo->Undo_RecordSubObjectData(&m);
    // For role 4 the code alone changes; its projection channels are neither deleted nor added.
    if (m.role == 4) {
      m.projection = next;
    } else {
      // The order matters: the old channels are deleted while the record still has the old code,
      // and the new ones added once it has the new code.
      MapRecordDeleteProjectionChannels(m, true);
      m.projection = next;
      MapRecordAddProjectionChannels(m, true);
    }
    if (item == 10) UpdateDimming();
    // After the new channels exist, so that evened sizes go to them, and before the fit, which is
    // told the old code.
    ApplySizeLock(m, 0);
    MapRecordFitProjection(m, old);
  } catch (...) {
    failed = true;
  }
  if (ownStep) {
    undo->Undo_EndStep();
    // A half-made change goes back as a whole.
    if (failed) Undo_PerformStep();
  }
  // The alert comes after the undo, so the map is already back in order while the user reads it.
  if (failed) {
    if (UserFeedbackServices* user = UserFeedback::Get()) {
      FWDynamicString text;
      GetIndStringToFWString(text, kQuestions, kProjectionFailed);
      user->ShowAlert(1, text);
    }
  }
  // Runs after a failure as well: the popup still shows the refused projection and UpdateControls
  // has to bring the dialog back in line with the record.
  MapChanged(&m, false);
  UpdateControls();
  UpdatePreviewTexel();
  RefreshPreviewTexture();
  BothNotifications(m);
  PostDialogRefresh({410, 409, 425, 400, 401, 436});
}

void DFWDialogTexture::ChangeAlignment(MapRecord& m) {
  const std::int32_t value = FWGetRadioButtonSetValue(this, 126);
  // Choice 9 is the custom alignment, edited in a window of its own, placed at the right edge of
  // control 1 and 12 units above its top.
  if (value == 9) {
    FWPoint corner;
    Dialog_GetControlOrigin(this, 1, corner);
    FWRect box;
    Dialog_GetControlBounds(this, 1, box);
    MapRecordEditCustomAlignment(&m, corner.h + (box.right - box.left), corner.v - 12);
    UpdateControls();
    return;
  }
  // Picking the present target again does nothing, unless the map has its own bounds; then the
  // click has work to do, namely to clear that bit.
  if (value == m.alignTarget && !(m.mapFlags >> kOwnBoundsBit & 1u)) return;
  UndoServices* undo = Undo::Get();
  const bool ownStep = undo && !undo->Undo_IsRecording();
  if (ownStep) undo->Undo_BeginStep();
  MapRecordUndoField(&m, kUndoMapFlags);
  SetBit(m.mapFlags, kOwnBoundsBit, false);
  MapRecordUndoField(&m, kUndoAlignTarget);
  // A rotated flat map keeps its target: the radio set goes back to it, and the fit below runs
  // with the old target.
  const bool rotatedFlat = IsRotatedFlat(m);
  if (rotatedFlat) SetRadio(this, 126, m.alignTarget);
  else m.alignTarget = value;
  const std::int32_t mode = MapRecordFitAsked(m, 0, m.alignTarget, -1);
  if (ownStep) {
    undo->Undo_EndStep();
    // Declined: the map stays as it was before the click.
    if (mode < 0) Undo_PerformStep();
  }
  // Read after the undo, so it shows what the record holds again: 9 if its own bounds are back,
  // else the old target.
  if (mode < 0) SetRadio(this, 126, (m.mapFlags >> kOwnBoundsBit & 1u) ? 9 : m.alignTarget);
  UpdateSizeControls();
  UpdatePreviewTexel();
  BothNotifications(m);
}

// Stores which reference the map follows, in flag bits 1 and 9, and moves its origin to the middle
// of the matching region.
void DFWDialogTexture::ChangeReference(MapRecord& m) {
  bool second = false;
  if (!MapRecordHasReferenceChoice(&m, &second)) return;
  const std::int32_t item = FWGetPopupValue(this, 92);
  std::uint32_t next = m.mapFlags;
  // Item 0 clears both bits and item 1 sets bit 9 alone. Any other item sets bit 1 and leaves bit
  // 9, so coming from item 1 both are set.
  if (item == 0) SetBit(next, 9, false), SetBit(next, 1, false);
  else if (item == 1) SetBit(next, 9, true), SetBit(next, 1, false);
  else SetBit(next, 1, true);
  // For a group without a second reference, item 0 has nothing of its own to follow: the popup
  // selects item 1 while the check mark stays on item 0, the stored choice.
  const bool ownMissing = item == 0 && OwnerKind(m) == kKindGroup && !second;
  if (auto* p = FWFindControl<Popup>(this, 92)) {
    p->SelectItem(ownMissing ? 1 : item);
    p->CheckItem(item);
  }
  // The warning is information only: the choice is stored whatever happens to the alert, and its
  // check box 2 keeps it from showing again.
  if (ownMissing && TextureDialog_ShowsReferenceWarning()) {
    FWModalDialog alert;
    if (alert.Create(nullptr, kReferenceWarning)) {
      alert.RunModal();
      if (FWGetCheckBoxValue(&alert, 2)) TextureDialog_StopReferenceWarning();
    }
  }
  // Tested after the popup and the warning, so both happen even when the same entry is picked
  // again.
  if (next == m.mapFlags) return;
  {
    SceneUndoStep step;
    // Both records come before the writes to the flags and the origin.
    MapRecordUndoField(&m, kUndoMapFlags);
    MapRecordUndoField(&m, 10);
    m.mapFlags = next;
    RegionBox region;
    // Asked with the new flags, so the region is that of the new choice. A negative kind means
    // there is none, and the origin then stays.
    GroupMapRegion(m.owner, next, &region);
    if (region.kind >= 0) {
      for (int axis = 0; axis < 3; ++axis) {
        // The corners come in no assumed order, so lowest and highest are searched per axis. An
        // axis running from -1 to 3 gives an origin of 1.
        float lo = region.corners[0][axis], hi = lo;
        for (const auto& corner : region.corners) lo = std::min(lo, corner[axis]), hi = std::max(hi, corner[axis]);
        m.origin[axis] = (double(lo) + hi) / 2;
      }
    }
  }
  RebindPreview();
  UpdatePreviewTexel();
  BothNotifications(m);
}

void DFWDialogTexture::EditHdrSettings(MapRecord& m) {
  GIDialogOpenerServices* dialogs = GIDialogOpeners::Get();
  if (!dialogs) return;
  // A copy of the block as it was before the dialog, needed both for cancelling and for the undo
  // record.
  MapHDRSettings kept;
  MapHDRSettingsCopy(m.hdr, kept, true);
  // The dialog edits the block in place, showing the animated values as
  // they are now; cancelled, the block is put back as it was kept.
  MapHDRSettingsEvaluate(m.hdr, m, MapTime());
  // The range the previewer measured in the image bounds the levels.
  MeasuredRange(&m.hdr.low.measured, &m.hdr.high.measured);
  if (!dialogs->RunHDRIDialog(&m, this)) {
    MapHDRSettingsCopy(kept, m.hdr, true);
    return;
  }
  MapHDRSettings edited;
  MapHDRSettingsCopy(m.hdr, edited, true);
  SceneUndoStep step;
  // The old block is put back just for the record: the dialog has already edited it in place, and
  // recording it now would make undo return the edited values. Then the edited block goes in
  // again.
  MapHDRSettingsCopy(kept, m.hdr, true);
  MapRecordUndoField(&m, kMapFieldHDR);
  MapHDRSettingsCopy(edited, m.hdr, true);
  MapHDRSettingsStore(m.hdr, m);
}

bool DFWDialogTexture::PickImageFile(MapRecord& m) {
  ImageFileDialogServices* dialog = ImageFileDialog::Get();
  // The dialog works on a copy of the locator, so cancelling leaves the map's file alone.
  VideoImage::Vid_FileLocator chosen = m.imageFile;
  if (!dialog || !dialog->AskForImageFile(chosen)) return false;
  // Shows the note if there is someone to show it and returns false, so each refusal ends the
  // function in one line with the map unchanged.
  auto refuse = [](std::int16_t note) {
    if (UserFeedbackServices* user = UserFeedback::Get()) {
      FWDynamicString text;
      GetIndStringToFWString(text, kQuestions, note);
      user->ShowAlert(1, text);
    }
    return false;
  };
  if (IsClassicShaderPlugIn(chosen.Locator())) return refuse(kShaderAsImage);
  FWRect bounds;
  FWPoint size;
  std::int16_t depth = 0, alpha = 0;
  std::int32_t frames = 0;
  VideoImage::DepthDescription description;
  // A file the engines cannot read (a folder, a cut or damaged file, a size
  // past the limits) would otherwise be passed over without a word.
  if (!VideoImage::Vid_GetFileInfo(chosen, &bounds, &size, &depth, &alpha, &frames, &description))
    return refuse(kUnreadableImage);
  {
    SceneUndoStep step;
    MapRecordPrepareForUndo(m);
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordSubObjectData(&m);
    // Saved before imageRect is overwritten, because the next test asks whether the crop covered
    // the whole old image.
    const FWRect oldImage = m.imageRect;
    m.imageFile = chosen;
    m.imageRect = bounds;
    // An uncropped map stays uncropped with the new image, whatever its size. A real crop is cut
    // to the new bounds: 10 to 200 across, in an image 100 wide, becomes 10 to 100.
    if (m.cropRect == oldImage) {
      m.cropRect = bounds;
    } else {
      FWRect common;
      common.top = std::max(m.cropRect.top, bounds.top);
      common.left = std::max(m.cropRect.left, bounds.left);
      common.bottom = std::min(m.cropRect.bottom, bounds.bottom);
      common.right = std::min(m.cropRect.right, bounds.right);
      // If crop and new image do not overlap, the cut would be empty, so the whole new image is
      // used.
      m.cropRect = common.top < common.bottom && common.left < common.right ? common : bounds;
    }
  }
  TextureDialog_UpdateTitle();
  return true;
}
