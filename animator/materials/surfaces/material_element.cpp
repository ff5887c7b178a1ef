/*
 * Implements the material element kind and the direct surface fields that groups and materials
 * share. Surface_Block turns an owner into its block of fields, so the same setters serve both
 * kinds and do nothing for other elements. The Surface_Set functions give the old value to the
 * undo service before they store the new one, and some then notify a group's plug-in or ask for a
 * redraw. The life-cycle functions and the channel table reach the scene as registered objects,
 * which is why the MaterialChannel lookups ask the scene's dispatch instead of reading the table
 * here.
 */
#include "animator/materials/surfaces/material_element.h"

#include <array>

#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/undo_services.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

constexpr std::int16_t kMaterialNameItem = 15;
// Bits of a group's `flgc` that a material's word never overrides.
constexpr std::uint32_t kGroupOwnFlagBits = 0x0000ff7fu;
// Bits 7 and 30 both lie outside kGroupOwnFlagBits, so a material's word can change them on a
// group as well.
constexpr std::uint32_t kRedrawFlagBits = 1u << 7 | 1u << 30;
constexpr std::int32_t kChangeRedraw = 1;
constexpr std::uint32_t kRedrawMask = 0x7fffff00u;
constexpr std::int32_t kPlugInSurfaceChannel = 4;

struct NameEntry {
  std::int32_t id;
  std::int32_t name;
};

// The names under which channels are listed in the channel choice; a colour
// is listed under its folder's name.
constexpr std::array<NameEntry, 25> kListedNames = {{
    {2010, 63},  {2030, 86},  {2040, 65},  {2050, 66},  {2060, 67},  {2070, 68},  {2080, 69},
    {2090, 70},  {2110, 72},  {2150, 101}, {2160, 102}, {2170, 188}, {2180, 210}, {2190, 190},
    {2330, 208}, {2370, 72},  {2390, 191}, {2430, 71},  {2510, 153}, {2520, 154}, {2530, 155},
    {2540, 156}, {2550, 157}, {2560, 158}, {1000000, 162},
}};

class MaterialChannelChoice final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  std::int32_t CreationName(std::int32_t id) const override { return MaterialChannelNameId(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return MaterialChannelNameIdB(id); }

 private:
  // The second numbers use 0 to 24 once each but do not follow the row order: 2330 is the third
  // row and carries 15. The same 25 ids appear in kListedNames; an id missing there would get the
  // display name 0.
  static constexpr std::array<KindChannelRow, 25> kRows = {{
      {2010, 0},  {2150, 13}, {2330, 15}, {2030, 2},  {2040, 3},  {2160, 14}, {2090, 11},
      {2050, 4},  {2430, 24}, {2080, 7},  {2110, 12}, {2060, 5},  {2370, 1},  {2170, 8},
      {2390, 9},  {2070, 6},  {2190, 10}, {2510, 16}, {2520, 17}, {2530, 18}, {2540, 19},
      {2550, 20}, {2560, 21}, {2180, 23}, {1000000, 22},
  }};
};

const MaterialChannelChoice kChoice;

class MaterialRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return NewMaterialElement(name); }
  void Copy(const Element* source, Element* target) override { CopyMaterialElement(source, target); }
  void Free(Element* element) override { FreeMaterialElement(element); }
};

// The kind test has to come before the downcast. Null and other kinds both give null, so callers
// need a single check.
MaterialElement* Material(Element* e) {
  return e && Atlas::ObjectNodeKind(e) == kKindMaterial ? static_cast<MaterialElement*>(e) : nullptr;
}
const MaterialElement* Material(const Element* e) { return Material(const_cast<Element*>(e)); }

// The width is the size of the old value in bytes, 4 for a word and 8 for a double. With no undo
// service nothing is recorded, and the caller's store still goes ahead.
void RecordOld(Element* owner, std::int32_t field, const void* old, std::int32_t width) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(owner, field, width, old);
}

// A material has no group record, so for it this does nothing.
void MarkPlugInChanged(Element* owner) {
  if (!Group_Record(owner)) return;
  if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(owner, kPlugInSurfaceChannel);
}

