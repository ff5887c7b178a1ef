// The OpenGL engine: construction, state setters, geometry and picking.
#include "animator/views/TriD/GL/trid_gl_engine.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "animator/views/TriD/GL/gl_context_window.h"
#include "animator/views/TriD/GL/trid_gl_font.h"
#include "animator/views/TriD/trid_port.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace Engine3D {

namespace {

const GLenum kDepthFunctions[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_NOTEQUAL, GL_GREATER, GL_GEQUAL, GL_LESS, GL_LEQUAL};
// Indexed by primitive kind. Kinds 1 to 9 are valid, and the users of this table check that range
// before they index it.
const GLenum kPrimitives[10] = {GL_POINTS, GL_POINTS, GL_LINES, GL_TRIANGLES, GL_QUADS, GL_LINE_LOOP, GL_LINE_STRIP,
                                GL_TRIANGLE_STRIP, GL_QUAD_STRIP, GL_TRIANGLE_FAN};

// The number of fixed-function texture units, held between 1 and 8. It is asked once and kept for
// the process, so the first call needs a current context.
int UnitCount() {
  static int units = 0;
  if (units == 0) {
    GLint n = 1;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &n);
    units = std::clamp(int(n), 1, 8);
  }
  return units;
}

// The kinds that make filled faces: triangles, quadrilaterals, their strips and the fan. Drawing
// and picking use clockwise front faces for these and counter-clockwise for points and lines.
bool IsFace(int kind) { return kind == 3 || kind == 4 || kind == 7 || kind == 8 || kind == 9; }

// Value 1 is answered before the table is consulted and gives GL_ALWAYS. Values outside 0 to 7
// fall back to GL_LESS, so the table is not read out of bounds.
GLenum DepthFunction(int f) {
  if (f == 1) return GL_ALWAYS;
  return f >= 0 && f <= 7 ? kDepthFunctions[f] : GL_LESS;
}

}  // namespace

int TriD_GLEngine::MaxTextureUnits() { return UnitCount(); }

// The first array given sets the element count; a later, shorter one lowers
// it, so that no index checked against it reads past the end of any array.
void TriD_GLEngine::TakeArrayCount(int count) {
  // Zero means that no array has been given yet. Counts of 100, 60 and 80 in turn leave 60; a
  // count of zero or less is ignored.
  if (count > 0 && (arrayCount_ == 0 || count < arrayCount_)) arrayCount_ = count;
}

// Tells whether the version has GL_RESCALE_NORMAL, which is part of OpenGL since 1.2. "1.1" gives
// false, "1.2" and "4.6 Mesa" give true; a null or unreadable string gives false. A lone major
// number counts as minor 0.
bool GL_VersionRescales(const char* version) {
  if (!version) return false;
  int major = 0, minor = 0;
  if (std::sscanf(version, "%d.%d", &major, &minor) < 1) return false;
  return major > 1 || (major == 1 && minor >= 2);
}

// Picks the context by the port's type: a window port gets a window context, an offscreen port
// draws into its image, and any other port, null included, throws kGLNoContext. The testers are
// made before InitialState because that calls SetCamera, which passes the camera on to them.
TriD_GLEngine::TriD_GLEngine(TriD_EnginePort* port) : TriD_Engine(port), port_(port) {
  const FWRect bounds = port ? port->GetBounds() : FWRect();
  width_ = bounds.Width(), height_ = bounds.Height();
  left_ = bounds.left, top_ = bounds.top;
  try {
    if (auto* window = dynamic_cast<TriD_WindowPort*>(port))
      context_ = GL_Context::NewWindowContext(window->GetWindow(), bounds);
    else if (auto* offscreen = dynamic_cast<TriD_OffscreenPort*>(port))
      context_ = GL_Context::NewImageContext(offscreen->GetImage());
    else
      throw GL_ExceptionX(kGLNoContext);
  } catch (...) {
    port_ = nullptr;
    throw;
  }
  hitTester_ = std::make_unique<TriD_HitTester>(bounds);
  faceTester_ = std::make_unique<TriD_FaceTester>();
  // GL calls act on the current context, so the new one must be current before the initial state
  // and the font are set up in it.
  Current();
  InitialState();
  TriD_GLBitmapFont::Get().Acquire();
  hasFont_ = true;
}

// An engine without port or context. Current() returns false for it, so the setters that check it
// keep their values and make no GL calls.
TriD_GLEngine::TriD_GLEngine(CloneTag) : TriD_Engine(nullptr), port_(nullptr) {}

TriD_GLEngine::~TriD_GLEngine() {
  // The context is made current first and deleted last, because the font, lights and textures are
  // given up while it still exists. If accumulation is still on, the ordinary context waits in
  // normalContext_ and is deleted as well.
  if (context_) {
    Current();
    if (hasFont_) TriD_GLBitmapFont::Get().Release();
    RemoveAllLights();
    ReleaseAllTextures();
    GL_Context::Delete(context_);
    if (normalContext_) GL_Context::Delete(normalContext_);
  } else {
    ReleaseAllTextures();
  }
}

TriD_Engine* TriD_GLEngine::Clone() {
  auto* clone = new TriD_GLEngine(CloneTag{});
  clone->CopyTexturesFrom(*this);
  return clone;
}

// The gate for most GL work here: it returns false without a context or when the context could not
// be made current. Setters store their value before they call it, so the field is kept even if GL
// can't be reached.
bool TriD_GLEngine::Current() {
  if (!context_) return false;
  context_->Get()->MakeCurrentWithViewport();
  return context_->Get()->WasMadeCurrent();
}

