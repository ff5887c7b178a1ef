// Motion files as a user may really hand them over: cut anywhere, with
// counts no file could hold, or not a file at all by the time they are read.
// Each import ends whole or with one alert, with nothing half made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <regex>

#include "animator/interchange/motion/tests/motion_scene_test.h"

namespace {

using motion_test::Fixture;
using motion_test::ReadText;

class MotionHostileFiles : public motion_test::CameraSceneTest {
 protected:
  // The command's road: kind, scan, elements for a new scene, read.  True
  // when whole; otherwise an alert was shown and no element is left of a
  // failed scan.
  bool Import(const std::filesystem::path& path, std::int16_t* kind = nullptr) {
    ElementList_DeleteAll();
    feedback_.alerts.clear();
    MotionImportState state;
    Start(state, path.string());
    if (kind) *kind = state.kind;
    if (state.kind == 0) return false;
    const bool scanned = MotionImport_Scan(&state);
    Element* root = nullptr;
    const bool whole = scanned && MotionImport_CreateElements(state, 1.0, root) && MotionImport_Read(&state, root);
    if (!scanned) {
      EXPECT_TRUE(SceneElements().empty()) << path;
    }
    EXPECT_EQ(feedback_.alerts.size(), whole ? 0u : 1u) << path;
    MotionImport_Release(state);
    return whole;
  }
};

constexpr const char* kFixtures[] = {"walk.bvh", "two.bva", "arm.twa", "track.txt", "plate.txt"};

TEST_F(MotionHostileFiles, EveryFixtureCutAtAnyByte) {
  for (const char* name : kFixtures) {
    const std::string text = ReadText(Fixture(name));
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      Import(Scratch(name, text.substr(0, cut)));
    }
  }
}

// Each number of the fixture in turn made huge, negative or not a number.
TEST_F(MotionHostileFiles, EveryNumberMadeHostile) {
  const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  for (const char* name : kFixtures) {
    const std::string text = ReadText(Fixture(name));
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
      for (const char* hostile : {"2147483647", "-2147483648", "99999999999999999999", "-1", "0", "1e308", "nan"}) {
        std::string changed = text;
        changed.replace(std::size_t(it->position()), std::size_t(it->length()), hostile);
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(it->position()) + " " + hostile);
        Import(Scratch(name, changed));
      }
    }
  }
}

TEST_F(MotionHostileFiles, AFolderOrAMissingFile) {
  std::filesystem::create_directories(ScratchPath("folder.bvh"));
  std::int16_t kind = -1;
  EXPECT_FALSE(Import(ScratchPath("folder.bvh"), &kind));
  EXPECT_EQ(kind, 0);
  EXPECT_FALSE(Import(ScratchPath("missing.bvh"), &kind));
  EXPECT_EQ(kind, 0);
}

TEST_F(MotionHostileFiles, AFifoIsNotWaitedOn) {
  const auto path = ScratchPath("pipe.bvh");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  auto detect = std::async(std::launch::async, [&] { return MotionImport_DetectFormat(Atlas::FS_Locator(path.c_str())); });
  if (detect.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    const int writer = ::open(path.c_str(), O_WRONLY);  // lets the stuck open go
    ::close(writer);
    ADD_FAILURE() << "the import waits on a FIFO";
  }
  EXPECT_EQ(detect.get(), 0);
}

// Known by its words, then gone, a folder or a FIFO by the time the scan
// reads it: the scan says so and makes nothing.
TEST_F(MotionHostileFiles, TheFileChangesBetweenTheDialogAndTheRead) {
  const std::string text = ReadText(Fixture("walk.bvh"));
  const auto path = ScratchPath("changing.bvh");
  const std::function<void()> changes[] = {
      [&] { std::filesystem::remove(path); },
      [&] { std::filesystem::remove(path), std::filesystem::create_directory(path); },
      [&] { std::filesystem::remove(path), ::mkfifo(path.c_str(), 0600); },
  };
  for (const auto& change : changes) {
    std::filesystem::remove_all(path);
    std::ofstream(path, std::ios::binary) << text;
    ElementList_DeleteAll();
    feedback_.alerts.clear();
    MotionImportState state;
    Start(state, path.string());
    ASSERT_EQ(state.kind, kMotionBVH);
    change();
    auto scan = std::async(std::launch::async, [&] { return MotionImport_Scan(&state); });
    if (scan.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ::close(::open(path.c_str(), O_WRONLY));
      ADD_FAILURE() << "the scan waits on a FIFO";
    }
    EXPECT_FALSE(scan.get());
    EXPECT_EQ(feedback_.alerts.size(), 1u);
    EXPECT_TRUE(SceneElements().empty());
    MotionImport_Release(state);
  }
}

}  // namespace
