/*
 * Creates, copies, frees and evaluates lighting stage elements. Creation sets the defaults, turns
 * a static table of rows into a parented channel list, then builds the light set and the
 * primitive; a failure there frees the half-made stage and passes on. For evaluation, channel
 * values at the current project time, taken from linked lights where present, go into the stage's
 * viewLight record, while a separate step sets its specular switch and says whether the stage
 * lights the views. The same channel ids key the creation rows, the name lookup and the kind's
 * channel table, so these have to be kept in step.
 */
#include "animator/elements/lighting_stage_element.h"

#include <array>
#include <map>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/lighting_stage_primitive.h"
#include "animator/elements/records/light_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "base/math/matrix4.h"

namespace {

constexpr std::int16_t kStageNameItem = 2;
constexpr std::int32_t kStageRotationMode = 5;
// Not a curve itself: Declaration replaces it with the preferred interpolation, and only rows
// marked with it can start with speed on.
constexpr int kKey = -1;

// One channel to create. A folder's row has to stand before the rows that name it as parent,
// because the parent is looked up among the folders already made; out of order, the channel would
// get no parent.
struct Row {
  std::int32_t id;
  std::int16_t kind;  // ChannelFolder, ChannelScalar or ChannelColour
  std::int32_t parent;
  std::int16_t group, selection;
  // Read for scalars and colours only; folders are declared without a default.
  double value;  // colours: 1 white, 0 black
  int curve;
  std::int16_t unit;
};

// After the transform folder, in declaration order.
constexpr Row kRows[] = {
    {2000, ChannelColour, 0, 3, 1, 1, CurveLinear, 2},     {3000, ChannelFolder, 0, 2, 1, 0, 0, 0},
    {2020, ChannelScalar, 3000, 2, 1, 0, kKey, 5},         {2010, ChannelScalar, 3000, 2, 1, 1, kKey, 5},
    {3010, ChannelFolder, 0, 6, 2, 0, 0, 0},               {4010, ChannelScalar, 3010, 6, 1, 1280, kKey, 4},
    {4020, ChannelScalar, 3010, 6, 1, 1280, kKey, 4},      {4030, ChannelColour, 3010, 6, 2, 0, CurveLinear, 2},
    {4040, ChannelScalar, 3010, 6, 2, 1, kKey, 5},         {4050, ChannelScalar, 3010, 6, 2, 5, kKey, 5},
    {4060, ChannelScalar, 3010, 6, 2, 1, kKey, 5},         {4070, ChannelScalar, 3010, 6, 2, 3, kKey, 5},
    {4080, ChannelScalar, 3010, 6, 2, 5, kKey, 4},         {4000, ChannelScalar, 3010, 6, 2, 1, kKey, 6},
    {4090, ChannelScalar, 3010, 6, 2, 0, kKey, 6},         {4100, ChannelScalar, 3010, 6, 2, 0, kKey, 6},
    {4120, ChannelScalar, 3010, 6, 2, 2, kKey, 6},         {4110, ChannelScalar, 3010, 6, 2, 0, kKey, 6},
};

// Channel id to name number. Both the creation slot and the displayed name are drawn from this one
// list.
constexpr std::pair<std::int32_t, std::int32_t> kNames[] = {
    {1000, 89},  {1010, 5},   {1030, 6},   {1040, 7},   {1050, 8},   {1120, 30},  {1130, 29},  {1140, 28},
    {1200, 32},  {1210, 33},  {1220, 34},  {1970, 132}, {2000, 35},  {2010, 50},  {2020, 51},  {3000, 179},
    {3010, 180}, {4000, 112}, {4010, 127}, {4020, 128}, {4030, 129}, {4040, 77},  {4050, 78},  {4060, 79},
    {4070, 80},  {4080, 81},  {4090, 217}, {4100, 218}, {4110, 301}, {4120, 342},
};

class StageChannelTable final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kTableRows; }
  std::int32_t CreationName(std::int32_t id) const override { return LightingStageChannelSlot(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return LightingStageChannelNameId(id); }

 private:
  // The size is fixed, so a new row needs a higher count, and a row removed without lowering it
  // would leave an entry of zeros at the end. The split position channels and the folders 3000 and
  // 3010 are not listed.
  static constexpr std::array<KindChannelRow, 23> kTableRows = {{
      {1000, 3},  {1010, 4},  {1120, 5},  {1130, 6},  {1140, 7},  {1200, 8},  {1210, 9},  {1220, 10},
      {2020, 11}, {2010, 12}, {2000, 13}, {4010, 14}, {4020, 15}, {4030, 16}, {4000, 17}, {4040, 18},
      {4050, 19}, {4060, 20}, {4070, 21}, {4080, 22}, {4090, 23}, {4100, 24}, {4110, 25},
  }};
};

