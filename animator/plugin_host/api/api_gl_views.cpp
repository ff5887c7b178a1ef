// OpenGL views in plug-in dialogs.
#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tw_gl_view.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"

using namespace HostApi;

namespace {

template <class F>
void Convert(TW_Dialog dialog, std::int32_t* h, std::int32_t* v, F&& convert) {
  Guarded([&] {
    TW_ModalDialog* d = DialogOf(dialog);
    if (!d || !h || !v) return;
    const FWRect& client = d->UpdateClientRect();
    convert(GetScreenScale(), d->GetOriginH(), d->GetOriginV(), client.Height(), *h, *v);
  });
}

}  // namespace

extern "C" {

TW_GLDrawProc TW_SetGLDrawFunction(TW_Control view, TW_GLDrawProc function) {
  TW_GLView* gl = ControlAs<TW_GLView>(view);
  if (!gl) return nullptr;
  gl->drawFunction = function;
  return function;
}

TW_GLClickProc TW_SetGLClickFunction(TW_Control view, TW_GLClickProc function) {
  TW_GLView* gl = ControlAs<TW_GLView>(view);
  if (!gl) return nullptr;
  gl->clickFunction = function;
  return function;
}

TW_GLMouseProc TW_SetGLControlMouseMoved(TW_Control view, TW_GLMouseProc function) {
  TW_GLView* gl = ControlAs<TW_GLView>(view);
  if (!gl) return nullptr;
  gl->mouseFunction = function;
  return function;
}

std::int32_t TW_BeginGLDrawing(TW_Control view) {
  return Guarded<std::int32_t>(0, [&] {
    TW_GLView* gl = ControlAs<TW_GLView>(view);
    return gl ? gl->BeginDrawing() : 0;
  });
}

void TW_EndGLDrawing(TW_Control view) {
  Guarded([&] {
    if (TW_GLView* gl = ControlAs<TW_GLView>(view)) gl->EndDrawing();
  });
}

void TW_WindowToGL(TW_Dialog dialog, std::int32_t* h, std::int32_t* v) { Convert(dialog, h, v, TW_WindowPointToGL); }
void TW_GLToWindow(TW_Dialog dialog, std::int32_t* h, std::int32_t* v) { Convert(dialog, h, v, TW_GLPointToWindow); }

}  // extern "C"
