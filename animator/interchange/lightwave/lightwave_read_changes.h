#pragma once
// What a scene's read changes in the open project before it fails, and how
// it is taken back: the items it put in the scene, the timing, the output
// settings, the glow layers it added and the values it wrote into the
// project's own world and camera.  A merge leaves the open project as it was.
#include <memory>

#include "animator/interchange/lightwave/lightwave_scene_reader.h"

class Element;

class LightWaveReadChanges {
 public:
  LightWaveReadChanges();
  ~LightWaveReadChanges();
  LightWaveReadChanges(const LightWaveReadChanges&) = delete;
  LightWaveReadChanges& operator=(const LightWaveReadChanges&) = delete;

  void TakeBack(LightWaveImportState& state);

 private:
  struct Before;
  std::unique_ptr<Before> before_;
};

// Before the read first writes an element's channels, or the fog fields of
// the world or the background bits of a camera: what they hold, for a
// take-back.  Each is kept once; null and the scene's own camera are not.
void LightWaveKeepCurves(LightWaveImportState& state, Element* element);
void LightWaveKeepWorldFields(LightWaveImportState& state, Element* world);
void LightWaveKeepCameraFields(LightWaveImportState& state, Element* camera);