const StageChannelTable kTable;

class StageRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return NewLightingStageElement(name); }
  void Copy(const Element* source, Element* target) override { CopyLightingStageElement(source, target); }
  void Free(Element* element) override { FreeLightingStageElement(element); }
};

// Row's parent and value are not read here; the caller passes both separately. Only the pointer to
// the default is stored, so the value must outlive the declaration, which is why callers hand in
// static data.
ChannelDeclaration Declaration(Element* stage, const Row& row, Channel* parent, const void* value) {
  const AnimationPrefWords& prefs = AnimationPrefs();
  ChannelDeclaration d;
  d.valueKind = row.kind;
  d.id = row.id;
  d.group = row.group;
  d.selection = row.selection;
  d.nameIndex = std::int16_t(LightingStageChannelSlot(row.id));
  d.element = stage;
  d.parent = parent;
  d.defaultValue = value;
  d.interpolation = row.curve == kKey ? prefs.defaultInterpolation : row.curve;
  // Needs the kKey mark, a kind other than colour and the preference at 1. Row 2010 can therefore
  // start with speed on, while 2000, fixed to CurveLinear, can't.
  d.speedOn = row.curve == kKey && row.kind != ChannelColour && prefs.speedOnNewChannels == 1 ? 1 : 0;
  // Three-part and colour channels have a fixed unit whatever the row says; other kinds use the
  // row's own.
  d.unit = row.kind == ChannelThree ? 5 : row.kind == ChannelColour ? 2 : row.unit;
  d.valueType = row.kind == ChannelThree ? ValueTypeThree : row.kind == ChannelColour ? ValueTypeColour
                                                                                          : ValueTypeDouble;
  // The shadow colour is declared without alpha.
  if (row.id == 4030) d.valueType = ValueTypeOpaqueColour;
  return d;
}

}  // namespace

ElementKindRoutines& LightingStage_KindRoutines() {
  // One shared instance, built at the first call and kept until the program ends, so callers may
  // hold the reference.
  static StageRoutines routines;
  return routines;
}

const KindChannelTable& LightingStage_ChannelTable() { return kTable; }

// A plain search of the list; an id that is not in it gives 0.
std::int32_t LightingStageChannelSlot(std::int32_t id) {
  for (const auto& [channel, name] : kNames)
    if (channel == id) return name;
  return 0;
}

std::int32_t LightingStageChannelNameId(std::int32_t id) {
  // These channels have a creation slot but no name to display: 1040 has slot 7, yet gives 0 here.
  if ((id >= 1030 && id <= 1050) || id == 1970 || id == 3000 || id == 3010) return 0;
  return LightingStageChannelSlot(id);
}

void LightingStageCreateChannels(Element* stage) {
  if (!LightingStage_Record(stage)) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  static constexpr double kZero = 0.0, kOne = 1.0;
  static constexpr double kOrigin[3] = {0, 0, 0};
  static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  // Alpha comes first, so this is opaque black.
  static constexpr std::uint8_t kBlack[4] = {255, 0, 0, 0};
  ChannelListBuilder list;
  // The rows written in place here leave their parent at 0, as the folder is passed as a pointer,
  // and their defaults come from the constants above.
  list.Add(Declaration(stage, {1000, ChannelScalar, 0, 1, 1, 1, CurveStep, 7}, nullptr, &kOne));
  Channel* transform = list.Add(Declaration(stage, {kTransformFolder, ChannelFolder, 0, 1, 1, 0, 0, 0}, nullptr, nullptr));
  // Mode 2 gives the position as three separate scalar channels; any other mode gives one
  // three-part channel with a fixed curve, which thus ignores the interpolation and speed
  // preferences.
  if (prefs.newPositionMode == 2) {
    for (std::int32_t id : {1030, 1040, 1050})
      list.Add(Declaration(stage, {id, ChannelScalar, 0, 1, 1, 0, kKey, 5}, transform, &kZero));
  } else {
    list.Add(Declaration(stage, {1010, ChannelThree, 0, 1, 1, 0, CurveHermite, 5}, transform, kOrigin));
  }
  for (std::int32_t id : {1120, 1130, 1140})
    list.Add(Declaration(stage, {id, ChannelScalar, 0, 1, 1, 0, kKey, 5}, transform, &kZero));
  for (std::int32_t id : {1200, 1210, 1220})
    list.Add(Declaration(stage, {id, ChannelScalar, 0, 1, 1, 1, kKey, 5}, transform, &kOne));
  std::map<std::int32_t, Channel*> folders;
  for (const Row& row : kRows) {
    // A colour's value only chooses between white and black. A scalar's default points into the
    // static table through the row reference, not at a loop copy.
    const void* value = row.kind == ChannelColour ? static_cast<const void*>(row.value ? kWhite : kBlack)
                        : row.kind == ChannelScalar ? static_cast<const void*>(&row.value)
                                                    : nullptr;
    Channel* c = list.Add(Declaration(stage, row, row.parent ? folders[row.parent] : nullptr, value));
    if (c && row.kind == ChannelFolder) folders[row.id] = c;
  }
  // The new channels join any the element already has. The head may change when the list was
  // empty, so it is stored back before the reference counts are reset over the whole list.
  Channel* head = ChannelList_Append(Element_GetChannels(stage), list.Release(), nullptr);
  Element_SetChannels(stage, head);
  Channel_ResetRefCounts(head);
}

