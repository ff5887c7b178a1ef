#pragma once
// The render commands' fixture: a saved project, a camera in the view, the
// suite's renderer as a stand-in script in the programs folder that records
// its working folder and arguments and signals through a pipe, so the tests
// wait for its start, not the clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animator/files/project_state.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/app_setup.h"
#include "framework/tests/file_dialog_double.h"
#include "writer_test_support.h"

namespace handoff_test {

class RenderCommandsTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(camera_));
    Views::Install(&views_);
    FileDialogs::Install(&dialogs_);
    std::filesystem::create_directories(Programs());
    Atlas::FS_RegisterFolder(kFolderPrograms, Loc(Programs()));
    std::filesystem::create_directories(RendererFolder());
    ::mkfifo(Signal().c_str(), 0600);
    PlaceStandIn(Programs() + "Radeda");
    Project_State().open = true;
    Project_State().locator = Loc(Scratch() + "Shot.prj");
    dialogs_.answer = Scratch() + "out/Frame";
    NetworkRendering() = NetworkRenderSettings{};
  }
  void TearDown() override {
    NetworkRendering() = NetworkRenderSettings{};
    Project_State() = ProjectState();
    FileDialogs::Install(nullptr);
    Views::Install(nullptr);
    WriterTest::TearDown();
  }

  std::string Programs() const { return Scratch() + "programs/"; }
  std::string RendererFolder() const { return Scratch() + "data/Radeda/"; }
  std::string Control() const { return RendererFolder() + "Radeda.ccn"; }
  std::string Signal() const { return Scratch() + "started.fifo"; }
  std::string Log() const { return Scratch() + "started.log"; }
  void PlaceStandIn(const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\necho \"$(basename \"$0\") $PWD $#\" >> '" << Log() << "'\necho x > '" << Signal()
                        << "'\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // Blocks until a stand-in has started; its log line.
  std::string AwaitStart() {
    std::ifstream signal(Signal());
    std::string x;
    std::getline(signal, x);
    std::ifstream log(Log());
    std::string line, last;
    int lines = 0;
    while (std::getline(log, line)) {
      last = line;
      ++lines;
    }
    EXPECT_EQ(lines, 1) << "one program started";
    return last;
  }
  static ImageOutputSpec Default() {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    return spec;
  }

  ::testing::NiceMock<scene_test::MockViews> views_;
  ScriptedDialogs dialogs_;
};

}  // namespace handoff_test
