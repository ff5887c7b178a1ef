#pragma once
// Doubles of the subsystems the scene reaches through interfaces, and a
// fixture that gives every test a fresh scene with the kinds registered in
// start-up order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animator/channels/channel_services.h"
#include "animator/deformers/deformers_services.h"
#include "animator/elements/elements_services.h"
#include "animator/groups/groups_services.h"
#include "animator/layout/layout_services.h"
#include "animator/materials/materials_services.h"
#include "animator/plugin_host/plugin_host_services.h"
#include "animator/rigging/rigging_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_parts_services.h"
#include "animator/shell/shell_services.h"
#include "animator/views/views_services.h"
#include "base/color.h"
#include "base/files/resource_file.h"
#include "base/string_lists.h"
#include "base/tests/resource_test_files.h"

namespace scene_test {

// Opens the animation program's resources, compiled beside the test program;
// 0 when they cannot be opened.
inline int OpenProgramResources() { return OpenResourceFileByName(resource_test::OwnResourceFilePath()); }

// A channel record of the tests: the channels subsystem owns the real one.
struct TestChannel : Atlas::ObjectNode {
  int32_t id = 0;
  int16_t group = 0;
  int16_t nameIndex = 0;
  Element* owner = nullptr;
  double value = 0;
  double vector[3] = {0, 0, 0};
};

inline Channel* AsChannel(TestChannel* c) { return reinterpret_cast<Channel*>(c); }
inline TestChannel* AsTest(Channel* c) { return reinterpret_cast<TestChannel*>(c); }
inline const TestChannel* AsTest(const Channel* c) { return reinterpret_cast<const TestChannel*>(c); }

// Channel lists, values and name table over TestChannel records; counts the
// channels alive so that tests can see every one is freed.
class TestChannels : public ChannelServices {
 public:
  TestChannels() : names_(26000) {}
  ~TestChannels() override = default;

  static inline int alive = 0;

  // Appends a new channel to the element's list.
  TestChannel* Add(Element* element, int32_t id, int16_t group = 1, int16_t nameIndex = 1) {
    auto* c = new TestChannel;
    ++alive;
    c->id = id;
    c->group = group;
    c->nameIndex = nameIndex;
    c->owner = element;
    Channel* head = Element_GetChannels(element);
    if (!head) {
      Element_SetChannels(element, AsChannel(c));
    } else {
      Atlas::ObjectNode* last = Atlas::ObjectNodeLast(AsTest(head));
      Atlas::ObjectNodeInsertAfter(last, c);
    }
    return c;
  }

