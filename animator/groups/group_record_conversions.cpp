/*
 * Converts between a group's scene state and the fixed records that describe it elsewhere. The
 * Make functions build a record from the group, the Apply functions write one back, and both sides
 * must agree on what each flag bit means. Group_MakeGINF and Group_MakeGIMN share the flag word
 * from Group_MakeGINFFlags, and Group_ApplyGINF stores that word and unpacks parts of it into
 * separate settings. Materials pass through an intermediate MaterialRecord handled by the material
 * service. A null record or an element that is not a group ends the call early and leaves the
 * target as it was.
 */
#include "animator/groups/group_record_conversions.h"

#include <algorithm>
#include <cstring>

#include "animator/display/drawing/region.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/radiosity_services.h"

namespace {

// The bit runs from 0 to 31; the unsigned 1u is what lets bit 31 be shifted in without overflow.
void SetBit(std::uint32_t& word, int bit, bool on) { word = on ? word | 1u << bit : word & ~(1u << bit); }
bool Bit(std::uint32_t word, int bit) { return (word >> bit & 1u) != 0; }

// The material source: the linked element in mode 1, else the group.
const Element* MaterialSource(const GroupElement* g) {
  // Mode 1 without a linked element falls back to the group, so the result is null only when g is.
  return g->materialLinkMode == 1 && g->linkedMaterial ? g->linkedMaterial : g;
}

// The 'sflg' and 'rflg' words of a group or a material element; false for
// anything else.
bool MaterialWords(const Element* source, std::uint32_t* sflg, std::uint32_t* rflg) {
  // The outputs are written only when a block is found, so callers set them to 0 beforehand or
  // test the answer.
  const GroupMaterialBlock* block = nullptr;
  if (const GroupElement* g = Group_Record(source)) block = &g->material;
  else if (source && Atlas::ObjectNodeKind(source) == kKindMaterial)
    if (MaterialsServices* materials = Materials::Get()) block = materials->Material_GetBlock(source);
  if (!block) return false;
  *sflg = block->optionWord;
  *rflg = std::uint32_t(block->values[1]);
  return true;
}

// The upper 3 x 3 of m, the rest from the identity.
Atlas::Matrix4 RotationOf(const Atlas::Matrix4& m) {
  Atlas::Matrix4 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[i][j];
  return r;
}

// Callers pick matrices by index: 5 is used as the world matrix, 1 as the parent's, 2 as the local
// one and 8 as the saved one, while 0 is the extra factor multiplied into them.
TransformRecord TransformOf(const Element* group) {
  TransformRecord t;
  Element_CopyMatrixCache(group, &t);
  return t;
}

// A counted name cut to the 31 characters its 32-byte field holds.
void CopyCountedName(std::uint8_t (&to)[32], const std::uint8_t (&from)[32]) {
  // A length byte of 40 becomes 31, which also keeps the copy from reading past the source field.
  // The bytes after the name are zero.
  const std::uint8_t length = std::min<std::uint8_t>(from[0], 31);
  std::memset(to, 0, sizeof to);
  to[0] = length;
  std::memcpy(to + 1, from + 1, length);
}

}  // namespace

// Packs a samples setting into three bits. A negative level means no cap: setting 3 gives 2, and
// setting 0 gives 7. Otherwise the smaller value wins: setting 3 with level 5 gives 2, with level
// 1 gives 1, and setting 0 takes the level as it is.
std::uint32_t Group_SamplesCode(std::int16_t setting, std::int16_t level) {
  std::int32_t code;
  if (level < 0) code = setting == 0 ? 7 : setting - 1;
  else code = setting != 0 ? std::min<std::int32_t>(level, setting - 1) : level;
  return std::uint32_t(std::clamp<std::int32_t>(code, 0, 7));
}

// Reverses the uncapped form: 2 becomes 3, and 7 becomes 0. Settings from 8 up were clamped to 7
// when packed, so they come back as 0.
std::int16_t Group_SamplesSetting(std::uint32_t code) {
  code &= 7u;
  return std::int16_t(code == 7 ? 0 : code + 1);
}

