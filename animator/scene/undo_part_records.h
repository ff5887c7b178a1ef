#pragma once
// Undo records of parts of an element: its deformer data (kind 17), its
// skin (kind 18), the contents of one channel (kind 34) and a group's four
// byte-sized display settings (kind 1, field 31).
#include <cstdint>

struct Element;

void Undo_RecordDeformers(Element* element);
// A group's skin record or an effector's skin bindings; nothing for other
// kinds.
void Undo_RecordSkin(Element* element);
void Undo_RecordChannelContents(Element* element, std::int32_t id);
// Opens and closes a step of its own when none is open.  The four settings,
// first to fourth in record order, are written third, first, second,
// fourth.
void Undo_RecordGroupBytes(Element* group);

// The selection-set list of a light, effector or lighting stage under the
// caller's field code: a count of 8 per entry plus 8, then the list.
void Undo_RecordSetList(Element* element, std::int32_t field);

// A sound's main cue record (field 22, a count of 276), and its cue list
// (field 23, 276 per cue plus 4, then the number of cues and each).
void Undo_RecordSoundMainCue(Element* sound);
void Undo_RecordSoundCues(Element* sound);

// The field under which an element of the kind keeps its rotation order:
// each kind that has one keeps it under a code of its own; -1 for the rest.
std::int32_t Undo_RotationOrderField(std::int32_t kind);
// The element's rotation order, for kinds that keep one.
void Undo_RecordRotationOrder(Element* element);
// The element's link record (field 6): its rest frame.
constexpr std::int32_t kFieldLinkRecord = 6;
void Undo_RecordBaseFrame(Element* element);
// The link flag word (field 11) and, after it, the link mode: the mode is
// changed under the same record, so that Undo brings both back.  A record
// of the flag word alone (4 bytes) still restores the word.
constexpr std::int32_t kFieldLinkFlags = 11;
void Undo_RecordLinkFlags(Element* element);

// The model file a full element follows, by id (0 none): the removal of
// the model file clears it on the elements it leaves in the scene.
constexpr std::int32_t kFieldModelFileLink = 9001;

constexpr std::int32_t kFieldGroupBytes = 31;
// A group's axis matrix (the matrix cache's first, 128 bytes) and its bounds
// region (the source extent, a RegionBox), as the axis operations change them.
constexpr std::int32_t kFieldGroupAxisMatrix = 25;
constexpr std::int32_t kFieldGroupBounds = 26;
// The four settings in record order: 'dspe', 'dtxe', 'dtxs', 'drad'.
void Group_GetByteSettings(const Element* group, std::uint8_t bytes[4]);
void Group_SetByteSettings(Element* group, const std::uint8_t bytes[4]);
// The byte order of a field 31 record: position i of the record holds
// setting kGroupBytesOrder[i].
constexpr int kGroupBytesOrder[4] = {2, 0, 1, 3};
