#pragma once
// What the channel layer needs of the scene model.  Channels belong to scene
// elements; the element records, their change messages, the channels pending
// re-evaluation, the element walks, the kinds' channel tables and the undo
// store are the scene's.  The scene library is built on this one, so it is
// reached through this interface, which the scene installs when it starts
// (Scene_Start, animator/scene/scene_start.h).  Any use before that is a
// start-up fault and throws std::logic_error: no default stands in for it.
#include <cstdint>

struct Channel;
struct Element;

class ChannelScene {
 public:
  virtual ~ChannelScene() = default;

  // The element record.  An element whose storage class keeps no channels
  // has no list (null; setting one changes nothing).
  virtual Channel* ChannelList(const Element* element) = 0;
  virtual void SetChannelList(Element* element, Channel* head) = 0;
  virtual bool HasChannelList(const Element* element) = 0;
  virtual bool IsFull(const Element* element) = 0;  // transformable
  // The transform mode word: four bits per part (transform_channels.h).
  virtual std::uint32_t TransformModes(const Element* element) = 0;
  virtual void SetTransformModes(Element* element, std::uint32_t modes) = 0;
  // The element's animation is locked: none of its channels takes edits.
  virtual bool AnimationLocked(const Element* element) = 0;
  // The element holds an attachment under the key (1: an IK handle).
  virtual bool HasAttachment(const Element* element, std::int32_t key) = 0;

  // The elements with channels, in scene order.
  virtual Element* FirstAnimated() = 0;
  virtual Element* NextAnimated(Element* element) = 0;

  // The kinds' channel tables: the name entry a kind gives a channel it makes;
  // whether the kind also keeps transform values in channels of group 10; the
  // transform part (transform_channels.h) a second-point offset moves, -1 for
  // none.
  virtual std::int32_t ChannelCreationName(const Element* element, std::int32_t id) = 0;
  virtual bool TransformInGroupTen(const Element* element) = 0;
  virtual int SecondPointPart(const Element* element) = 0;

  // Telling the scene.  An edit of a channel's keys or values: the scene
  // posts what its windows follow and queues the channel for re-evaluation.
  virtual void ChannelEdited(Channel* channel) = 0;
  // An edit of an element's transform channels.
  virtual void TransformEdited(Element* element) = 0;
  // A channel to re-evaluate, with nothing posted.
  virtual void ChannelPending(Channel* channel) = 0;
  // A channel about to be freed: nothing may keep it.
  virtual void ChannelFreed(const Channel* channel) = 0;

  // Undo records, written into the open undo step (nothing while none is
  // open).  An id names one component curve (channel id + component), or,
  // negated, every component of the channel.
  virtual void RecordKeyChange(Element* element, std::int32_t id, std::int16_t valueSelector,
                               std::int32_t keyNumber) = 0;
  virtual void RecordCurves(Element* element, std::int32_t id) = 0;
  virtual void RecordFrameTables(Element* element, std::int32_t id) = 0;
  virtual void RecordCurrentValue(Element* element, std::int32_t id) = 0;
  virtual void RecordFlags(Element* element, std::int32_t id) = 0;
};

// Start-up: the scene's side (null removes it).
void ChannelScene_Install(ChannelScene* scene);
// The installed scene; throws std::logic_error when there is none.
ChannelScene& Channel_Scene();