std::uint32_t Group_MakeGINFFlags(const Element* group, std::uint8_t shown, std::int16_t samplesLevel) {
  const GroupElement* g = Group_Record(group);
  if (!g) return 0;
  // Starting from the stored word lets bits that are not touched below pass through from the last
  // record applied.
  std::uint32_t word = g->source.flagWord;
  word = (word & ~7u) | Group_SamplesCode(g->source.samples, samplesLevel);
  // Bit 31 means hidden, the reverse of the argument; Group_ApplyGINF turns it round again.
  SetBit(word, 31, shown == 0);
  SetBit(word, 30, true);
  GroupDisplayMesh* mesh = g->mesh;
  SetBit(word, 17, mesh && mesh->requestedFlips != 0);
  const std::uint32_t cflg = g->source.optionWord;
  SetBit(word, 19, Bit(cflg, 2));
  const bool uvList0 = MeshGetUVList(mesh, kMeshUVOwn) != nullptr;
  // A coordinate list without UVs in the group's own mesh clears both option bits, whatever the
  // options say.
  const bool textureOptions = g->coordinateList && uvList0;
  SetBit(word, 6, textureOptions && g->coordinateOptionX);
  SetBit(word, 5, textureOptions && g->coordinateOptionY);
  const std::uint32_t sflg = g->material.optionWord;
  // The plug-in's override word counts only while its bit 31 is set; until then the group's own
  // settings decide, even with a plug-in attached.
  const bool plugInDecides = g->plugIn && Bit(g->plugInOverride, 31);
  const bool textureTest = plugInDecides ? Bit(g->plugInOverride, 2) : g->coordinateList != 0;
  SetBit(word, 23, textureTest && uvList0);
  // The colour and normal bits describe the mesh the group shows: the
  // radiosity export's result mesh when it holds one for the group.
  RadiosityServices* radiosity = Radiosity::Get();
  GroupDisplayMesh* shownMesh = radiosity ? radiosity->RadiosityDisplayMesh(group) : nullptr;
  if (!shownMesh) shownMesh = mesh;
  // A solved group's colours are the solution's light, not the surface
  // colours the group's own option lets through: the renderer is asked for
  // them whatever that option says.
  const bool solved = radiosity && radiosity->RadiosityElementSolved(group);
  // The two tests differ under a plug-in: vertex colours on the group's own mesh pass even with
  // override bit 0 clear, while normals need override bit 1. In either case the shown mesh must
  // hold the data before the flag is set.
  const bool colourTest = solved || (plugInDecides ? Bit(g->plugInOverride, 0) || MeshGetVertexColors(mesh) != nullptr
                                                   : Bit(sflg, 15));
  SetBit(word, 21, MeshGetVertexColors(shownMesh) != nullptr && colourTest);
  const bool hasNormals = MeshGetVertexNormals(shownMesh) != nullptr;
  const bool normalsTest = plugInDecides ? Bit(g->plugInOverride, 1) : Bit(sflg, 13);
  SetBit(word, 22, hasNormals && normalsTest);
  // Bits 8 to 11 are cleared first, so stale values go and only bit 10 can come back. Swapping
  // these two lines would lose it.
  word &= ~(0xFu << 8);
  SetBit(word, 10, Bit(cflg, 0));
  std::uint32_t sourceS = 0, sourceR = 0;
  // If the source yields no words, bits 14, 13, 12 and 7 keep what the stored word had.
  if (MaterialWords(MaterialSource(g), &sourceS, &sourceR)) {
    SetBit(word, 14, true);
    SetBit(word, 13, Bit(sourceR, 3));
    SetBit(word, 12, Bit(sourceS, 26));
    SetBit(word, 7, Bit(sourceR, 4));
  }
  return word;
}

void Group_MakeGINF(GroupInfoRecord* out, const Element* group, std::uint8_t shown, bool product,
                    const double* boxMin, const double* boxMax, std::int32_t value1, std::int32_t value2,
                    std::int16_t samplesLevel) {
  const GroupElement* g = Group_Record(group);
  if (!out || !g) return;
  Atlas::Matrix4 world, parent, local;
  // A skinned group skips this, and its matrices go out as the identity they were constructed
  // with.
  if (!Element_HasSkin(group)) {
    const TransformRecord t = TransformOf(group);
    world = t.m[5], parent = t.m[1], local = t.m[2];
    if (product) {
      // The result is written over the second factor, so this relies on Multiply accepting such an
      // overlap.
      Atlas::Matrix4::Multiply(world, t.m[0], world);
      Atlas::Matrix4::Multiply(parent, t.m[0], parent);
    }
  }
  *out = GroupInfoRecord();
  double box[6];
  // Both corners are needed; with just one given, the stored extent is used instead.
  if (boxMin && boxMax) {
    std::copy(boxMin, boxMin + 3, box);
    std::copy(boxMax, boxMax + 3, box + 3);
  } else {
    RegionGetBoxDoubles(g->source.extent, box);
  }
  for (int i = 0; i < 6; ++i) out->box[i] = float(box[i]);
  out->coordinateCount = g->source.values[0];
  out->polygonCount = g->source.values[1];
  out->flags = Group_MakeGINFFlags(group, shown, samplesLevel);
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(group, name);
  // Copies the record's whole name field, so the local buffer must be at least that long. Its zero
  // fill pads a short name.
  std::memcpy(out->name, name, sizeof out->name);
  out->modeWord = g->source.valueA;
  out->modeValue = std::int16_t(g->source.valueB);
  out->matrix1 = world;
  // The second and fourth matrices carry no translation; the third is the full local matrix.
  out->matrix2 = RotationOf(parent);
  out->matrix3 = local;
  out->matrix4 = RotationOf(local);
  out->fileNumber1 = value1;
  out->fileNumber2 = value2;
  out->reserved854 = 0;
}

