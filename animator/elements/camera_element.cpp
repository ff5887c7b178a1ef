/*
 * Creates, copies and frees camera elements, declares their animation channels and turns channel
 * values into the camera's matrix. CameraRoutines and the channel table offer this to the shared
 * element code by kind. A new camera gets its flags and rotation mode first, then its channels,
 * and its primitive last. On an update, the transform mode held in the option bits picks which
 * channel ids are read and whether the matrix comes from a look-at point with roll or from three
 * angles, so the ids declared and the ids read have to stay in step.
 */
#include "animator/elements/camera_element.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/elements/camera_output.h"
#include "animator/elements/camera_primitive.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_name.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

using Atlas::Matrix4;

namespace {

constexpr std::int16_t kCameraNameItem = 1;
constexpr std::int32_t kCameraRotationOrder = 14;
// Agrees with pi/180 to eight significant digits: 90 degrees gives 1.570796315 rather than
// 1.570796327. A more exact constant would slightly change the matrices built from angles.
constexpr double kDegreesToRadians = 0.01745329238474369;
constexpr std::int32_t kBackgroundFolder = 3030;

struct NameEntry {
  std::int32_t id;
  std::int32_t name;
};

// Maps a channel id to its name number. An id may be absent, and the lookup then yields 0, as it
// does for 1120, 1130 and 1140.
constexpr std::array<NameEntry, 32> kNames = {{
    {1000, 89},  {1010, 5},   {1030, 6},   {1040, 7},   {1050, 8},   {1100, 12},  {1110, 28},  {1240, 13},
    {1250, 14},  {1260, 15},  {1970, 132}, {2000, 45},  {2010, 130}, {2020, 131}, {2030, 159}, {2040, 160},
    {2050, 198}, {2060, 221}, {2070, 222}, {3010, 183}, {3020, 184}, {3030, 192}, {3040, 220}, {3050, 138},
    {3060, 142}, {3070, 136}, {3080, 139}, {3090, 140}, {4000, 141}, {4010, 143}, {4020, 144}, {4030, 145},
}};
// Channels without a name in the channel choice.
constexpr std::array<std::int32_t, 10> kUnlisted = {1030, 1040, 1050, 1240, 1250, 1260, 1970, 3010, 3020, 3040};

// Linear search by id, so the order of the entries does not matter. Id 2000 gives 45; an id that
// is not found gives 0, which callers take as no name.
std::int32_t Lookup(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

class CameraChannelTable final : public KindChannelTable {
 public:
  // The rows are a static constant, so the returned span stays valid however long the caller keeps
  // it.
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  std::int32_t CreationName(std::int32_t id) const override { return CameraChannelNameId(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return CameraChannelNameIdB(id); }

 private:
  static constexpr std::array<KindChannelRow, 11> kRows = {{
      {1000, 3}, {1010, 4}, {1100, 5}, {1110, 6}, {2000, 7}, {2010, 8},
      {2020, 9}, {2030, 10}, {2040, 11}, {2060, 12}, {2070, 13},
  }};
};

const CameraChannelTable kTable;

class CameraRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return NewCameraElement(name); }
  void Copy(const Element* source, Element* target) override { CopyCameraElement(source, target); }
  void Free(Element* element) override { FreeCameraElement(element); }
};

// A declaration of the camera's channels: every scalar and three-component
// channel takes the new-channel preferences.
ChannelDeclaration Declare(Element* camera, std::int16_t kind, std::int32_t id, Channel* parent,
                           std::int16_t group, const void* value, std::int32_t unit = 5) {
  const AnimationPrefWords& prefs = AnimationPrefs();
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.group = group;
  d.selection = group;
  d.nameIndex = std::int16_t(CameraChannelNameId(id));
  d.element = camera;
  d.parent = parent;
  // Only the pointer is stored, so the callers in this file pass static constants, which outlive
  // the declaration and the list being built from it. Folders pass null.
  d.defaultValue = value;
  // Just the value 1 in the preference switches speed on. Folders and colours keep the default
  // that ChannelDeclaration gives them.
  if (kind == ChannelScalar || kind == ChannelThree) d.speedOn = prefs.speedOnNewChannels == 1 ? 1 : 0;
  d.unit = unit;
  // Three-component channels ignore the preferred interpolation and take Hermite. Colours are set
  // to linear on the next line, which must stay after this one. Scalars and folders keep the
  // preference.
  d.interpolation = kind == ChannelThree ? int(CurveHermite) : prefs.defaultInterpolation;
  if (kind == ChannelColour) d.interpolation = CurveLinear;
  // Whatever is neither a three-component channel nor a colour falls through to double, folders
  // included.
  d.valueType = kind == ChannelThree ? ValueTypeThree : kind == ChannelColour ? ValueTypeColour : ValueTypeDouble;
  return d;
}

// A colour channel and the first word of its colour record.
void AddColour(ChannelListBuilder& list, Element* camera, std::int32_t id, Channel* parent, const std::uint8_t (&argb)[4],
               std::int32_t alphaOn) {
  Channel* c = list.Add(Declare(camera, ChannelColour, id, parent, 1, argb));
  // The alpha switch is not one of the four colour bytes, so it can be set only once the channel
  // exists and has a colour part.
  if (ColourValue* colour = Channel_ColourPart(c)) colour->alphaOn = alphaOn;
}

// Builds the background folder's run.
Channel* BuildBackground(Element* camera) {
  static constexpr double kTwo = 2.0;
  static constexpr std::uint8_t kBlack[4] = {255, 0, 0, 0};
  static constexpr std::uint8_t kSky1[4] = {0, 120, 180, 240};
  static constexpr std::uint8_t kSky2[4] = {0, 0, 40, 80};
  static constexpr std::uint8_t kGround1[4] = {0, 50, 40, 30};
  static constexpr std::uint8_t kGround2[4] = {0, 100, 80, 80};
  // Each folder is added before its children because they take the returned channel as their
  // parent. Sky and ground sit inside the background folder, next to the plain colour 3070, the
  // one colour here with its alpha switch on.
  ChannelListBuilder list;
  Channel* folder = list.Add(Declare(camera, ChannelFolder, kBackgroundFolder, nullptr, 1, nullptr));
  AddColour(list, camera, 3070, folder, kBlack, 1);
  Channel* sky = list.Add(Declare(camera, ChannelFolder, 3050, folder, 1, nullptr));
  AddColour(list, camera, 3080, sky, kSky1, 0);
  AddColour(list, camera, 3090, sky, kSky2, 0);
  list.Add(Declare(camera, ChannelScalar, 4000, sky, 1, &kTwo, 6));
  Channel* ground = list.Add(Declare(camera, ChannelFolder, 3060, folder, 1, nullptr));
  AddColour(list, camera, 4010, ground, kGround1, 0);
  AddColour(list, camera, 4020, ground, kGround2, 0);
  list.Add(Declare(camera, ChannelScalar, 4030, ground, 1, &kTwo, 6));
  return list.Release();
}

// Last step of changing the channel list: the camera gets the new head first, then the reference
// counts are reset over the complete list. A run appended later needs this step again.
void StoreList(Element* camera, Channel* head) {
  Element_SetChannels(camera, head);
  Channel_ResetRefCounts(head);
}

// Leaves out untouched when the camera has no channel with this id, so the caller must fill in a
// fallback beforehand.
void ReadCached(Element* camera, std::int32_t id, std::int16_t type, double* out) {
  if (Channel* c = Channel_FindById(Element_GetChannels(camera), id)) Channel_GetCurrentValue(c, type, out);
}

}  // namespace