void TriD_GLEngine::MakeCurrent() {
  if (!context_) return;
  context_->Get()->MakeCurrent();
  context_->Get()->MakeCurrentWithViewport();
}

void TriD_GLEngine::InitialState() {
  // The modelview matrix is the resting matrix mode. Code that switches to the projection matrix
  // switches back, so glPushMatrix and glPopMatrix elsewhere act on the expected stack.
  glMatrixMode(GL_MODELVIEW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_NORMALIZE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  // Polygon smoothing on a depth-tested scene blends edges with what lies
  // behind; the picture stays comparable with the z-buffer engine's without it.
  glEnable(GL_POINT_SMOOTH);
  GLint lights = 8, size = 1024;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // At least one light is assumed, whatever the driver answers.
  hardwareLights_ = std::max(1, int(lights));
  maxTextureSize_ = int(size);
  glGetIntegerv(GL_VIEWPORT, viewport_);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided_ ? GL_TRUE : GL_FALSE);
  // Comes last, as it loads the projection and modelview matrices and reads them back for picking
  // and projecting.
  SetCamera(camera_);
}

// --- Buffers.

void TriD_GLEngine::ClearAll() {
  if (Current()) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
void TriD_GLEngine::ClearColorBuffer() {
  if (Current()) glClear(GL_COLOR_BUFFER_BIT);
}
void TriD_GLEngine::ClearDepthBuffer() {
  if (Current()) glClear(GL_DEPTH_BUFFER_BIT);
}
// Needed before the first AccumulateFrame of a picture, since each pass adds to what the buffer
// already holds.
void TriD_GLEngine::ClearAccumBuffer() {
  if (Current()) glClear(GL_ACCUM_BUFFER_BIT);
}

void TriD_GLEngine::SetScratchBuffer(bool on) {
  // Any earlier copy is dropped and its memory given back, even when the copy is being switched on
  // again. The new one starts at zero and holds no frame until one is read into it.
  copy_.clear();
  copy_.shrink_to_fit();
  copyWidth_ = copyHeight_ = 0;
  if (!on || !context_) return;
  // The context's device pixels: at a screen scale above 1 the port's units
  // would hold only part of the frame.
  const int w = context_->Get()->PixelWidth(), h = context_->Get()->PixelHeight();
  try {
    copy_.assign(std::size_t(w) * std::size_t(h), 0);
    copyWidth_ = w, copyHeight_ = h;
  } catch (const std::bad_alloc&) {
    // Without memory the engine carries on with no copy: the sizes stay 0 and RedisplayFrame
    // returns at once because the copy is empty.
    copy_.clear();
  }
}

// Puts the kept frame back with glDrawPixels and presents it. Fragments drawn that way still pass
// through texturing, depth test and dithering, so these are turned off first; otherwise the result
// could differ from the stored pixels.
void TriD_GLEngine::RedisplayFrame() {
  if (copy_.empty() || !Current()) return;
  glViewport(0, 0, copyWidth_, copyHeight_);
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  // Counts down so that unit 0 is the active one when the loop ends.
  for (int unit = UnitCount() - 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_2D);
  }
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit is one device pixel with the origin at the lower left, so the raster position (0, 0)
  // is the exact corner of the window.
  glOrtho(0, copyWidth_, 0, copyHeight_, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDrawBuffer(GL_BACK);
  glRasterPos2i(0, 0);
  glPixelZoom(1, 1);
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  // Unpacking settings are global to the context, and values left by a texture upload would skew
  // the rows. The copy is tightly packed with four bytes a pixel.
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glDrawPixels(copyWidth_, copyHeight_, GL_RGBA, GL_UNSIGNED_BYTE, copy_.data());
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  context_->Get()->Present();
  // Texturing and depth test return to what the engine's own fields say; the depth test stays off
  // unless the coordinate space is 2.
  if (texturing_) SetTexturingEnabled(true);
  if (space_ == 2) glEnable(GL_DEPTH_TEST);
  glEnable(GL_DITHER);
}

// Swaps between two contexts for the same window. Asking for the current state, or calling without
// a window port, changes just presentEachPass_.
void TriD_GLEngine::SetAccumulationEnabled(bool on, bool presentEachPass) {
  presentEachPass_ = presentEachPass;
  auto* window = dynamic_cast<TriD_WindowPort*>(port_);
  if (on == accumulation_ || !window) return;
  if (on) {
    // Created before any field changes, so if it throws, the engine keeps its ordinary context and
    // accumulation stays off.
    GL_Context* accumulation = GL_Context::NewAccumulationContext(window->GetWindow(), port_->GetBounds());
    normalContext_ = context_;
    context_ = accumulation;
    Current();
    // A new context starts with OpenGL's defaults, so the engine's basic state and camera are set
    // up again in it.
    InitialState();
    accumulation_ = true;
  } else {
    // The accumulation context is deleted and the saved one made current again, so later GL calls
    // have a valid target.
    Current();
    GL_Context::Delete(context_);
    context_ = normalContext_;
    normalContext_ = nullptr;
    accumulation_ = false;
    Current();
  }
}

void TriD_GLEngine::AccumulateFrame(float weight) {
  if (!Current()) return;
  // The frame is summed before the foreground is drawn over it, so a pass shown on screen doesn't
  // put the foreground into the sum.
  glAccum(GL_ACCUM, weight);
  if (presentEachPass_) {
    AllLightsOffForPresent();
    DrawForeground();
    Present();
  }
}

void TriD_GLEngine::ReturnAccumulation() {
  // Writes the sum back to the colour buffer unscaled. The passes' weights must therefore set the
  // brightness: four passes for an average need 0.25 each.
  if (Current()) glAccum(GL_RETURN, 1.0f);
}

// --- State.

void TriD_GLEngine::SetClearColor(const Fcolor& c) {
  clearColour_ = c;
  if (Current()) glClearColor(c.r, c.g, c.b, c.a);
}

void TriD_GLEngine::SetColor(const Fcolor& c) {
  drawingColour_ = c;
  if (!Current()) return;
  glColor4f(c.r, c.g, c.b, c.a);
  // With lighting on, glColor has no effect on the material unless colour material is enabled, so
  // the diffuse colour is set as well.
  if (materialOn_) {
    const float d[4] = {c.r, c.g, c.b, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
  }
}

// Mode 0 draws both sides, 1 hides back faces and 2 hides front faces. Another value is stored but
// leaves GL as it was. EndHitTest calls this with the stored mode to undo its own change.
void TriD_GLEngine::SetCullMode(int mode) {
  cullMode_ = mode;
  if (!Current()) return;
  if (mode == 0) {
    glDisable(GL_CULL_FACE);
  } else if (mode == 1) {
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
  } else if (mode == 2) {
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
  }
}

void TriD_GLEngine::SetTwoSidedLighting(int on) {
  twoSided_ = on;
  if (Current() && (on == 0 || on == 1)) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
}

void TriD_GLEngine::SetPolygonOffset(float factor) {
  polygonOffset_ = factor;
  if (!Current()) return;
  if (factor != 0.0f) {
    glPolygonOffset(factor, 1.0f);
    // All three are switched because polygons may be drawn filled, as lines or as points, and
    // OpenGL has a separate offset switch for each.
    glEnable(GL_POLYGON_OFFSET_POINT), glEnable(GL_POLYGON_OFFSET_LINE), glEnable(GL_POLYGON_OFFSET_FILL);
  } else {
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_POINT), glDisable(GL_POLYGON_OFFSET_LINE), glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

void TriD_GLEngine::SetDepthFunction(int function) {
  depthFunction_ = function;
  if (Current() && function >= 0 && function <= 7) glDepthFunc(DepthFunction(function));
}

void TriD_GLEngine::SetLineWidth(float width) {
  lineWidth_ = width;
  if (Current()) glLineWidth(width);
}

void TriD_GLEngine::SetPointSize(float size) {
  pointSize_ = size;
  if (Current()) glPointSize(size);
}

void TriD_GLEngine::ApplyBlendFactors() {
  // While extraPasses_ is above zero, the shading mode decides instead of the blend mode: an unlit
  // pass leaves the stored colour untouched (ZERO, ONE), and a lit one adds its light to it (ONE,
  // ONE).
  if (extraPasses_ > 0) {
    if (shadingMode_ == 0)
      glBlendFunc(GL_ZERO, GL_ONE);
    else if (shadingMode_ >= 1 && shadingMode_ <= 3)
      glBlendFunc(GL_ONE, GL_ONE);
    return;
  }
  if (blendMode_ == 1)
    glBlendFunc(GL_ONE, GL_ONE);
  else if (blendMode_ == 2)
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_ONE, GL_ZERO);
}

// Mode 0 is flat and unlit, 1 is flat and lit, 2 and 3 are smooth and lit. Blend factors follow at
// the end because ApplyBlendFactors depends on the mode in extra passes.
void TriD_GLEngine::SetShadingMode(int mode) {
  shadingMode_ = mode;
  if (!Current()) return;
  if (mode == 0) {
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
  } else if (mode >= 1 && mode <= 3) {
    glShadeModel(mode == 1 ? GL_FLAT : GL_SMOOTH);
    glEnable(GL_LIGHTING);
    lightingActive_ = true;
    SetTwoSidedLighting(twoSided_);
  }
  ApplyBlendFactors();
}

void TriD_GLEngine::SetPolygonMode(int mode) {
  polygonMode_ = mode;
  if (Current() && (mode == 0 || mode == 1)) glPolygonMode(GL_FRONT_AND_BACK, mode ? GL_LINE : GL_FILL);
}

void TriD_GLEngine::SetColorMaterialMode(int mode) {
  colourMaterialMode_ = mode;
  if (!Current()) return;
  static const GLenum kModes[4] = {GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT, GL_EMISSION};
  if (mode >= 0 && mode <= 3) glColorMaterial(GL_FRONT, kModes[mode]);
}

void TriD_GLEngine::SetColorMaterialEnabled(bool on) {
  colourMaterial_ = on;
  if (!Current()) return;
  if (on) {
    // The mode is chosen before enabling, because from that moment the current colour is written
    // into the tracked material property; a stale mode would overwrite the wrong one.
    SetColorMaterialMode(colourMaterialMode_);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

void TriD_GLEngine::SetBlendMode(int mode) {
  blendMode_ = mode;
  if (!Current()) return;
  if (mode == 0) {
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
  } else if (mode == 1) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  } else if (mode == 2) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

// Reloads the projection that SetCamera read back, for use after another projection has been
// loaded.
void TriD_GLEngine::ApplyProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(projection_);
  glMatrixMode(GL_MODELVIEW);
}

void TriD_GLEngine::SetCamera(const TriD_CameraRecord& camera) {
  camera_ = camera;
  // The testers take the camera before the context check, so that they follow it even when GL
  // can't be reached.
  if (hitTester_) hitTester_->SetCamera(camera);
  if (faceTester_) faceTester_->SetCamera(camera);
  if (!Current()) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (camera.perspective) {
    // Applied ahead of the perspective, the shift acts on the finished picture, which is 2 units
    // wide in normalized coordinates. A horizontal shift of 0.5 moves it by 1.0, half its width,
    // to the right; a positive vertical shift moves it down.
    glTranslated(2.0 * camera.horizontalShift, -2.0 * camera.verticalShift, 0.0);
    const double height = double(camera.top) - camera.bottom;
    // The camera's rectangle is taken to lie at distance 1. With top 1 and bottom -1 the height is
    // 2, and 2 * atan(1) gives a field of view of 90 degrees. The last factor turns radians into
    // degrees.
    const double fov = 2.0 * std::atan(height / 2.0) * 57.29577951308232;
    // A zero height is replaced with a tiny number so that the aspect ratio doesn't divide by
    // zero.
    gluPerspective(fov, (double(camera.right) - camera.left) / (height != 0.0 ? height : 1e-10), camera.nearPlane,
                   camera.farPlane);
  } else {
    glOrtho(camera.left, camera.right, camera.bottom, camera.top, camera.nearPlane, camera.farPlane);
  }
  glGetDoublev(GL_PROJECTION_MATRIX, projection_);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const Fxyz at = camera.GetLookAtPoint();
  gluLookAt(camera.position.x, camera.position.y, camera.position.z, at.x, at.y, at.z, camera.up.x, camera.up.y,
            camera.up.z);
  // Read before the model matrix is multiplied in. SetModelMatrix starts from this view matrix
  // each time, so model matrices replace one another instead of piling up.
  glGetFloatv(GL_MODELVIEW_MATRIX, cameraMatrix_.m);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glMultMatrixf(model_.m);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView_);
  glGetIntegerv(GL_VIEWPORT, viewport_);
}

void TriD_GLEngine::SetCoordinateSpace(int space) {
  if (!Current()) {
    space_ = space;
    return;
  }
  // Space 1 is flat drawing in port units with (0, 0) at the upper left and y downwards, without
  // depth test. The check on space_ keeps a repeated call from pushing the modelview matrix twice.
  if (space == 1 && space_ != 1) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width_, height_, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
  } else if (space == 2 && space_ == 1) {
    ApplyProjection();
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
  }
  space_ = space;
}

void TriD_GLEngine::SetFogEnabled(bool on) {
  fogOn_ = on;
  if (Current()) on ? glEnable(GL_FOG) : glDisable(GL_FOG);
}

void TriD_GLEngine::SetFog(const TriD_FogRecord& fog) {
  fog_ = fog;
  if (!Current()) return;
  // The two distances may come in either order: 10 and 2 give start 2 and end 10. The small lower
  // limit on the end keeps the division below finite.
  const float start = std::min(fog.firstNear, fog.firstFar);
  const float end = std::max({fog.firstNear, fog.firstFar, 0.00001f});
  const float d = 1.0f / end;
  switch (fog.mode) {
    case 1: glFogi(GL_FOG_MODE, GL_LINEAR), glFogf(GL_FOG_DENSITY, 1.0f); break;
    // With end 10 the density is 0.1, so at distance 10 the exponential leaves e^-1, about 37
    // percent, of the scene's colour. The powers in modes 3 and 4 raise that density to about
    // 0.129 and 0.162, which gives thicker fog.
    case 2: glFogi(GL_FOG_MODE, GL_EXP), glFogf(GL_FOG_DENSITY, d); break;
    case 3: glFogi(GL_FOG_MODE, GL_EXP), glFogf(GL_FOG_DENSITY, std::pow(d, 0.89f)); break;
    case 4: glFogi(GL_FOG_MODE, GL_EXP), glFogf(GL_FOG_DENSITY, std::pow(d, 0.79f)); break;
    default: break;
  }
  glFogf(GL_FOG_START, start);
  glFogf(GL_FOG_END, end);
  const float colour[4] = {fog.colour.r, fog.colour.g, fog.colour.b, fog.colour.a};
  glFogfv(GL_FOG_COLOR, colour);
  glHint(GL_FOG_HINT, GL_NICEST);
}

void TriD_GLEngine::SetMaterialEnabled(bool on) {
  materialOn_ = on;
  // The stored material is sent again, because the switch decides whether its specular, emission
  // and shininess values are used.
  SetMaterial(material_);
}

void TriD_GLEngine::SetMaterial(const TriD_MaterialRecord& m) {
  material_ = m;
  if (!Current()) return;
  auto put = [](GLenum what, const Fcolor& c) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, what, v);
  };
  const Fcolor black{0, 0, 0, 1};
  if (materialOn_) {
    put(GL_AMBIENT, m.AmbientColor(GetSceneAmbient()));
    put(GL_DIFFUSE, m.DiffuseColor());
    put(GL_SPECULAR, m.SpecularColor());
    put(GL_EMISSION, m.EmissionColor());
    // OpenGL accepts shininess up to 128. A power of 10 gives 40, and a power of 40 would give 160
    // and is cut to 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(m.specularPower * 4.0f, 128.0f));
  } else {
    put(GL_AMBIENT, m.AmbientColor(GetSceneAmbient()));
    put(GL_DIFFUSE, m.DiffuseColor());
    put(GL_SPECULAR, black);
    put(GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
  }
}

