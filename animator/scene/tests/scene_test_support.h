/*
 * Gives scene tests a running scene whose neighbouring subsystems are doubles. SceneTest is the
 * fixture: it owns the kind routines and mocks for the plug-in host, elements, rigging, views and
 * shell, and has helpers that make elements and channels with known values. The deformer, group,
 * material and layout mocks are not members of it, so a test that wants one makes its own. The two
 * graph classes replace the dependency solver: scene code adds edges, calls Solve and reads the
 * result from ordered. A fixture derived from SceneTest calls its SetUp before installing anything
 * more, and its TearDown after taking that out again.
 */
#pragma once
// Doubles of the subsystems the scene reaches through interfaces, and a
// fixture that gives every test a fresh, started scene with the kinds
// registered in start-up order.  Channels are the channel layer's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/channel_windows.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/views_services.h"
#include "base/color.h"
#include "base/env_exception.h"
#include "base/files/resource_file.h"
#include "base/string_lists.h"
#include "base/tests/resource_test_files.h"

namespace scene_test {

// The cancel key, pressed at the n-th look of a long operation.
class CancelAfter : public BusyCursorServices {
 public:
  // Looks count from 1: CancelAfter(1) throws at the first check and CancelAfter(3) at the third.
  // With 0 the first look already takes the counter to -1, so no cancel comes.
  explicit CancelAfter(int looks) : left_(looks) {}
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {}
  void User_CheckCancel() override {
    // After the throw the counter goes on below zero, so code that catches the cancel and checks
    // again is not interrupted a second time.
    if (--left_ == 0) throw User_KeyCancelX();
  }