// One of the six value words (2140 to 2190 by tens).
void SetValueWord(Element* owner, int index, std::int32_t value) {
  GroupMaterialBlock* b = Surface_Block(owner);
  if (!b) return;
  // The field code follows from the slot: index 0 gives 2140 and index 5 gives 2190. The pointer
  // leads into the block itself, so recording after the store would hand over the new value.
  RecordOld(owner, kSurfaceFieldFlgo + 10 * index, &b->values[index], 4);
  b->values[index] = value;
}

void SetFactor(Element* owner, int index, double value) {
  GroupMaterialBlock* b = Surface_Block(owner);
  if (!b) return;
  RecordOld(owner, 2200 + 10 * index, &b->factors[index], 8);
  b->factors[index] = value;
}

}  // namespace

ElementKindRoutines& Material_KindRoutines() {
  static MaterialRoutines routines;
  return routines;
}

const KindChannelTable& Material_ChannelTable() { return kChoice; }

Element* NewMaterialElement(const FWString* name) {
  auto* m = new MaterialElement;
  // FreeMaterialElement acts only on elements of the material kind, so the kind is given before
  // the try block whose handler depends on it.
  Element_InitLight(m, kKindMaterial);
  try {
    FWStr<255> text;
    if (name) {
      text = *name;
    } else {
      FWDynamicString fallback;
      GetIndStringToFWString(fallback, kKindNameList, kMaterialNameItem);
      text = fallback;
    }
    Element_SetName(m, text);
    MaterialDeclareChannels(m);
    m->surface.optionWord = 0;
    for (std::int32_t& v : m->surface.values) v = 0;
    m->surface.factors[0] = 0.65;
    m->surface.factors[1] = 20.0;
  } catch (...) {
    // Nobody else holds the half-built element yet, so it is released here before the exception
    // goes on to the caller.
    FreeMaterialElement(m);
    throw;
  }
  return m;
}

void FreeMaterialElement(Element* element) {
  MaterialElement* m = Material(element);
  if (!m) return;
  // The parts are released while the element still exists; the delete must come last.
  Element_FreeParts(m);
  delete m;
}

void CopyMaterialElement(const Element* source, Element* target) {
  const MaterialElement* s = Material(source);
  MaterialElement* t = Material(target);
  if (!s || !t || s == t) return;
  Element_CopyCommon(s, t);
  // The nine fields go over in one assignment with no undo entry; a caller that wants undo records
  // the target first.
  t->surface = s->surface;
}

// An unlisted id gives 0. Names are not unique, since 2110 and 2370 both give 72, so a name cannot
// be turned back into an id.
std::int32_t MaterialChannelNameIdB(std::int32_t id) {
  for (const NameEntry& e : kListedNames)
    if (e.id == id) return e.name;
  return 0;
}

// The choice goes through the scene's dispatch, like every kind's.
std::int32_t MaterialChannelAt(std::int32_t index) { return Kind_ChannelAt(kKindMaterial, index); }
std::int32_t MaterialChannelCountEnabled(std::span<const std::uint8_t> mask) {
  return Kind_CountEnabled(kKindMaterial, mask);
}
std::int32_t MaterialChannelFirstEnabled(std::span<const std::uint8_t> mask) {
  return Kind_FirstEnabled(kKindMaterial, mask);
}
bool MaterialChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return Kind_IsEnabled(kKindMaterial, mask, id);
}
void MaterialChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindMaterial, mask, id, on);
}

// The result points into the element, not to a copy: writes through it change the owner at once,
// and it is valid only as long as the owner exists.
GroupMaterialBlock* Surface_Block(Element* owner) {
  if (GroupElement* g = Group_Record(owner)) return &g->material;
  if (MaterialElement* m = Material(owner)) return &m->surface;
  return nullptr;
}

bool Surface_IsOwner(const Element* element) { return Surface_Block(const_cast<Element*>(element)) != nullptr; }

