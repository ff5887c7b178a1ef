/*
 * Wraps a real channel scene and passes each call straight on to it, so the code under test reads
 * and changes the real scene's state. The one exception is the storing of a channel list, which is
 * counted and throws std::runtime_error when the count reaches the number given at construction. A
 * test can thus make one chosen store fail, then look at the real scene for what the interrupted
 * operation left behind.
 */
#pragma once
// The scene's side of the channels wrapped round the real one, failing the
// n-th time a channel list is stored: a channel that cannot be linked in.
#include <cstdint>
#include <stdexcept>

#include "animator/channels/channel_scene.h"

namespace channel_test {

class FailingChannelScene : public ChannelScene {
 public:
  FailingChannelScene(ChannelScene& real, int failAt) : real_(real), failAt_(failAt) {}
  Channel* ChannelList(const Element* e) override { return real_.ChannelList(e); }
  void SetChannelList(Element* e, Channel* head) override {
    // The count goes up before the compare: failAt 3 passes two stores, fails the third and passes
    // the fourth. The throw comes before the forward, so the real scene still holds its former
    // list.
    if (++calls_ == failAt_) throw std::runtime_error("no room for the channel");
    real_.SetChannelList(e, head);
  }
  bool HasChannelList(const Element* e) override { return real_.HasChannelList(e); }
  bool IsFull(const Element* e) override { return real_.IsFull(e); }
  std::uint32_t TransformModes(const Element* e) override { return real_.TransformModes(e); }
  void SetTransformModes(Element* e, std::uint32_t m) override { real_.SetTransformModes(e, m); }
  bool AnimationLocked(const Element* e) override { return real_.AnimationLocked(e); }
  bool HasAttachment(const Element* e, std::int32_t key) override { return real_.HasAttachment(e, key); }
  Element* FirstAnimated() override { return real_.FirstAnimated(); }
  Element* NextAnimated(Element* e) override { return real_.NextAnimated(e); }
  std::int32_t ChannelCreationName(const Element* e, std::int32_t id) override {
    return real_.ChannelCreationName(e, id);
  }
  bool TransformInGroupTen(const Element* e) override { return real_.TransformInGroupTen(e); }
  int SecondPointPart(const Element* e) override { return real_.SecondPointPart(e); }
  void ChannelEdited(Channel* c) override { real_.ChannelEdited(c); }
  void TransformEdited(Element* e) override { real_.TransformEdited(e); }
  void ChannelPending(Channel* c) override { real_.ChannelPending(c); }
  void ChannelFreed(const Channel* c) override { real_.ChannelFreed(c); }
  void RecordKeyChange(Element* e, std::int32_t id, std::int16_t selector, std::int32_t key) override {
    real_.RecordKeyChange(e, id, selector, key);
  }
  void RecordCurves(Element* e, std::int32_t id) override { real_.RecordCurves(e, id); }
  void RecordFrameTables(Element* e, std::int32_t id) override { real_.RecordFrameTables(e, id); }
  void RecordCurrentValue(Element* e, std::int32_t id) override { real_.RecordCurrentValue(e, id); }
  void RecordFlags(Element* e, std::int32_t id) override { real_.RecordFlags(e, id); }

 private:
  // Borrowed, not owned: the real scene must outlive this wrapper.
  ChannelScene& real_;
  int failAt_;
  int calls_ = 0;
};

}  // namespace channel_test
