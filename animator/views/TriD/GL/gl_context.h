#pragma once
// The OpenGL context layer on GLX: one rendering context shared by every
// context of the process, window contexts on GL child windows of the
// framework windows, and image contexts that render into a frame buffer and
// read the picture back into an ImageBuffer.  Every failure to make a
// context is a GL_ExceptionX; callers then take the z-buffer engine.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_exception.h"
#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;
struct _XDisplay;

namespace Engine3D {

class GL_ExceptionX : public FWException {
 public:
  explicit GL_ExceptionX(std::string message) : FWException(""), text_(std::move(message)) {}
  GL_ExceptionX(const GL_ExceptionX& other) : FWException(other), text_(other.text_) {}
  GL_ExceptionX& operator=(const GL_ExceptionX& other) {
    FWException::operator=(other);
    text_ = other.text_;
    return *this;
  }
  const char* GetMessage() const override { return text_.c_str(); }
  const char* what() const { return text_.c_str(); }

 private:
  std::string text_;  // its own copy: GLEW's texts are not ours to keep
};

// The messages of the layer.
inline constexpr const char* kGLNoCurrent = "could not set the current OpenGL context";
inline constexpr const char* kGLNoFormat = "there was no appropriate pixel format available";
inline constexpr const char* kGLError = "an OpenGL error occured";
inline constexpr const char* kGLNoContext = "an OpenGL context could not be created.";
inline constexpr const char* kGLNoWindow = "a child OpenGL window could not be created";
inline constexpr const char* kGLBadImage = "Invalid offscreen render";
inline constexpr const char* kGLNoOffscreen = "You video card can't render offscreen. Use Z-Buffer instead";

// What the choice of a configuration reads of each GLX configuration.
struct GL_ConfigAttributes {
  bool rgba = false, window = false, doubleBuffer = false, hasVisual = false;
  int colourBits = 0, depthBits = 0, accumBits = 0;
  bool accelerated = false;  // caveat none or slow
};

// The number (from 1) of the configuration to use, or 0 when none
// qualifies: the highest score of colour bits + min(colour, depth) + 128
// when accelerated; among equal scores the first with accumulation bits,
// else the first.
int GL_ChooseConfig(const std::vector<GL_ConfigAttributes>& configs);

// Whether the name is a whole word of the extension string.
bool GL_ExtensionInList(const char* extensions, const char* name);
// The same over the current context's extension string.
bool ExtensionSupported(const char* name);

// Window units to GL pixels of the window's client area and back.
void WindowToGL(const FWWindow* window, float& x, float& y);
void GLToWindow(const FWWindow* window, float& x, float& y);

class GL_ContextPAC {
 public:
  virtual ~GL_ContextPAC();
  // A 2-D drawing context on the context's target; the caller deletes it.
  virtual FWDrawContext* NewDrawContext() = 0;
  virtual void MakeCurrentWithViewport() = 0;
  virtual void MakeCurrent() = 0;
  virtual void SetViewport(int x, int y, int width, int height) { (void)x, (void)y, (void)width, (void)height; }
  virtual void Present() = 0;
  // Device pixels of the drawing target.
  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;
  // Whether the last make-current succeeded: after construction a failure
  // makes the one operation do nothing.
  bool WasMadeCurrent() const { return madeCurrent_; }
  // Whether the display it was made on has closed since: it then draws
  // nothing and its release touches nothing.
  bool Lost() const;

 protected:
  GL_ContextPAC() = default;
  // Once made, a failed make-current does nothing but say so, once.
  bool Current(unsigned long drawable);
  void Join(unsigned long drawable, int screenVisualFallback);
  void Leave();
  bool joined_ = false;
  bool warned_ = false;
  bool madeCurrent_ = false;
  unsigned generation_ = 0;
};

class GL_ContextImagePAC;

class GL_Context {
 public:
  static GL_Context* NewWindowContext(FWWindow* window, const FWRect& bounds);
  static GL_Context* NewAccumulationContext(FWWindow* window, const FWRect& bounds);
  static GL_Context* NewImageContext(ImageBuffer* image);
  static void Delete(GL_Context* context);
  static void LockArrays(int first, int count);
  static void UnlockArrays();

  GL_ContextPAC* Get() const { return context_; }

 private:
  explicit GL_Context(GL_ContextPAC* context) : context_(context) {}
  ~GL_Context();
  GL_ContextPAC* context_;
};

class GL_ContextImagePAC : public GL_ContextPAC {
 public:
  explicit GL_ContextImagePAC(ImageBuffer* image);
  ~GL_ContextImagePAC() override;
  FWDrawContext* NewDrawContext() override;
  void MakeCurrentWithViewport() override;
  void MakeCurrent() override;
  void Present() override;
  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }

 private:
  void Release();
  ImageBuffer* image_;
  int width_ = 0, height_ = 0;
  unsigned frameBuffer_ = 0, colourBuffer_ = 0, depthBuffer_ = 0;
  unsigned long window_ = 0, colormap_ = 0;
};

// Counts for the tests: how often GLEW and the GLSL state were started.
struct GL_StartCounts {
  int glew = 0, glsl = 0;
};
const GL_StartCounts& GL_GetStartCounts();
// Live contexts sharing the rendering context.
int GL_LiveContextCount();
// Whether compiled vertex arrays were found.
bool GL_HasCompiledArrays();

// Within the layer: the X display of the window system (null on the headless
// backend), the configuration chosen, the first context's start-up.
_XDisplay* GL_Display();
unsigned long GL_ConfigVisualId();
void GL_StartGLEW();
void GL_StartGLSL();
void GL_CountGLSLStart();

}  // namespace Engine3D