// --- Textures.

void TriD_GLEngine::CreateTexture(TriD_Texture* texture) {
  if (!texture || textures_.count(texture)) return;
  if (context_) Current();
  TriD_TextureInfo* data = texture->GetTextureData(this);
  if (!data) {
    auto* info = new TriD_GLTextureInfo();
    info->Load(*texture);
    // If registration is refused, the data just made still belongs here and is deleted; the
    // texture is not listed either.
    if (!texture->Register(this, info)) {
      delete info;
      return;
    }
  } else if (!texture->Register(this, nullptr)) {
    return;
  }
  textures_.insert(texture);
}

void TriD_GLEngine::BindTextureUnit(int unit, TriD_Texture* texture) {
  if (!texturing_ || !texture || !Current()) return;
  auto* info = dynamic_cast<TriD_GLTextureInfo*>(texture->GetTextureData(this));
  if (!info) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  info->Bind(unit, *texture);
}

void TriD_GLEngine::SetTexturingEnabled(bool on) {
  texturing_ = on;
  if (!Current()) return;
  // Going down from the last unit leaves unit 0 active, which later calls that name no unit rely
  // on.
  for (int unit = UnitCount() - 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    if (on) {
      glEnable(GL_TEXTURE_2D);
    } else {
      glDisable(GL_TEXTURE_GEN_S), glDisable(GL_TEXTURE_GEN_T), glDisable(GL_TEXTURE_GEN_R),
          glDisable(GL_TEXTURE_GEN_Q);
      // Switching off also unbinds the texture and turns coordinate generation off, so no unit
      // carries old settings into the next textured drawing.
      glDisable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, 0);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
  }
}