ElementKindRoutines& Camera_KindRoutines() {
  static CameraRoutines routines;
  return routines;
}

const KindChannelTable& Camera_ChannelTable() { return kTable; }

// ---------------------------------------------------------------------------
// Life cycle

Element* NewCameraElement(const FWString* name) {
  auto* c = new CameraElement;
  Element_InitFull(c, kKindCamera);
  try {
    if (name) {
      FWStr<255> text;
      text = *name;
      Element_SetName(c, text);
    } else {
      FWDynamicString text;
      // Without a given name the camera is numbered from the count of its kind plus one: a count
      // of 2 gives number 3.
      Element_NumberedName(kKindNameList, kCameraNameItem, Element_CountOfKind(kKindCamera) + 1, text);
      Element_SetName(c, text);
    }
    constexpr std::uint32_t kTaken = 1u << 1 | 1u << 2 | 1u << 6;
    Element_SetHierarchyFlags(c, Element_GetHierarchyFlags(c) | 1u << 3);
    // Bits 3 and 29 are added after the call, so they end up set whatever it returns. The mask
    // kTaken covers bits 1, 2 and 6, which is 0x46.
    Element_SetHierarchyFlags(c, Element_HierarchyFlagsWithPreferred(c, kTaken) | 1u << 3 | 1u << 29);
    Element_SetRotationMode(c, kCameraRotationOrder);
    Element_SetDisplayOption(c, 1, true);
    Element_SetDisplayOption(c, 2, true);
    // False asks for the look-at form: a second point and a roll instead of three angles.
    CameraDeclareChannels(c, false);
    Element_DeriveTransformModes(c);
    CameraFilmFormatInit(&c->filmFormat);
    c->primitive = new CameraPrimitive(c);
  } catch (...) {
    // FreeCameraElement also has to cope with a camera that is only partly built, for instance one
    // whose channels failed before the primitive was made. Any new step in this block must leave
    // the record in a state it can free.
    FreeCameraElement(c);
    throw;
  }
  return c;
}

