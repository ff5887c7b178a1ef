#pragma once

#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Channel;
struct Element;
struct ViewRecord;
namespace Atlas {
struct ColorARGB;
class FS_Locator;
}

// What the scene asks of cameras, lights, lighting stages and effectors
// beyond their create, copy and free entries (those are registered in the
// scene's kind table).
class ElementsServices {
 public:
  virtual ~ElementsServices() = default;

  // Derived-state updates of cameras and lights.
  virtual void CameraUpdate(Element* camera) = 0;
  virtual void LightUpdateMatrix(Element* light) = 0;

  // The master light when the light takes attribute group n from one, else
  // the light itself.
  virtual Element* LightGetAttributeSource(Element* light, int32_t group) = 0;
  // The light a stage takes attribute group n from, or null.
  virtual Element* LightingStageGetLinkedLight(Element* stage, int32_t group) = 0;
  virtual int32_t LightGetType(const Element* light) = 0;
  // Stores a light's type (1 to 7) with what goes with it.
  virtual void LightSetType(Element* light, int32_t type) = 0;
  // The light's first flag byte: range and dropoff apply.
  virtual bool LightRangeOn(const Element* light) = 0;
  // The range mode: the inner cone is given as its distance from the outer.
  virtual bool LightGetRangeMode(const Element* light) = 0;

  // Handlers of the channels of group number 100.
  virtual void Camera_Group100ChannelHandler(Element* camera, Channel* channel) = 0;
  virtual void Light_Group100ChannelHandler(Element* light, Channel* channel) = 0;

  // Number of entries of the selection-set list of an effector, light or
  // lighting stage.
  virtual int32_t SetList_Count(const Element* element) = 0;

  // Effectors: the elements the effector's deformation reaches; its
  // children rescaled from one bone length to another; its children moved
  // to a new end vector.
  virtual std::vector<Element*> Effector_AffectedElements(Element* effector) = 0;
  virtual void Effector_RescaleChildren(Element* effector, double oldLength, double newLength) = 0;
  virtual void Effector_MoveChildrenTo(Element* effector, const double endVector[3]) = 0;
  // The colour a bone is drawn in while it is not selected.
  virtual void Effector_SetBoneColor(Element* effector, const Atlas::ColorARGB& color) = 0;

  // Recomputes an effector's derived data (its geometry among it).
  virtual void Effector_Update(Element* effector) = 0;
  // Bends a deformed region effector's mesh as it stands after the update,
  // before its points are read (Element_GetVertexListInfo).
  virtual void Effector_ApplyDeformers(Element*) {}
  // The derived updates a constraint solve runs after a light or a lighting
  // stage moved.
  virtual void Light_UpdateDerived(Element* light) = 0;
  virtual void LightingStage_UpdateDerived(Element* stage) = 0;
  // Whether the light has an aim point.
  virtual bool Light_IsAimed(const Element* light) = 0;
  // The photons the light sends for a photon radius (time 0), rounded.
  virtual int32_t LightPhotonCount(Element* light, double radius) = 0;
  // A camera read from a file without the current layer layout gets its
  // background folder declared again after its layers are converted.
  virtual void Camera_ConvertOldRotoscopeLayers(Element* camera) = 0;
  // An image file as the camera's background (kind 1) or foreground (kind 2)
  // layer; false when none was added.
  virtual bool Camera_AddImage(Element* /*camera*/, int32_t /*kind*/, const Atlas::FS_Locator& /*file*/) {
    return false;
  }
  // Undo of a camera field recorded by its field code (22-33) with its old
  // bytes; false for a code or width that is not the camera's.
  virtual bool Camera_RestoreField(Element* camera, int32_t field, const std::vector<std::uint8_t>& bytes) = 0;
  // The same for a light's own fields.
  virtual bool Light_RestoreField(Element* light, int32_t field, const std::vector<std::uint8_t>& bytes) = 0;
  // Whether the camera shows its tracking points and one of them lies within
  // the camera's point radius of the view point (pixels).
  virtual bool Camera_HitTrackingPoint(Element* camera, ViewRecord* view, const FWPoint& point) = 0;
};

using Elements = ServiceSlot<ElementsServices>;