void Group_MakeGIMN(const Element* group, std::uint8_t shown, std::int32_t value1, std::int32_t value2,
                    std::int16_t samplesLevel, GroupInfoRecord* out, const Element* partner) {
  const GroupElement* g = Group_Record(group);
  if (!out || !g) return;
  *out = GroupInfoRecord();
  if (!Element_HasSkin(group)) {
    const TransformRecord t = TransformOf(group);
    // The world matrix is the starting value and stands when no partner is given; with one, the
    // lookup may replace it by the matrix for that pair.
    Atlas::Matrix4 m = t.m[5];
    if (partner) {
      auto* key = const_cast<Element*>(partner);
      GetGlobalCLSet().FindMatrix(key, const_cast<Element*>(group), nullptr, &m);
    }
    // The extra factor is applied here without a product flag. The counts, the mode fields and the
    // other matrices keep their defaults in this record.
    Atlas::Matrix4::Multiply(out->matrix1, t.m[0], m);
  }
  double box[6];
  RegionGetBoxDoubles(g->source.extent, box);
  for (int i = 0; i < 6; ++i) out->box[i] = float(box[i]);
  out->flags = Group_MakeGINFFlags(group, shown, samplesLevel);
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(group, name);
  std::memcpy(out->name, name, sizeof out->name);
  out->fileNumber1 = value1;
  out->fileNumber2 = value2;
}

void Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                    std::uint32_t renderBlurFlags, float limit) {
  const GroupElement* g = Group_Record(group);
  if (!out || !g) return;
  *out = MatrixRecord();
  if (!Element_HasSkin(group)) {
    const TransformRecord t = TransformOf(group);
    out->matrix = savedMatrix ? t.m[8] : t.m[5];
    if (product) Atlas::Matrix4::Multiply(out->matrix, t.m[0], out->matrix);
  }
  // The render flags decide which methods get through: bit 0 admits method 1, bit 1 admits method
  // 2. With flags of 1, a group of method 2 gets neither bit 31 nor bit 28 and will read back as
  // method 0.
  switch (g->source.method) {
    case 0:
      SetBit(out->flags, 31, false);
      SetBit(out->flags, 28, false);
      break;
    case 1:
      if (Bit(renderBlurFlags, 0)) SetBit(out->flags, 31, true);
      SetBit(out->flags, 28, false);
      break;
    case 2:
      if (Bit(renderBlurFlags, 1)) {
        SetBit(out->flags, 31, true);
        SetBit(out->flags, 28, true);
      }
      break;
    default:
      break;
  }
  const float amount = g->source.threshold;
  // Bit 30 follows the group's own amount, before the limit below is applied.
  SetBit(out->flags, 30, amount != 0);
  out->layers = g->source.blly;
  // A limit of 0 or less means no limit. With a limit of 0.5, an amount of 0.8 is written as 0.5
  // and 0.3 stays as it is.
  out->threshold = limit > 0 && amount > limit ? limit : amount;
}

// Takes over the counts, box, mode fields and name but leaves the flag word and the element's own
// name alone; Group_ApplyGINF adds those.
void Group_ApplyGINFCommon(const GroupInfoRecord* record, Element* group) {
  GroupElement* g = Group_Record(group);
  if (!record || !g) return;
  g->source.values[0] = record->coordinateCount;
  g->source.values[1] = record->polygonCount;
  const float* b = record->box;
  RegionSetBox(&g->source.extent, b[0], b[1], b[2], b[3], b[4], b[5]);
  g->source.valueA = record->modeWord;
  g->source.valueB = record->modeValue;
  CopyCountedName(g->source.name, record->name);
}

void Group_ApplyGINF(const GroupInfoRecord* record, Element* group) {
  GroupElement* g = Group_Record(group);
  if (!record || !g) return;
  Group_ApplyGINFCommon(record, group);
  g->source.flagWord = record->flags;
  std::uint8_t name[32];
  CopyCountedName(name, record->name);
  Element_SetNameRaw(group, name);
  std::uint32_t flags = Element_GetFlags(group);
  // Bit 31 set in the record clears flag 0 of the element, and the reverse.
  SetBit(flags, 0, !Bit(record->flags, 31));
  Element_SetFlags(group, flags);
  SetBit(g->source.optionWord, 2, Bit(record->flags, 19));
  // A code that was capped on writing returns as a setting: setting 0 written at level 5 is read
  // back as 6.
  g->source.samples = Group_SamplesSetting(record->flags);
}

