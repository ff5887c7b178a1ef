#pragma once
// The X11 window system on the test script's Xvfb for the OpenGL tests;
// they skip without SUITE_TEST_DISPLAY.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <memory>

#include "base/files/resource_file.h"
#include "framework/platform.h"
#include "framework/window_system.h"
#include "framework/x11/x11_window_system.h"

// Keeps Mesa's driver loaded to the end of the process, so that the leak
// checker can name it (its own allocations are suppressed by module).
inline void PinGLDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

class GLDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("SUITE_TEST_DISPLAY");
    if (!display) GTEST_SKIP() << "no test display (SUITE_TEST_DISPLAY)";
    // Xvfb resets when its last client leaves (the test before this one);
    // a connection made during the reset is refused, so try again briefly.
    std::unique_ptr<FWX11WindowSystem> system;
    for (int attempt = 0; !system; ++attempt) {
      try {
        system = std::make_unique<FWX11WindowSystem>(display);
      } catch (const FWX11Error&) {
        if (attempt == 100) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    FWSetWindowSystem(std::move(system));
    if (withResources_) resources_ = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/trid_gl_tests.rsrc");
  }
  void TearDown() override {
    PinGLDrivers();
    if (resources_ > 0) CloseResourceFile(resources_);
    if (FWHasWindowSystem()) FWSetWindowSystem(nullptr);
  }
  int resources_ = 0;
  bool withResources_ = true;
};