void TriD_GLEngine::ReleaseTexture(TriD_Texture* texture) {
  if (!texture || !textures_.count(texture)) return;
  if (context_) Current();
  // Removed from the set before the texture is told, so a nested call for the same texture would
  // find nothing and return.
  textures_.erase(texture);
  texture->EngineGone(this);
}

// Prepared textures stay: the geometry drawer's reset calls this before
// every mesh it draws, and the textures the frame prepared (a group's maps,
// a lighting stage's image) must outlive it.  Each is released by its owner
// or with the engine.
void TriD_GLEngine::ClearTextures() {}

// --- Matrices and vertices.

void TriD_GLEngine::SetModelMatrix(const Fmat44& matrix, int normalMode) {
  model_ = matrix;
  if (hitTester_) hitTester_->SetModelMatrix(matrix);
  if (faceTester_) faceTester_->SetModelMatrix(matrix);
  if (!Current()) return;
  // Modes 0 and 2 renormalize each normal fully. Mode 1 uses rescaling, which is cheaper but
  // correct only for unit normals under uniform scaling, and falls back to full normalizing where
  // OpenGL lacks it.
  if (normalMode == 0 || normalMode == 2) {
    glDisable(GL_RESCALE_NORMAL);
    glEnable(GL_NORMALIZE);
  } else if (normalMode == 1) {
    if (GL_VersionRescales(reinterpret_cast<const char*>(glGetString(GL_VERSION)))) {
      glDisable(GL_NORMALIZE);
      glEnable(GL_RESCALE_NORMAL);
    } else {
      glEnable(GL_NORMALIZE);
    }
  }
  glMatrixMode(GL_MODELVIEW);
  // Starts from the view matrix, then applies the model. The product is read back because
  // ProjectWithDepth and Unproject work from modelView_ without asking GL.
  glLoadMatrixf(cameraMatrix_.m);
  glMultMatrixf(model_.m);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView_);
}

