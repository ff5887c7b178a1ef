#pragma once
// A headless program for the host-API tests: window system with a virtual
// clock, application, the program's resource file, the file-type and
// folder registries, a scratch folder as the plug-in's home with the
// probe's resource file in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/headless/headless_window_system.h"
#include "plugins/abi/host_api.h"

class FWApp;

namespace host_api_test {

namespace fs = std::filesystem;

inline fs::path ModuleDir() { return fs::path(PLUGIN_MODULE_DIR); }

class HostApiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The window system the test runs on.
  virtual std::unique_ptr<FWHeadlessWindowSystem> NewWindowSystem() {
    return std::make_unique<FWHeadlessWindowSystem>();
  }

  // The probe's resource file opened through the API (from the home folder).
  TW_ResourceFileRef OpenProbeResources();
  // A file reference for a path of the scratch folder.
  TW_FileRef ScratchFile(const std::string& name, std::uint32_t type = 0, const char* extension = "");
  TW_DirectoryRef DirectoryFor(const fs::path& folder);
  // Runs the event loop's work until nothing is queued.
  void Pump();

  FWHeadlessWindowSystem* ws = nullptr;
  FWApp* app = nullptr;
  fs::path dir_;
  int programResources_ = 0;
};

// The text a copy-out getter gives with a buffer of the size.
template <class F>
std::string CopyOut(F&& getter, std::int32_t size = 256) {
  std::string buffer(std::size_t(size > 0 ? size : 1), '\x7F');
  std::int32_t length = size;
  getter(buffer.data(), &length);
  return std::string(buffer.c_str());
}

}  // namespace host_api_test
