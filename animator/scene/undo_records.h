#pragma once
// Undo record kinds and the store that writes them into the open step of
// the undo ring.  Bodies are self-delimiting: the replay reads back exactly
// what the writer wrote.
//   1  one field of an element: element reference, field code, byte count,
//      the old bytes
//   2  element name: element reference, counted name
//   3  key or curve value: key reference, 16-bit value selector, the value
//      as a double
//   7  deleted selection set: kind 15, id of the set before it (0: first),
//      its id, parent kind 0, parent id -1, link id 0, the set
//   8  selection set data: kind 15, its list position, the set
//  10  whole component curve: element link, key count, then the constant
//      and time range (fewer than two keys) or the key list
//  13  frame table of a component curve: element link, the table
//   5  removed key: element link, key number (0: none, no key follows), key
//   9  curve values: the curve's constant, key values and time range
//  17  deformer data: element reference, the data
//  18  skin: element reference, a group's skin record or an effector's
//      skin bindings
//  34  channel contents: element reference, channel id, the channel
//  40  the project's time settings
//  41  the key-offset dialog's settings
//  42  the render layer sets, by their own serialisation
//  43  the Shockwave 3D export settings
//  44  the radiosity export settings
//  45  the order of the global element list
//  50  one rigid-body session: its index, the session
//  51  every rigid-body session
//  60  the environment palette's element: its place in the global list
//  70  the CLSet, by its own serialisation
//   6  created element: kind, index within kind
//  14  parent link: element reference, parent reference, hierarchy flags
//  30  created channel: element reference, channel id
//  31  deleted channel: element reference, value kind, id of the channel
//      before it (0: first), the channel
//  32  current value: element link, 16-bit width, the value bytes
//  33  channel flags: element link, flag word
// An element reference is the 16-bit kind and the 32-bit index within kind.
#include <cstdint>
#include <vector>

#include "animator/scene/undo_services.h"

struct Element;

constexpr std::uint16_t kUndoObjectSelectionSet = 15;

enum UndoRecordKind : std::uint16_t {
  kUndoField = 1,
  kUndoName = 2,
  kUndoKeyValue = 3,
  kUndoKeyRemoved = 5,
  kUndoCreation = 6,
  kUndoDeletion = 7,
  kUndoSubObjectData = 8,
  kUndoCurveValues = 9,
  kUndoWholeCurve = 10,
  kUndoFrameTable = 13,
  kUndoParentLink = 14,
  kUndoDeformers = 17,
  kUndoSkin = 18,
  kUndoChannelCreation = 30,
  kUndoWholeChannel = 31,
  kUndoCurrentValue = 32,
  kUndoChannelFlags = 33,
  kUndoChannelContents = 34,
  kUndoChannelName = 35,
  kUndoTimeSettings = 40,
  kUndoOffsetKeySettings = 41,
  kUndoLayerSets = 42,
  kUndoShockwaveSettings = 43,
  kUndoRadiositySettings = 44,
  kUndoElementOrder = 45,
  kUndoGlowLayers = 46,
  kUndoRigidBodySession = 50,
  kUndoRigidBodySessions = 51,
  kUndoEnvironmentElement = 60,
  kUndoIBLLightSet = 61,
  kUndoCLSet = 70,
};

// The undo store: the ring's steps and the record writers.  Records that
// this store does not write yet are left out of the step.
class UndoStore : public UndoServices {
 public:
  // Every component of a group for a negative id (see Undo_ComponentIds).
  void Undo_RecordKeyChange(Element* element, std::int32_t id, std::int16_t valueSelector,
                            std::int32_t keyNumber) override;
  void Undo_RecordChannel(Element* element, std::int32_t id) override;
  void Undo_RecordChannelKeys(Element* element, std::int32_t id) override;
  void Undo_RecordChannelCurrentValue(Element* element, std::int32_t id) override;
  void Undo_RecordChannelFlags(Element* element, std::int32_t id) override;
  // The folder's sub-channels, last first, then the folder itself when
  // withFolder is 1; record type 1 or 3 whole curves, 10 creations, 11
  // whole channels.
  void Undo_RecordChannelTree(Channel* folder, std::int16_t withFolder, std::int16_t recordType) override;
  void Undo_RecordWholeChannel(Element* element, std::int32_t id) override;
  bool Undo_IsRecording() override;
  void Undo_BeginStep() override;
  void Undo_EndStep() override;
  void Undo_EndStepUnchanged() override;
  void Undo_MarkUnavailable() override;
  void Undo_RecordCreation(Atlas::ObjectNode* object) override;
  void Undo_RecordLayerSets(UndoSerializable& layerSets) override;
  void Undo_RecordParentLink(Element* element) override;
  // Selection sets only so far; other objects are not recorded yet.
  void Undo_RecordDeletion(Atlas::ObjectNode* object) override;
  void Undo_RecordSubObjectData(Atlas::ObjectNode* object) override;
  // Fields of elements and of their maps, constraints and map entries: as
  // the raw bytes given, or through the field's own transfer.
  void Undo_RecordObject(Atlas::ObjectNode* object, std::int32_t field, std::int32_t size,
                         const void* data) override;
  void Undo_RecordChannelsByType(Element* element, std::int16_t valueSelector, std::int32_t keyNumber,
                                 std::int16_t filter, std::int16_t recordType) override;
};

// Installs the store as the undo service and its replay on the ring.
void Undo_InstallStore();

void Undo_RecordName(Element* element);
// The title a channel carries in the channel name table (a folder renamed
// after what it holds).
void Undo_RecordChannelName(Element* element, std::int32_t id);
void Undo_RecordTime();
void Undo_RecordElementOrder();
// One kind 3 record for one component curve; key number n > 0 names key n,
// else the curve's current key.
void Undo_WriteKeyChange(Element* element, std::int32_t curveId, std::int16_t valueSelector,
                         std::int32_t keyNumber);
void Undo_WriteChannelValue(Element* element, std::int32_t curveId);
void Undo_WriteKeyRemoved(Element* element, std::int32_t curveId);
void Undo_RecordKeyRemoved(Element* element, std::int32_t id);
void Undo_WriteCurveValues(Element* element, std::int32_t curveId);
void Undo_RecordCurveValues(Element* element, std::int32_t id);
void Undo_WriteChannelKeys(Element* element, std::int32_t curveId);
// The component curves a record writer covers for an id: a positive id is
// one curve; a negated group id is the group's curves in record order (the
// speed curve last, when the channel is keyed and withSpeed is set).
std::vector<std::int32_t> Undo_ComponentIds(Element* element, std::int32_t id, bool withSpeed);
void Undo_RecordChannelCreation(Element* element, std::int32_t id);

// The byte width of a channel's current value in a kind 32 record (0 for
// folders).
std::uint16_t Undo_CurrentValueWidth(std::int16_t valueKind);