void TriD_GLEngine::SetModelMatrixAuto(const Fmat44& matrix) {
  model_ = matrix;
  if (hitTester_) hitTester_->SetModelMatrix(matrix);
  if (faceTester_) faceTester_->SetModelMatrix(matrix);
  if (!Current()) return;
  glDisable(GL_RESCALE_NORMAL);
  // Normals need normalizing only when the matrix changes lengths; a pure rotation keeps them at
  // unit length.
  matrix.IsLengthPreserving() ? glDisable(GL_NORMALIZE) : glEnable(GL_NORMALIZE);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(cameraMatrix_.m);
  glMultMatrixf(model_.m);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView_);
}

void TriD_GLEngine::SetColor4(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void TriD_GLEngine::Normal3(float x, float y, float z) { glNormal3f(x, y, z); }
void TriD_GLEngine::TexCoord3(float u, float v, float) { glTexCoord2f(u, v); }

void TriD_GLEngine::Vertex3(float x, float y, float z) {
  // While picking, the first four vertices are also kept for the hit tester. Further ones are
  // still passed to GL but not recorded, so the array can't overflow.
  if (recording_ && pickedCount_ < 4) picked_[pickedCount_++] = {x, y, z};
  glVertex3f(x, y, z);
}

// GL keeps the pointer and reads the memory when drawing, so the caller's array must live until
// EndArrays. Bits in usedArrays_ record what to turn off there: 1 colours, 2 normals, 4 texture
// coordinates, 8 vertices.
void TriD_GLEngine::SetColorArray(int count, const std::uint8_t* colours) {
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
  usedArrays_ |= 1;
  TakeArrayCount(count);
}

void TriD_GLEngine::SetNormalArrayA(int count, const float* normals) {
  glEnableClientState(GL_NORMAL_ARRAY);
  // A stride of 16 bytes means four floats for each normal, of which OpenGL reads the first three.
  // The B and C forms are tightly packed threes.
  glNormalPointer(GL_FLOAT, 16, normals);
  usedArrays_ |= 2;
  TakeArrayCount(count);
}
void TriD_GLEngine::SetNormalArrayB(int count, const double* normals) {
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_DOUBLE, 0, normals);
  usedArrays_ |= 2;
  TakeArrayCount(count);
}
void TriD_GLEngine::SetNormalArrayC(int count, const float* normals) {
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, 0, normals);
  usedArrays_ |= 2;
  TakeArrayCount(count);
}