 private:
  int left_;
};

// Opens the animation program's resources, compiled beside the test program;
// 0 when they cannot be opened.
inline int OpenProgramResources() { return OpenResourceFileByName(resource_test::OwnResourceFilePath()); }

// What the channel windows are told of the channels the scene changes.
class RecordingChannelWindows : public ChannelWindowServices {
 public:
  // The questions about what a window shows are answered with no, so the channel code behaves as
  // if no key dialog or path window held the channel.
  bool KeyChannelDialog_Shows(Channel*) override { return false; }
  void KeyChannelDialog_Close() override {}
  bool KeyChannelDialog_ShowsOther(Channel*) override { return false; }
  bool PathWindow_RemoveChannel(Channel*) override { return false; }
  // Keeps the id and not the pointer, so the record can still be read after the channel has been
  // freed.
  void PathWindow_Select(Channel* c) override { pathSelected.push_back(c->id); }
  // Turns true with the first selection and stays so, as nothing here empties pathSelected; a test
  // that needs it false again clears the vector.
  bool PathWindow_HasSelection() override { return !pathSelected.empty(); }
  std::vector<int32_t> pathSelected;
};

class MockPluginHost : public PluginHostServices {
 public:
  MockPluginHost();
  ~MockPluginHost() override;
  // The override given to each method makes the build fail when the interface changes its
  // signature, instead of leaving a mock that is no longer called.
  MOCK_METHOD(void, PluginHost_NotifyElement, (Element*, Element*, int32_t), (override));
  MOCK_METHOD(void, PlugInNotifySelection, (Element*, bool), (override));
  MOCK_METHOD(void, PlugInCollectSolved, (const DependencyList&), (override));
  MOCK_METHOD(void, PlugInLoadChannels, (PlugInInstance*), (override));
  MOCK_METHOD(PlugInInstance*, PlugInInstance_Copy, (PlugInInstance*, Element*), (override));
  MOCK_METHOD(uint32_t, PlugInInstance_FlagWord, (const PlugInInstance*, int), (override));
  MOCK_METHOD(void, PlugInSetTime, (PlugInInstance*, int32_t, int32_t, double), (override));
  MOCK_METHOD(void, PlugIn_BeginFrame, (const ChannelTiming*), (override));
  MOCK_METHOD(void, PlugIn_FinishFrame, (), (override));
  MOCK_METHOD(void, PlugIn_EnterSolve, (const DependencyList&), (override));
  MOCK_METHOD(void, PlugIn_LeaveSolve, (), (override));
};

// Where no action is set, gmock answers with the default of the return type: null for an element,
// 0, false or an empty vector. A test that needs more sets it with ON_CALL, as the evaluation
// tests do to link two lights to each other.
class MockElements : public ElementsServices {
 public:
  MockElements();
  ~MockElements() override;
  MOCK_METHOD(void, CameraUpdate, (Element*), (override));
  MOCK_METHOD(void, LightUpdateMatrix, (Element*), (override));
  MOCK_METHOD(Element*, LightGetAttributeSource, (Element*, int32_t), (override));
  MOCK_METHOD(Element*, LightingStageGetLinkedLight, (Element*, int32_t), (override));
  MOCK_METHOD(int32_t, LightGetType, (const Element*), (override));
  MOCK_METHOD(void, LightSetType, (Element*, int32_t), (override));
  MOCK_METHOD(bool, LightRangeOn, (const Element*), (override));
  MOCK_METHOD(bool, LightGetRangeMode, (const Element*), (override));
  MOCK_METHOD(void, Camera_Group100ChannelHandler, (Element*, Channel*), (override));
  MOCK_METHOD(void, Light_Group100ChannelHandler, (Element*, Channel*), (override));
  MOCK_METHOD(int32_t, SetList_Count, (const Element*), (override));
  MOCK_METHOD(std::vector<Element*>, Effector_AffectedElements, (Element*), (override));
  MOCK_METHOD(void, Effector_RescaleChildren, (Element*, double, double), (override));
  MOCK_METHOD(void, Effector_MoveChildrenTo, (Element*, const double*), (override));
  MOCK_METHOD(void, Effector_SetBoneColor, (Element*, const Atlas::ColorARGB&), (override));
  MOCK_METHOD(void, Effector_Update, (Element*), (override));
  MOCK_METHOD(void, Effector_ApplyDeformers, (Element*), (override));
  MOCK_METHOD(void, Light_UpdateDerived, (Element*), (override));
  MOCK_METHOD(void, LightingStage_UpdateDerived, (Element*), (override));
  MOCK_METHOD(bool, Light_IsAimed, (const Element*), (override));
  MOCK_METHOD(int32_t, LightPhotonCount, (Element*, double), (override));
  MOCK_METHOD(bool, Camera_HitTrackingPoint, (Element*, ViewRecord*, const FWPoint&), (override));
  MOCK_METHOD(void, Camera_ConvertOldRotoscopeLayers, (Element*), (override));
  MOCK_METHOD(bool, Camera_RestoreField, (Element*, int32_t, const std::vector<std::uint8_t>&), (override));
  MOCK_METHOD(bool, Light_RestoreField, (Element*, int32_t, const std::vector<std::uint8_t>&), (override));
};

class MockRigging : public RiggingServices {
 public:
  MockRigging();
  ~MockRigging() override;
  // The result can only be moved, so a test supplies it with a lambda that makes a new graph on
  // each call. A graph made beforehand could be handed out only once, and scene code may ask
  // again.
  MOCK_METHOD(std::unique_ptr<DependencyGraph>, NewDependencyGraph,
              (DependencyGraph::IndexGetter, DependencyGraph::IndexSetter), (override));
  MOCK_METHOD(Atlas::ObjectNode*, ConstraintListFree, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(Atlas::ObjectNode*, ConstraintListFromTargets, (Atlas::ObjectNode*, Element*), (override));
  MOCK_METHOD(ConstraintEngine*, GetConstraintEngineOf, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(void, ConstraintVectorAssign, (Atlas::ObjectNode*, std::vector<Element*>*), (override));
  MOCK_METHOD(std::vector<int32_t>, ConstraintChannelIds, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(int32_t, ConstraintEngine_DependencyType, (ConstraintEngine*), (override));
  MOCK_METHOD(void, ConstraintCollectTargets, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(void, ForceRecordApply, (Element*), (override));
  MOCK_METHOD(void, IKHandleUpdate, (Element*), (override));
  MOCK_METHOD(bool, IKHandleIsActive, (Element*), (override));
  MOCK_METHOD(void, IKHandleToggleFollow, (Element*), (override));
  MOCK_METHOD(bool, IKHandleSolve, (Element*), (override));
  MOCK_METHOD(void, IKHandleClearSolvedFlag, (Element*), (override));
  MOCK_METHOD(void, IKHandleWriteTargetPosition, (Element*), (override));
  MOCK_METHOD(void, IKHandleKeyTargetPosition, (Element*), (override));
  MOCK_METHOD(Element*, IKHandleGetEndEffector, (Element*), (override));
  MOCK_METHOD(Element*, IKHandleGetChainRoot, (Element*), (override));
  MOCK_METHOD(void, IKHandleDropChainsWith, (Element*), (override));
};

class MockViews : public ViewsServices {
 public:
  MockViews();
  ~MockViews() override;
  MOCK_METHOD(Element*, GetViewElement, (), (override));
  MOCK_METHOD(double, DisplayBrightness, (), (override));
  MOCK_METHOD(int32_t, View_ProjectionKind, (TWWindowView*), (override));
  // The last parameter receives the point. Without an action the mock writes nothing to it, so the
  // caller goes on with whatever it had there before.
  MOCK_METHOD(void, ScreenToWorld, (TWWindowView*, const FWPoint&, const double*, double*), (override));
  MOCK_METHOD(bool, View_ProjectToPlane, (TWWindowView*, const FWPoint&, const double*, double*), (override));
  MOCK_METHOD(void, SnapToGrid, (TWWindowView*, double*), (override));
  MOCK_METHOD(uint32_t, PickKeysHeld, (), (override));
  MOCK_METHOD(bool, Window_IsVisible, (int32_t), (override));
  MOCK_METHOD(void, LightSetChanged, (), (override));
};


class MockDeformers : public DeformersServices {
 public:
  MockDeformers();
  ~MockDeformers() override;
  MOCK_METHOD(Atlas::ObjectNode*, DeformationList_Free, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(Atlas::ObjectNode*, Deformation_Copy, (Atlas::ObjectNode*, Element*), (override));
  MOCK_METHOD(int32_t, Deformation_TargetCount, (Atlas::ObjectNode*), (override));
  // Records the call and releases nothing. This holds for the other free and delete methods of the
  // mocks too: a test that passes in real memory has to release it itself or set an action that
  // does.
  MOCK_METHOD(void, DeformerContextDelete, (DeformerContext*), (override));
  MOCK_METHOD(DeformerContext*, DeformerContextReplaceWithCopy, (DeformerContext*, Element*, DeformerContext*), (override));
  MOCK_METHOD(int32_t, DeformerContextRegionCount, (DeformerContext*), (override));
  MOCK_METHOD(void, DeformersLoadChannels, (DeformerContext*), (override));
  MOCK_METHOD(void, GeometryBufferFree, (GeometryBuffer*), (override));
  MOCK_METHOD(void, GeometryBufferDelete, (GeometryBuffer*), (override));
  MOCK_METHOD(std::vector<Element*>, Skin_CollectBones, (SkinData*), (override));
  MOCK_METHOD(void, UpdateDeformedElement, (Element*), (override));
  MOCK_METHOD(bool, DeformsWhileDragging, (), (override));
  MOCK_METHOD(void, Element_RefreshDeformedGeometry, (Element*), (override));
  MOCK_METHOD(void, Effector_UpdateDeformation, (Element*), (override));
};

class MockGroups : public GroupsServices {
 public:
  MockGroups();
  ~MockGroups() override;
  // Region calls with an output, such as RegionInit or RegionGetCenter, leave it untouched unless
  // a test sets an action, so code that computes with regions needs one to get meaningful numbers.
  MOCK_METHOD(void, RegionSetBox, (RegionBox*, double, double, double, double, double, double), (override));
  MOCK_METHOD(void, MarkPlugInChannelChanged, (Element*, int32_t), (override));
  MOCK_METHOD(void, RegionInit, (RegionBox*, int32_t), (override));
  MOCK_METHOD(bool, RegionEquals, (const RegionBox&, const RegionBox&), (override));
  MOCK_METHOD(void, RegionGetCenter, (const RegionBox&, double*), (override));
  MOCK_METHOD(void, Region_FromVertexList, (const VertexList*, int32_t, RegionBox*), (override));
  MOCK_METHOD(bool, Region_BuildBox, (const RegionBox&, BoxIndexArray**, VertexList**), (override));
  MOCK_METHOD(void, BoxIndexArray_Free, (BoxIndexArray*), (override));
  MOCK_METHOD(VertexList*, MeshGetVertices, (GroupDisplayMesh*), (override));
  MOCK_METHOD(int32_t, MeshPolygonCount, (GroupDisplayMesh*), (override));
  MOCK_METHOD(VertexList*, MeshGetVertexNormals, (GroupDisplayMesh*), (override));
  MOCK_METHOD(VertexList*, MeshGetUVList, (GroupDisplayMesh*, int32_t), (override));
  MOCK_METHOD(void, MeshApplyNormalFlips, (GroupDisplayMesh*), (override));
  MOCK_METHOD(MeshSurface*, MeshGetDeformedCopy, (GroupDisplayMesh*), (override));
  MOCK_METHOD(bool, MeshHasSourceRecord, (GroupDisplayMesh*), (override));
  MOCK_METHOD(bool, MeshGetFlag, (GroupDisplayMesh*, int32_t), (override));
  MOCK_METHOD(VertexList*, MeshSurface_Vertices, (MeshSurface*), (override));
  MOCK_METHOD(bool, MeshSurface_IsSurface, (MeshSurface*), (override));
  MOCK_METHOD(void, MeshSurface_Tessellate, (MeshSurface*, int32_t, int32_t, int32_t, const double*), (override));
  MOCK_METHOD(int32_t, VertexList_Count, (const VertexList*), (override));
  MOCK_METHOD(int32_t, VertexList_ElementSize, (const VertexList*), (override));
  MOCK_METHOD(VertexList*, VertexList_Clone, (const VertexList*), (override));
  MOCK_METHOD(void, VertexList_Delete, (VertexList*), (override));
  MOCK_METHOD(ElementPrimitive*, NewGroupPrimitive, (Element*), (override));
  MOCK_METHOD(Atlas::ObjectNode*, GroupMapEntryList_Copy, (Atlas::ObjectNode*, Element*), (override));
  MOCK_METHOD(void, FreeGroupMapEntryList, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(void, GroupMapEntry_Resize, (Atlas::ObjectNode*, int32_t), (override));
  MOCK_METHOD(void, Layout_MarkRow, (Element*, int32_t), (override));
};

class MockMaterials : public MaterialsServices {
 public:
  MockMaterials();
  ~MockMaterials() override;
  MOCK_METHOD(Atlas::ObjectNode*, MapRecordCreateDefault, (Element*), (override));
  MOCK_METHOD(void, MapRecordCopy, (Atlas::ObjectNode*, Atlas::ObjectNode*), (override));
  MOCK_METHOD(Atlas::ObjectNode*, MapRecordListFree, (Atlas::ObjectNode*), (override));
  MOCK_METHOD(void, Group_RefreshInstanceFromMaster, (Element*), (override));
  MOCK_METHOD(const GroupMaterialBlock*, Material_GetBlock, (const Element*), (override));
  // The pair with Material_PullToGroup carries data in opposite directions, so a test that expects
  // the one should also check that the other was not called.
  MOCK_METHOD(void, Material_PushFromGroup, (Element*, bool), (override));
  MOCK_METHOD(void, Material_PullToGroup, (Element*, bool), (override));
};

class MockLayout : public LayoutServices {
 public:
  MockLayout();
  ~MockLayout() override;
  MOCK_METHOD(void, Layout_UpdateElement, (Channel*, bool), (override));
  MOCK_METHOD(void, Layout_AddElement, (Element*), (override));
  MOCK_METHOD(void, LayoutWindow_ForgetElement, (Element*), (override));
};

class MockShell : public ShellServices {
 public:
  MockShell();
  ~MockShell() override;
  MOCK_METHOD(bool, NewElementsAnimated, (), (override));
  MOCK_METHOD(void, ShowAlert, (int16_t, int16_t), (override));
  MOCK_METHOD(NewGroupPreferences, NewGroupDefaults, (), (override));
  MOCK_METHOD(bool, DeformNormals, (), (override));
  MOCK_METHOD(bool, ViewsShowOnlySelectedGroups, (), (override));
  MOCK_METHOD(bool, DragRedrawsCameraView, (), (override));
};

// The doubles as nice mocks. The mock machinery is large: its constructors,
// destructors and tables are built once, in scene_test_support.cpp, rather
// than in every test file.
class NiceMockPluginHost : public ::testing::NiceMock<MockPluginHost> {
 public:
  NiceMockPluginHost();
  ~NiceMockPluginHost() override;
};
// NiceMock silences the warnings gmock prints for calls without an expectation, of which ordinary
// scene work makes many. Expectations that a test does set are still checked when the double is
// destroyed.
class NiceMockElements : public ::testing::NiceMock<MockElements> {
 public:
  NiceMockElements();
  ~NiceMockElements() override;
};
class NiceMockRigging : public ::testing::NiceMock<MockRigging> {
 public:
  NiceMockRigging();
  ~NiceMockRigging() override;
};
class NiceMockViews : public ::testing::NiceMock<MockViews> {
 public:
  NiceMockViews();
  ~NiceMockViews() override;
};
class NiceMockDeformers : public ::testing::NiceMock<MockDeformers> {
 public:
  NiceMockDeformers();
  ~NiceMockDeformers() override;
};
class NiceMockGroups : public ::testing::NiceMock<MockGroups> {
 public:
  NiceMockGroups();
  ~NiceMockGroups() override;
};
class NiceMockMaterials : public ::testing::NiceMock<MockMaterials> {
 public:
  NiceMockMaterials();
  ~NiceMockMaterials() override;
};
class NiceMockLayout : public ::testing::NiceMock<MockLayout> {
 public:
  NiceMockLayout();
  ~NiceMockLayout() override;
};
class NiceMockShell : public ::testing::NiceMock<MockShell> {
 public:
  NiceMockShell();
  ~NiceMockShell() override;
};

// A dependency graph that records its edges and orders them as listed: one
// entry per edge whose target is the root's dependants (or everything).
class RecordingGraph : public DependencyGraph {
 public:
  // The node to depends on the node from. A null to means that from is to be listed by itself,
  // without a dependency.
  struct Edge {
    Atlas::ObjectNode* from;
    Atlas::ObjectNode* to;
    int32_t type;
  };
  // The vector and the counter belong to the test and have to outlive the graph, so that the
  // record is still there after scene code has destroyed it. Neither pointer may be null, as both
  // are used unchecked. Graphs that share a sink also see each other's edges in Solve.
  explicit RecordingGraph(std::vector<Edge>* sink, int* resets) : sink_(sink), resets_(resets) {}
  // Only counts. The edges in the sink stay, so a Solve after a reset still lists the ones added
  // before it.
  void ResetMarks() override { ++*resets_; }
  void AddEdge(Atlas::ObjectNode* from, Atlas::ObjectNode* to, int32_t type) override {
    sink_->push_back({from, to, type});
  }
  void MarkDownstream(int32_t) override {}
  // Rebuilds ordered from the sink in the order of adding, with no sorting. An edge from A to B of
  // type 3 becomes {B, A, 3}, the dependant first; an edge from A to null becomes {A, nullptr, 0},
  // whatever its type was.
  bool Solve(Atlas::ObjectNode* root) override {
    DependencyList* out = &ordered;
    out->clear();
    for (const Edge& e : *sink_) {
      // A null root takes every edge. Otherwise one end has to be the root itself, so this does
      // not reach further down: with edges A to B and B to C, Solve(A) lists B but not C.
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

// A dependency graph that orders like the program's collector for a plain
// hierarchy: one entry per edge (or a lone entry for a node without one),
// every node after its parent (by depth, edges in the order added); with a
// root only the root and what lies below it.
class HierarchyGraph : public DependencyGraph {
 public:
  void ResetMarks() override {}
  // Marks are ignored, as Solve works everything out anew from the edges.
  void MarkDownstream(int32_t) override {}
  void AddEdge(Atlas::ObjectNode* from, Atlas::ObjectNode* to, int32_t type) override {
    // Nothing takes edges out again, so a graph used for a second round would still list those of
    // the first.
    edges_.push_back({from, to, type});
  }
  // Works in three passes: find the nodes that depend on something, turn the edges into entries,
  // then keep those within the root and sort them by depth.
  bool Solve(Atlas::ObjectNode* root) override {
    DependencyList* out = &ordered;
    out->clear();
    // A node that depends on nothing gets a lone record.
    std::set<Atlas::ObjectNode*> dependent, lone;
    // All targets are gathered before the first entry is made. With the edges B to C and then A to
    // B, deciding edge by edge would take B for independent at the first edge and wrongly give it
    // a lone record.
    for (const auto& e : edges_)
      if (e.to) dependent.insert(e.to);
    std::vector<DependencyRecord> entries;
    for (const auto& e : edges_) {
      // The insert succeeds only the first time, so a parent gets one lone record however many
      // children it has. Edges from P to A and from P to B give {P, nullptr, 0}, {A, P, type} and
      // {B, P, type}.
      if (!dependent.count(e.from) && lone.insert(e.from).second) entries.push_back({e.from, nullptr, 0});
      if (e.to) entries.push_back({e.to, e.from, e.type});
    }
    for (const DependencyRecord& entry : entries) {
      // The test is on the entry's own node, so the root keeps its record even when that names a
      // parent outside the part asked for.
      if (root && !Atlas::ObjectNodeIsAncestorOrSelf(root, entry.node)) continue;
      out->push_back(entry);
    }
    // Stable, so entries of the same depth keep the order in which their edges were added; a plain
    // sort could shuffle siblings, or several entries of one node. Depth is the only key, so a
    // dependency between two nodes of equal depth is not put in order by this.
    std::stable_sort(out->begin(), out->end(), [](const DependencyRecord& a, const DependencyRecord& b) {
      return Atlas::ObjectNodeDepth(a.node) < Atlas::ObjectNodeDepth(b.node);
    });
    return true;
  }

 private:
  struct Edge {
    Atlas::ObjectNode* from;
    Atlas::ObjectNode* to;
    int32_t type;
  };
  std::vector<Edge> edges_;
};

// Kind routines that make plain element records of the kind's class and
// count what is alive.
class TestKindRoutines : public ElementKindRoutines {
 public:
  explicit TestKindRoutines(int32_t kind) : kind_(kind) {}
  // One count for all kinds, since it is static: Create adds one and Free takes one off, while
  // Copy leaves it alone because its target exists already. It carries over from test to test in
  // the same program, so whatever is created has to be freed for the count to return to 0.
  static inline int alive = 0;

  // Allocates with new, so the element has to come back through Free, which deletes it.
  Element* Create(const FWString* name) override {
    auto* e = new Element;
    ++alive;
    // The storage class of the kind decides which part of the record is set up, and anything that
    // is neither full nor light is treated as small. This comes before naming, so that the name is
    // put on an initialised record.
    switch (ElementKind_StorageClass(kind_)) {
      case kStorageFull: Element_InitFull(e, kind_); break;
      case kStorageLight: Element_InitLight(e, kind_); break;
      default: Element_InitSmall(e, kind_); break;
    }
    if (name) Element_SetName(e, *name);
    else Element_SetName(e, FWStr<31>("made by the kind"));
    // Keeps what was passed in, not what the element is called: for a null name the element is
    // named "made by the kind" but lastName reads "<null>", so a test can tell whether the caller
    // gave a name.
    lastName = name ? std::string(name->CString()) : std::string("<null>");
    return e;
  }
  // The target has to be an element already made by Create; only the common parts are copied into
  // it.
  void Copy(const Element* source, Element* target) override {
    ++copies;
    Element_CopyCommon(source, target);
  }
  void Free(Element* element) override {
    // The parts are reached through the record, so they go before it is deleted. Pass only
    // elements that came from Create: for any other the count would no longer match what is alive.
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
  // Taking the messages off is final, so a second drain straight after the first is empty.
  // Draining before an action discards older messages, and draining after it then shows only its
  // own.
  std::vector<ChangeMessage> out;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) out.push_back(m);
  return out;
}

// A folder of this test's own, registered (in a new folder registry) as
// the program's temporary folder: without one the undo ring makes its slot
// files in the working folder, which every case of a test program shares
// when ctest runs them side by side.
class OwnTempFolder {
 public:
  void Make();
  // Clears the folder registry too.
  void Remove();
  // Refers to the member, so the result is good only while this object lives.
  const std::string& Path() const { return folder_; }

 private:
  std::string folder_;
};

// A fresh scene: kinds registered, kind routines and the doubles installed,
// queue and pending set empty. Everything is torn down afterwards, and every
// element and channel made must be gone by then.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest();
  ~SceneTest() override;
  // A derived fixture calls this first: the services and kind routines have to be in place before
  // it creates elements or installs doubles of its own.
  void SetUp() override;
  // A derived fixture takes out its own doubles first and calls this last.
  void TearDown() override;

  // A new element of the kind through Element_Create, added to the scene.
  Element* Add(int32_t kind) {
    // Tests keep only the pointer and do not free it; the element goes with the scene at teardown.
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  }

  std::vector<ChangeMessage> Drain() { return DrainChanges(); }
  // Keeps the order of the messages, so a single comparison checks both which codes were sent and
  // in what sequence.
  static std::vector<int32_t> Codes(const std::vector<ChangeMessage>& messages) {
    std::vector<int32_t> codes;
    for (const auto& m : messages) codes.push_back(m.code);
    return codes;
  }

  // The kind must have an entry in routines_. For any other, operator[] would add an empty
  // pointer, and the reference taken from it would be invalid.
  TestKindRoutines& Routines(int32_t kind) { return *routines_[kind]; }

  // A channel of the value kind appended to the element's list.
  static Channel* AddChannelOfKind(Element* element, int32_t id, int16_t valueKind, int16_t group = 1,
                                   int16_t nameIndex = 1) {
    ChannelDeclaration d;
    d.valueKind = valueKind;
    d.id = id;
    d.group = group;
    d.nameIndex = nameIndex;
    d.element = element;
    d.unit = 5;
    Channel* c = Channel_Create(d);
    Channel* head = Element_GetChannels(element);
    // An empty list has no head to append to, so the new channel becomes the head. Otherwise
    // appending returns the head to use from then on, which is why the result is stored back in
    // the element.
    head = head ? ChannelList_Append(head, c, Channel_InsertionPoint(head, nullptr, nullptr)) : c;
    Element_SetChannels(element, head);
    // Runs over the list from its head and comes last, once the new channel is linked in, so that
    // it is covered too.
    Channel_ResetRefCounts(head);
    return c;
  }
  // A channel appended to the element's list: three values for the vectors
  // of position, second point, rotation, scale and an effector's end, one
  // value for the others.
  static Channel* AddChannel(Element* element, int32_t id, int16_t group = 1, int16_t nameIndex = 1) {
    // The id alone decides how the value must be set: 1010 makes a three-value channel to use with
    // WithVector, while 1000 makes a scalar to use with WithValue. For another kind of value, call
    // AddChannelOfKind directly.
    const bool vector = id == 1010 || id == 1020 || id == 1100 || id == 1230 || id == 2070;
    return AddChannelOfKind(element, id, vector ? ChannelThree : ChannelScalar, group, nameIndex);
  }
  // A folder channel appended to the element's list.
  static Channel* AddFolder(Element* element, int32_t id) { return AddChannelOfKind(element, id, ChannelFolder); }
  // The element's channel of the id (groups make their transform channels),
  // else a new one.
  static Channel* ChannelOf(Element* element, int32_t id) {
    // Looking first keeps a second channel of the same id out of the list, where a search by id
    // would find only one of the two. An existing channel is returned as it is, with its own value
    // kind.
    Channel* own = Channel_FindById(Element_GetChannels(element), id);
    return own ? own : AddChannel(element, id);
  }
  // An unkeyed channel's value: its constant and its current value.
  static Channel* WithValue(Channel* c, double value) {
    // Both stores are needed: the first sets the constant that a later evaluation works from, the
    // second the current value that ScalarOf reads. Together they agree before any evaluation has
    // run.
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
    Channel_StoreCurrent(c, ValueTypeDouble, &value);
    return c;
  }
  // The three-value form of WithValue, for channels such as 1010. Like it, this returns the
  // channel, so that making and setting fit into one expression.
  static Channel* WithVector(Channel* c, double x, double y, double z) {
    const double v[3] = {x, y, z};
    Channel_StoreValue(c, KeyAll, ValueTypeThree, v);
    Channel_StoreCurrent(c, ValueTypeThree, v);
    return c;
  }
  static double ScalarOf(Channel* c) {
    // Starts at 0, so a channel that gives no value reads as 0 and not as garbage.
    double v = 0;
    Channel_GetCurrentValue(c, ValueTypeDouble, &v);
    return v;
  }

  // Owns the routines of each kind by number. They live as long as the fixture, past TearDown, so
  // elements freed there still have a valid Free to go through.
  std::map<int32_t, std::unique_ptr<TestKindRoutines>> routines_;
  RecordingChannelWindows windows_;
  // The mocks are members so that they outlive TearDown, during which elements being freed may
  // still call them. Their expectations are checked after that, when the fixture is destroyed.
  NiceMockPluginHost host_;
  NiceMockElements elements_;
  NiceMockRigging rigging_;
  NiceMockViews views_;
  NiceMockShell shell_;
};

}  // namespace scene_test
