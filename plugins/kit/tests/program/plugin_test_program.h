#pragma once
// What a test program that defines the host API itself gives the model
// plug-ins it loads: the program's resources, a headless window system,
// the registries their files use and a home folder of the test's own; the
// program's window system on the X11 test display for one test; and the
// output of a command such as pluginrun.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class TW_ModalDialog;
namespace x11_test {
class OnTestDisplay;
}

namespace plugin_test {

namespace fs = std::filesystem;

// Sets the program up before the first test and takes it down after the
// last; the home folder home() names is removed with its parent then.
class HostProgram : public ::testing::Environment {
 public:
  explicit HostProgram(const fs::path& (*home)()) : home_(home) {}
  void SetUp() override;
  void TearDown() override;

 private:
  const fs::path& (*home_)();
  int resources_ = 0;
};

// "<temporary folder>/<prefix>-<process id>/plugins", made and set as the
// plug-ins' home.
fs::path MakePlugInHome(const std::string& prefix);

// What the command prints on its standard output.
std::string CommandOutput(const std::string& command);

// The program's window system for one test: X11 on the display in place of
// the headless one, given back afterwards.  The main frame shows, as the
// program's does: the dialogs it owns paint only then.
// (The framework's test display switch, kept out of the header: Xlib's
// macros would rename the test library's names.)
class OnX11 {
 public:
  explicit OnX11(const char* display);
  ~OnX11();
  OnX11(const OnX11&) = delete;
  OnX11& operator=(const OnX11&) = delete;

 private:
  std::unique_ptr<x11_test::OnTestDisplay> display_;
};

// On X11: the number of pixels in the lower half of the dialog's face
// (inside the frame it draws around it) that differ from the first of
// them; 0 for a face never painted, and on another window system.
int PaintedPixels(TW_ModalDialog& dialog);
// The dialog's face as the display shows it, as a binary PPM file; false
// when it cannot be read or written.
bool SaveShownFace(TW_ModalDialog& dialog, const std::string& path);

}  // namespace plugin_test