void Surface_StoreFlgc(Element* owner, std::int32_t value) {
  GroupMaterialBlock* b = Surface_Block(owner);
  if (!b) return;
  // For a group holding 0x12, the value 0x800000ff gives 0x12 | 0x80000080 = 0x80000092; a
  // material would hold 0x800000ff. No undo entry is made here.
  b->optionWord = Group_Record(owner) ? (b->optionWord & kGroupOwnFlagBits) | (std::uint32_t(value) & ~kGroupOwnFlagBits)
                                      : std::uint32_t(value);
}

void Surface_SetFlgc(Element* owner, std::int32_t value) {
  GroupMaterialBlock* b = Surface_Block(owner);
  if (!b) return;
  // The old word is kept in a local because it is needed twice, for the undo entry and, after the
  // store, for the comparison in Surface_PostFlagChange, which reads the new word from the block.
  const std::int32_t old = std::int32_t(b->optionWord);
  RecordOld(owner, kSurfaceFieldFlgc, &old, 4);
  Surface_StoreFlgc(owner, value);
  MarkPlugInChanged(owner);
  Surface_PostFlagChange(&old, owner);
}

void Surface_SetFlgo(Element* owner, std::int32_t value) { SetValueWord(owner, 0, value); }

void Surface_SetFlgr(Element* owner, std::int32_t value, bool notify) {
  if (!Surface_Block(owner)) return;
  SetValueWord(owner, 1, value);
  if (notify) MarkPlugInChanged(owner);
}

void Surface_SetTtpe(Element* owner, std::int32_t value) { SetValueWord(owner, 2, value); }
void Surface_SetTmat(Element* owner, std::int32_t value) { SetValueWord(owner, 3, value); }

void Surface_SetTpet(Element* owner, std::int32_t value) {
  if (!Surface_Block(owner)) return;
  SetValueWord(owner, 4, value);
  MarkPlugInChanged(owner);
}

void Surface_SetLtpe(Element* owner, std::int32_t value) { SetValueWord(owner, 5, value); }
void Surface_SetRddo(Element* owner, double value) { SetFactor(owner, 0, value); }
void Surface_SetRddl(Element* owner, double value) { SetFactor(owner, 1, value); }

// Nothing is stored here: the caller must call this first and change the fields afterwards, or the
// entries would hold the new values.
void Surface_RecordDirectFields(Element* owner) {
  GroupMaterialBlock* b = Surface_Block(owner);
  if (!b) return;
  const std::int32_t flgc = std::int32_t(b->optionWord);
  RecordOld(owner, kSurfaceFieldFlgo, &b->values[0], 4);
  RecordOld(owner, kSurfaceFieldFlgc, &flgc, 4);
  for (int index = 1; index < 6; ++index) RecordOld(owner, kSurfaceFieldFlgo + 10 * index, &b->values[index], 4);
  for (int index = 0; index < 2; ++index) RecordOld(owner, 2200 + 10 * index, &b->factors[index], 8);
  MarkPlugInChanged(owner);
}

void Surface_PostFlagChange(const std::int32_t* previous, const Element* owner) {
  const GroupMaterialBlock* b = Surface_Block(const_cast<Element*>(owner));
  if (!b) return;
  // No group shows an unlinked material, so its flag changes need no redraw.
  if (Material(owner) && !MaterialIsLinked(owner)) return;
  const std::uint32_t now = b->optionWord & kRedrawFlagBits;
  // Going from 0x80 to 0x40000080 redraws, while 0x100 to 0x200 does not, because both are 0 under
  // the mask.
  const bool changed = previous ? now != (std::uint32_t(*previous) & kRedrawFlagBits) : now != 0;
  if (changed) Element_PostChange(kChangeRedraw, nullptr, kRedrawMask);
}

bool MaterialIsLinked(const Element* material) {
  // Turning null away first keeps it from matching a group whose link is null. The search then
  // walks the groups until one matches, so its cost grows with their number.
  if (!Material(material)) return false;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (Group_GetLinkedMaterial(g) == material) return true;
  return false;
}
