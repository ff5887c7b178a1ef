// Group textures as the OpenGL engine draws them off screen on the test
// display (Mesa's software renderer).
#include "animator/groups/tests/texture_pixels.h"

#include <memory>

#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/trid_port.h"

namespace {

class GroupTexturesGL : public GLDisplayTest {
 protected:
  // The engine needs the test display the base sets up.
  void SetUp() override {
    withResources_ = false;
    GLDisplayTest::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<texture_test::TextureScene>();
    engine = std::make_unique<Engine3D::TriD_GLEngine>(&port);
  }
  void TearDown() override {
    engine.reset();
    scene.reset();
    GLDisplayTest::TearDown();
  }
  ImageBuffer image{FWRect(0, 0, 200, 200), 32};
  Engine3D::TriD_OffscreenPort port{&image};
  std::unique_ptr<texture_test::TextureScene> scene;
  std::unique_ptr<Engine3D::TriD_GLEngine> engine;
};

TEST_F(GroupTexturesGL, AFlatMapShowsItsImageOnTheGroupInEachTexturedMode) {
  texture_test::ExpectFlatMapShowsItsBands(*engine, image, *scene);
}

TEST_F(GroupTexturesGL, ASphericalMapShowsNoSmearAtItsSeam) {
  texture_test::ExpectSphereSeamIsClean(*engine, image, *scene);
}

}  // namespace
