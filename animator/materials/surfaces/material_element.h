#pragma once
// The material element (kind 16): a named surface that groups link to.  Its
// kind-table entries, its channel-choice table, and the setters of the nine
// direct surface fields that a material and a group both carry.
#include <cstdint>
#include <span>

#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"

class FWString;
struct Element;
struct GroupMaterialBlock;

// Life cycle.  A new material is named by the text, or by 'STR#' 30009
// item 15 for none; its direct words are 0, `rddo` 0.65 and `rddl` 20.
Element* NewMaterialElement(const FWString* name);
void FreeMaterialElement(Element* material);
// The common parts and the nine direct fields; either null: nothing.  A
// failure leaves the target to its owner and passes on.
void CopyMaterialElement(const Element* source, Element* target);
ElementKindRoutines& Material_KindRoutines();
const KindChannelTable& Material_ChannelTable();

// Channel names and the 25-entry channel choice (rows 1..25), answered
// through the kind's registered table.
std::int32_t MaterialChannelNameIdB(std::int32_t id);
std::int32_t MaterialChannelAt(std::int32_t index);
std::int32_t MaterialChannelCountEnabled(std::span<const std::uint8_t> mask);
std::int32_t MaterialChannelFirstEnabled(std::span<const std::uint8_t> mask);
bool MaterialChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void MaterialChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);

// The direct fields of a surface owner (a group or a material); null for
// other elements.
GroupMaterialBlock* Surface_Block(Element* owner);
bool Surface_IsOwner(const Element* element);
// Stores a `flgc` value: a group keeps its own bits 0-6 and 8-15 and takes
// bit 7 and bits 16-31; a material takes the whole word.
void Surface_StoreFlgc(Element* owner, std::int32_t value);

// Setters of the direct fields: one undo entry each, then the store.  Other
// kinds: nothing.
void Surface_SetFlgc(Element* owner, std::int32_t value);
void Surface_SetFlgo(Element* owner, std::int32_t value);
void Surface_SetFlgr(Element* owner, std::int32_t value, bool notify);
void Surface_SetTtpe(Element* owner, std::int32_t value);
void Surface_SetTmat(Element* owner, std::int32_t value);
void Surface_SetTpet(Element* owner, std::int32_t value);
void Surface_SetLtpe(Element* owner, std::int32_t value);
void Surface_SetRddo(Element* owner, double value);
void Surface_SetRddl(Element* owner, double value);

// Undo entries of all nine direct fields (`flgo`, `flgc`, `flgr`, `ttpe`,
// `tmat`, `tpet`, `ltpe`, `rddo`, `rddl`) before they change together; a
// group's plug-in is told its surface changed.
void Surface_RecordDirectFields(Element* owner);

// Redraws the views when bit 7 or 30 of the owner's `flgc` differs from the
// previous word (none: when either is set); a material only while linked.
void Surface_PostFlagChange(const std::int32_t* previous, const Element* owner);
// Some group links to the material.
bool MaterialIsLinked(const Element* material);

// Undo field codes of the direct fields.
constexpr std::int32_t kSurfaceFieldFlgc = 2120;
constexpr std::int32_t kSurfaceFieldFlgo = 2140;
