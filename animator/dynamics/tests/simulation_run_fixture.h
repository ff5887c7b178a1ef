#pragma once
// Scenes of boxes for whole simulation runs: groups with a box model placed
// by their channels, the current session over a set of them, and a
// playback that drives the frame hook through the run's frames at the
// project's rate, as the views' interactive playback does.
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_alerts.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/plugin_host/bullet_session_services.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/group_element.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"

namespace dynamics_test {

class SimulationRunTest : public DynamicsTest {
 protected:
  struct Answer {
    std::vector<std::string> names;
    std::int32_t kind;
  };

  void SetUp() override {
    DynamicsTest::SetUp();
    UserFeedback::Install(&feedback_);
    savedTime_ = gProjectTime;
    gProjectTime.framesPerSecond = 30;
    gProjectTime.frameCount = 300;
    BulletSessionAppend(FWDynamicString("run"));
    session_ = BulletSessionSelect(0);
    session_->selectionSet = set();
    session_->wholeRange = 0;
    session_->startFrame = 0;
    session_->endFrame = 89;
    BulletSetPlayback([this](TWWindowView*, bool) { Play(); });
    BulletSetBadElementsAnswer([this](const std::vector<std::string>& names, std::int32_t kind, const std::string&) {
      answers_.push_back({names, kind});
      return answerOK_;
    });
  }
  void TearDown() override {
    BulletSetPlayback(nullptr);
    BulletSetBadElementsAnswer(nullptr);
    BulletSessionsClear();
    for (GroupElement* g : groups_) {
      g->mesh = nullptr;
      g->rigidBody = nullptr;
    }
    gProjectTime = savedTime_;
    UserFeedback::Install(nullptr);
    DynamicsTest::TearDown();
  }

  SelectionSet* set() { return sets[0]; }

  // A box of the size about its origin, placed at (x, y, z) by channel 1010,
  // in the session's set.  Static boxes have their animation locked.
  GroupElement* Box(std::int32_t kind, double x, double y, double z, double sx = 1, double sy = 1, double sz = 1) {
    GroupElement* g = Make<GroupElement>(kKindGroup);
    Element_SetOptionBlock(g, 1);
    for (std::int32_t id : {1010, 1120, 1130, 1140}) AddChannel(g, id);
    meshes_.push_back(std::make_unique<GroupDisplayMesh>());
    std::unique_ptr<VertexList> points = VertexList_New(12, 8);
    for (int i = 0; i < 8; ++i) {
      const double p[4] = {(i & 1 ? sx : -sx) / 2, (i & 2 ? sy : -sy) / 2, (i & 4 ? sz : -sz) / 2, 1};
      points->Set(i, p);
    }
    meshes_.back()->faceSet = std::make_unique<PolygonSet>();
    const std::int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces)
      meshes_.back()->faceSet->Add({f[0], f[1], f[2], f[3]}, {255, 255, 255, 255}, 0, Fxyz{});
    // An ordinary group's points are its model's: no deformed copy.
    meshes_.back()->vertices = std::move(points);
    g->mesh = meshes_.back().get();
    Attach(g, kind);
    Place(g, x, y, z);
    return g;
  }
  // A group without a model, with properties, in the set.
  GroupElement* EmptyGroup(const char* name) {
    GroupElement* g = Make<GroupElement>(kKindGroup);
    Element_SetName(g, FWDynamicString(name));
    Attach(g, kRigidBodyDynamic);
    return g;
  }
  void Attach(GroupElement* g, std::int32_t kind) {
    properties_.push_back(std::make_unique<RigidBodyProperties>());
    properties_.back()->kind = kind;
    g->rigidBody = properties_.back().get();
    groups_.push_back(g);
    if (kind == kRigidBodyStatic) Element_SetFlagBit2(g, true);
    SelectionSet_AddElement(set(), g);
  }
  static void Place(Element* e, double x, double y, double z) {
    const double at[3] = {x, y, z};
    Channel* position = Channel_FindById(Element_GetChannels(e), 1010);
    Channel_SetKeyAtFrame(position, 1, 9, at);
    Channel_StoreCurrent(position, 9, at);
    Pose(e);
  }
  // The element's matrices from its channels' current values.
  static void Pose(Element* e) {
    double position[3], rotation[3], scale[3], second[3];
    Element_GetPositionAndSecondPoint(e, position, rotation, scale, second);
    Element_DragTransform(e, position, rotation, scale, second);
    Element_UpdateMatrices(e);
  }

  // The playback of a run: every frame of the output range in turn, the
  // scene evaluated at it and the frame hook called, until `stopAfter`.
  void Play() {
    for (std::int32_t f = gProjectTime.rangeFirst; f <= gProjectTime.rangeLast && f <= stopAfter_; ++f) {
      gProjectTime.currentFrame = f;
      gProjectTime.currentTime = Time_FrameToTime(f);
      BulletEvaluateSceneAt(f);
      if (BulletSession::Get()->BulletStepFrame(f)) {
        ++stepped_;
        if (DirtyChannels_Count() > 0) DirtyChannels_Flush();
      }
      if (onFrame_) onFrame_(f);
    }
  }

  static bool KeyedAt(Element* e, std::int32_t frame, std::int32_t id = 1010) {
    return Channel_KeyOnFrame(Channel_FindById(Element_GetChannels(e), id), frame) != 0;
  }
  static btRigidBody* RigidBodyOf(const Element* e) {
    btDiscreteDynamicsWorld* world = BulletSimulationWorld();
    if (!world) return nullptr;
    for (int i = 0; i < world->getNumCollisionObjects(); ++i) {
      btRigidBody* b = btRigidBody::upcast(world->getCollisionObjectArray()[i]);
      if (b && b->getMotionState() && static_cast<btDefaultMotionState*>(b->getMotionState())->m_userPointer == e)
        return b;
    }
    return nullptr;
  }

  project_test::RecordingFeedback feedback_;
  ProjectTime savedTime_;
  BulletSessionRecord* session_ = nullptr;
  std::vector<GroupElement*> groups_;
  std::vector<std::unique_ptr<GroupDisplayMesh>> meshes_;
  std::vector<std::unique_ptr<RigidBodyProperties>> properties_;
  std::vector<Answer> answers_;
  bool answerOK_ = true;
  std::int32_t stopAfter_ = 1 << 30;
  int stepped_ = 0;
  std::function<void(std::int32_t)> onFrame_;
};

}  // namespace dynamics_test
