#pragma once
// The undo ring's steps and record writers.  Editing code calls the writers
// just before it changes something; they write into the step the caller
// opened and do nothing while no step is open, or while no undo store is
// installed.
//
// An id names one component curve (channel id + component), or, negated,
// every component of the channel group (the group id with its last digit
// cleared).
#include <cstdint>

#include "base/service_slot.h"

struct Channel;
struct Element;
namespace Atlas {
struct ObjectNode;
class Strm_Stream;
}  // namespace Atlas

// A program-wide record that undo keeps whole: written into an undo record
// before an edit, and read back in place of the edited one on undo.
class UndoSerializable {
 public:
  virtual ~UndoSerializable() = default;
  virtual void Serialize(Atlas::Strm_Stream& stream, bool writing) = 0;
};

class UndoServices {
 public:
  virtual ~UndoServices() = default;

  // One value of a key (key parameter code as value selector; 1 the value).
  virtual void Undo_RecordKeyChange(Element* element, std::int32_t id, std::int16_t valueSelector,
                                    std::int32_t keyNumber) = 0;
  // Whole component curves: key count, constant and range, or every key.
  virtual void Undo_RecordChannel(Element* element, std::int32_t id) = 0;
  // The key arrays (frame tables) of component curves.
  virtual void Undo_RecordChannelKeys(Element* element, std::int32_t id) = 0;
  // A channel's current value and its flag word.
  virtual void Undo_RecordChannelCurrentValue(Element* element, std::int32_t id) = 0;
  virtual void Undo_RecordChannelFlags(Element* element, std::int32_t id) = 0;
  // A channel with its run, under the tree record's two kind codes; and one
  // whole channel of an element by id (what removing it takes away).
  virtual void Undo_RecordChannelTree(Channel* channel, std::int16_t kind1, std::int16_t kind2) = 0;
  virtual void Undo_RecordWholeChannel(Element* element, std::int32_t id) = 0;

  // Steps. Editing code opens a step only while none is open and closes
  // only the step it opened; closing with none open does nothing.
  virtual bool Undo_IsRecording() = 0;
  virtual void Undo_BeginStep() = 0;
  virtual void Undo_EndStep() = 0;
  // Closes the step of a command that turned out to change nothing: an
  // empty one is dropped without counting as an edit.
  virtual void Undo_EndStepUnchanged() { Undo_EndStep(); }
  // Undo is refused after an operation that recorded into a step but then
  // failed.
  virtual void Undo_MarkUnavailable() = 0;
  // An object was created: undoing removes it.
  virtual void Undo_RecordCreation(Atlas::ObjectNode* object) = 0;
  // The project's render layer sets (an undo record of kind 42).
  virtual void Undo_RecordLayerSets(UndoSerializable& layerSets) = 0;

  // Records of the scene model's own edits.  The undo store overrides them;
  // without one they write nothing.
  // One field of an object with its old data (size bytes; none for fields
  // that the record reads from the object itself).
  virtual void Undo_RecordObject(Atlas::ObjectNode* /*object*/, std::int32_t /*field*/, std::int32_t /*size*/,
                                 const void* /*data*/) {}
  virtual void Undo_RecordObjectField(Atlas::ObjectNode* object, std::int32_t field) {
    Undo_RecordObject(object, field, 1, nullptr);
  }
  // An object about to be deleted, with all its data.
  virtual void Undo_RecordDeletion(Atlas::ObjectNode* /*object*/) {}
  // The whole data of a texture map record, selection set or group map entry.
  virtual void Undo_RecordSubObjectData(Atlas::ObjectNode* /*object*/) {}
  // An element's parent and hierarchy flag word.
  virtual void Undo_RecordParentLink(Element* /*element*/) {}
  // Group walks over the element's channels (filter 0: every channel) by
  // record type.
  virtual void Undo_RecordChannelsByType(Element* /*element*/, std::int16_t /*valueSelector*/,
                                         std::int32_t /*keyNumber*/, std::int16_t /*filter*/,
                                         std::int16_t /*recordType*/) {}
};

using Undo = ServiceSlot<UndoServices>;
