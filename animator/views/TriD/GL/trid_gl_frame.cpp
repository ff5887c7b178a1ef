// The OpenGL engine's frame: scenes, presentation, images, the stippled
// depth clear and the bitmap font.
#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>

#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/TriD/GL/trid_gl_font.h"
#include "framework/draw/image_buffer.h"

namespace Engine3D {

namespace {

// Draws what surrounds a scene's geometry: the clear or the background image in BeginScene, the
// foreground image and presentation in EndScene, and text through the display lists of the shared
// font. Images first become 32-bit pixels in MakeImagePixels and then reach the window through
// DrawPixels, which puts the engine's GL state back from its members. drawState_ is 2 between
// BeginScene and EndScene, and the light methods go by it.
int Units() {
  GLint n = 1;
  glGetIntegerv(GL_MAX_TEXTURE_COORDS, &n);
  return std::clamp(int(n), 1, 8);
}

}  // namespace

// Leaves pixels empty and both sizes 0 when no block can be made, which DrawPixels takes as
// nothing to draw. If scaling fails, the image stays at its source size.
void TriD_GLEngine::MakeImagePixels(const TriD_ImageRecord& record, std::vector<std::uint32_t>& pixels, int& width,
                                    int& height, bool scaleToPort, int* scales) {
  pixels.clear();
  width = record.source.Width(), height = record.source.Height();
  auto block = MakeImageRecordBlock(record, 0, width, height, true);
  if (!block) {
    width = height = 0;
    return;
  }
  pixels.resize(std::size_t(width) * std::size_t(height));
  std::memcpy(pixels.data(), block->pixels.get(), pixels.size() * 4);
  if (scaleToPort && (width != width_ || height != height_) && width_ > 0 && height_ > 0) {
    std::vector<std::uint32_t> scaled(std::size_t(width_) * std::size_t(height_));
    Current();
    glPixelStorei(GL_PACK_ALIGNMENT, 1), glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gluScaleImage(GL_RGBA, width, height, GL_UNSIGNED_BYTE, pixels.data(), width_, height_, GL_UNSIGNED_BYTE,
                      scaled.data()) == 0) {
      pixels.swap(scaled);
      width = width_, height = height_;
      if (scales) ++*scales;
    }
  }
}

// The image is scaled once, to the port size at this call, and BeginScene reuses the pixels for
// each frame.
void TriD_GLEngine::SetBackgroundImage(const TriD_ImageRecord& image) {
  background_ = image;
  MakeImagePixels(image, backgroundPixels_, backgroundWidth_, backgroundHeight_, true, &backgroundScales_);
}

void TriD_GLEngine::SetForegroundImage(const TriD_ImageRecord& image) {
  foreground_ = image;
  MakeImagePixels(image, foregroundPixels_, foregroundWidth_, foregroundHeight_, true, nullptr);
}

void TriD_GLEngine::DrawPixels(const std::vector<std::uint32_t>& pixels, int width, int height, int mode) {
  if (pixels.empty() || !Current()) return;
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  // Counts down so that unit 0 is the active one afterwards.
  for (int unit = Units() - 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_2D);
  }
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width_, 0, height_, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRasterPos2i(0, 0);
  const float s = GetScreenScale();
  glPixelZoom(s, s);
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (mode == 1) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  } else if (mode == 2) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // From here on the changed state goes back, taken from the engine's members rather than from
  // values read out of GL beforehand.
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_BLEND);
  glPixelZoom(1, 1);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (lightingActive_ && shadingMode_ != 0) glEnable(GL_LIGHTING);
  if (texturing_) SetTexturingEnabled(true);
  if (space_ == 2) glEnable(GL_DEPTH_TEST);
  glEnable(GL_DITHER);
  if (blendMode_ != 0) SetBlendMode(blendMode_);
}

void TriD_GLEngine::DrawImageRecord(const TriD_ImageRecord& image) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  MakeImagePixels(image, pixels, w, h, true, nullptr);
  DrawPixels(pixels, w, h, image.drawMode);
}

void TriD_GLEngine::DrawForeground() {
  if (foregroundOn_ && !foregroundPixels_.empty()) DrawPixels(foregroundPixels_, foregroundWidth_, foregroundHeight_, 2);
}

void TriD_GLEngine::Present() {
  if (context_) context_->Get()->Present();
}

// EndScene has already set drawState_ to 0, so SetLightEnabled only records the change in the
// slots; the loop is what turns the GL lights off.
void TriD_GLEngine::AllLightsOffForPresent() {
  SetAllLightsEnabled(false);
  for (int i = 0; i < hardwareLights_; ++i) glDisable(GL_LIGHT0 + i);
}