  Channel* ChannelList_Free(Channel* head) override {
    Atlas::ObjectNode* c = head ? AsTest(head) : nullptr;
    while (c) {
      Atlas::ObjectNode* next = c->next;
      auto* tc = static_cast<TestChannel*>(c);
      if (tc->nameIndex < 0) names_.FreeEditable(-tc->nameIndex);
      delete tc;
      --alive;
      c = next;
    }
    return nullptr;
  }
  Channel* ChannelList_CopyInto(Channel* source, Channel* target, Element* element) override {
    for (Atlas::ObjectNode* n = source ? AsTest(source) : nullptr; n; n = n->next) {
      auto* s = static_cast<TestChannel*>(n);
      TestChannel* t = nullptr;
      for (Atlas::ObjectNode* m = target ? AsTest(target) : nullptr; m; m = m->next)
        if (static_cast<TestChannel*>(m)->id == s->id) t = static_cast<TestChannel*>(m);
      if (!t) {
        t = new TestChannel;
        ++alive;
        t->id = s->id;
        t->group = s->group;
        t->nameIndex = s->nameIndex;
        t->owner = element;
        if (!target)
          target = AsChannel(t);
        else
          Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(AsTest(target)), t);
      }
      t->value = s->value;
      std::copy(s->vector, s->vector + 3, t->vector);
    }
    return target;
  }
  Channel* Channel_Nth(Channel* channel, int32_t n) override {
    return channel ? AsChannel(static_cast<TestChannel*>(Atlas::ObjectNodeAt(AsTest(channel), n + 1))) : nullptr;
  }
  Channel* Channel_FindById(Channel* start, int32_t id) override {
    for (Atlas::ObjectNode* n = start ? AsTest(start) : nullptr; n; n = n->next)
      if (static_cast<TestChannel*>(n)->id == id) return AsChannel(static_cast<TestChannel*>(n));
    return nullptr;
  }
  int32_t Channel_Id(const Channel* c) override { return AsTest(c)->id; }
  int16_t Channel_Group(const Channel* c) override { return AsTest(c)->group; }
  Element* Channel_Element(const Channel* c) override { return AsTest(c)->owner; }
  int16_t Channel_NameIndex(const Channel* c) override { return AsTest(c)->nameIndex; }
  void Channel_SetNameIndex(Channel* c, int16_t index) override { AsTest(c)->nameIndex = index; }
  StringTable& ChannelNameTable() override { return names_; }
  bool Channel_GetCurrentValue(Channel* c, int16_t type, void* out) override {
    if (type == kValueDouble) *static_cast<double*>(out) = AsTest(c)->value;
    if (type == kValueVector) std::copy(AsTest(c)->vector, AsTest(c)->vector + 3, static_cast<double*>(out));
    return false;
  }
  void Channel_StoreValue(Channel* c, int32_t n, int16_t type, const void* value) override {
    stored.push_back({AsTest(c)->id, n});
    if (type == kValueDouble) AsTest(c)->value = *static_cast<const double*>(value);
    if (type == kValueVector) std::copy(static_cast<const double*>(value), static_cast<const double*>(value) + 3, AsTest(c)->vector);
  }
  void Channel_StoreCurrent(Channel* c, int16_t type, const void* value) override { Channel_StoreValue(c, 0, type, value); }
  bool Channel_Evaluate(Channel* c, const ChannelTiming*, int16_t type, void* out) override {
    return c && Channel_GetCurrentValue(c, type, out);
  }
  void Channel_SetValue(Channel* c, int16_t type, const void* value, int32_t mode) override {
    if (!c) return;
    setValues.push_back({AsTest(c)->id, mode});
    if (type == kValueDouble) AsTest(c)->value = *static_cast<const double*>(value);
    if (type == kValueVector) std::copy(static_cast<const double*>(value), static_cast<const double*>(value) + 3, AsTest(c)->vector);
  }
  void Channel_SetTiming(Channel* c, int32_t mode, int32_t, double) override { timings.push_back({AsTest(c)->id, mode}); }
  void Channel_DeleteKeyAt(Channel*, int32_t, double) override {}
  void Channel_DeselectKeys(Channel*) override {}
  void PathWindow_Select(Channel* c) override { pathSelected.push_back(AsTest(c)->id); }
  bool PathWindow_HasSelection() override { return !pathSelected.empty(); }
  void KeyChannelDialog_ShowsOther(Channel*) override {}

  std::vector<std::pair<int32_t, int32_t>> stored;   // (channel id, key n)
  std::vector<std::pair<int32_t, int32_t>> timings;  // (channel id, mode)
  std::vector<std::pair<int32_t, int32_t>> setValues;  // (channel id, set mode)
  std::vector<int32_t> pathSelected;

 private:
  StringTable names_;
};

class MockPluginHost : public PluginHostServices {
 public:
  MOCK_METHOD(void, PluginHost_NotifyElement, (Element*, Element*, int32_t), (override));
  MOCK_METHOD(void, PlugInCollectSolved, (const DependencyList&), (override));
  MOCK_METHOD(void, PlugInLoadChannels, (PlugInInstance*), (override));
};

