#pragma once
// Runs the front end as a program, headless, with HOME and XDG_* in a
// scratch folder of the test; the test plays the render slave through the
// shared block, whose port (and so key) is the test's own.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "farm/slave_block/camera_block.h"

// Output of a tool with its arguments, or empty when it is not installed.
std::string ToolOutput(const std::string& tool, const std::string& arguments);

class RadedaRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The renderer folder ("Radeda.ccn" lies here) and a job folder in it.
  const std::string& RendererFolder() const { return renderer_; }
  std::string JobFolder() const { return renderer_ + "job/"; }
  std::string ControlFile() const { return renderer_ + "Radeda.ccn"; }
  // Writes a job of the job writer's kind as "Radeda.ccn", with the kind's
  // further arguments.
  void WriteJob(const std::string& kind, const std::vector<std::string>& arguments = {});

  struct Run {
    int status = -1;     // exit status, -1 when it did not end by itself
    bool signalled = false;
    std::string errors;  // standard error
  };
  // Installs the program and its library in a folder of the test, with
  // `process` as its Rezaro_64 (null: none), and chooses rendering through
  // the renderer process in the settings.
  void InstallWithProcess(const char* process);
  std::string ProgramFolder() const { return scratch_ + "bin/"; }
  // The shared objects of a link of the program `radeda` that are left.
  std::vector<std::string> LinkLeftovers(pid_t radeda) const;

  // The 32-bit bridge processes whose parent is `parent`.
  static std::vector<pid_t> BridgesOf(pid_t parent);

  // The renderer's own errors: their texts on standard error, the control
  // file kept, and their numbers in the slave block.
  void ExpectRendererErrorsReported();

  pid_t Start(const std::vector<std::string>& args = {});
  // Waits up to `seconds` for the program; kills it after that.
  Run Wait(pid_t pid, double seconds = 60);
  Run RunToEnd(const std::vector<std::string>& args = {}, double seconds = 60) { return Wait(Start(args), seconds); }
  // True once `done` holds, polled every 20 ms up to `seconds`.
  static bool WaitFor(const std::function<bool()>& done, double seconds);

  static std::string Counted(const char* text);
  static bool Exists(const std::string& path);
  static std::string ReadFile(const std::string& path);

  Rs_CameraBlock block_;
  std::string program_ = RADEDA_PATH;
  std::string scratch_;
  std::string renderer_;
};
