#pragma once
// A fixture for the channel layer: elements made directly (not in a scene),
// the scene started as the program starts it, and doubles that record
// what the undo store, the channel windows and the layout window are told.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/channel_windows.h"
#include "animator/channels/curves/animation_prefs.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/undo_services.h"

namespace channel_test {

using Triple = std::array<double, 3>;
inline Triple XYZ(const Atlas::Vector3& v) { return {v.x, v.y, v.z}; }

// One undo record as the writers were asked for it.
struct UndoCall {
  std::string what;  // "key", "curves", "keys", "current", "flags"
  std::int32_t id;   // component id, or the negated channel id for the group
  std::int32_t code = 0;
  std::int32_t key = 0;
  bool operator==(const UndoCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const UndoCall& c) {
  return out << c.what << "(" << c.id << ", " << c.code << ", " << c.key << ")";
}

class RecordingUndo : public UndoServices {
 public:
  void Undo_RecordKeyChange(Element*, std::int32_t id, std::int16_t selector, std::int32_t key) override {
    calls.push_back({"key", id, selector, key});
  }
  void Undo_RecordChannel(Element*, std::int32_t id) override { calls.push_back({"curves", id}); }
  void Undo_RecordChannelKeys(Element*, std::int32_t id) override { calls.push_back({"keys", id}); }
  void Undo_RecordChannelCurrentValue(Element*, std::int32_t id) override { calls.push_back({"current", id}); }
  void Undo_RecordChannelFlags(Element*, std::int32_t id) override { calls.push_back({"flags", id}); }
  void Undo_RecordChannelTree(Channel* channel, std::int16_t kind1, std::int16_t kind2) override {
    calls.push_back({"tree", channel ? channel->id : 0, kind1, kind2});
  }
  void Undo_RecordWholeChannel(Element*, std::int32_t id) override { calls.push_back({"whole", id}); }
  bool Undo_IsRecording() override { return recording; }
  void Undo_BeginStep() override {
    calls.push_back({"begin", 0});
    recording = true;
  }
  void Undo_EndStep() override {
    if (recording) calls.push_back({"end", 0});
    recording = false;
  }
  void Undo_MarkUnavailable() override { calls.push_back({"unavailable", 0}); }
  void Undo_RecordCreation(Atlas::ObjectNode* object) override {
    calls.push_back({"creation", Atlas::ObjectNodeID(object)});
  }
  void Undo_RecordLayerSets(UndoSerializable&) override { calls.push_back({"layer sets", 42}); }
  std::vector<UndoCall> calls;
  bool recording = false;
};

class RecordingWindows : public ChannelWindowServices {
 public:
  bool KeyChannelDialog_Shows(Channel* channel) override { return channel == shown; }
  void KeyChannelDialog_Close() override {
    ++closes;
    shown = nullptr;
  }
  bool KeyChannelDialog_ShowsOther(Channel*) override { return false; }
  bool PathWindow_RemoveChannel(Channel* channel) override {
    removed.push_back(channel);
    return true;
  }
  void PathWindow_Select(Channel*) override {}
  bool PathWindow_HasSelection() override { return false; }
  Channel* shown = nullptr;
  int closes = 0;
  std::vector<Channel*> removed;
};

class RecordingLayout : public LayoutChannelServices {
 public:
  void Layout_UpdateElementChannel(Element*, std::int32_t id) override { updates.push_back(id); }
  std::int32_t Layout_TimeDisplayMode() override { return displayMode; }
  std::vector<std::int32_t> updates;
  std::int32_t displayMode = 0;
};

// A channel appended to the element's list (under a folder: at the end of
// its run), counters rebuilt.
inline Channel* AppendChannel(Element* element, std::int16_t kind, std::int32_t id, Channel* parent = nullptr,
                              const void* value = nullptr, int interpolation = CurveLinear,
                              std::int16_t valueType = 0) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.element = element;
  d.parent = parent;
  d.interpolation = interpolation;
  d.unit = 5;
  d.valueType = valueType;
  d.defaultValue = value;
  Channel* c = Channel_Create(d);
  Channel* head = Element_GetChannels(element);
  head = ChannelList_Append(head, c, Channel_InsertionPoint(head, parent, nullptr));
  Element_SetChannels(element, head);
  Channel_ResetRefCounts(head);
  return c;
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time_ResetDefaults();
    AnimationPrefs_Reset();
    AnimationPrefs_SetValueTolerance(0.0001);
    ChangeQueue_Clear();
    DirtyChannels_Clear();
    Scene_Start();
    Undo::Install(&undo_);
    ChannelWindows::Install(&windows_);
    LayoutChannels::Install(&layout_);
    element_ = MakeElement(kKindGroup);
  }

  void TearDown() override {
    for (Element* e : elements_) {
      ChannelList_Free(Element_GetChannels(e));
      if (GroupElement* g = Group_Record(e))
        delete g;
      else
        delete e;
    }
    DirtyChannels_Clear();
    ChangeQueue_Clear();
    Scene_Stop();
    Undo::Install(nullptr);
    ChannelWindows::Install(nullptr);
    LayoutChannels::Install(nullptr);
    Channel_ClearFilter(nullptr);
  }

  // A full (or light) element outside any scene, unlocked for animation.
  Element* MakeElement(int kind) {
    Element* e = kind == kKindGroup ? new GroupElement : new Element;
    if (ElementKind_StorageClass(kind) == kStorageFull)
      Element_InitFull(e, kind);
    else
      Element_InitLight(e, kind);
    Element_SetFlagBit2(e, false);
    elements_.push_back(e);
    return e;
  }

  // AppendChannel on the test's element unless another is given.
  Channel* Add(std::int16_t kind, std::int32_t id, Channel* parent = nullptr, const void* value = nullptr,
               int interpolation = CurveLinear, Element* element = nullptr, std::int16_t valueType = 0) {
    return AppendChannel(element ? element : element_, kind, id, parent, value, interpolation, valueType);
  }
  Channel* Scalar(std::int32_t id, double value = 0, Channel* parent = nullptr, int interpolation = CurveLinear) {
    return Add(ChannelScalar, id, parent, &value, interpolation);
  }
  Channel* Vector(std::int32_t id, Triple value = {}, Channel* parent = nullptr,
                  int interpolation = CurveLinear) {
    return Add(ChannelThree, id, parent, value.data(), interpolation);
  }
  Channel* Folder(std::int32_t id, Channel* parent = nullptr) { return Add(ChannelFolder, id, parent); }

  Channel* Head() const { return Element_GetChannels(element_); }
  std::vector<std::int32_t> Ids(Element* element = nullptr) const {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(element ? element : element_); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }

  static double ScalarNow(Channel* c) {
    double v = -1;
    Channel_GetScalar(c, &v);
    return v;
  }
  static std::vector<double> KeyTimes(const CurveBlock* curve) {
    std::vector<double> times;
    for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) times.push_back(k->time);
    return times;
  }

  // Every waiting change code, oldest first, taken off the queue.
  static std::vector<std::int32_t> DrainCodes() {
    std::vector<std::int32_t> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back(m.code);
    return codes;
  }

  static void SetTimeMode(int mode) { gProjectTime.timeMode = std::int16_t(mode); }
  static void SetCurrentFrame(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    gProjectTime.currentTime = Time_FrameToTime(frame);
  }

  RecordingUndo undo_;
  RecordingWindows windows_;
  RecordingLayout layout_;
  Element* element_ = nullptr;
  std::vector<Element*> elements_;
};

}  // namespace channel_test