void TriD_GLEngine::SetTexCoordArrayA(int unit, int count, const float* c) {
  glClientActiveTexture(GL_TEXTURE0 + unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Remembers the unit in a bit mask, so that EndArrays can turn it off whatever unit count it is
  // given. Units beyond 31 don't fit and are not noted.
  if (unit >= 0 && unit < 32) coordinateUnits_ |= 1u << unit;
  glTexCoordPointer(4, GL_FLOAT, 0, c);
  usedArrays_ |= 4;
  TakeArrayCount(count);
}
void TriD_GLEngine::SetTexCoordArrayB(int unit, int count, const double* c) {
  glClientActiveTexture(GL_TEXTURE0 + unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (unit >= 0 && unit < 32) coordinateUnits_ |= 1u << unit;
  glTexCoordPointer(3, GL_DOUBLE, 0, c);
  usedArrays_ |= 4;
  TakeArrayCount(count);
}
void TriD_GLEngine::SetTexCoordArrayC(int unit, int count, const float* c) {
  glClientActiveTexture(GL_TEXTURE0 + unit);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (unit >= 0 && unit < 32) coordinateUnits_ |= 1u << unit;
  glTexCoordPointer(3, GL_FLOAT, 0, c);
  usedArrays_ |= 4;
  TakeArrayCount(count);
}

void TriD_GLEngine::SetVertexArrayA(int count, const float* v) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, v);
  usedArrays_ |= 8;
  TakeArrayCount(count);
}
void TriD_GLEngine::SetVertexArrayB(int count, const double* v) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_DOUBLE, 0, v);
  usedArrays_ |= 8;
  TakeArrayCount(count);
}
void TriD_GLEngine::SetVertexArrayC(int count, const float* v) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, v);
  usedArrays_ |= 8;
  TakeArrayCount(count);
}

void TriD_GLEngine::SetInterleavedArray(int format, int count, const float* data) {
  switch (format) {
    case 1: glInterleavedArrays(GL_V3F, 0, data); break;
    case 4: glInterleavedArrays(GL_T2F_V3F, 0, data); break;
    case 5: glInterleavedArrays(GL_C4F_N3F_V3F, 0, data); break;
    case 6: glInterleavedArrays(GL_T2F_N3F_V3F, 0, data); break;
    case 7: glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, data); break;
    case 2:
      // Colour and position: strided pointers, OpenGL has no such format.
      glEnableClientState(GL_COLOR_ARRAY), glEnableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_NORMAL_ARRAY), glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      // Each vertex is seven floats: four of colour, then three of position, which is why
      // positions begin at data + 4. Format 3 has three floats of normal first, six in all.
      glColorPointer(4, GL_FLOAT, 7 * sizeof(float), data);
      glVertexPointer(3, GL_FLOAT, 7 * sizeof(float), data + 4);
      break;
    case 3:
      glEnableClientState(GL_NORMAL_ARRAY), glEnableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY), glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glNormalPointer(GL_FLOAT, 6 * sizeof(float), data);
      glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), data + 3);
      break;
    default: return;
  }
  interleaved_ = format;
  // One block supplies all the arrays, so its count replaces the earlier one instead of lowering
  // it.
  arrayCount_ = count;
}

void TriD_GLEngine::BeginPrimitive(int kind) {
  drawState_ = 3;
  glFrontFace(IsFace(kind) ? GL_CW : GL_CCW);
  glBegin(kind >= 1 && kind <= 9 ? kPrimitives[kind] : GL_POINTS);
}

void TriD_GLEngine::EndPrimitive() {
  glEnd();
  glFrontFace(GL_CCW);
  drawState_ = 2;
}

// Starts a new mesh: an old lock is released, the count is cleared, and the next
// DrawArrayPrimitives will lock the arrays again.
void TriD_GLEngine::ResetArrays() {
  drawState_ = 1;
  arrayCount_ = 0;
  if (locked_) GL_Context::UnlockArrays();
  locked_ = false;
  firstDraw_ = true;
}

