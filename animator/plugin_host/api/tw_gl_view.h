#pragma once
// The OpenGL view of plug-in dialogs ("TW_GLView" in layouts): the plug-in
// draws into it with OpenGL from its draw callback and hears of clicks and
// mouse movement.  Its context is the display engine's window context, made
// on the first TW_BeginGLDrawing through the window-context service.
#include <memory>

#include "framework/controls/control_images.h"
#include "framework/view.h"
#include "plugins/abi/host_api.h"

class GLViewContext;

inline constexpr std::uint8_t kGLViewRecordVersion = 1;

class TW_GLView : public FWView {
 public:
  TW_GLView();
  ~TW_GLView() override;

  bool DoMouseDown(FWEvent* event) override;
  bool DoMouseEnter() override;
  bool DoMouseWithin() override;
  bool DoMouseLeave() override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "TW_GLView"; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;

  // 1 when the context is made and current with the view's viewport set.
  std::int32_t BeginDrawing();
  void EndDrawing();

  TW_GLDrawProc drawFunction = nullptr;
  TW_GLClickProc clickFunction = nullptr;
  TW_GLMouseProc mouseFunction = nullptr;
  FWPoint LastMousePoint() const { return last_; }

 private:
  void ReportMouse(std::int32_t phase, bool onlyWhenMoved);
  std::unique_ptr<GLViewContext> context_;
  FWPoint last_{-32000, -32000};
  FWRowIcon icon_;
};

// Registers the view's factory (once); the program's start-up calls it, so
// that plug-in layouts can make the view by name.
void TW_LinkGLViewFactory();

// Window points to OpenGL window pixels (origin lower left) and back, for a
// window with client height `height` units, frame offsets fh, fv and scale s.
void TW_WindowPointToGL(float s, std::int32_t fh, std::int32_t fv, std::int32_t height, std::int32_t& h,
                        std::int32_t& v);
void TW_GLPointToWindow(float s, std::int32_t fh, std::int32_t fv, std::int32_t height, std::int32_t& h,
                        std::int32_t& v);
