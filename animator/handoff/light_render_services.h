#pragma once
// What the render hand-off asks of lights and lighting stages: their
// settings, shadow maps, the groups they reach, tube ends, plug-ins and the
// lights of a stage.  Each answers a neutral value for a null element.
#include <cstdint>
#include <vector>

#include "base/color.h"
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct Element;
namespace Atlas {
struct Matrix4;
}  // namespace Atlas

// A light's own settings (the attribute group that supplies each part is
// chosen by the caller: LightGetAttributeSource).
struct LightSettings {
  std::int32_t type = 0;     // 1 camera, 2 infinite, 3 radial, 4 ambient, 5 spot, 6 tube, 7 area
  std::int32_t subtype = 1;  // the second type field; 1 for none
  bool rangeOn = false;      // range switch
  bool rangeMode = false;    // the cone's edge is given as a width
  bool quadraticDropoff = false;
  double dropoff = 0;
  bool shadowsOn = false;
  std::int32_t shadowKind = -1;   // 0 shadow maps, 1 ray-traced
  std::uint32_t shadowOptions = 0;
  std::int32_t shadowSamples = 0;
  std::int32_t shadowOptimisation = 0;
  bool shadowMapOncePerJob = false;
  std::uint32_t renderOptions = 0;  // bit n: render option n (1-5)
  std::uint32_t options = 0;        // bit n: light option n
  // Visible-light effects of attribute groups 8 (first) and 7 (second).
  struct Effect {
    bool on = false;
    std::uint32_t switches = 0;  // bit n: switch n (2 to 5)
    bool shapeShown = false;
    Element* shape = nullptr;
  } effect8, effect7;
  bool hasPlugIn = false;
  std::uint32_t plugInOptions = 0;  // bit n: plug-in option n (0-6)
  bool mapSwitch = false;           // attribute group 9's maps are written
  bool portal = false;              // an area light used as a portal
  bool hasPortalSet = false;
  bool areaSamplingAllows = false;
  bool photonSwitch = false;        // attribute group 10
  std::uint32_t photonOptions = 0;
  std::int32_t photonMode = 0;      // the photon settings' mode (0 own, 2 shared)
  bool photonSettingsAllowGI = false;
};

// A lighting stage: its kind (1 or 2) and the settings of its own shadows.
struct StageSettings {
  std::int32_t kind = 1;
  std::int32_t subtype = 1;
  std::int32_t lightCount = 0;
  bool rangeOn = false;  // the stage's own range switch
  bool shadowsOn = false;
  std::int32_t shadowKind = -1;
  std::uint32_t shadowOptions = 0;
  std::int32_t shadowSamples = 0;
  bool shadowMapOncePerJob = false;
};

class LightRenderServices {
 public:
  virtual ~LightRenderServices() = default;

  // Lights.  The light that supplies attribute group n (1-11): a master
  // light linked for that group, else the light itself.
  virtual Element* LightGetAttributeSource(const Element* light, std::int32_t group) = 0;
  virtual LightSettings GetLightSettings(const Element* light) = 0;
  // Shadows on with shadow kind 0, on a light type that supports shadow maps.
  virtual bool LightUsesShadowMap(const Element* light) = 0;
  // The light's include/exclude list lets it reach the group.
  virtual bool LightReachesGroup(const Element* light, const Element* group) = 0;
  // An area light's portal selection set holds the group.
  virtual bool LightPortalHolds(const Element* light, const Element* group) = 0;
  // The two end points of a tube light, in its own space.
  virtual void LightTubeEnds(const Element* light, double time, double a[3], double b[3]) = 0;
  // A light plug-in's file, kind and data (its pool entry is the hand-off's).
  virtual bool LightPlugIn(const Element* light, Atlas::FS_Locator* file, std::int32_t* kind,
                           std::uint32_t* flags) = 0;
  virtual bool LightPlugInData(const Element* light, double time, std::vector<std::uint8_t>* data,
                               bool* animated) = 0;

  // Lighting stages: settings, the light a stage links for attribute group
  // n (null when none), and the place, colour and strength of light i.
  virtual StageSettings GetStageSettings(const Element* stage) = 0;
  virtual Element* LightingStageGetLinkedLight(const Element* stage, std::int32_t group) = 0;
  virtual Element* LightingStageShadowLight(const Element* stage) = 0;
  // The stage's own shadow kind, -1 while its shadows are off.
  virtual std::int32_t LightingStageShadowKind(const Element* stage) = 0;
  virtual bool StageReachesGroup(const Element* stage, const Element* group) = 0;
  // Light n of the stage (from 1) in the world: the stage's world matrix
  // applied to the light's own place and aim.
  virtual void LightingStageLightPosition(const Element* stage, std::int32_t n, double time, double out[3]) = 0;
  virtual void LightingStageLightAim(const Element* stage, std::int32_t n, double time, double out[3]) = 0;
  virtual void LightingStageLightMatrix(const Element* stage, std::int32_t n, double time,
                                        Atlas::Matrix4* out) = 0;
  virtual Atlas::ColorARGB LightingStageLightColor(const Element* stage, std::int32_t n, double time) = 0;
  virtual double LightingStageLightIntensity(const Element* stage, std::int32_t n, double time) = 0;
  virtual double LightingStageConeValue(const Element* stage, std::int32_t n, double time) = 0;
  // The lens value of a light's view from its cone angle.
  virtual double LightConeToLens(double coneAngle) = 0;
};

using LightRender = ServiceSlot<LightRenderServices>;