void Group_ApplyGBLR(const MatrixRecord* record, Element* group) {
  GroupElement* g = Group_Record(group);
  if (!record || !g) return;
  const bool on = Bit(record->flags, 31);
  // Bit 28 counts only together with bit 31: both give method 2, bit 31 alone gives 1, and bit 28
  // alone gives 0.
  g->source.method = std::int16_t(on && Bit(record->flags, 28) ? 2 : on ? 1 : 0);
  g->source.blly = record->layers;
  g->source.threshold = record->threshold;
}

void Group_ApplyBIGA(const std::uint32_t* word, Element* group) {
  GroupElement* g = Group_Record(group);
  if (!word || !g) return;
  std::uint32_t& cflg = g->source.optionWord;
  SetBit(cflg, 0, Bit(*word, 0));
  SetBit(cflg, 1, Bit(*word, 1));
  // Two bits change place: 20 goes to 3 and 3 goes to 2. A word of 0x100008 therefore sets bits 3
  // and 2, and clears 0, 1 and 4. Option bits above 4 are kept. Group_ApplyGINF also writes bit 2,
  // so whichever record is applied last decides it.
  SetBit(cflg, 3, Bit(*word, 20));
  SetBit(cflg, 2, Bit(*word, 3));
  SetBit(cflg, 4, Bit(*word, 4));
}

void BIGA_Init(std::uint32_t* word) {
  if (word) *word = 0;
}

// Resets just the listed colours; the record's other fields keep their values.
void MaterialClearSlots(MaterialRecord* r) {
  if (!r) return;
  for (MaterialColor* c : {&r->refc, &r->spcc, &r->rflc, &r->trpc, &r->tpec, &r->trmc, &r->ambc, &r->lumc, &r->glwc,
                           &r->olpc, &r->olec, &r->olsc, &r->cslc, &r->trlc})
    *c = MaterialColor{};
}

void Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline, double time) {
  const GroupElement* g = Group_Record(group);
  if (!g) return;
  MaterialRecordServices& materials = MaterialRecords::Require("material records");
  const Element* source = MaterialSource(g);
  MaterialRecord record;
  MaterialClearSlots(&record);
  materials.MaterialInit(&record);
  materials.Surface_ReadRecord(&record, source, time);
  if (!attributes && !outline) return;
  materials.MaterialRecordToFactRecords(record, attributes, outline);
  if (!attributes) return;
  std::uint32_t sflg = 0, rflg = 0;
  // A source that is a group gives its option word whole. A linked material gives only bit 7, and
  // the rest comes from the group. The field takes the low 16 bits, so higher options are dropped.
  if (Group_Record(source)) {
    MaterialWords(source, &sflg, &rflg);
    attributes->flags1 = std::uint16_t(sflg);
  } else if (MaterialWords(source, &sflg, &rflg)) {
    std::uint32_t own = g->material.optionWord;
    SetBit(own, 7, Bit(sflg, 7));
    attributes->flags1 = std::uint16_t(own);
  }
  // These two come after the conversion because they replace what it wrote. The scale is the
  // group's own even when the material is linked.
  attributes->colour46.alpha = 255;
  attributes->real34 = g->material.scale;
}

void Group_ApplyMaterialRecords(Element* group, const MaterialAttributes* attributes, const UnitColorRecord* outline,
                                std::int32_t layout) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  MaterialRecordServices& materials = MaterialRecords::Require("material records");
  MaterialRecord record;
  MaterialClearSlots(&record);
  materials.MaterialRecordFromFactRecords(&record, attributes, outline, layout);
  // The material is written to the group itself, not to an element it is linked to. The scale is
  // stored separately, and only when attributes are given.
  materials.Surface_WriteRecord(record, group, 2);
  if (attributes) g->material.scale = attributes->real34;
}

// Each array must hold three values and is not tested for null; only the record is.
void GSTR_Pack(ScaleRecord* record, const double position[3], const double second[3], const double rotation[3],
               const double scale[3]) {
  if (!record) return;
  std::copy(position, position + 3, record->vectors[0]);
  std::copy(second, second + 3, record->vectors[1]);
  std::copy(rotation, rotation + 3, record->vectors[2]);
  std::copy(scale, scale + 3, record->scale);
}

void GSTR_Unpack(const ScaleRecord* record, double position[3], double second[3], double rotation[3],
                 double scale[3]) {
  // A null record leaves all four outputs untouched, so callers that may pass one should set them
  // first.
  if (!record) return;
  std::copy(record->vectors[0], record->vectors[0] + 3, position);
  std::copy(record->vectors[1], record->vectors[1] + 3, second);
  std::copy(record->vectors[2], record->vectors[2] + 3, rotation);
  std::copy(record->scale, record->scale + 3, scale);
}