void FreeCameraElement(Element* element) {
  CameraElement* c = Camera_Record(element);
  if (!c) return;
  // The layers and the primitive are detached from the record before they are freed, so it holds
  // no pointer to them while they go. The record itself is deleted last because the other steps
  // still use it.
  RotoscopeLayerFreeList(std::exchange(c->rotoscopeLayers, nullptr));
  Element_FreeParts(c);
  delete std::exchange(c->primitive, nullptr);
  delete c;
}

void CopyCameraElement(const Element* sourceElement, Element* targetElement) {
  const CameraElement* s = Camera_Record(sourceElement);
  CameraElement* t = Camera_Record(targetElement);
  // Copying a camera onto itself stops here; going on would replace parts of the target while they
  // are still being read as the source.
  if (!s || !t || s == t) return;
  // The track data and the layers are copied first: they are the steps that
  // can fail after the common part, and a failure must leave the target as
  // consistent as the common copy left it.
  std::unique_ptr<MatchMoveRecord> track = s->matchMove ? std::make_unique<MatchMoveRecord>(*s->matchMove) : nullptr;
  RotoscopeLayer* layers = RotoscopeLayerCopyList(s->rotoscopeLayers, t);
  // The common copy replaces the target's texture maps (also when a later
  // step of it throws): what named the old ones must not keep them.
  Atlas::ObjectNode* const ownMaps = t->textureMaps;
  // The old map pointers are collected before the common copy, since the chain through next can no
  // longer be walked once that copy has replaced the maps.
  std::vector<Atlas::ObjectNode*> own;
  for (Atlas::ObjectNode* m = ownMaps; m; m = m->next) own.push_back(m);
  auto forgetOwnMaps = [&] {
    // An unchanged head means the common copy did not get as far as replacing the maps, so the
    // picture source and the sets that name them remain valid.
    if (t->textureMaps == ownMaps) return;
    t->pictureSource = nullptr;
    for (Atlas::ObjectNode* m : own) CLSet_Forget(m, kObjectTextureMap, false);
  };
  try {
    Element_CopyCommon(s, t);
  } catch (...) {
    forgetOwnMaps();
    // The copied layers are still held by a raw pointer and must be freed by hand, while the track
    // copy is released by its unique_ptr. The target's own layers and camera settings have not
    // been touched yet.
    RotoscopeLayerFreeList(layers);
    throw;
  }
  forgetOwnMaps();
  // The new layers go in first and the old list is freed afterwards, so the target does not point
  // at freed layers in between.
  RotoscopeLayerFreeList(std::exchange(t->rotoscopeLayers, layers));
  t->cameraFlags = s->cameraFlags;
  t->mapTargetMode = s->mapTargetMode;
  t->mapTarget = s->mapTarget;
  t->renderBackgroundMaps = s->renderBackgroundMaps;
  t->viewFrameMode = s->viewFrameMode;
  t->stereoOn = s->stereoOn;
  t->stereoOutput = s->stereoOutput;
  t->stereoConvergence = s->stereoConvergence;
  t->dofOn = s->dofOn;
  t->dofFocusMode = s->dofFocusMode;
  t->jitterAmount = s->jitterAmount;
  t->ownShutter = s->ownShutter;
  t->ownFilmFormat = s->ownFilmFormat;
  t->filmFormat = s->filmFormat;
  std::copy(std::begin(s->iconColour), std::end(s->iconColour), t->iconColour);
  t->renderOptionBits = s->renderOptionBits;
  // Takes over the copy made at the start. If the source had no track data, this leaves the target
  // without any as well.
  t->matchMove = std::move(track);
}

