/*
 * Reads and writes a camera's settings in its CameraElement record and works out channel-driven
 * values at a given time. The record is reached through Camera_Record, and a null result is tested
 * before any field is touched. The plain setters store what they are given and post no change;
 * only CameraDropPictureSource tells the change queue. Timed values come from ValueAt and PointAt,
 * on which CameraTargetDistance builds; the stereo and Dof reads then use that distance when their
 * mode asks for it.
 */
#include "animator/elements/camera_settings.h"

#include <cmath>

#include "animator/channels/channel_reads.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "base/object_list.h"

namespace {

// The null test comes first, so a camera without a target counts as having no set. A true answer
// is what permits the casts to SelectionSet below.
bool IsSet(const Atlas::ObjectNode* node) { return node && Atlas::ObjectNodeKind(node) == kKindSelectionSet; }

// The channel's value at the time, leaving its current value alone.
double ValueAt(const Element* camera, std::int32_t id, double time) {
  return ChannelList_DoubleAt(Element_GetChannels(camera), id, time);
}

// Reads a position or second point in whichever form the camera keeps it: mode 2 has one scalar
// channel per component, other modes one vector channel. The mode must be tested because the two
// forms use different channel ids.
void PointAt(const Element* camera, int part, double time, double out[3]) {
  const TransformPartChannels ids = TransformPart_Channels(part);
  if (TransformPart_Mode(Element_GetOptionBits(camera), part) == 2) {
    for (int i = 0; i < 3; ++i) out[i] = ValueAt(camera, ids.components[i], time);
    return;
  }
  // Zeroed first so that the result is defined even if the read stores nothing.
  out[0] = out[1] = out[2] = 0;
  ChannelList_ValueAt(Element_GetChannels(camera), ids.vector, time, ValueTypeThree, out);
}

// Shared body of the one-field setters. The value is converted to the field's own type, and an
// element without a camera record is left alone.
template <class Field, class Value>
void Set(Element* camera, Field CameraElement::*field, Value value) {
  if (CameraElement* c = Camera_Record(camera)) c->*field = Field(value);
}

}  // namespace

// Mode and target are stored together because the readers interpret mapTarget only under mode 2.
// The pointer is kept as given, with no ownership taken here.
void CameraSetMapTarget(Element* camera, std::int32_t mode, Atlas::ObjectNode* target) {
  if (CameraElement* c = Camera_Record(camera)) {
    c->mapTargetMode = mode;
    c->mapTarget = target;
  }
}
void CameraSetRenderBackgroundMaps(Element* camera, std::uint8_t on) {
  Set(camera, &CameraElement::renderBackgroundMaps, on);
}
void CameraSetStereoOn(Element* camera, std::uint8_t on) { Set(camera, &CameraElement::stereoOn, on); }
void CameraSetStereoOutput(Element* camera, std::int16_t form) { Set(camera, &CameraElement::stereoOutput, form); }
void CameraSetDofOn(Element* camera, std::uint8_t on) { Set(camera, &CameraElement::dofOn, on); }
void CameraSetDofFocusMode(Element* camera, std::int16_t mode) { Set(camera, &CameraElement::dofFocusMode, mode); }
void CameraSetJitterAmount(Element* camera, double amount) { Set(camera, &CameraElement::jitterAmount, amount); }
void CameraSetOwnShutter(Element* camera, std::uint8_t on) { Set(camera, &CameraElement::ownShutter, on); }
void CameraSetOwnFilmFormat(Element* camera, std::uint8_t on) { Set(camera, &CameraElement::ownFilmFormat, on); }

bool CameraProjectionReaches(const Element* camera, const Element* element) {
  const CameraElement* c = Camera_Record(camera);
  if (!c || !element) return false;
  if (c->mapTargetMode == 1) return true;
  if (c->mapTargetMode != 2) return false;
  // Set positions count from 1, so an index above 0 means the element is a member.
  if (IsSet(c->mapTarget)) return SelectionSet_IndexOf(static_cast<SelectionSet*>(c->mapTarget), element) > 0;
  // A null target matches nothing here, since a null element was already turned away.
  return c->mapTarget == element;
}

void CameraCollectMapTargets(const Element* camera, std::int32_t kind, std::vector<Element*>* out) {
  if (!out) return;
  // Cleared before the camera test, so a caller reusing its list never sees earlier results, even
  // for an element that is not a camera.
  out->clear();
  const CameraElement* c = Camera_Record(camera);
  if (!c) return;
  if (c->mapTargetMode == 1) {
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) out->push_back(e);
  } else if (c->mapTargetMode == 2 && IsSet(c->mapTarget)) {
    const auto* set = static_cast<const SelectionSet*>(c->mapTarget);
    const std::int32_t n = SelectionSet_Count(set);
    // Members are read from 1 to n inclusive. Null entries and those of another kind are skipped;
    // a mode 2 target that is not a set leaves the list empty.
    for (std::int32_t i = 1; i <= n; ++i)
      if (Element* e = SelectionSet_At(set, i); e && Atlas::ObjectNodeKind(e) == kind) out->push_back(e);
  }
}

// All three conditions must hold for the same map; the walk stops at the first that meets them.
// The element need not be a camera.
bool CameraHasRenderedMap(const Element* element) {
  for (Atlas::ObjectNode* m = Element_GetTextureMaps(element); m; m = Atlas::ObjectNodeNext(m))
    if (CameraMap_IsOn(m) && CameraMap_Projection(m) == kCameraProjection && CameraMap_ProjectsFromCamera(m))
      return true;
  return false;
}

