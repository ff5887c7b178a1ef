#pragma once
// What selection sets, removal, linking and the drags need of the
// subsystems built on the scene: lights, groups and their meshes,
// constraints, IK handles, deformers, plug-in instances, the radiosity
// export, the camera-light sets and the views.  The program installs their
// side; what it leaves out, or everything while none is installed, answers
// as an empty scene would and does nothing.
//
// Operations that take a record-undo flag write their owner's undo records
// first when it is set; the caller has opened the step.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct GroupDisplayMesh;
namespace Atlas {
struct ObjectNode;
}

class SceneOwnerServices {
 public:
  virtual ~SceneOwnerServices() = default;

  // Groups and display meshes.
  virtual int32_t MeshGetPolygonSetSize(GroupDisplayMesh* /*mesh*/) { return 0; }
  // The global list of display meshes.
  virtual GroupDisplayMesh* MeshList_First() { return nullptr; }
  virtual GroupDisplayMesh* MeshList_Next(GroupDisplayMesh* /*mesh*/) { return nullptr; }
  virtual void MeshList_Unlink(GroupDisplayMesh* /*mesh*/) {}
  virtual void MeshList_Free(GroupDisplayMesh* /*mesh*/) {}

  // Lights and lighting stages: the linked master light of a light, the
  // linked light of a stage; a light's two element references (smoke or
  // force, n = 1 or 2).
  virtual Element* Light_LinkedElement(Element* /*lightOrStage*/) { return nullptr; }
  virtual void Light_SetLinkedElement(Element* /*lightOrStage*/, Element* /*linked*/) {}
  virtual Element* Light_ElementReference(Element* /*light*/, int32_t /*n*/) { return nullptr; }
  virtual void Light_SetElementReference(Element* /*light*/, int32_t /*n*/, Element* /*element*/) {}

  // Constraint nodes (kind 23) in an element's constraint list.
  virtual bool Constraint_HasTarget(Atlas::ObjectNode* /*node*/, Element* /*target*/) { return false; }
  // Records and deletes the channel the node keeps for the target.
  virtual void Constraint_RemoveTarget(Atlas::ObjectNode* /*node*/, Element* /*owner*/, Element* /*target*/, bool /*recordUndo*/) {}
  virtual int32_t Constraint_TargetCount(Atlas::ObjectNode* /*node*/) { return 0; }
  // Deletes the node's channels (and the folder 1960 once it is empty).
  virtual void ConstraintNode_DeleteChannels(Atlas::ObjectNode* /*node*/, Element* /*owner*/, bool /*recordUndo*/) {}
  // Frees a node taken out of its list.
  virtual void ConstraintNode_Free(Atlas::ObjectNode* /*node*/) {}

  // IK handles.
  virtual void IKHandle_SetChainEnd(Element* /*handle*/, Element* /*element*/) {}
  // The element leaves every glow layer it is a member of (the list recorded
  // first when asked).
  virtual void GlowLayers_ForgetElement(Element* /*element*/, bool /*recordUndo*/) {}
  virtual void IKHandle_SetTarget(Element* /*handle*/, Element* /*element*/) {}
  virtual void IKHandle_ReleaseTarget(Element* /*handle*/) {}
  virtual void IKHandle_FollowTarget(Element* /*handle*/) {}

  // Deformers: a removed group leaves morph targets, effector skins and the
  // weight lists of effectors of subtype 4; a removed effector releases its
  // skin ties (a bone of subtype 4 re-evaluates the deformed geometry of its
  // hierarchy).
  virtual void Deformers_ForgetGroup(Element* /*group*/, bool /*recordUndo*/) {}
  virtual void Effector_ReleaseSkinTies(Element* /*effector*/) {}
  // The current-element markers of the effector code move off an element.
  virtual void Effector_ForgetCurrent(Element* /*effector*/) {}