// ---------------------------------------------------------------------------
// Matrix

void CameraGetTransformChannels(Element* camera, double position[3], double second[3], double* roll) {
  if (!Camera_Record(camera)) return;
  const std::uint32_t modes = Element_GetOptionBits(camera);
  // Mode 1 reads one three-component channel, mode 2 three scalars whose ids step by ten: 1030,
  // 1040, 1050. With any other mode the position keeps what the caller put in.
  switch (TransformPart_Mode(modes, TransformPosition)) {
    case 1: ReadCached(camera, 1010, ValueTypeThree, position); break;
    case 2:
      for (int i = 0; i < 3; ++i) ReadCached(camera, 1030 + 10 * i, ValueTypeDouble, &position[i]);
      break;
    default: break;
  }
  switch (TransformPart_Mode(modes, TransformRotation)) {
    case 1:
      ReadCached(camera, 1100, ValueTypeThree, second);
      ReadCached(camera, kRollChannel, ValueTypeDouble, roll);
      break;
    case 2:
      for (int i = 0; i < 3; ++i) ReadCached(camera, 1240 + 10 * i, ValueTypeDouble, &second[i]);
      ReadCached(camera, kRollChannel, ValueTypeDouble, roll);
      break;
    // In this mode second holds angles in degrees instead of a point, read from 1120, 1130 and
    // 1140, and roll is left as it was.
    case 3:
      for (int i = 0; i < 3; ++i) ReadCached(camera, 1120 + 10 * i, ValueTypeDouble, &second[i]);
      break;
    default: break;
  }
}

