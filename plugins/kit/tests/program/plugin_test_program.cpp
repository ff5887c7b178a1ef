/*
 * Builds and clears the process-wide state the tests run in, and gives them helpers to run
 * commands and look at a dialog's pixels. The pixel helpers read through the current window
 * system, so they find something only while that is the X11 one.
 */
#include "plugins/kit/tests/program/plugin_test_program.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "animator/plugin_host/api/plugin_home.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#include "framework/x11/x11_window_system.h"
// Xlib's macros last: they would rename the test library's names.
#include "framework/tests/x11/x11_test_display.h"

namespace plugin_test {

void HostProgram::SetUp() {
  // The resource file stands beside the executable under its full name plus ".rsrc"; the link
  // finds it from any working directory.
  resources_ = OpenResourceFileByName(fs::read_symlink("/proc/self/exe").string() + ".rsrc");
  ASSERT_NE(resources_, 0);
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
  new FWApp;
  Atlas::FS_CreateFileTypeRegistry();
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();
  // Called for its effect, the path being dropped. TearDown calls it again to find what to delete,
  // so it must keep naming the same folder.
  home_();
}

void HostProgram::TearDown() {
  PluginHostSetHomeDirectory(Atlas::FS_Locator());
  // The application goes before the window system it was created under.
  FWDeleteApp();
  FWSetWindowSystem(nullptr);
  Atlas::FS_ClearFileTypes();
  Atlas::FS_ClearFolderRegistry();
  CloseResourceFile(resources_);
  // Taking the error code keeps a failed removal from throwing.
  std::error_code ignored;
  fs::remove_all(home_().parent_path(), ignored);
}

fs::path MakePlugInHome(const std::string& prefix) {
  // Prefix "kit" in process 42 gives "kit-42/plugins", so test processes running at once do not
  // share a home.
  const fs::path p = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid())) / "plugins";
  fs::create_directories(p);
  PluginHostSetHomeDirectory(Atlas::FS_Locator(p.c_str()));
  return p;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  // Closes the pipe on return; the command's exit status is dropped, and a pipe that fails to open
  // reads as empty output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

OnX11::OnX11(const char* display) : display_(std::make_unique<x11_test::OnTestDisplay>(display)) {}

// Defined here because the header only declares the display type, and deleting it needs the whole
// type.
OnX11::~OnX11() = default;

namespace {

std::vector<std::uint32_t> Shown(TW_ModalDialog& dialog, const FWPixelRect& area) {
  auto* x11 = dynamic_cast<FWX11WindowSystem*>(&FWGetWindowSystem());
  return x11 ? x11_test::ShownPixels(*x11, dialog.GetNativeWindow(), area) : std::vector<std::uint32_t>{};
}

}  // namespace

int PaintedPixels(TW_ModalDialog& dialog) {
  const FWRect face = dialog.GetContentRect();
  // A face of 0 0 200 100 gives the area 12 50 188 88.
  const FWPixelRect lower{face.left + 12, (face.top + face.bottom) / 2, face.right - 12, face.bottom - 12};
  const std::vector<std::uint32_t> pixels = Shown(dialog, lower);
  int painted = 0;
  for (std::uint32_t pixel : pixels) painted += pixel != pixels.front();
  return painted;
}

bool SaveShownFace(TW_ModalDialog& dialog, const std::string& path) {
  const FWRect face = dialog.GetContentRect();
  const FWPixelRect whole{face.left, face.top, face.right, face.bottom};
  const std::vector<std::uint32_t> pixels = Shown(dialog, whole);
  // A partial read would not match the size the header announces.
  if (pixels.empty() || pixels.size() != std::size_t(whole.Width()) * std::size_t(whole.Height())) return false;
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << whole.Width() << " " << whole.Height() << "\n255\n";
  // Red, green and blue from the low 24 bits: 0xFF8000 is written as FF 80 00.
  for (std::uint32_t p : pixels) out << char(p >> 16) << char(p >> 8) << char(p);
  // Flushed first, so that a late write error still turns the answer false.
  return bool(out.flush());
}

}  // namespace plugin_test
