/*
 * Gives plug-in host tests a closed world: recording doubles for feedback, cursor and cancel key,
 * a folder per test, and one element named "Box". SetUp installs these before a plug-in is loaded;
 * a test then calls Probe, which copies the probe module, loads it and links an instance whose
 * data is the script. The probe writes to the file named by PROBE_LOG and TakeLog reads it back.
 * TearDown frees instances before libraries and resets the process-wide switches, so tests do not
 * depend on their order.
 */
#pragma once
// Doubles of the shell's services and a fixture that loads the test plug-ins
// built by the kit (the probe and the libraries that must not load).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/element.h"
#include "animator/scene/element_name.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/cancel_key_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/counted_alloc.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"

namespace plugin_test {

namespace fs = std::filesystem;

struct Alert {
  std::int16_t kind;
  std::string text;
};

// Records what the host shows instead of showing it. Questions are answered at once with cancel or
// no, so a test does not wait for a user.
class FeedbackDouble : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    alerts.push_back({kind, text.CString()});
    // Called after the alert is recorded, as if the user acted while it is on screen. The hook may
    // cause further calls, even another alert.
    if (onAlert) onAlert();
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString& text) override { status.push_back(text.CString()); }
  void User_PopStatus() override { ++statusPops; }
  void User_PushProgressPhase(const FWString& first, const FWString& second, std::int32_t minimum,
                              std::int32_t maximum, std::int32_t) override {
    // One string per phase, such as "first|second|0|100"; the last argument is not kept.
    phases.push_back(std::string(first.CString()) + "|" + second.CString() + "|" + std::to_string(minimum) + "|" +
                     std::to_string(maximum));
  }
  void User_SetProgress(std::int32_t value) override { progress.push_back(value); }
  void User_PopProgressPhase() override { ++phasePops; }

  std::vector<Alert> alerts;
  std::function<void()> onAlert;
  std::vector<std::string> status;
  std::vector<std::string> phases;
  std::vector<std::int32_t> progress;
  // Pops are counted apart from the pushes, so a test can hold them against status.size() and
  // phases.size().
  int statusPops = 0;
  int phasePops = 0;
};

// One object serves two interfaces and is therefore installed twice in SetUp. A test sets cancel
// to act as if the key were held down.
class CursorDouble : public BusyCursorServices, public CancelKeyServices {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override { ++animations; }
  void User_PopCursor() override {}
  void User_CheckCancel() override {}
  bool User_IsCancelKeyDown() override { return cancel; }
  int animations = 0;
  bool cancel = false;
};

inline fs::path ModuleDir() { return fs::path(PLUGIN_MODULE_DIR); }

// The alert text with its carriage returns shown as " | ".
inline std::string Lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Alert lines are separated by '\r' alone: "a\rb" becomes "a | b".
    if (c == '\r')
      out += " | ";
    else
      out += c;
  }
  return out;
}

class PlugInHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(resources_, 0);
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TWPM"), "plm", Atlas::MakeFourCC("TWAM"));
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TWPF"), "plf", Atlas::MakeFourCC("TWAM"));
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("shlb"), "so", Atlas::MakeFourCC("TWAM"));
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("RSRC"), "rsc", Atlas::MakeFourCC("TWAM"));
    // The services are handed pointers to members of this fixture, so TearDown must take them out
    // before the fixture is destroyed.
    UserFeedback::Install(&feedback_);
    BusyCursor::Install(&cursor_);
    CancelKey::Install(&cursor_);
    // Process id and test name keep parallel runs apart. The name of a parameterised test contains
    // a slash, which makes a further folder level; create_directories makes both.
    dir_ = fs::temp_directory_path() /
           ("plugin-host-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    log_ = dir_ / "probe.log";
    ::setenv("PROBE_LOG", log_.c_str(), 1);
    // Expected alert texts quote this name.
    Element_InitFull(&box_, kKindGroup);
    CountedName_FromString(FWStr<31>("Box"), box_.name);
  }

  void TearDown() override {
    // Instances go before libraries because freeing one can still call into its plug-in, which
    // gets 'FINI'. The feedback double stays installed until that is over.
    PlugInFreeAll();
    PlugInUnloadAll();
    PlugInFreeAllMemoryBlocks();
    // These settings belong to the process, not to the fixture; left changed, they would carry
    // over into the next test.
    PlugInSetReportSwitch(1);
    PlugInSetBlockResizer(nullptr);
    PlugInLastMemoryRequest() = PlugInMemoryRequest{};
    UserFeedback::Install(nullptr);
    BusyCursor::Install(nullptr);
    CancelKey::Install(nullptr);
    CloseResourceFile(resources_);
    Atlas::FS_ClearFileTypes();
    ::unsetenv("PROBE_LOG");
    fs::remove_all(dir_);
  }

  // A copy of a test module under a name of our choosing; with its ".rsc"
  // when it has one and it is wanted.
  fs::path Install(const std::string& module, const std::string& as, bool withResources = false,
                   const fs::path& folder = {}) {
    // The name may hold a subfolder, as in "inner/probe.plm", so the parent folder is created
    // below.
    const fs::path target = (folder.empty() ? dir_ : folder) / as;
    fs::create_directories(target.parent_path());
    // Never written over in place: the library may be mapped already.
    fs::remove(target);
    fs::copy_file(ModuleDir() / module, target);
    if (withResources) {
      fs::path rsc = target;
      // The resource file shares the stem: "a.plm" has "a.rsc" beside it.
      rsc.replace_extension(".rsc");
      fs::path source = ModuleDir() / module;
      source.replace_extension(".rsc");
      fs::copy_file(source, rsc, fs::copy_options::overwrite_existing);
    }
    return target;
  }

  // A linked probe instance on the box whose script is the given text.
  PlugInInstance* Probe(const std::string& script, std::uint32_t kind = kPlugInKindModel,
                        HostCallbackProc callback = PlugInHostCallbackModel, const std::string& name = "probe.plm") {
    // Flares use the same module, copied under a name with their own extension.
    const fs::path file = Install("probe.plm", name);
    const Atlas::FS_Locator location(file.c_str());
    const std::int32_t library = PlugInLibraryFor(kind, location);
    // Not an ASSERT, since those need a function that returns nothing. On failure the instance is
    // still made, with library 0.
    EXPECT_NE(library, 0);
    // The script becomes the instance's data without a closing zero, so its size is the exact
    // number of characters.
    PlugInInstance* instance = PlugInInstanceNew(kind, location, library, callback, &box_,
                                                 kind == kPlugInKindFlare ? kPlugInCreatorFlare : kPlugInCreatorModel,
                                                 script.data(), std::int32_t(script.size()));
    PlugInListInsertAfter(nullptr, instance);
    return instance;
  }

  // The probe's log, one entry per line; emptied.
  std::vector<std::string> TakeLog() {
    // When nothing was logged the file does not exist: the stream fails to open, the loop does not
    // run and the result is empty.
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    fs::remove(log_);
    return lines;
  }

  // The first byte is the length and the characters follow without a closing zero; a length of 0
  // gives an empty string.
  static std::string CountedText(const std::uint8_t* counted) {
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
  }

  int resources_ = 0;
  FeedbackDouble feedback_;
  CursorDouble cursor_;
  fs::path dir_;
  fs::path log_;
  // Instances made by Probe point at this element, so it must outlive them; TearDown frees them
  // first.
  Element box_;
};

}  // namespace plugin_test