Element* NewLightingStageElement(const FWString* name) {
  auto* s = new StageElement;
  Element_InitFull(s, kKindLightingStage);
  try {
    if (name) {
      FWStr<255> text;
      text = *name;
      Element_SetName(s, text);
    } else {
      FWDynamicString text;
      // Stages and lights are counted together for the default name: with one stage and two lights
      // counted, the number is 4.
      Element_NumberedName(kKindNameList, kStageNameItem,
                           Element_CountOfKind(kKindLightingStage) + Element_CountOfKind(kKindLight) + 1, text);
      Element_SetName(s, text);
    }
    constexpr std::uint32_t kTaken = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6;
    // The mask picks bits 0, 1, 2 and 6, or 0x47; bit 29 is added whatever the preferences hold.
    Element_SetHierarchyFlags(s, Element_HierarchyFlagsWithPreferred(s, kTaken) | 1u << 29);
    Element_SetRotationMode(s, kStageRotationMode);
    Element_SetDisplayOption(s, 1, true);
    LightingStageCreateChannels(s);
    Element_DeriveTransformModes(s);
    s->mode = kStageDome;
    s->lightCount = 20;
    s->stag = 1.0;
    // Together with boxx[1] this gives a new stage an up length of 2 in dome, sphere and box mode
    // alike; see LightingStageUpdateEngineLight.
    s->dome = 2.0;
    s->boxx[0] = 1.0, s->boxx[1] = 2.0, s->boxx[2] = 1.0;
    s->lmde = 1;
    s->modeWord = 1;
    s->luxv = 2000.0;
    s->flags[kStageRangeOn] = s->flags[kStageFlagBit6] = s->flags[kStageFlagBit5] = s->flags[kStageLightsViews] = 1;
    s->mapp.blur = 1.0;
    s->mapp.samples = 5;
    s->mapp.wrap = 0x00010001;
    ShadowSettingsInit(s->shadow, 0);
    s->viewLight.type = 1;
    // Comes after the settings because it is given the stage as filled in so far.
    LightingStageBuildLightSet(*s);
    s->primitive = new LightingStagePrimitive(s);
  } catch (...) {
    // Also announces the light set change, so the call below serves only the successful path.
    FreeLightingStageElement(s);
    throw;
  }
  LightSetChanged();
  return s;
}

void FreeLightingStageElement(Element* element) {
  StageElement* s = LightingStage_Record(element);
  if (!s) return;
  // The primitive was made with a pointer to the stage, so it goes while the stage still exists.
  // The field is cleared before the delete, so nothing run by it finds a dying primitive there.
  delete std::exchange(s->primitive, nullptr);
  Element_FreeParts(s);
  delete s;
  LightSetChanged();
}