Matrix4 CameraBuildMatrix(Element* camera, const double position[3], const double second[3], double roll) {
  Matrix4 m;
  if (!Camera_Record(camera)) return m;
  // The mode must be the one the channels were read with, because it decides whether second is
  // taken as angles or as a point. Roll and the rest matrix play no part in the angle branch.
  if (TransformPart_Mode(Element_GetOptionBits(camera), TransformRotation) == 3) {
    // The stored 14 is no Euler order: the angles turn in the order the
    // constraints break them down in.
    Atlas::MatrixRotateEuler(m, Element_GetEulerOrder(camera), second[0] * kDegreesToRadians,
                             second[1] * kDegreesToRadians, second[2] * kDegreesToRadians);
    Atlas::MatrixTranslate(m, position[0], position[1], position[2]);
  } else {
    const Matrix4 base = camera->link.restMatrix;
    Matrix4 look;
    // Roll is passed by address but is this function's own copy, so a change made by the call does
    // not reach the caller.
    CameraLookAtMatrix(position, second, &roll, &look);
    Matrix4 lookT;
    Atlas::MatrixTranspose(look, lookT);
    Matrix4 l;
    // The look-at turn is carried through the rest matrix: multiplied by it here and by its
    // transpose at the end, which for a pure rotation is its inverse. The position goes through
    // the rest matrix too. With an identity rest matrix all this drops out, leaving the transposed
    // look-at matrix moved to position.
    Atlas::MatrixMultiply(lookT, base, l);
    double p[3] = {position[0], position[1], position[2]};
    Atlas::TransformPointInPlace(p[0], p[1], p[2], base);
    Atlas::MatrixTranslate(l, p[0], p[1], p[2]);
    Matrix4 baseT;
    Atlas::MatrixTranspose(base, baseT);
    Atlas::MatrixMultiply(baseT, l, m);
  }
  // Besides returning the matrix, the function stores it in the camera's transform, so calling it
  // just to look at a result also moves the camera.
  TransformSetMatrix3(&camera->transform, m);
  return m;
}

void CameraUpdate(Element* camera) {
  if (!Camera_Record(camera)) return;
  // The zeros are the fallback for channels the camera lacks: without a roll channel, for example,
  // it is built with a roll of 0.
  double position[3] = {0, 0, 0}, second[3] = {0, 0, 0}, roll = 0;
  CameraGetTransformChannels(camera, position, second, &roll);
  CameraBuildMatrix(camera, position, second, roll);
}

bool CameraIsShown(const Element* camera) { return camera && (Element_GetFlags(camera) & 1u); }

// ---------------------------------------------------------------------------
// Channels

void CameraDeclareChannels(Element* camera, bool eulerRotation) {
  if (!Camera_Record(camera)) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  static constexpr double kZero = 0.0, kOne = 1.0, kTwo = 2.0, kHundred = 100.0, kShutter = 180.0;
  static constexpr double kOrigin[3] = {0, 0, 0};
  ChannelListBuilder list;
  ChannelDeclaration top = Declare(camera, ChannelScalar, 1000, nullptr, 1, &kOne, 7);
  // The first channel departs from the preferences: no speed, and step interpolation, so its value
  // jumps between keys instead of blending.
  top.speedOn = 0;
  top.interpolation = CurveStep;
  list.Add(top);
  Channel* transform = list.Add(Declare(camera, ChannelFolder, kTransformFolder, nullptr, 1, nullptr));
  if (prefs.newPositionMode == 2) {
    for (std::int32_t id : {1030, 1040, 1050}) list.Add(Declare(camera, ChannelScalar, id, transform, 1, &kZero));
  } else {
    list.Add(Declare(camera, ChannelThree, 1010, transform, 1, kOrigin));
  }
  // Angles replace both the second point and the roll, and the preference for splitting the second
  // point then has no effect.
  if (eulerRotation) {
    for (std::int32_t id : {1120, 1130, 1140}) {
      ChannelDeclaration d = Declare(camera, ChannelScalar, id, transform, 1, &kZero);
      // These ids have no entry in kNames, so the index is 0 either way.
      d.nameIndex = 0;
      list.Add(d);
    }
  } else {
    if (prefs.newSecondPointMode == 2) {
      for (std::int32_t id : {1240, 1250, 1260}) list.Add(Declare(camera, ChannelScalar, id, transform, 1, &kZero));
    } else {
      list.Add(Declare(camera, ChannelThree, 1100, transform, 1, kOrigin));
    }
    list.Add(Declare(camera, ChannelScalar, kRollChannel, transform, 1, &kZero));
  }
  ChannelDeclaration lens = Declare(camera, ChannelScalar, 2000, nullptr, 1, &kTwo);
  // The handler converts between the stored lens value and the displayed one and keeps stored
  // values above zero.
  lens.handler = CameraLensChannelHandler;
  list.Add(lens);
  list.Add(Declare(camera, ChannelScalar, 2050, nullptr, 1, &kShutter, 6));
  // The stereo and depth of field folders and their children are declared in group 2, the other
  // channels in group 1.
  Channel* stereo = list.Add(Declare(camera, ChannelFolder, 3010, nullptr, 2, nullptr));
  list.Add(Declare(camera, ChannelScalar, 2010, stereo, 2, &kOne));
  list.Add(Declare(camera, ChannelScalar, 2020, stereo, 2, &kHundred));
  Channel* dof = list.Add(Declare(camera, ChannelFolder, 3020, nullptr, 2, nullptr));
  list.Add(Declare(camera, ChannelScalar, 2030, dof, 2, &kOne));
  list.Add(Declare(camera, ChannelScalar, 2040, dof, 2, &kHundred));
  Channel* offset = list.Add(Declare(camera, ChannelFolder, 3040, nullptr, 1, nullptr));
  list.Add(Declare(camera, ChannelScalar, 2060, offset, 1, &kZero));
  list.Add(Declare(camera, ChannelScalar, 2070, offset, 1, &kZero));
  Channel* own = list.Release();
  // The new run goes behind channels the camera already has. The head is taken from each append in
  // turn, and the background call is told not to store, so the list is stored and its counts are
  // reset once, when it is complete.
  Channel* head = ChannelList_Append(Element_GetChannels(camera), own, nullptr);
  head = CameraDeclareBackgroundChannels(camera, head, false);
  StoreList(camera, head);
}