void TriD_GLEngine::BeginScene(bool keepColor) {
  drawState_ = 2;
  if (!Current()) return;
  ResetFreeList();
  glDisable(GL_DEPTH_TEST);
  if (space_ == 2) glEnable(GL_DEPTH_TEST);
  if (backgroundOn_ && !backgroundPixels_.empty()) {
    // DrawPixels turns the depth test off, which also stops depth writes, so the cleared depth
    // survives the image.
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawPixels(backgroundPixels_, backgroundWidth_, backgroundHeight_, 0);
  } else {
    glClear(keepColor ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
}

void TriD_GLEngine::EndScene() {
  drawState_ = 0;
  if (!Current()) return;
  // Extra light passes work with GL_EQUAL and additive blending; both are undone before the
  // foreground goes on top.
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  AllLightsOffForPresent();
  extraPasses_ = 0;
  DrawForeground();
  Present();
  // Balances the push made by BeginLightPasses; the flag keeps the stack level when no passes were
  // begun.
  if (lightPassesPushed_) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    lightPassesPushed_ = false;
  }
}

void TriD_GLEngine::EndSceneRead(bool saveCopy) {
  // Read before EndScene, so the copy lacks the foreground image and does not depend on what the
  // back buffer holds after presenting.
  if (Current() && saveCopy && !copy_.empty()) {
    glReadBuffer(dynamic_cast<GL_ContextImagePAC*>(context_->Get()) ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, copyWidth_, copyHeight_, GL_RGBA, GL_UNSIGNED_BYTE, copy_.data());
  }
  EndScene();
}

void TriD_GLEngine::ClearDepthStippled() {
  if (!Current()) return;
  GLubyte pattern[128];
  // Alternating rows of 0xAA and 0x55 make a checkerboard, so half of the pixels get a new depth.
  for (int row = 0; row < 32; ++row) std::memset(pattern + row * 4, (row & 1) ? 0x55 : 0xAA, 4);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthFunc(GL_ALWAYS);
  glEnable(GL_POLYGON_STIPPLE);
  glPolygonStipple(pattern);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // With these planes z = -1 lands on the far end, which is depth 1 under the default depth range.
  // GL_ALWAYS is needed because GL_LESS would not let that value replace nearer ones.
  glOrtho(0, width_, height_, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const GLboolean culling = glIsEnabled(GL_CULL_FACE);
  // The flipped y axis changes the quad's winding, so culling might drop it.
  glDisable(GL_CULL_FACE);
  BeginPrimitive(4);
  Vertex3(0, 0, -1), Vertex3(float(width_), 0, -1), Vertex3(float(width_), float(height_), -1),
      Vertex3(0, float(height_), -1);
  EndPrimitive();
  if (culling) glEnable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glDisable(GL_POLYGON_STIPPLE);
  SetDepthFunction(depthFunction_);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// --- Text.

int TriD_GLEngine::FontListBase() const { return TriD_GLBitmapFont::Get().HorizontalBase(); }

float TriD_GLEngine::GetTextWidth(const char* text, int length) {
  return float(TriD_GLBitmapFont::Get().Width(text, length));
}
float TriD_GLEngine::GetFontAscent() { return float(TriD_GLBitmapFont::Get().Ascent()); }
float TriD_GLEngine::GetFontDescent() { return float(TriD_GLBitmapFont::Get().Descent()); }
float TriD_GLEngine::GetFontLeading() { return float(TriD_GLBitmapFont::Get().Leading()); }

void TriD_GLEngine::DrawText(const char* text, int length, float x, float y, float z) {
  // Cleared before the early return, so a call that draws nothing leaves no old list numbers
  // behind.
  lastLists_.clear();
  TriD_GLBitmapFont& font = TriD_GLBitmapFont::Get();
  if (!font.HasLists() || !Current()) return;
  // Set once for the whole text. A list number is the base plus the code: with a base of 1000, 'A'
  // (65) calls list 1065.
  glRasterPos3f(x, y, z);
  for (int code : TriD_GLBitmapFont::Codes(text, length)) {
    lastLists_.push_back(font.HorizontalBase() + code);
    glCallList(GLuint(font.HorizontalBase() + code));
  }
}

void TriD_GLEngine::DrawTextVertical(const char* text, int length, float x, float y, float z) {
  TriD_GLBitmapFont& font = TriD_GLBitmapFont::Get();
  if (!font.HasLists() || !Current()) return;
  MakeCurrent();
  glRasterPos3f(x, y, z);
  for (int code : TriD_GLBitmapFont::Codes(text, length)) glCallList(GLuint(font.VerticalBase() + code));
}

}  // namespace Engine3D
