// The controls gallery: a window with every control of the framework's
// layouts, read from the program's resource file.  Every control notice is
// logged as "notice <item id> <value>" (an edit text's value is its text, an
// outline's its notice kind and the text of the row it names).
// Control+C and Control+V copy and paste in the focused edit text, as an
// Edit menu does.  On X11 it prints "window <X id>
// <origin h> <origin v>" once painted, "tab <item id> <index> <h> <v>" for
// the centre of every tab (content units) and "shown", then runs until
// Escape or until the program that started it has gone; with --png FILE it
// draws the gallery headless into the file and ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/color_button.h"
#include "framework/controls/color_picker.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/controls/tab_control.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/idle.h"
#include "framework/tests/gallery/gallery_builder.h"
#include "framework/window.h"
#include "framework/x11/x11_window_system.h"

namespace {

class Program : public FWApp {
 public:
  void OpenFile(const std::string&) override {}
};

// The value a notice reports: a check box's state, a tab control's tab, a
// button's pressed state, a colour button's colour, a popup's entry; 0 for
// the rest.
long ValueOf(FWView* view) {
  if (auto* color = dynamic_cast<ColorButton*>(view)) return long(color->GetColor());
  if (auto* box = dynamic_cast<CheckBox*>(view)) return box->GetValue() ? 1 : 0;
  if (auto* tabs = dynamic_cast<TabControl*>(view)) return tabs->GetCurrentBranch();
  if (auto* button = dynamic_cast<PushButton*>(view)) return button->IsPressed() ? 1 : 0;
  if (auto* popup = dynamic_cast<Popup*>(view)) return popup->GetSelectedItem();
  return 0;
}

class GalleryWindow : public FWWindow {
 public:
  explicit GalleryWindow(bool x11) : FWWindow(0), x11_(x11) {}
  bool DoControl(FWEventHandler* control) override {
    if (auto* outline = dynamic_cast<FWOutlineView*>(control)) {
      // An outline's notice: its kind and the text of its row, when it names one.
      FWViewableNode* node = outline->GetNotificationNode();
      std::printf("notice %d %d %s\n", int(outline->GetItemId()), int(outline->GetNotificationKind()),
                  node ? node->GetText().CString() : "");
      std::fflush(stdout);
    } else if (auto* edit = dynamic_cast<EditText*>(control)) {
      std::printf("notice %d %s\n", int(edit->GetItemId()), edit->TextBytes().c_str());
      std::fflush(stdout);
    } else if (auto* view = dynamic_cast<FWView*>(control)) {
      std::printf("notice %d %ld\n", int(view->GetItemId()), ValueOf(view));
      std::fflush(stdout);
    }
    return true;
  }
  bool DoKeyDown(FWEvent* event) override {
    if (event->GetKeyChar() == 27) FWGetEventDispatcher()->Quit();
    if (event->IsControlDown() && event->GetKeyCode() == 'C') FWFocusedEditTextCopy(this);
    if (event->IsControlDown() && event->GetKeyCode() == 'V') FWFocusedEditTextPaste(this);
    return true;
  }
  void Draw(FWEvent* event, FWDrawContext* context) override {
    FWWindow::Draw(event, context);
    if (announced_ || !x11_) return;
    announced_ = true;
    const auto& x11 = static_cast<FWX11WindowSystem&>(FWGetWindowSystem());
    std::printf("window %lu %d %d\n", x11.XWindowOf(GetNativeWindow()), int(GetOriginH()), int(GetOriginV()));
    // Where the tabs are, in content units, for whoever clicks them.
    PreorderTraversal<FWView> walk(ViewMngr().GetViewTree());
    for (FWView* v = walk.First(); v; v = walk.Next())
      if (auto* tabs = dynamic_cast<TabControl*>(v))
        for (std::int32_t i = 0; i < tabs->GetTabCount(); ++i) {
          const FWPoint centre = tabs->LocalToWindow(tabs->GetTab(i).rect.Center());
          std::printf("tab %d %d %d %d\n", int(tabs->GetItemId()), int(i), int(centre.h), int(centre.v));
        }
    std::printf("shown\n");
    std::fflush(stdout);
  }

 private:
  bool x11_;
  bool announced_ = false;
};

// Ends the program once the one that started it has gone (a test that
// died leaves no gallery behind), however long that one takes.
struct Guard : FWIdleTimer {
  pid_t parent = getppid();
  void Fire() override {
    if (getppid() != parent) FWGetEventDispatcher()->Quit();
  }
};

int Run(const char* png) {
  const std::string resources = std::filesystem::read_symlink("/proc/self/exe").string() + ".rsrc";
  const int file = OpenResourceFileByName(resources);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", resources.c_str());
    return 2;
  }
  new Program;  // the application object; FWDeleteApp lets go of it
  // As a framework program's start installs it: the gradient control's
  // clicks reach the picker through its slot.
  FWInstallColorPicker();
  FWWindowSystem& ws = FWGetWindowSystem();
  ws.ShowWindow(ws.MainWindow(), true);
  auto* window = new GalleryWindow(png == nullptr);
  if (!window->CreateInRect(nullptr, FWRect(0, 0, 640, 480)) || !BuildGallery(window)) {
    std::fprintf(stderr, "the gallery layout is missing\n");
    return 2;
  }
  // No view has the focus: the first Tab gives it to the first edit text.
  window->ViewMngr().SetFocusView(nullptr);
  window->MoveTo(10, 20);
  window->SetSize(640, 480);
  window->Select();
  int result = 0;
  if (png) {
    {
      FWDrawContext context(window);
      window->ViewMngr().Draw(&context);
    }
    std::string error;
    auto& headless = static_cast<FWHeadlessWindowSystem&>(ws);
    if (!headless.WriteSurfacePng(window->GetNativeWindow(), png, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      result = 1;
    }
  } else {
    Guard guard;
    FWIdleTimer::Start(&guard, 500);
    FWGetEventManager()->RunEventLoop();
    FWIdleTimer::Stop(&guard);
  }
  FWDeleteApp();
  CloseResourceFile(file);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const char* png = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) png = argv[++i];
    else {
      std::fprintf(stderr, "usage: controls-gallery [--png FILE]\n");
      return 2;
    }
  }
  if (png) {
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
  } else {
    try {
      FWSetWindowSystem(std::make_unique<FWX11WindowSystem>());
    } catch (const FWX11Error& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
  }
  const int result = Run(png);
  FWSetWindowSystem(nullptr);
  return result;
}
