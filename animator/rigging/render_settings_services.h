#pragma once
// What the render hand-off asks of the effect settings, the shape elements
// of visible light and the photon-map settings (the world answers for itself:
// world_element.h).
#include <cstdint>

#include "base/service_slot.h"
#include "base/files/fs_locator.h"

struct EffectRenderBlock;
struct Element;
namespace Atlas {
struct Matrix4;
}

// A light's photon-map settings at a frame, as the renderer reads them.
struct PhotonRecordValues {
  // The photon-map flag word: the writer sets bit 5 for infinite lights and
  // clears it for spots and area lights; bit 4 only with `file`.
  std::uint32_t flags = 0;
  double nearDistance = 0;  // where the light's photon density is measured
  float lookupRadius = 0, lookupRadius2 = 0;
  bool fromFile = false;            // read from a photon-map file
  Atlas::FS_Locator file;
  bool jobEmission = false;         // photon emission is on for the job
  // The scene's bake settings of 'PHGR'; `edgeColor` is the unread byte,
  // red, green and blue.
  float bakeStep = 0;
  std::int32_t segmentsCount = 0;
  std::int32_t showEdges = 0;
  std::uint8_t edgeColor[4] = {};
};

class RenderSettingsServices {
 public:
  virtual ~RenderSettingsServices() = default;
  virtual bool EffectSettingsEnabled() = 0;
  // The effect settings' switch, which the snapshot turns off for a while.
  virtual void EffectSettingsSetEnabled(bool /*on*/) {}
  // Fills the effect-settings block of the control file from the settings.
  virtual void EffectSettingsWriteRender(EffectRenderBlock* record) = 0;
};

using RenderSettings = ServiceSlot<RenderSettingsServices>;

// What the lights' records ask of the elements that shape their effects and
// of their photon maps; a slot of its own, as its owner is not the effect
// settings'.
class LightShapeServices {
 public:
  virtual ~LightShapeServices() = default;
  // The shape element of a visible-light effect: its kind and matrix.
  virtual std::int32_t ShapeElementKind(const Element* element) = 0;
  virtual void ShapeElementMatrix(const Element* element, Atlas::Matrix4* out) = 0;
  virtual PhotonRecordValues GetPhotonMapSettings(const Element* light, double time) = 0;
};

using LightShapes = ServiceSlot<LightShapeServices>;