void TriD_GLEngine::DrawArrayPrimitives(int kind, int n, const std::uint32_t* indices) {
  if (kind < 1 || kind > 9) return;
  glFrontFace(IsFace(kind) ? GL_CW : GL_CCW);
  // The arrays are locked once, at the first draw after ResetArrays, so the pointers and counts
  // must be set by then. The lock covers elements 0 to arrayCount_ - 1 and lasts until EndArrays
  // or the next reset.
  if (firstDraw_ && arrayCount_ > 0) {
    GL_Context::LockArrays(0, arrayCount_);
    locked_ = true;
    firstDraw_ = false;
  }
  if (indices) {
    // Turns primitives into indices: 3 separate triangles need 9, 4 in a strip need 6, and 3
    // quadrilaterals in a strip need 8. The sum is done in 64 bits, as 600 million quadrilaterals
    // need 2.4 billion indices, more than an int holds; such a draw is dropped.
    std::int64_t count = 0;
    const std::int64_t primitives = n;
    switch (kind) {
      case 1: count = primitives; break;
      case 2: count = 2 * primitives; break;
      case 3: count = 3 * primitives; break;
      case 4: count = 4 * primitives; break;
      case 5: case 6: count = primitives + 1; break;
      case 7: case 9: count = primitives + 2; break;
      case 8: count = 2 * primitives + 2; break;
      default: break;
    }
    if (count <= 0 || count > std::numeric_limits<int>::max()) return;
    // With no arrays given the limit is 0, so each index counts as bad and nothing is drawn.
    const auto bad = [&](std::int64_t i) { return indices[i] >= std::uint32_t(std::max(arrayCount_, 0)); };
    bool allGood = true;
    for (std::int64_t i = 0; i < count && allGood; ++i) allGood = !bad(i);
    if (allGood) {
      glDrawElements(kPrimitives[kind], GLsizei(count), GL_UNSIGNED_INT, indices);
      return;
    }
    // A primitive with an element outside the arrays is skipped: the others
    // are drawn as separate points, lines, triangles or quadrilaterals.
    std::vector<std::uint32_t> kept;
    const auto keep = [&](std::initializer_list<std::int64_t> positions) {
      for (std::int64_t p : positions)
        if (bad(p)) return;
      for (std::int64_t p : positions) kept.push_back(indices[p]);
    };
    GLenum separate = GL_TRIANGLES;
    switch (kind) {
      case 1: separate = GL_POINTS; for (std::int64_t i = 0; i < count; ++i) keep({i}); break;
      case 2: separate = GL_LINES; for (std::int64_t i = 0; i + 1 < count; i += 2) keep({i, i + 1}); break;
      case 3: for (std::int64_t i = 0; i + 2 < count; i += 3) keep({i, i + 1, i + 2}); break;
      case 4: separate = GL_QUADS; for (std::int64_t i = 0; i + 3 < count; i += 4) keep({i, i + 1, i + 2, i + 3}); break;
      case 5: case 6:
        separate = GL_LINES;
        for (std::int64_t i = 0; i + 1 < count; ++i) keep({i, i + 1});
        if (kind == 5 && count >= 2) keep({count - 1, 0});
        break;
      case 7:
        // Odd triangles of a strip wind the other way, so their first two corners are swapped:
        // positions 1, 2, 3 are sent as 2, 1, 3. Without that, half the triangles would be culled
        // as back faces.
        for (std::int64_t i = 0; i + 2 < count; ++i) i % 2 == 0 ? keep({i, i + 1, i + 2}) : keep({i + 1, i, i + 2});
        break;
      // A quadrilateral strip stores its corners in zigzag, so the last two are exchanged to go
      // round the outline: 0, 1, 3, 2.
      case 8: separate = GL_QUADS; for (std::int64_t i = 0; i + 3 < count; i += 2) keep({i, i + 1, i + 3, i + 2}); break;
      // Each triangle of a fan uses position 0, so a bad index there drops the whole fan.
      case 9: for (std::int64_t i = 1; i + 1 < count; ++i) keep({0, i, i + 1}); break;
      default: break;
    }
    if (!kept.empty()) glDrawElements(separate, GLsizei(kept.size()), GL_UNSIGNED_INT, kept.data());
  } else {
    // Without indices, n is not used: the arrays are drawn in order as one run of arrayCount_
    // elements.
    glDrawArrays(kPrimitives[kind], 0, arrayCount_);
  }
}