class MockElements : public ElementsServices {
 public:
  MOCK_METHOD(void, CameraUpdate, (Element*), (override));
  MOCK_METHOD(void, LightUpdateMatrix, (Element*), (override));
  MOCK_METHOD(Element*, LightGetAttributeSource, (Element*, int32_t), (override));
  MOCK_METHOD(Element*, LightingStageGetLinkedLight, (Element*, int32_t), (override));
  MOCK_METHOD(int32_t, LightGetType, (const Element*), (override));
  MOCK_METHOD(bool, LightRangeOn, (const Element*), (override));
  MOCK_METHOD(void, Camera_Group100ChannelHandler, (Element*, Channel*), (override));
  MOCK_METHOD(void, Light_Group100ChannelHandler, (Element*, Channel*), (override));
  MOCK_METHOD(int32_t, SetList_Count, (const Element*), (override));
  MOCK_METHOD(std::vector<Element*>, Effector_AffectedElements, (Element*), (override));
  MOCK_METHOD(void, Effector_RescaleChildren, (Element*, double, double), (override));
  MOCK_METHOD(void, Effector_MoveChildrenTo, (Element*, const double*), (override));
  MOCK_METHOD(void, Effector_SetBoneColor, (Element*, const Atlas::ColorARGB&), (override));
};

