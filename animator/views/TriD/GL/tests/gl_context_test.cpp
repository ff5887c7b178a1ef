/*
 * Checks how a GL configuration is chosen, how extension names are matched and how image contexts
 * are made, read back and counted. The plain tests work on lists and strings or on the headless
 * window system and need no display; those on GLDisplayTest make real contexts. Contexts are
 * counted for the whole process, so each test deletes what it makes, and the tests compare the
 * counts with zero or with an earlier reading.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "animator/views/TriD/GL/gl_context.h"
#include "animator/views/TriD/GL/tests/gl_test_support.h"
#include "framework/draw/image_buffer.h"
#include "framework/headless/headless_window_system.h"

namespace Engine3D {
namespace {

// Every yes/no property that the tests take for granted is set, so a case differs only in its
// bits, its acceleration and what it changes afterwards.
GL_ConfigAttributes Config(int colour, int depth, bool accelerated, int accum = 0) {
  GL_ConfigAttributes c;
  c.rgba = c.window = c.doubleBuffer = c.hasVisual = true;
  c.colourBits = colour, c.depthBits = depth, c.accelerated = accelerated, c.accumBits = accum;
  return c;
}

// The chosen number is a position counted from 1, and 0 means none. In the Mesa-like list the
// second and third tie at 32 and 24 bits, and the third wins by its 64 accumulation bits; the
// fourth has them too but only 16 depth bits.
TEST(GLConfigChoice, TakesTheBestScoreAndPrefersAccumulationAmongEquals) {
  GL_ConfigAttributes unusable = Config(32, 24, true);
  unusable.doubleBuffer = false;
  struct Case {
    const char* what;
    std::vector<GL_ConfigAttributes> configs;
    int chosen;
  } cases[] = {
      {"the only suitable one, not accelerated", {Config(16, 16, false)}, 1},
      {"two equal accelerated: the first", {Config(32, 24, true), Config(32, 24, true)}, 1},
      {"none qualifies", {unusable}, 0},
      // Mesa marks the configurations with an accumulation buffer slow (still
      // accelerated): among equal scores one of those wins.
      {"Mesa-like list", {Config(24, 24, true), Config(32, 24, true), Config(32, 24, true, 64), Config(32, 16, true, 64)}, 3},
      {"a better score beats accumulation", {Config(32, 24, true, 64), Config(32, 24, false), Config(24, 24, true)}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GL_ChooseConfig(c.configs), c.chosen) << c.what;
}

TEST(GLExtensions, WholeWordsOnly) {
  const char* list = "GL_ARB_shader_objects GL_EXT_a GL_ARB_shader_objects_x GL_B";
  EXPECT_TRUE(GL_ExtensionInList("GL_ARB_shader_objects GL_A", "GL_ARB_shader_objects"));
  EXPECT_TRUE(GL_ExtensionInList("GL_A GL_ARB_shader_objects GL_B", "GL_ARB_shader_objects"));
  EXPECT_TRUE(GL_ExtensionInList("GL_A GL_ARB_shader_objects", "GL_ARB_shader_objects"));
  // The name occurs in the list twice, but each time as the start of a longer word.
  EXPECT_FALSE(GL_ExtensionInList(list, "GL_ARB_shader"));
  EXPECT_FALSE(GL_ExtensionInList("GL_A GL_ARB_shader_objects_x", "GL_ARB_shader_objects"));
  EXPECT_FALSE(GL_ExtensionInList(nullptr, "GL_A"));
}

TEST(GLFallback, TheHeadlessBackendMakesNoContext) {
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
  ImageBuffer image(FWRect(0, 0, 8, 8), 32);
  try {
    GL_Context* context = GL_Context::NewImageContext(&image);
    GL_Context::Delete(context);
    // Not a fatal failure, so the test still reaches the line that takes the headless window
    // system away again.
    ADD_FAILURE() << "a context was made without a display";
  } catch (const GL_ExceptionX& e) {
    EXPECT_STREQ(e.GetMessage(), kGLNoContext);
  }
  FWSetWindowSystem(nullptr);
}

using GLContextTest = GLDisplayTest;

TEST_F(GLContextTest, AnEmptyImageIsRefused) {
  ImageBuffer image(FWRect(0, 0, 0, 10), 32);
  try {
    GL_Context::Delete(GL_Context::NewImageContext(&image));
    ADD_FAILURE();
  } catch (const GL_ExceptionX& e) {
    EXPECT_STREQ(e.GetMessage(), kGLBadImage);
  }
  // A refused creation must not stay counted as a live context.
  EXPECT_EQ(GL_LiveContextCount(), 0);
}

TEST_F(GLContextTest, ReadBackPutsTheTopRowFirst) {
  ImageBuffer image(FWRect(0, 0, 2, 2), 32);
  GL_Context* context = GL_Context::NewImageContext(&image);
  context->Get()->MakeCurrentWithViewport();
  // Dithering could change the cleared colours, and the pixels are compared exactly.
  glDisable(GL_DITHER);
  glEnable(GL_SCISSOR_TEST);
  // The scissor confines each clear to one row of the 2 by 2 image, since glClear would otherwise
  // fill both.
  glScissor(0, 0, 2, 1);  // GL row 0, the bottom one
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 1, 2, 1);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  context->Get()->Present();
  // GL's row 0 is the bottom one, so its red must arrive in the image's last row, as 0xAARRGGBB
  // with full alpha.
  EXPECT_EQ(image.Row32(1)[0], 0xFFFF0000u);
  EXPECT_EQ(image.Row32(0)[1], 0xFF0000FFu);
  GL_Context::Delete(context);
}

TEST_F(GLContextTest, ANewFirstContextStartsGLSLAgainButNotGLEW) {
  ImageBuffer image(FWRect(0, 0, 4, 4), 32);
  GL_Context::Delete(GL_Context::NewImageContext(&image));
  // Read with no context alive, so the next creation is a first one again. Two contexts then
  // follow, but GLSL starts only once more, for the first of them.
  const GL_StartCounts before = GL_GetStartCounts();
  EXPECT_EQ(before.glew, 1);
  GL_Context* context = GL_Context::NewImageContext(&image);
  GL_Context* second = GL_Context::NewImageContext(&image);
  EXPECT_EQ(GL_LiveContextCount(), 2);
  EXPECT_EQ(GL_GetStartCounts().glew, 1);
  EXPECT_EQ(GL_GetStartCounts().glsl, before.glsl + 1);
  GL_Context::Delete(second);
  GL_Context::Delete(context);
  EXPECT_EQ(GL_LiveContextCount(), 0);
}

}  // namespace
}  // namespace Engine3D
