/*
 * Keeps one GLX rendering context for the process and lets any number of drawing targets join it.
 * The first Join creates the context and the last Leave destroys it, with a live count deciding
 * which is which. A generation number tells targets whose display has closed from those still
 * usable, so their release makes no X or GL calls. A new target picks a configuration, makes a
 * window with its visual, joins, and then starts GLEW and GLSL, in that order. Image targets draw
 * into their own frame buffer and copy the picture into an ImageBuffer on Present.
 */
#include "animator/views/TriD/GL/gl_context.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "animator/views/TriD/GL/gl_x11_errors.h"
#include "animator/views/TriD/GL/glsl_state.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/window.h"
#include "framework/window_system.h"
#include "framework/x11/x11_window_system.h"

namespace Engine3D {

namespace {

// State common to all joined contexts. While live is above zero, display, context and config
// belong together and must not be replaced singly. The lock and unlock pointers may be called only
// while arrays is true; teardown clears that flag and leaves the pointers as they are.
struct SharedContext {
  Display* display = nullptr;  // of the live contexts
  GLXContext context = nullptr;
  GLXFBConfig config = nullptr;
  unsigned long visualId = 0;
  int live = 0;
  bool glewStarted = false;
  bool arraysChecked = false;
  bool arrays = false;
  PFNGLLOCKARRAYSEXTPROC lock = nullptr;
  PFNGLUNLOCKARRAYSEXTPROC unlock = nullptr;
  // Counts closed displays: a context joined under an older count lost its
  // display, and with it every resource made on it.
  unsigned generation = 1;
};

SharedContext& Shared() {
  static SharedContext shared;
  return shared;
}

GL_StartCounts& Counts() {
  static GL_StartCounts counts;
  return counts;
}

int Attribute(Display* display, GLXFBConfig config, int name) {
  // Starts at 0, so a query that sets nothing reads as an absent attribute.
  int value = 0;
  glXGetFBConfigAttrib(display, config, name, &value);
  return value;
}

// The GL driver keeps one-time state for the life of the process; unloaded
// with the last display, it would leave that state unowned. Once loaded, it
// stays.
void KeepDriverLoaded() {
  // Set on the first call whatever the scan finds, so there is no second scan. The call therefore
  // has to come after a GLX request that makes the driver load, as it does in ChooseConfig.
  static bool kept = false;
  if (kept) return;
  kept = true;
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
          static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
        // Zero lets the iteration go on to the next loaded object; any other value would end it.
        return 0;
      },
      &drivers);
  // RTLD_NOLOAD loads nothing new: it finds the library already in memory, and RTLD_NODELETE then
  // marks it as staying. The returned handles are dropped on purpose, since nothing is to be
  // unloaded.
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Chooses (once per shared context) the configuration every context uses.
void ChooseConfig(Display* display) {
  SharedContext& shared = Shared();
  // While contexts are live the choice is fixed, because their windows were made with this visual
  // and must match the one rendering context. With none live it is made again, as the display may
  // be another one.
  if (shared.config && shared.live > 0) return;
  int count = 0;
  GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
  KeepDriverLoaded();
  std::vector<GL_ConfigAttributes> attributes;
  for (int i = 0; i < count; ++i) {
    GL_ConfigAttributes a;
    a.rgba = (Attribute(display, configs[i], GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
    a.window = (Attribute(display, configs[i], GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0;
    a.doubleBuffer = Attribute(display, configs[i], GLX_DOUBLEBUFFER) != 0;
    a.hasVisual = Attribute(display, configs[i], GLX_VISUAL_ID) != 0;
    a.colourBits = Attribute(display, configs[i], GLX_BUFFER_SIZE);
    a.depthBits = Attribute(display, configs[i], GLX_DEPTH_SIZE);
    // The four channels are summed merely to learn whether there is an accumulation buffer;
    // GL_ChooseConfig tests the sum for being above zero.
    a.accumBits = Attribute(display, configs[i], GLX_ACCUM_RED_SIZE) + Attribute(display, configs[i], GLX_ACCUM_GREEN_SIZE) +
                  Attribute(display, configs[i], GLX_ACCUM_BLUE_SIZE) + Attribute(display, configs[i], GLX_ACCUM_ALPHA_SIZE);
    const int caveat = Attribute(display, configs[i], GLX_CONFIG_CAVEAT);
    // A slow configuration still counts as accelerated here; a non-conformant one does not.
    a.accelerated = caveat == GLX_NONE || caveat == GLX_SLOW_CONFIG;
    attributes.push_back(a);
  }
  const int chosen = GL_ChooseConfig(attributes);
  if (chosen == 0) {
    if (configs) XFree(configs);
    throw GL_ExceptionX(kGLNoFormat);
  }
  // The choice is numbered from 1, hence the subtraction. XFree below releases the array alone,
  // and the configuration handle taken from it stays valid.
  shared.config = configs[chosen - 1];
  shared.visualId = unsigned(Attribute(display, shared.config, GLX_VISUAL_ID));
  XFree(configs);
}

// The display closes under live contexts: the rendering context goes while
// the connection still stands, and the contexts left are lost.
void DisplayClosing(Display* display) {
  SharedContext& shared = Shared();
  // Closing some other display must leave the shared context alone.
  if (!display || display != shared.display) return;
  if (shared.context) {
    // The GLSL state goes before the context is destroyed, since GL objects can be deleted only
    // through a context that still exists.
    GLSLState::Release();
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, shared.context);
  }
  shared.context = nullptr;
  shared.config = nullptr;
  shared.display = nullptr;
  shared.arrays = false;
  shared.live = 0;
  // From here Lost() is true for each context joined earlier. Their later Leave returns before
  // touching the live count, which by then may belong to contexts on a new display.
  ++shared.generation;
}

}  // namespace

int GL_ChooseConfig(const std::vector<GL_ConfigAttributes>& configs) {
  // The score starts below zero so that a qualifying configuration wins even if it scores 0.
  int best = 0, bestScore = -1;
  bool bestAccum = false;
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const GL_ConfigAttributes& c = configs[i];
    if (!c.rgba || !c.window || !c.doubleBuffer || !c.hasVisual) continue;
    // Depth beyond the colour bits earns nothing. Accelerated with 32 colour and 24 depth bits
    // gives 32 + 24 + 128 = 184; unaccelerated with 32 and 32 gives 64; unaccelerated with 24 and
    // 32 gives 24 + 24 = 48.
    const int score = c.colourBits + std::min(c.colourBits, c.depthBits) + (c.accelerated ? 128 : 0);
    const bool accum = c.accumBits > 0;
    // The strict comparison keeps the earlier of two equals. An equal score replaces the best only
    // when it brings the first accumulation buffer, so a later equal with one as well changes
    // nothing.
    if (score > bestScore || (score == bestScore && accum && !bestAccum)) {
      best = int(i) + 1, bestScore = score, bestAccum = accum;
    }
  }
  return best;
}

bool GL_ExtensionInList(const char* extensions, const char* name) {
  // An empty name has to be refused here: strstr would match it at once, and a step of length 0
  // would never move on.
  if (!extensions || !name || !*name) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
    // A hit counts only between spaces or the ends of the list. Looking for "GL_EXT_texture" in
    // "GL_EXT_texture3D GL_EXT_texture", the first hit is followed by '3' and passed over, and the
    // second ends the string and matches.
    const bool startOk = p == extensions || p[-1] == ' ';
    const char after = p[length];
    if (startOk && (after == ' ' || after == '\0')) return true;
  }
  return false;
}

bool ExtensionSupported(const char* name) {
  // Needs a current context. Without one glGetString gives null, which the list search answers
  // with false.
  return GL_ExtensionInList(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// GL counts y upwards from the bottom edge, so y is flipped as well as scaled. With scale 2,
// origin 0 and a client height of 100, the point (10, 30) becomes (20, 200 - 60 = 140). A null
// window counts as having origin and height 0.
void WindowToGL(const FWWindow* window, float& x, float& y) {
  const float s = GetScreenScale();
  const float h = window ? float(window->GetOriginH()) : 0.0f, v = window ? float(window->GetOriginV()) : 0.0f;
  const float height = window ? float(window->GetClientRect().Height()) : 0.0f;
  x = s * (x + h);
  y = s * height - s * (y + v);
}

// Exact reverse of WindowToGL, apart from rounding: with the same scale 2 and height 100, (20,
// 140) gives x = 20 / 2 = 10 and y = 100 - 70 = 30. A change to one function must be matched in
// the other.
void GLToWindow(const FWWindow* window, float& x, float& y) {
  const float s = GetScreenScale();
  const float h = window ? float(window->GetOriginH()) : 0.0f, v = window ? float(window->GetOriginV()) : 0.0f;
  const float height = window ? float(window->GetClientRect().Height()) : 0.0f;
  x = x / s - h;
  y = height - (y / s + v);
}

Display* GL_Display() {
  if (!FWHasWindowSystem()) return nullptr;
  auto* x11 = dynamic_cast<FWX11WindowSystem*>(&FWGetWindowSystem());
  return x11 ? x11->XDisplay() : nullptr;
}

unsigned long GL_ConfigVisualId() {
  Display* display = GL_Display();
  if (!display) throw GL_ExceptionX(kGLNoContext);
  ChooseConfig(display);
  return Shared().visualId;
}

const GL_StartCounts& GL_GetStartCounts() { return Counts(); }
void GL_CountGLSLStart() { ++Counts().glsl; }
int GL_LiveContextCount() { return Shared().live; }
bool GL_HasCompiledArrays() { return Shared().arrays; }

// Requires a current context, so it runs after Join. It succeeds once per process: the flag
// survives the end of the rendering context, while a throw leaves it unset and the next context
// tries again.
void GL_StartGLEW() {
  SharedContext& shared = Shared();
  if (shared.glewStarted) return;
  // Read by glewInit, so it has to be set before that call.
  glewExperimental = GL_TRUE;
  const GLenum result = glewInit();
  // GLEW 2.2 on GLX reports a missing GLX display as an error of its own;
  // the GL entry points are loaded by then.
  if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY)
    throw GL_ExceptionX(std::string("OpenGL Error: ") + reinterpret_cast<const char*>(glewGetErrorString(result)));
  glGetError();  // GLEW's probing may leave an error behind
  shared.glewStarted = true;
  ++Counts().glew;
}

void GL_StartGLSL() { GLSLState::Start(); }

GL_ContextPAC::~GL_ContextPAC() = default;

// A context that never joined, or has already left, is not lost.
bool GL_ContextPAC::Lost() const { return joined_ && generation_ != Shared().generation; }

bool GL_ContextPAC::Current(unsigned long drawable) {
  SharedContext& shared = Shared();
  // The tests are ordered so that glXMakeCurrent is reached only with a display and context that
  // still exist. The result is stored, and WasMadeCurrent reports it.
  madeCurrent_ = !Lost() && shared.display && shared.context && glXMakeCurrent(shared.display, drawable, shared.context);
  if (madeCurrent_) return true;
  if (!warned_) std::fprintf(stderr, "%s\n", kGLNoCurrent);
  warned_ = true;
  return false;
}

// Makes the rendering context if there is none, binds it to the drawable and counts the caller in.
// On a throw the caller is not counted and joined_ stays false, so a Leave during clean-up does
// nothing.
void GL_ContextPAC::Join(unsigned long drawable, int) {
  SharedContext& shared = Shared();
  Display* display = GL_Display();
  if (!display) throw GL_ExceptionX(kGLNoContext);
  ChooseConfig(display);
  const bool first = shared.live == 0 || !shared.context;
  if (first) {
    GL_XErrorTrap trap(display);
    shared.context = glXCreateNewContext(display, shared.config, GLX_RGBA_TYPE, nullptr, True);
    // Direct rendering was refused, so an indirect context, drawn through the X server, is the
    // second attempt.
    if (!shared.context) shared.context = glXCreateNewContext(display, shared.config, GLX_RGBA_TYPE, nullptr, False);
    // X errors reach a handler rather than the return value, so a context that is not null can
    // still have failed; the trap is asked too.
    if (!shared.context || trap.Failed()) {
      if (shared.context) glXDestroyContext(display, shared.context);
      shared.context = nullptr;
      throw GL_ExceptionX(kGLNoContext);
    }
    shared.display = display;
    FWX11WindowSystem::SetDisplayClosingHook(DisplayClosing);
  }
  {
    GL_XErrorTrap trap(display);
    const bool made = glXMakeCurrent(display, drawable, shared.context);
    if (!made || trap.Failed()) {
      // Only a context made by this very call is taken down again. One that was there before still
      // serves the other live targets.
      if (first) {
        glXDestroyContext(display, shared.context);
        shared.context = nullptr;
      }
      throw GL_ExceptionX(kGLNoCurrent);
    }
  }
  if (first) {
    shared.arraysChecked = true;
    shared.arrays = false;
    // The extension string can be read only now that the context is current, and it is read once
    // per rendering context. Both entry points must be found, so that a lock always has its
    // unlock.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (GL_ExtensionInList(extensions, "GL_EXT_compiled_vertex_array") ||
        GL_ExtensionInList(extensions, "GL_SGI_compiled_vertex_array")) {
      shared.lock = reinterpret_cast<PFNGLLOCKARRAYSEXTPROC>(
          glXGetProcAddress(reinterpret_cast<const GLubyte*>("glLockArraysEXT")));
      shared.unlock = reinterpret_cast<PFNGLUNLOCKARRAYSEXTPROC>(
          glXGetProcAddress(reinterpret_cast<const GLubyte*>("glUnlockArraysEXT")));
      shared.arrays = shared.lock && shared.unlock;
    }
  }
  ++shared.live;
  joined_ = true;
  // Remembered so that Lost() can notice a display closing later.
  generation_ = shared.generation;
  madeCurrent_ = true;
}

void GL_ContextPAC::Leave() {
  if (!joined_) return;
  // Asked before joined_ is cleared, since Lost() is false for anything not joined.
  const bool lost = Lost();
  joined_ = false;
  SharedContext& shared = Shared();
  if (lost) return;  // nothing of it is left to release
  // Other targets still use the rendering context; the last one out carries on and destroys it.
  if (--shared.live > 0) return;
  shared.live = 0;
  GLSLState::Release();
  if (shared.display) {
    glXMakeCurrent(shared.display, None, nullptr);
    if (shared.context) glXDestroyContext(shared.display, shared.context);
  }
  shared.context = nullptr;
  // Forgetting the configuration makes the next ChooseConfig choose afresh.
  shared.config = nullptr;
  shared.display = nullptr;
  shared.arrays = false;
}

// Owns the platform context it was built with. The destructor is private, so callers go through
// Delete.
GL_Context::~GL_Context() { delete context_; }

GL_Context* GL_Context::NewImageContext(ImageBuffer* image) { return new GL_Context(new GL_ContextImagePAC(image)); }

void GL_Context::Delete(GL_Context* context) { delete context; }

// Does nothing where the extension is missing, so callers need not ask first. The same holds for
// UnlockArrays.
void GL_Context::LockArrays(int first, int count) {
  if (Shared().arrays) Shared().lock(first, count);
}

void GL_Context::UnlockArrays() {
  if (Shared().arrays) Shared().unlock();
}

// --- Image contexts.

GL_ContextImagePAC::GL_ContextImagePAC(ImageBuffer* image) : image_(image) {
  const FWRect r = image ? image->GetRect() : FWRect();
  // An empty or inverted rectangle is refused before any X or GL resource exists, so no clean-up
  // is needed here.
  if (!image || !(r.left < r.right) || !(r.top < r.bottom)) throw GL_ExceptionX(kGLBadImage);
  width_ = r.Width(), height_ = r.Height();
  Display* display = GL_Display();
  if (!display) throw GL_ExceptionX(kGLNoContext);
  // The destructor does not run for an object whose constructor threw, so the handler calls
  // Release itself. That works at any stage because each handle starts at 0 and is skipped while
  // it is 0.
  try {
    const unsigned long visualId = GL_ConfigVisualId();
    {
      GL_XErrorTrap trap(display);
      XVisualInfo wanted{};
      wanted.visualid = visualId;
      int count = 0;
      XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
      if (!info) throw GL_ExceptionX(kGLNoWindow);
      XSetWindowAttributes attributes{};
      colormap_ = XCreateColormap(display, DefaultRootWindow(display), info->visual, AllocNone);
      // A window whose visual differs from its parent's needs its own colormap and border pixel;
      // the inherited defaults would make the server refuse it with BadMatch. The window is never
      // mapped and serves as the drawable for making the context current.
      attributes.colormap = colormap_;
      attributes.border_pixel = 0;
      const float s = GetScreenScale();
      window_ = XCreateWindow(display, DefaultRootWindow(display), 0, 0, unsigned(std::max(1.0f, s * width_)),
                              unsigned(std::max(1.0f, s * height_)), 0, info->depth, InputOutput, info->visual,
                              CWColormap | CWBorderPixel, &attributes);
      XFree(info);
      if (!window_ || trap.Failed()) throw GL_ExceptionX(kGLNoWindow);
    }
    // The order matters: GLEW needs the current context that Join leaves behind, and the frame
    // buffer functions used below are pointers GLEW fills in.
    Join(window_, 0);
    GL_StartGLEW();
    GL_StartGLSL();
    if (!ExtensionSupported("GL_ARB_framebuffer_object") || !glGenFramebuffers) throw GL_ExceptionX(kGLNoOffscreen);
    glGenFramebuffers(1, &frameBuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glGenRenderbuffers(1, &colourBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    // The buffers have the image's own size, without the screen scale applied to the hidden
    // window.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) throw GL_ExceptionX(kGLNoOffscreen);
    glViewport(0, 0, width_, height_);
  } catch (...) {
    Release();
    throw;
  }
}

GL_ContextImagePAC::~GL_ContextImagePAC() { Release(); }

void GL_ContextImagePAC::Release() {
  if (Lost()) {
    // The hidden window, its colormap and the buffers went with the display.
    Leave();
    colourBuffer_ = depthBuffer_ = frameBuffer_ = 0;
    window_ = colormap_ = 0;
    return;
  }
  // Fetched before Leave, which clears the shared display when this was the last context; the
  // window and colormap below still need it.
  Display* display = Shared().display ? Shared().display : GL_Display();
  // Buffer names mean something only inside the rendering context, so they are deleted while it is
  // current and before Leave can destroy it.
  if (joined_ && Current(window_)) {
    if (colourBuffer_) glDeleteRenderbuffers(1, &colourBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (frameBuffer_) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &frameBuffer_);
    }
  }
  colourBuffer_ = depthBuffer_ = frameBuffer_ = 0;
  Leave();
  if (display && window_) XDestroyWindow(display, window_);
  if (display && colormap_) XFreeColormap(display, colormap_);
  window_ = colormap_ = 0;
}

FWDrawContext* GL_ContextImagePAC::NewDrawContext() { return new FWDrawContext(image_); }

void GL_ContextImagePAC::MakeCurrentWithViewport() {
  // One rendering context serves every target: each takes its own frame
  // buffer and viewport again.
  if (!Current(window_)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
  glViewport(0, 0, width_, height_);
}

// Leaves the bound frame buffer and viewport as the last target set them; drawing calls for
// MakeCurrentWithViewport.
void GL_ContextImagePAC::MakeCurrent() { Current(window_); }

void GL_ContextImagePAC::Present() {
  if (Lost() || !image_ || !image_->HasPixels() || image_->GetDepth() != 32) return;
  // Reads from whichever frame buffer is bound, so this image's own must have been bound by
  // MakeCurrentWithViewport.
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Pack settings belong to the shared rendering context and other targets change them, so those
  // relied on here are set each time.
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_PACK_ALIGNMENT, 8);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (image_->Height() < height_) return;
  const int rows = height_, columns = std::min(width_, image_->Width());
  // Holds a full frame buffer row even when the image is narrower, because glReadPixels writes
  // width_ pixels; just the columns that fit are copied.
  std::vector<std::uint32_t> row(std::size_t(std::max(width_, 1)));
  for (int i = 0; i < rows; ++i) {
    glReadPixels(0, i, width_, 1, GL_BGRA, GL_UNSIGNED_BYTE, row.data());
    // GL's first row is the bottom one: at a height of 100, row 0 lands in image row 99 and row 99
    // in image row 0.
    std::memcpy(image_->Row32(height_ - 1 - i), row.data(), std::size_t(columns) * 4);
  }
}

}  // namespace Engine3D