class MockRigging : public RiggingServices {
 public:
  MOCK_METHOD(std::unique_ptr<DependencyGraph>, NewDependencyGraph,
              (DependencyGraph::IndexGetter, DependencyGraph::IndexSetter), (override));
  MOCK_METHOD(Atlas::ObjectNode*, ConstraintListFree, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(Atlas::ObjectNode*, ConstraintListFromTargets, (Atlas::ObjectNode*, Element*), (override));
  MOCK_METHOD(ConstraintEngine*, GetConstraintEngineOf, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(void, ConstraintVectorAssign, (Atlas::ObjectNode*, std::vector<Element*>*), (override));
  MOCK_METHOD(int32_t, ConstraintEngine_DependencyType, (ConstraintEngine*), (override));
  MOCK_METHOD(void, ConstraintCollectTargets, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(void, ForceRecordApply, (Element*), (override));
  MOCK_METHOD(void, IKHandleUpdate, (Element*), (override));
  MOCK_METHOD(bool, IKHandleIsActive, (Element*), (override));
  MOCK_METHOD(void, IKHandleToggleFollow, (Element*), (override));
  MOCK_METHOD(bool, IKHandleSolve, (Element*), (override));
  MOCK_METHOD(void, IKHandleClearSolvedFlag, (Element*), (override));
  MOCK_METHOD(void, IKHandleWriteTargetPosition, (Element*), (override));
  MOCK_METHOD(Element*, IKHandleGetTarget, (Element*), (override));
  MOCK_METHOD(Element*, IKHandleGetChainEnd, (Element*), (override));
};

class MockViews : public ViewsServices {
 public:
  MOCK_METHOD(Element*, GetViewElement, (), (override));
  MOCK_METHOD(void, CameraView_ResetProjection, (), (override));
  MOCK_METHOD(double, DisplayBrightness, (), (override));
  MOCK_METHOD(int32_t, View_ProjectionKind, (TWWindowView*), (override));
  MOCK_METHOD(void, ScreenToWorld, (TWWindowView*, const FWPoint&, const double*, double*), (override));
  MOCK_METHOD(bool, View_ProjectToPlane, (TWWindowView*, const FWPoint&, const double*, double*), (override));
  MOCK_METHOD(void, SnapToGrid, (TWWindowView*, double*), (override));
};

class MockSceneParts : public ScenePartsServices {
 public:
  MOCK_METHOD(bool, Group_IsShownSelf, (const Element*), (override));
  MOCK_METHOD(int32_t, Group_GetMaterialLinkMode, (const Element*), (override));
  MOCK_METHOD(bool, Group_HasExtraChannels, (const Element*), (override));
  MOCK_METHOD(PlugInInstance*, Element_GetPlugInInstance, (const Element*), (override));
  MOCK_METHOD(int, Element_UpdateMatrices, (Element*), (override));
  MOCK_METHOD(void, Element_RefreshGeometry, (Element*), (override));
  MOCK_METHOD(void, Constraints_EvaluateFor, (Element*), (override));
  MOCK_METHOD(bool, Element_RenumberHierarchy, (), (override));
};

class MockDeformers : public DeformersServices {
 public:
  MOCK_METHOD(Atlas::ObjectNode*, DeformationList_Free, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(Atlas::ObjectNode*, Deformation_Copy, (Atlas::ObjectNode*, Element*), (override));
  MOCK_METHOD(int32_t, Deformation_TargetCount, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(void, DeformerData_Free, (DeformerData*), (override));
  MOCK_METHOD(DeformerData*, DeformerData_Copy, (DeformerData*, Element*, DeformerData*), (override));
  MOCK_METHOD(int32_t, DeformerData_Count, (DeformerData*), (override));
  MOCK_METHOD(int32_t, DeformerData_ActivityCount, (DeformerData*), (override));
  MOCK_METHOD(void, DeformBonesLoadChannels, (DeformerData*), (override));
  MOCK_METHOD(void, GeometryBufferFree, (GeometryBuffer*), (override));
  MOCK_METHOD(void, GeometryBufferDelete, (GeometryBuffer*), (override));
  MOCK_METHOD(std::vector<Element*>, Skin_CollectBones, (Skin*), (override));
  MOCK_METHOD(void, UpdateDeformedElement, (Element*), (override));
  MOCK_METHOD(void, Element_RefreshDeformedGeometry, (Element*), (override));
  MOCK_METHOD(void, Effector_UpdateDeformation, (Element*), (override));
};

class MockGroups : public GroupsServices {
 public:
  MOCK_METHOD(void, RegionSetBox, (RegionBox*, double, double, double, double, double, double), (override));
  MOCK_METHOD(void, MarkPlugInChannelChanged, (Element*, int32_t), (override));
};

class MockLayout : public LayoutServices {
 public:
  MOCK_METHOD(void, Layout_UpdateElement, (Channel*, bool), (override));
  MOCK_METHOD(void, Layout_AddElement, (Element*), (override));
  MOCK_METHOD(void, LayoutWindow_ForgetElement, (Element*), (override));
};

class MockShell : public ShellServices {
 public:
  MOCK_METHOD(bool, NewElementsAnimated, (), (override));
  MOCK_METHOD(void, ShowAlert, (int16_t, int16_t), (override));
};

// A dependency graph that records its edges and orders them as listed: one
// entry per edge whose target is the root's dependants (or everything).
class RecordingGraph : public DependencyGraph {
 public:
  struct Edge {
    Atlas::ObjectNode* from;
    Atlas::ObjectNode* to;
    int32_t type;
  };
  explicit RecordingGraph(std::vector<Edge>* sink, int* resets) : sink_(sink), resets_(resets) {}
  void ResetNodes() override { ++*resets_; }
  void AddEdge(Atlas::ObjectNode* from, Atlas::ObjectNode* to, int32_t type) override {
    sink_->push_back({from, to, type});
  }
  bool Order(Atlas::ObjectNode* root, DependencyList* out) override {
    out->clear();
    for (const Edge& e : *sink_) {
      if (root && e.from != root && e.to != root) continue;
      if (e.to)
        out->push_back({e.to, e.from, e.type});
      else
        out->push_back({e.from, nullptr, 0});
    }
    return true;
  }

 private:
  std::vector<Edge>* sink_;
  int* resets_;
};

// Kind routines that make plain element records of the kind's class and
// count what is alive.
class TestKindRoutines : public ElementKindRoutines {
 public:
  explicit TestKindRoutines(int32_t kind) : kind_(kind) {}
  static inline int alive = 0;

  Element* Create(const FWString* name) override {
    auto* e = new Element;
    ++alive;
    switch (ElementKind_StorageClass(kind_)) {
      case kStorageFull: Element_InitFull(e, kind_); break;
      case kStorageLight: Element_InitLight(e, kind_); break;
      default: Element_InitSmall(e, kind_); break;
    }
    if (name) Element_SetName(e, *name);
    else Element_SetName(e, FWStr<31>("made by the kind"));
    lastName = name ? std::string(name->CString()) : std::string("<null>");
    return e;
  }
  void Copy(const Element* source, Element* target) override {
    ++copies;
    Element_CopyCommon(source, target);
  }
  void Free(Element* element) override {
    Element_FreeParts(element);
    delete element;
    --alive;
  }

  std::string lastName;
  int copies = 0;

 private:
  int32_t kind_;
};

constexpr int32_t kKindsInStartupOrder[] = {16, 13, 8, 1, 4, 22, 5, 6, 21, 10, 30, 3};

// Every waiting message, oldest first, taken off the queue.
inline std::vector<ChangeMessage> DrainChanges() {
  std::vector<ChangeMessage> out;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) out.push_back(m);
  return out;
}

// A fresh scene: kinds registered, kind routines and the doubles installed,
// queue and pending set empty. Everything is torn down afterwards, and every
// element and channel made must be gone by then.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Element_ResetRegistry();
    ChangeQueue_Clear();
    DirtyChannels_Clear();
    for (int32_t kind : kKindsInStartupOrder) {
      Element_RegisterKind(kind);
      routines_[kind] = std::make_unique<TestKindRoutines>(kind);
      Element_SetKindRoutines(kind, routines_[kind].get());
    }
    Channels::Install(&channels_);
    PluginHost::Install(&host_);
    Elements::Install(&elements_);
    Rigging::Install(&rigging_);
    Views::Install(&views_);
    SceneParts::Install(&parts_);
    Shell::Install(&shell_);
    ON_CALL(shell_, NewElementsAnimated()).WillByDefault(::testing::Return(true));
    // Tests that expect particular events add their own expectations.
    EXPECT_CALL(host_, PluginHost_NotifyElement(::testing::_, ::testing::_, ::testing::_))
        .Times(::testing::AnyNumber());
    ON_CALL(views_, DisplayBrightness()).WillByDefault(::testing::Return(1.0));
    ON_CALL(elements_, LightGetAttributeSource(::testing::_, ::testing::_))
        .WillByDefault(::testing::ReturnArg<0>());
  }

  void TearDown() override {
    ElementList_DeleteAll();
    ChangeQueue_Clear();
    DirtyChannels_Clear();
    for (int32_t kind : kKindsInStartupOrder) Element_SetKindRoutines(kind, nullptr);
    Channels::Install(nullptr);
    PluginHost::Install(nullptr);
    Elements::Install(nullptr);
    Rigging::Install(nullptr);
    Views::Install(nullptr);
    SceneParts::Install(nullptr);
    Shell::Install(nullptr);
    Element_ResetRegistry();
    EXPECT_EQ(TestKindRoutines::alive, 0) << "elements left alive";
    EXPECT_EQ(TestChannels::alive, 0) << "channels left alive";
  }

  // A new element of the kind through Element_Create, added to the scene.
  Element* Add(int32_t kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  }

  std::vector<ChangeMessage> Drain() { return DrainChanges(); }
  static std::vector<int32_t> Codes(const std::vector<ChangeMessage>& messages) {
    std::vector<int32_t> codes;
    for (const auto& m : messages) codes.push_back(m.code);
    return codes;
  }

  TestKindRoutines& Routines(int32_t kind) { return *routines_[kind]; }

  std::map<int32_t, std::unique_ptr<TestKindRoutines>> routines_;
  TestChannels channels_;
  ::testing::NiceMock<MockPluginHost> host_;
  ::testing::NiceMock<MockElements> elements_;
  ::testing::NiceMock<MockRigging> rigging_;
  ::testing::NiceMock<MockViews> views_;
  ::testing::NiceMock<MockSceneParts> parts_;
  ::testing::NiceMock<MockShell> shell_;
};

}  // namespace scene_test
