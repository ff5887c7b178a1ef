#pragma once
// The objects that hang off elements through the field transfer layer:
// texture maps, group map entries, constraints, deformations with their
// morph records and targets, skins and skin bindings, an effector's
// influence entries, deformer data and selection-set lists.  The element
// transfers are built from them.
//
// Reading a list an element owns frees the element's list first, reads
// each entry into a new one and installs the list read.  A reference to an
// element is its object id (0: none) and reads back as none when the id
// names nothing; a selection set is its 1-based place in the set list.
#include <cstdint>
#include <vector>

namespace Atlas {
class Strm_Stream;
}
struct ShadowSettings;
struct LightObjectList;
struct ConstraintNode;
struct MorphSet;
struct EffectorElement;
struct Element;
struct GroupElement;
struct GroupMapEntry;
struct ImageOptions;
struct MorphRecord;
struct MorphTarget;
struct MovieSequence;
struct PlugInInstance;
struct ShaderValueSet;
struct SelectionSet;
struct SelectionSetPairs;
struct SoundMarker;
struct MapRecord;
struct MapHDRSettings;

void TransferMovieSequence(Atlas::Strm_Stream& s, MovieSequence* sequence, int mode);
void TransferImageOptions(Atlas::Strm_Stream& s, ImageOptions* options, int mode);
void TransferShaderValues(Atlas::Strm_Stream& s, ShaderValueSet* set, int mode);
// The map's block, then its projection block; read with no map, both are
// passed over.
void TransferTextureMap(Atlas::Strm_Stream& s, MapRecord* map, int mode);
void TransferTextureMapList(Atlas::Strm_Stream& s, Element* owner, int mode);

void TransferGroupMapEntry(Atlas::Strm_Stream& s, GroupMapEntry* entry, Element* group, int mode);
void TransferGroupMapEntries(Atlas::Strm_Stream& s, GroupElement* group, int mode);

// Read, the engine is found again by its two codes and targets whose
// element is gone are dropped.
void TransferConstraint(Atlas::Strm_Stream& s, ConstraintNode* node, Element* owner, int mode);
// The engine's data as its byte count and bytes (read: the engine found
// again by the node's codes; without it the bytes are passed over).
void TransferConstraintEngineData(Atlas::Strm_Stream& s, ConstraintNode* node, Element* owner, int mode);
// The number of targets, then each target's element id and value (read:
// targets whose element is gone are dropped, the list marked changed).
void TransferConstraintTargets(Atlas::Strm_Stream& s, ConstraintNode* node, int mode);
// The two codes, the targets and the value.
void TransferConstraintSettings(Atlas::Strm_Stream& s, ConstraintNode* node, int mode);
void TransferConstraintList(Atlas::Strm_Stream& s, Element* owner, int mode);

void TransferMorphTarget(Atlas::Strm_Stream& s, MorphTarget* target, int mode);
void TransferMorphRecord(Atlas::Strm_Stream& s, MorphRecord* record, int mode);
void TransferMorphSet(Atlas::Strm_Stream& s, MorphSet* deformation, int mode);
void TransferDeformationList(Atlas::Strm_Stream& s, Element* owner, int mode);

void TransferSkin(Atlas::Strm_Stream& s, Element* element, int mode);
void TransferSkinBindingList(Atlas::Strm_Stream& s, EffectorElement* effector, int mode);
void TransferInfluenceEntries(Atlas::Strm_Stream& s, EffectorElement* effector, int mode);
// A count of 0 when the element has none; read, a count of 0 changes nothing.
void TransferDeformerData(Atlas::Strm_Stream& s, Element* element, int mode);

// One sized block: state word, time mode, the owner's kind and id, the
// kind and creator codes, the plug-in's file, its library index and frame,
// then both data blocks.  Read, the owner is found by id and a light's or
// group's instance gets the host callback of its kind.
void TransferPlugInInstance(Atlas::Strm_Stream& s, PlugInInstance* instance, int mode);

void TransferSelectionSetPairs(Atlas::Strm_Stream& s, SelectionSetPairs* pairs, int mode);
void TransferSelectionSetRef(Atlas::Strm_Stream& s, SelectionSet** set, int mode);
void TransferElementId(Atlas::Strm_Stream& s, Element** element, int mode);
void TransferShadowSettings(Atlas::Strm_Stream& s, ShadowSettings* pair, int mode);
// A light's object list as a list of selection-set pairs: the mode as a
// word, the count, then each set and its flag word.
void TransferLightObjectSets(Atlas::Strm_Stream& s, LightObjectList* list, int mode);
void TransferSoundMarker(Atlas::Strm_Stream& s, SoundMarker* marker, int mode);
// A sound's cue list: its count, then each cue; reading replaces the list.
void TransferSoundCues(Atlas::Strm_Stream& s, std::vector<SoundMarker>* cues, int mode);

// A map's HDR block without its tone channel ids (undo field 490).
void MapHDRSettingsTransfer(Atlas::Strm_Stream& s, MapHDRSettings& settings, int mode);

// Helpers for runs of fields.
void TransferInt32s(Atlas::Strm_Stream& s, std::int32_t* fields, int count, int mode);
void TransferInt16s(Atlas::Strm_Stream& s, std::int16_t* fields, int count, int mode);
void TransferDoubles(Atlas::Strm_Stream& s, double* fields, int count, int mode);
void TransferBools(Atlas::Strm_Stream& s, std::uint8_t* fields, int count, int mode);
// A count read from the stream, refused (FS_EndOfDataX) when negative or
// when `minBytes` per entry would run past the data.
std::int32_t TransferCount(Atlas::Strm_Stream& s, std::int32_t count, std::uint32_t minBytes, int mode);