  // The plug-in instance of a light or group is taken off, its deletion
  // recorded when asked, and freed.
  virtual void PlugIn_FreeInstanceOf(Element* /*element*/, bool /*recordUndo*/) {}
  // The radiosity export list drops the element (undo record kind 44 when
  // asked) and its dialog refreshes; nothing when it is not listed.
  virtual void Radiosity_Forget(Element* /*element*/, bool /*recordUndo*/) {}
  // The global camera-light set forgets an object in a role (1 camera, 5
  // group, 12 texture map); undo record kind 70 when asked.
  virtual void CLSet_Forget(Atlas::ObjectNode* /*object*/, int32_t /*role*/, bool /*recordUndo*/) {}
  // Everything that refers to a selection set (cameras, lights and their set
  // lists, effectors, the world, forces, the manipulator, rigid-body
  // sessions, the environment) drops it, recording what it changes when
  // asked, and the dialogs that list sets refresh.
  virtual void SelectionSet_ForgetReferences(Atlas::ObjectNode* /*set*/, bool /*recordUndo*/) {}
  // A texture map record: leaves its owner camera, removes the channels it
  // keeps in its owner, unlinks from the owner's list and is freed.
  virtual void TextureMap_Remove(Atlas::ObjectNode* /*map*/, bool /*recordUndo*/) {}
  // The channels a texture map record keeps in its owner go, unrecorded
  // (the undo of the map's creation).
  virtual void TextureMap_DeleteChannels(Atlas::ObjectNode* /*map*/) {}
  // A group map entry: the strength palette and effectors drop it, then it
  // is freed.
  virtual void GroupMapEntry_Remove(Atlas::ObjectNode* /*entry*/) {}
  // Radeda rotoscope layers (node kind 14): the camera whose list holds the
  // layer, with its 1-based place there in *position (null: none); the
  // layer at a camera's place leaves the list with its channels and is
  // freed (false: there is none).
  virtual Element* RotoscopeLayer_Owner(Atlas::ObjectNode* /*layer*/, int32_t* /*position*/) { return nullptr; }
  virtual bool RotoscopeLayer_RemoveAt(Element* /*camera*/, int32_t /*position*/) { return false; }
  // The path window stops showing the element's channels.
  virtual void PathWindow_ForgetElement(Element* /*element*/) {}

  // Views: the element the camera view looks through.
  virtual void View_SetViewElement(Element* /*camera*/) {}
};

using SceneOwners = ServiceSlot<SceneOwnerServices>;

// Dialogs and windows that show one object at a time, by the name their
// owner registers them under.
enum SceneViewerId : int32_t {
  kViewerCameraDialog = 1,
  kViewerModelDialog,
  kViewerMorphDialog,
  kViewerLightDialog,
  kViewerTextureDialog,
  kViewerGroupDialog,
  kViewerDeformationDialog,
  kViewerLinkDialog,
  kViewerSkinDialog,
  kViewerMaterialDialog,
  kViewerConstraintDialog,
  kViewerEffectorDialog,
  kViewerSoundDialog,
  kViewerSmokeDialog,
  kViewerForceDialog,
  kViewerIKHandleDialog,
  kViewerLightingStageDialog,
  kViewerEnvironmentDialog,
  kViewerCount,
};

class SceneViewer {
 public:
  virtual ~SceneViewer() = default;
  // Whether the viewer shows the object now (a closed one shows nothing).
  virtual bool Shows(const Atlas::ObjectNode* object) = 0;
  virtual void Close() = 0;
  virtual void Refresh() = 0;
};

// Registers (or with null removes) the viewer of an id.
void SceneViewer_Register(SceneViewerId id, SceneViewer* viewer);
SceneViewer* SceneViewer_Get(SceneViewerId id);
// Closes the viewer when it shows the object; true when it did.
bool SceneViewer_CloseIfShowing(SceneViewerId id, const Atlas::ObjectNode* object);
void SceneViewer_Refresh(SceneViewerId id);