void TriD_GLEngine::EndArrays(int textureUnits) {
  drawState_ = 2;
  glFrontFace(GL_CCW);
  if (locked_) GL_Context::UnlockArrays();
  locked_ = false;
  // After drawing with a colour array, OpenGL's current colour is undefined, so the engine's own
  // drawing colour is set again. Formats 2, 5 and 7 are the interleaved ones with colours.
  if ((usedArrays_ & 1) || interleaved_ == 2 || interleaved_ == 5 || interleaved_ == 7) SetColor(drawingColour_);
  if (interleaved_) {
    glDisableClientState(GL_COLOR_ARRAY), glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY), glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    interleaved_ = 0;
  } else {
    if (usedArrays_ & 1) glDisableClientState(GL_COLOR_ARRAY);
    if (usedArrays_ & 2) glDisableClientState(GL_NORMAL_ARRAY);
    if (usedArrays_ & 4)
      for (int unit = textureUnits - 1; unit >= 0; --unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    if (usedArrays_ & 8) glDisableClientState(GL_VERTEX_ARRAY);
    usedArrays_ = 0;
  }
  // Every unit given coordinates, whatever count the caller gives: an array
  // left on would be read, after its memory is gone, by the next draw.
  for (int unit = 0; unit < 32 && coordinateUnits_; ++unit) {
    if (!((coordinateUnits_ >> unit) & 1u)) continue;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (coordinateUnits_) glClientActiveTexture(GL_TEXTURE0);
  coordinateUnits_ = 0;
  arrayCount_ = 0;
}

// --- Picking and projections.

void TriD_GLEngine::BeginPick(int kind) {
  drawState_ = 3;
  // The feedback buffer must be given before feedback mode is entered. That mode keeps the
  // primitive off the screen; the answer comes from the vertices that Vertex3 records, so the
  // buffer's contents are not read.
  glFeedbackBuffer(2, GL_2D, feedback_);
  glRenderMode(GL_FEEDBACK);
  glFrontFace(IsFace(kind) ? GL_CW : GL_CCW);
  glBegin(kind >= 1 && kind <= 9 ? kPrimitives[kind] : GL_POINTS);
  pickedKind_ = kind;
  pickedCount_ = 0;
  recording_ = true;
}

bool TriD_GLEngine::EndPickPoint(const Fpoint2& windowPoint, Fxyz& hitPoint, float& depth) {
  drawState_ = 2;
  // The primitive is closed first, because glRenderMode is not allowed between glBegin and glEnd.
  glEnd();
  glFrontFace(GL_CCW);
  glRenderMode(GL_RENDER);
  recording_ = false;
  const int count = pickedCount_;
  pickedCount_ = 0;
  Fpoint2 local = windowPoint;
  // The tester works from the port's corner: with the port at (20, 30), window point (27, 39) is
  // tested as (7, 9). On a miss, hitPoint and depth are left unchanged.
  local.Offset(-float(left_), -float(top_));
  Fxyz hit;
  if (!hitTester_ || !hitTester_->TestPoint(local, hit, picked_, count)) return false;
  hitPoint = hit;
  depth = hitTester_->DepthOf(hit);
  return true;
}

bool TriD_GLEngine::EndPickRect(const FWRect& r) {
  drawState_ = 2;
  glEnd();
  glFrontFace(GL_CCW);
  glRenderMode(GL_RENDER);
  recording_ = false;
  const int count = pickedCount_;
  pickedCount_ = 0;
  // The rectangle's corners are moved to the port's origin in the same way as the point in
  // EndPickPoint.
  Fpoint2 a, b;
  a.Set(float(r.left - left_), float(r.top - top_));
  b.Set(float(r.right - left_), float(r.bottom - top_));
  return hitTester_ && hitTester_->TestRect(a, b, picked_, count);
}

void TriD_GLEngine::BeginHitTest() {
  drawState_ = 2;
  recording_ = true;
  pickedKind_ = pickedCount_ = 0;
  if (!Current()) return;
  // Culling is off during a hit test, and the modelview matrix is pushed so that EndHitTest can
  // undo transforms made in between.
  glDisable(GL_CULL_FACE);
  glPushMatrix();
}

bool TriD_GLEngine::EndHitTest() {
  drawState_ = 0;
  recording_ = false;
  pickedCount_ = 0;
  SetCullMode(cullMode_);
  if (context_) glPopMatrix();
  return true;
}

bool TriD_GLEngine::IsFaceCulledForMode(const Fxyz& point, const Fxyz& normal, int mode) {
  return faceTester_ && faceTester_->IsCulled(mode, point, normal);
}

bool TriD_GLEngine::ProjectWithDepth(const Fxyz& point, Fxyz& out) {
  double x = 0, y = 0, z = 0;
  // The viewport is in port units from (0, 0), not device pixels, so results are in the window's
  // coordinates at any screen scale.
  const int viewport[4] = {0, 0, width_, height_};
  if (!gluProject(point.x, point.y, point.z, modelView_, projection_, viewport, &x, &y, &z)) return false;
  // In perspective, a point nearer than the near plane, behind the camera or beyond the far plane
  // is refused. An orthographic camera lets such depths through.
  if (camera_.perspective && (z < 0.0 || z > 1.0)) return false;
  // GL counts y from the bottom, the window from the top: with height 120 and top 0, a GL y of 90
  // becomes 30.
  out = {float(left_ + x), float(top_ + (height_ - y)), float(z)};
  return true;
}

bool TriD_GLEngine::Project(const Fxyz& point, Fpoint2& window) {
  Fxyz out;
  if (!ProjectWithDepth(point, out)) return false;
  window.Set(out.x, out.y);
  return true;
}

Fxyz TriD_GLEngine::Unproject(const Fpoint2& window) {
  const int viewport[4] = {0, 0, width_, height_};
  double x = 0, y = 0, z = 0;
  // Undoes the flip and offset of ProjectWithDepth. A window point stands for a whole line of
  // sight, so a depth of 0.5 picks one point on it, in the model's coordinates.
  gluUnProject(window.x - left_, height_ - (window.y - top_), 0.5, modelView_, projection_, viewport, &x, &y, &z);
  return {float(x), float(y), float(z)};
}

// True means that the caller must issue the drawing and then call EndDisplayList. False means that
// the stored list has just been replayed, so both are to be skipped. With lists off or no context
// it returns true, and the drawing is not recorded.
bool TriD_GLEngine::BeginDisplayList(int id) {
  if (!displayLists_ || !Current()) return true;
  if (glIsList(GLuint(id))) {
    glCallList(GLuint(id));
    return false;
  }
  glNewList(GLuint(id), GL_COMPILE);
  return true;
}

void TriD_GLEngine::EndDisplayList(int id) {
  if (!displayLists_ || !Current()) return;
  glEndList();
  // GL_COMPILE records without drawing, so the new list is called once here to show its first use.
  glCallList(GLuint(id));
}

// The port argument is not used: the drawing context comes from the engine's own GL context, and
// an engine without one, such as a clone, returns null.
FWDrawContext* TriD_GLEngine::NewDrawContext(TriD_EnginePort*) {
  return context_ ? context_->Get()->NewDrawContext() : nullptr;
}

}  // namespace Engine3D