bool CameraRenderOption(const Element* camera, int n) {
  const CameraElement* c = Camera_Record(camera);
  // The range test precedes the shift because shifting a 32-bit value by 32 or more, or by a
  // negative count, is undefined. With bits 0b100, option 2 is on and option 1 off.
  return c && n >= 0 && n < 32 && (c->renderOptionBits >> n & 1u);
}

// Changes one bit and keeps the others. Options 24 to 31 lie in the byte that
// CameraRenderOptionNumber reads, so setting one of them changes that number too.
void CameraSetRenderOption(Element* camera, int n, bool on) {
  CameraElement* c = Camera_Record(camera);
  if (!c || n < 0 || n >= 32) return;
  c->renderOptionBits = on ? c->renderOptionBits | 1u << n : c->renderOptionBits & ~(1u << n);
}

// The number occupies the top byte of the option bits, so it ranges from 0 to 255.
std::int32_t CameraRenderOptionNumber(const Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  return c ? std::int32_t(c->renderOptionBits >> 24) : 0;
}

// Only the low eight bits of the number are kept: 300 is stored as 44. The mask preserves options
// 0 to 23.
void CameraSetRenderOptionNumber(Element* camera, std::int32_t number) {
  if (CameraElement* c = Camera_Record(camera))
    c->renderOptionBits = (c->renderOptionBits & 0x00FFFFFFu) | (std::uint32_t(number) & 0xFFu) << 24;
}

// An element that is not a camera counts 0, whatever maps it carries.
std::int32_t CameraCountBackgroundMaps(const Element* camera) {
  if (!Camera_Record(camera)) return 0;
  std::int32_t count = 0;
  for (Atlas::ObjectNode* m = Element_GetTextureMaps(camera); m; m = Atlas::ObjectNodeNext(m))
    if (CameraMap_IsBackground(m)) ++count;
  return count;
}

void CameraDropPictureSource(Element* camera, Atlas::ObjectNode* object) {
  CameraElement* c = Camera_Record(camera);
  // Any other object leaves the picture settings untouched, so this can be called for objects the
  // camera does not use.
  if (!c || !object || c->pictureSource != object) return;
  c->pictureMode = 0;
  c->pictureWord1 = 1;
  c->pictureWord2 = 0;
  c->pictureSource = nullptr;
  // Posted after the fields are reset, so a handler finds the camera already without its source.
  Element_PostChange(kChangeCameraDisplayMode, nullptr, 0x7fffff00);
}

bool CameraPictureIsMap(const Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  // The kind is tested before CameraMap_Projection is called, so only a node of kind 12 is read as
  // a map.
  if (!c || !c->pictureSource || Atlas::ObjectNodeKind(c->pictureSource) != 12) return false;
  return CameraMap_Projection(c->pictureSource) != 1;
}

bool CameraHasTrackPoints(const Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  return c && c->matchMove && !c->matchMove->targets.empty();
}

// Straight-line distance between the two points at the given time: from (0, 0, 0) to (3, 4, 0) it
// is 5. Mode 3 must leave early because its rotation channels hold no point to measure to.
double CameraTargetDistance(Element* camera, double time) {
  if (!Camera_Record(camera) || TransformPart_Mode(Element_GetOptionBits(camera), TransformRotation) == 3) return 0;
  double p[3], t[3];
  PointAt(camera, TransformPosition, time, p);
  PointAt(camera, TransformRotation, time, t);
  return std::sqrt((t[0] - p[0]) * (t[0] - p[0]) + (t[1] - p[1]) * (t[1] - p[1]) + (t[2] - p[2]) * (t[2] - p[2]));
}

// Either output may be null. An element that is not a camera leaves both as the caller had them.
void CameraStereoSettings(Element* camera, double time, double* separation, double* convergence) {
  const CameraElement* c = Camera_Record(camera);
  if (!c) return;
  if (separation) *separation = ValueAt(camera, 2010, time);
  // Convergence follows the target when stereoConvergence is 1, which gives 0 in rotation mode 3;
  // otherwise it is read from its own channel.
  if (convergence) *convergence = c->stereoConvergence == 1 ? CameraTargetDistance(camera, time) : ValueAt(camera, 2020, time);
}

// As with the stereo read, outputs stay unwritten for an element that is not a camera.
void CameraDofSettings(Element* camera, double time, const std::vector<double>** samples, std::int32_t* sampleIndex,
                       double* lensRadius, double* focus) {
  const CameraElement* c = Camera_Record(camera);
  if (!c) return;
  // Hands out the record's own vector, not a copy, so the pointer is good only while the record
  // exists.
  if (samples) *samples = &c->dofSamples;
  if (sampleIndex) *sampleIndex = c->dofSampleIndex;
  // The radius is derived from two channels at the same time, 2000 being the lens channel that the
  // camera solves key.
  if (lensRadius) *lensRadius = CameraLensRadius(camera, ValueAt(camera, 2000, time), ValueAt(camera, 2030, time));
  if (focus) *focus = c->dofFocusMode == 1 ? CameraTargetDistance(camera, time) : ValueAt(camera, 2040, time);
}

void CameraJitterOffset(const Element* camera, double* x, double* y) {
  double px = 0, py = 0;
  const CameraElement* c = Camera_Record(camera);
  // Pairs lie flat in the table, so index 2 uses entries 4 and 5 and needs at least 6 entries. The
  // sign is tested before the cast to an unsigned type.
  if (c && c->jitterIndex >= 0 && std::size_t(c->jitterIndex) * 2 + 1 < c->jitterTable.size()) {
    px = c->jitterTable[std::size_t(c->jitterIndex) * 2];
    py = c->jitterTable[std::size_t(c->jitterIndex) * 2 + 1];
  }
  if (x) *x = px;
  if (y) *y = py;
}

SelectionSet* SelectionSetAt(std::int32_t n) { return n > 0 ? SelectionSet_AtIndex(n) : nullptr; }