Channel* CameraDeclareBackgroundChannels(Element* camera, Channel* list, bool store) {
  if (!Camera_Record(camera)) return list;
  // A null list means the camera's current channels. When store is false the caller must store the
  // returned head itself, as CameraDeclareChannels does.
  Channel* head = list ? list : Element_GetChannels(camera);
  head = ChannelList_Append(head, BuildBackground(camera), nullptr);
  if (store) StoreList(camera, head);
  return head;
}

void CameraLensChannelHandler(Channel* channel, int message, std::int16_t valueType, void* value) {
  if (!channel || valueType != ValueTypeDouble || !value) return;
  Element* owner = channel->element;
  if (!owner) return;
  double& v = *static_cast<double*>(value);
  constexpr double kSmallest = 1e-10;
  // Message 1 turns a stored value into a displayed one, message 2 the reverse. Any other message
  // leaves the value as it is.
  if (message == 1) {
    v = CameraLensToDisplay(owner, v);
  } else if (message == 2) {
    // Nothing at or below zero (nor NaN) reaches the channel, whatever the
    // film.
    v = !(v > 0) ? kSmallest : CameraLensFromDisplay(owner, v);
    // Tests again because the conversion itself may produce zero or NaN from a positive input.
    if (!(v > 0)) v = kSmallest;
  }
}

std::int32_t CameraChannelNameId(std::int32_t id) { return Lookup(id); }

// Differs from CameraChannelNameId only for the ids in kUnlisted: 1030 gives 0 here but 6 there,
// while 2000 gives 45 in both.
std::int32_t CameraChannelNameIdB(std::int32_t id) {
  for (std::int32_t unlisted : kUnlisted)
    if (unlisted == id) return 0;
  return Lookup(id);
}

// This and the four functions after it only supply the camera kind to the shared channel code.
// CameraChannelSetEnabled is the one that takes a writable mask.
std::int32_t CameraChannelAt(std::int32_t index) { return Kind_ChannelAt(kKindCamera, index); }
std::int32_t CameraChannelCountEnabled(std::span<const std::uint8_t> mask) {
  return Kind_CountEnabled(kKindCamera, mask);
}
std::int32_t CameraChannelFirstEnabled(std::span<const std::uint8_t> mask) {
  return Kind_FirstEnabled(kKindCamera, mask);
}
bool CameraChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return Kind_IsEnabled(kKindCamera, mask, id);
}
void CameraChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindCamera, mask, id, on);
}
