#pragma once
// The morph sets of a model file or a group: lookups, creation, copies,
// removal with its undo and channels, and the upkeep after a load.  The
// records are in animator/scene/deformation_records.h; the blend is
// morph_evaluator.h, the loading of targets from files morph_target_loading.h.
#include <cstdint>

#include "animator/scene/deformation_records.h"

class FWString;
namespace Atlas {
class FS_Locator;
}

// Custom-channel block of a morph set's owner: group 12, selection 1, the
// deformation row 40000 with name 199, ids from 40000.
constexpr std::int16_t kMorphChannelGroup = 12;
constexpr std::int32_t kMorphChannelBase = 40000;
constexpr std::int16_t kMorphRowName = 199;

// Texts of list 25103: a file already in the set, a file matching no group.
constexpr std::int16_t kMorphNoteList = 25103, kMorphFileHeld = 16, kMorphFileMatchesNothing = 17;

// Lookups: null, 0 or nothing for a null set or record.
MorphRecord* ElementGetMorphTargets(const MorphSet* set);
std::int32_t MorphSetRecordCount(const MorphSet* set);
MorphRecord* MorphSetFindRecord(const MorphSet* set, std::int32_t id);
MorphRecord* MorphSetRecordAt(const MorphSet* set, std::int32_t n);  // 1-based
MorphSet* MorphSetAt(Atlas::ObjectNode* firstSet, std::int32_t n);   // 1-based
Element* MorphSetGetOwner(const MorphSet* set);
Element* MorphRecordGetElement(const MorphRecord* record);
Element* MorphTargetGetElement(const MorphTarget* target);
void MorphSetGetName(const MorphSet* set, FWString& out);
MorphTarget* MorphRecordFindTarget(Atlas::ObjectNode* firstTarget, const Element* group);

// The slot list (or its file position) that the selector names in the
// record's target for the group; the record's last target caches the
// lookup.
VertexList* MorphRecordGetList(const Element* group, MorphRecord* record, std::int32_t selector);
std::int32_t MorphRecordGetPosition(const Element* group, MorphRecord* record, std::int32_t selector);

// Creation.  With a channel the set gets its channel folder among the
// owner's custom channels; a failing step frees the half-made set.
MorphSet* NewMorphSet(const FWString* name, Element* owner, bool withChannel);
MorphRecord* NewMorphRecord(MorphSet* set, const Atlas::FS_Locator* file);
MorphTarget* NewMorphTarget(MorphRecord* record, Element* group);
MorphTarget* MorphRecordAddTarget(MorphRecord* record);

// Copies: the channel ids stay as they are.
void MorphTargetCopy(const MorphTarget* source, MorphTarget* destination, MorphRecord* record, Element* group);
MorphTarget* MorphRecordCopyTarget(MorphRecord* record, const MorphTarget* source, Element* group);
void MorphRecordCopy(const MorphRecord* source, MorphRecord* destination, MorphSet* set, Element* newOwner);
void MorphSetCopy(const MorphSet* source, MorphSet* destination, Element* newOwner);

// The curve kind of new amount channels (the morph dialog's choice).
std::int32_t& MorphChannelCurveKind();

void MorphSetRename(MorphSet* set, const FWString& name);
// Adds a record of the file (an empty record for none) with its targets
// loaded for the set's owner; null when nothing was added (alerts tell why).
MorphRecord* MorphSetAddRecordFromFile(MorphSet* set, const Atlas::FS_Locator* file, bool withChannel);
// Takes the record and its amount channel out of the set and frees them.
bool MorphSetRemoveRecord(MorphSet* set, MorphRecord* record, bool recordUndo);
bool MorphRecordRemoveTarget(MorphRecord* record, MorphTarget* target, bool recordUndo);

void FreeMorphTarget(MorphTarget* target);
void FreeMorphTargetList(Atlas::ObjectNode* first);
MorphRecord* FreeMorphRecord(MorphRecord* record);  // answers null
// Frees the set's records and its channel folder.
void FreeMorphSet(MorphSet* set, bool recordUndo);
// Frees the set and its records only: the owner's channels are the owner's
// (a list freed with its element, replaced by a copy, or an undo's scratch).
void FreeMorphSetStorage(MorphSet* set);
Atlas::ObjectNode* FreeMorphSetList(Atlas::ObjectNode* first);  // answers null

// Upkeep.
void RefreshMorphedGeometry(Element* element);
bool MorphSetReload(Atlas::ObjectNode* firstSet);
std::int32_t MorphResolveTargetGroups(Atlas::ObjectNode* firstSet);
bool MorphUpgradeTargetFiles(Atlas::ObjectNode* firstSet);
void MorphSetShowCurves(MorphSet* set);

// The element whose morph sets move the group: the group's own when it has
// some, else its model file's.
Element* MorphSourceOf(const Element* group);
