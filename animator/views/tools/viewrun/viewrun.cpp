// viewrun: one 3-D view window over an empty scene, drawn once and written
// as a PNG, for tests of what the views draw.
//
//   viewrun <window kind 1-4> <width> <height> <engine kind 1-2> <shading mode> <out.png> [<X display>]
//
// Runs on the headless window system (the OpenGL engine gives way to the
// z-buffer engine there, as on any machine without OpenGL), or with a
// display on that X server, where the picture is the window as the server
// shows it.  Prints the window's draw area as "draw <left> <top> <right>
// <bottom>" in surface pixels, the engine drawing as "engine <kind>", and
// every alert shown.  Exits 0 when the picture was written.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

#include "animator/shell/user_feedback_services.h"
#include "animator/views/display_settings.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "animator/views/view_engines.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/draw_context.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/x11/x11_window_system.h"

namespace {

class PrintedFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    std::printf("alert %d: %s\n", kind, text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
};

bool Number(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!end || *end || value < low || value > high) return false;
  *out = value;
  return true;
}

// The window as the X server shows it (its drawing child included), as a
// PNG.
bool WriteWindowPng(FWX11WindowSystem& system, FWNativeWindow window, const char* path, std::string& error) {
  Display* display = system.XDisplay();
  XSync(display, False);
  XWindowAttributes a{};
  const Window w = Window(system.XWindowOf(window));
  if (!XGetWindowAttributes(display, w, &a) || a.width <= 0 || a.height <= 0) {
    error = "the window has no size";
    return false;
  }
  XImage* image = XGetImage(display, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) {
    error = "the window could not be read";
    return false;
  }
  std::vector<std::uint8_t> bgra(std::size_t(a.width) * std::size_t(a.height) * 4);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      std::uint8_t* out = &bgra[(std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4];
      out[0] = std::uint8_t(p), out[1] = std::uint8_t(p >> 8), out[2] = std::uint8_t(p >> 16), out[3] = 255;
    }
  XDestroyImage(image);
  return FWWritePngBGRA(path, bgra.data(), a.width, a.height, std::ptrdiff_t(a.width) * 4, error);
}

}  // namespace

int main(int argc, char** argv) {
  long kind = 0, width = 0, height = 0, engine = 0, shade = 0;
  if ((argc != 7 && argc != 8) || !Number(argv[1], 1, 4, &kind) || !Number(argv[2], 16, 4000, &width) ||
      !Number(argv[3], 16, 4000, &height) || !Number(argv[4], 1, 2, &engine) || !Number(argv[5], 0, 15, &shade)) {
    std::fprintf(stderr,
                 "usage: viewrun <kind 1-4> <width> <height> <engine 1-2> <shading mode> <out.png> [<X display>]\n");
    return 2;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const int resources = OpenResourceFileByName(self + ".rsrc");
  if (resources == 0) std::fprintf(stderr, "viewrun: %s.rsrc not found\n", self.c_str());

  FWHeadlessWindowSystem* ws = nullptr;
  if (argc == 8) {
    try {
      FWSetWindowSystem(std::make_unique<FWX11WindowSystem>(argv[7]));
    } catch (const FWX11Error&) {
      std::fprintf(stderr, "viewrun: no display %s\n", argv[7]);
      return 2;
    }
    // The view windows are children of the main frame, seen only while it is.
    FWWindowSystem& x11 = FWGetWindowSystem();
    x11.SetBounds(x11.MainWindow(), {0, 0, int(width) + 40, int(height) + 40});
    x11.ShowWindow(x11.MainWindow(), true);
  } else {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWScreenInfo{1280, 1024, 339, 271, 24});
    ws = system.get();
    FWSetWindowSystem(std::move(system));
  }
  auto* app = new FWApp();
  // The views draw only while a project is open.
  auto* document = new FWDocument();
  app->AddDocument(document);
  app->SetCurrentDocument(document);
  PrintedFeedback feedback;
  UserFeedback::Install(&feedback);
  DisplaySettings_Init();
  InitViewColors();

  auto* view = new TWWindowView(std::int32_t(kind));
  view->MoveTo(10, 10);
  view->SetSize(int(width), int(height));
  view->Resized();
  view->SetEngineKind(std::int32_t(engine));
  view->SetShadingMode(std::int32_t(shade));
  view->Show();
  {
    FWDrawContext context(view);
    view->Draw(nullptr, &context);
  }
  // The content starts inside the window's frame and title.
  FWRect draw = view->GetDrawArea();
  draw.Offset(view->GetOriginH(), view->GetOriginV());
  std::printf("draw %d %d %d %d\n", draw.left, draw.top, draw.right, draw.bottom);
  const bool gl = dynamic_cast<Engine3D::TriD_GLEngine*>(view->GetShadeRec().GetEngine()) != nullptr;
  std::printf("engine %d\n", gl ? 2 : 1);
  std::string error;
  const bool written =
      ws ? ws->WriteSurfacePng(view->GetNativeWindow(), argv[6], error)
         : WriteWindowPng(static_cast<FWX11WindowSystem&>(FWGetWindowSystem()), view->GetNativeWindow(), argv[6], error);
  if (!written) std::fprintf(stderr, "viewrun: %s\n", error.c_str());

  delete view;
  app->SetCurrentDocument(nullptr);
  app->RemoveDocument(document);
  delete document;
  LiveEngines_Clear();
  FWDeleteApp();
  UserFeedback::Install(nullptr);
  FWSetWindowSystem(nullptr);
  if (resources) CloseResourceFile(resources);
  return written ? 0 : 1;
}