void CopyLightingStageElement(const Element* sourceElement, Element* targetElement) {
  const StageElement* s = LightingStage_Record(sourceElement);
  StageElement* t = LightingStage_Record(targetElement);
  // Copying a stage onto itself does nothing; otherwise the clearing at the end would empty its
  // own colours and weights.
  if (!s || !t || s == t) return;
  // The target belongs to the caller: a step that throws leaves it valid
  // and the failure passes on.
  Element_CopyCommon(s, t);
  t->mode = s->mode;
  t->lightCount = s->lightCount;
  t->stag = s->stag;
  t->dome = s->dome;
  std::copy(std::begin(s->boxx), std::end(s->boxx), t->boxx);
  t->lmde = s->lmde;
  t->modeWord = s->modeWord;
  t->shadow = s->shadow;
  t->mapp = s->mapp;
  t->dmap = s->dmap;
  LightOrStageSetMaster(t, s->masterLight);  // with its attachment, which orders evaluation
  t->linkMask = s->linkMask;
  std::copy(std::begin(s->flags), std::end(s->flags), t->flags);
  t->weightByBrightness = s->weightByBrightness;
  t->sets = s->sets;
  t->uniformScale = s->uniformScale;
  t->luxv = s->luxv;
  t->shortEntries = s->shortEntries;
  t->longEntries = s->longEntries;
  // The per-light colours and weights are emptied instead of copied. The primitive is not copied
  // either, since each is tied to the stage it was made for.
  t->lightColours.clear();
  t->lightWeights.clear();
}

namespace {

// The value of a channel of the element at the current time, or the value
// given when the element has no such channel.
template <class T>
void CurrentValue(const Element* e, std::int32_t id, std::int16_t type, T* value) {
  ChannelList_ValueAt(Element_GetChannels(e), id, gProjectTime.currentTime, type, value);
}

}  // namespace

void LightingStageUpdateEngineLight(Element* stage) {
  StageElement* s = LightingStage_Record(stage);
  if (!s) return;
  Engine3D::TriD_LightRecord& e = s->viewLight;
  // Colour, intensity and range are linked independently, through slots 3, 1 and 2, so a stage may
  // take one from a light and keep its own for the rest. Colour and intensity have different
  // channel ids on a light, hence the paired ids; range is 2020 on both.
  const Element* colourFrom = LightingStageGetLinkedLight(s, 3);
  std::uint8_t argb[4] = {255, 255, 255, 255};
  CurrentValue(colourFrom ? colourFrom : s, colourFrom ? 2050 : 2000, ValueTypeOpaqueColour, argb);
  // Skips the alpha byte and scales 0 to 255 down to 0 to 1, so 51 becomes 0.2.
  e.SetColour(argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f, 1.0f);
  const Element* intensityFrom = LightingStageGetLinkedLight(s, 1);
  double intensity = 1;
  CurrentValue(intensityFrom ? intensityFrom : s, intensityFrom ? 2040 : 2010, ValueTypeDouble, &intensity);
  e.intensity = float(intensity);
  const Element* rangeFrom = LightingStageGetLinkedLight(s, 2);
  const LightElement* rangeLight = Light_Record(rangeFrom);
  // The switch follows the value's source: a linked light's own flag decides, and the stage's only
  // without one. Switched off, the distance passed on is 0.
  const bool rangeOn = rangeLight ? rangeLight->flags[kLightRangeOn] != 0 : s->flags[kStageRangeOn] != 0;
  double range = 0;
  if (rangeOn) CurrentValue(rangeFrom ? rangeFrom : s, 2020, ValueTypeDouble, &range);
  e.falloffDistance = float(range);
  Atlas::Matrix4 m;
  Element_GetWorldMatrix(s, &m);
  // Row vectors: the world image of (0, up, 0) less the origin is up times
  // the matrix's second row.
  const double up = s->mode == kStageBox ? s->boxx[1] : s->mode == kStageDome || s->mode == kStageSphere ? s->dome : 0;
  // With row vectors the fourth row holds the translation, which is the stage's origin in the
  // world.
  e.position = {float(m.m[3][0]), float(m.m[3][1]), float(m.m[3][2])};
  // Not normalised: the length carries up and the matrix's scale. An unscaled, unrotated dome of 2
  // gives (0, 2, 0), and a mode other than box, dome or sphere gives a zero vector.
  e.direction = {float(up * m.m[1][0]), float(up * m.m[1][1]), float(up * m.m[1][2])};
}

bool LightingStagePrepareViewLighting(Element* stage) {
  StageElement* s = LightingStage_Record(stage);
  if (!s || !Element_IsVisible(s)) return false;
  std::uint32_t& sw = s->viewLight.flags;
  // The bit works in reverse, set when specular is off, and the other bits are kept: 5 becomes 1
  // with specular on. It is updated even when the result is false because the stage doesn't light
  // the views.
  sw = s->flags[kStageSpecularOn] ? sw & ~4u : sw | 4u;
  return s->flags[kStageLightsViews] != 0;
}
