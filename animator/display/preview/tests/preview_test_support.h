#pragma once
// A dialog window on the headless screen, groups with real records and
// meshes, and an engine double the previews are made with: it records what
// the preview asks of the lights and textures and, when slow, advances the
// virtual clock with every batch it draws.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "animator/display/drawing/tests/recording_engine.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/headless/headless_window_system.h"

class FWWindow;

namespace preview_test {

class PreviewEngine : public drawer_test::RecordingEngine {
 public:
  PreviewEngine();
  ~PreviewEngine() override;

  void AddLight(Engine3D::TriD_LightRecord* light) override { lights[light] = false, ++lightsAdded; }
  void SetLightEnabled(Engine3D::TriD_LightRecord* light, bool on) override { lights[light] = on; }
  void SetTexturingEnabled(bool on) override;
  void BindTextureUnit(int, Engine3D::TriD_Texture* texture) override { bound = texture; }
  void DrawArrayPrimitives(int kind, int n, const std::uint32_t* indices) override;
  Engine3D::TriD_Engine* Clone() override;
  int EngineClass() const override { return engineClass; }

  bool On(Engine3D::TriD_LightRecord* light) const {
    auto it = lights.find(light);
    return it != lights.end() && it->second;
  }

  int engineClass = 1;
  std::map<Engine3D::TriD_LightRecord*, bool> lights;
  int lightsAdded = 0;
  int texturingTurnedOn = 0;
  Engine3D::TriD_Texture* bound = nullptr;
  // Primitives drawn from arrays, over all draws.
  long primitivesDrawn = 0;

  // The engines the maker made, the clones, and the clock slow engines move.
  static inline int made = 0, clones = 0;
  static inline PreviewEngine* last = nullptr;
  static inline FWHeadlessWindowSystem* clock = nullptr;
  static inline int msPerDraw = 0;
  static inline bool fail = false;
};

// The maker SetViewEngineMaker takes: a PreviewEngine of the kind, or
// none while `fail` is set.
Engine3D::TriD_Engine* MakePreviewEngine(std::int32_t kind, Engine3D::TriD_EnginePort* port);

class PreviewTest : public scene_test::SceneTest {
 protected:
  PreviewTest();
  ~PreviewTest() override;
  void SetUp() override;
  void TearDown() override;

  // A group of `quads` unit quads in a row along x, its bounds their box
  // moved by `offset`.
  Element* Group(int quads, const double offset[3] = nullptr);
  // A closed unit cube centred on the origin, its faces with normals.
  Element* Cube();
  std::unique_ptr<DialogDrawEngine3D> Preview(const FWRect& rect = FWRect(0, 0, 204, 164));
  PreviewEngine* Engine(DialogDrawEngine3D& preview) {
    return static_cast<PreviewEngine*>(preview.GetEngine());
  }
  FWPointerState PointerAt(int h, int v, bool down);

  FWHeadlessWindowSystem* ws = nullptr;
  FWWindow* window = nullptr;
  std::vector<std::unique_ptr<GroupDisplayMesh>> meshes;
  std::vector<Element*> groups;
  int resources = 0;

 private:
  scene_test::TestKindRoutines* groupRoutines_ = nullptr;
};

}  // namespace preview_test
