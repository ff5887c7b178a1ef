/*
 * Runs complete renders inside a scratch folder and reads back the bytes they wrote. WriterTest
 * prepares the process-wide settings a render depends on, Local renders the camera and hands the
 * control file to DecodeControlFile, and that follows the offsets in the file's header to fill a
 * DecodedControlFile. Meanwhile FeedbackDouble records what the user would have been shown, and a
 * hook collects failure sentences in failures. Because those settings outlive a test, TearDown has
 * to undo them.
 */
#pragma once
// Whole renders through the render driver: a scene with a camera, the
// program's folders and the user's data folder in the scratch folder, the
// project timing, and the written control files decoded (header, commands up
// to 'QUIT', file-name table, frame index).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/farm_job_files.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/render_driver.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/user_hooks.h"
#include "record_test_support.h"

namespace handoff_test {

// A control file as the renderer meets it.
struct DecodedControlFile {
  std::vector<std::uint8_t> bytes;
  // The header, 14 words of 4 bytes. The decoder uses word 5 as the offset of the file-name table,
  // word 10 as the offset of the commands and word 12 as the byte length of the frame index.
  std::uint32_t words[14] = {};
  std::vector<CommandRecord> commands;
  struct Entry {
    std::uint32_t usage = 0;
    std::string path;  // the components joined with "/"
  };
  std::vector<Entry> table;
  std::size_t frameIndexEntries = 0;

  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    for (const auto& c : commands) codes.push_back(c.code);
    return codes;
  }
  // The pointers lead into this object's commands, so keep the decoded file in a variable while
  // using them; calling this on a temporary leaves them dangling.
  std::vector<const CommandRecord*> Of(const std::string& code) const {
    std::vector<const CommandRecord*> out;
    for (const auto& c : commands)
      if (c.code == code) out.push_back(&c);
    return out;
  }
  // The path of a table entry.
  std::string Path(std::int32_t index) const {
    // A negative or too large index gives a readable marker, so a wrong index shows up as a failed
    // comparison and not as a read out of bounds.
    return index >= 0 && std::size_t(index) < table.size() ? table[std::size_t(index)].path : "<none>";
  }
};

inline DecodedControlFile DecodeControlFile(const std::string& path, bool realLayers = false) {
  DecodedControlFile f;
  f.bytes = ReadFile(path);
  // 56 bytes is the full header of 14 words. A shorter file records a test failure and comes back
  // with no commands or table entries, since the offsets could not be read.
  if (f.bytes.size() < 56) {
    ADD_FAILURE() << path << " is not a control file";
    return f;
  }
  for (int i = 0; i < 14; ++i) f.words[i] = Word(f.bytes, 4 * std::size_t(i));
  f.commands = ControlStreamReader(f.bytes, f.words[10], realLayers).ReadAll();
  ByteReader table(f.bytes, f.words[5]);
  // The table opens with the word 1002 and the entry count, 8 bytes together, followed by one
  // offset word per entry.
  EXPECT_EQ(table.Word(), 1002u);
  const std::uint32_t n = table.Word();
  for (std::uint32_t i = 0; i < n; ++i) {
    // Entry offsets count from the start of the table, not of the file. For entry 2 the offset
    // word lies at table + 8 + 8, and its value is added to the table's start again.
    ByteReader entry(f.bytes, f.words[5] + Word(f.bytes, f.words[5] + 8 + 4 * i));
    entry.Skip(4);
    DecodedControlFile::Entry e;
    e.usage = entry.Word();
    // Steps over 15 bytes the tests do not look at, to reach the number of path components.
    entry.Skip(4 + 4 + 7);
    const std::uint32_t k = entry.Word();
    for (std::uint32_t c = 0; c < k; ++c) {
      // Each component is a short length followed by that many bytes, with no terminator.
      const std::vector<std::uint8_t> text = entry.Bytes(entry.Short());
      if (c > 0) e.path += "/";
      e.path += std::string(text.begin(), text.end());
    }
    f.table.push_back(e);
  }
  // A frame index entry takes 12 bytes, so a length of 36 gives 3 entries.
  f.frameIndexEntries = f.words[12] / 12;
  return f;
}

// Alerts and progress; the questions answer as set.
class FeedbackDouble : public UserFeedbackServices {
 public:
  // Kept as the kind's number, a space and the text, so one string comparison checks both.
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    alerts.push_back(std::to_string(kind) + " " + text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString& text) override {
    questions.push_back(text.CString());
    return threeWay;
  }
  bool AskYesNo(const FWString& text) override {
    questions.push_back(text.CString());
    return yes;
  }
  // Pushes and pops share one list, which lets a test check their order and balance.
  void StatusStackPush(const FWString& text) override { status.push_back(text.CString()); }
  void User_PopStatus() override { status.push_back("pop"); }
  // Joined as first text, second text and maximum with slashes; the other two numbers are dropped.
  void User_PushProgressPhase(const FWString& a, const FWString& b, std::int32_t, std::int32_t maximum,
                              std::int32_t) override {
    phases.push_back(std::string(a.CString()) + "/" + b.CString() + "/" + std::to_string(maximum));
  }
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}
  std::vector<std::string> alerts, questions, status, phases;
  ThreeWayAnswer threeWay = kAnswerFirst;
  bool yes = false;
};

class WriterTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    const char* data = std::getenv("XDG_DATA_HOME");
    // An unset variable and an empty one are both saved as an empty string, and TearDown unsets
    // the variable in either case.
    savedData_ = data ? data : "";
    ::setenv("XDG_DATA_HOME", (Scratch() + "data").c_str(), 1);
    RegisterRenderFileKinds();  // first: it starts the file services afresh
    Atlas::FS_RegisterFolder(kFolderHandOffTemp, Loc(Scratch() + "temp"));
    std::filesystem::create_directories(Scratch() + "snapshots");
    Atlas::FS_RegisterFolder(1003, Loc(Scratch() + "snapshots"));
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("PNGf"), "png", 0);
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TWDI"), "img", 0);
    std::filesystem::create_directories(Scratch() + "out");
    project.file = Loc(Scratch() + "Shot.prj");
    std::ofstream(Scratch() + "Shot.prj") << "project";
    UserFeedback::Install(&feedback);
    camera_ = Make(kKindCamera);
    Scalar(camera_, 2000, 35);
    // The reset comes before SetRange, which changes only the range fields and leaves the rest of
    // the timing at its defaults.
    Time_ResetDefaults();
    SetRange(1, 3);
    ImageOutputSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.name = "Shot.img";
    spec.outputFolder = Loc(Scratch() + "out");
    // Clears the single glow bit and keeps the other default output flags.
    spec.outputFlags &= ~(1u << kOutputGlow);
    SetDefaultImageOutputSpec(spec);
    ProjectLayerSets().Reset();
    UserHooks hooks;
    // The hook captures this fixture, so TearDown must put the saved hooks back before the fixture
    // is gone.
    hooks.presentFailure = [this](const FWString& sentence) { failures.push_back(sentence.CString()); };
    savedHooks_ = User_SetHooks(hooks);
  }
  void TearDown() override {
    User_SetHooks(savedHooks_);
    UserFeedback::Install(nullptr);
    Jf_SetClock(nullptr);
    ReleaseRenderFileKinds();
    SetDefaultImageOutputSpec(ImageOutputSpec{});
    ProjectLayerSets().Reset();
    Time_ResetDefaults();
    if (savedData_.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", savedData_.c_str(), 1);
    RecordTest::TearDown();
  }

  // Writes straight into the global project timing; the set-up's range of 1 to 3 stays unless a
  // test calls this again.
  static void SetRange(std::int32_t first, std::int32_t last) {
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = first;
    gProjectTime.rangeLast = last;
  }
  // Reads, changes and stores the default spec, so the size, name and folder from SetUp survive a
  // test's change to one field.
  static void ChangeDefault(const std::function<void(ImageOutputSpec&)>& change) {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    change(spec);
    SetDefaultImageOutputSpec(spec);
  }
  void Stereo(std::int32_t mode) {
    cameras.stereo.insert(camera_);
    cameras.stereoMode[camera_] = mode;
  }

  std::string ControlPath() const { return Scratch() + "Radeda.ccn"; }
  bool RenderLocal() { return RenderToRenderer(camera_, Loc(ControlPath()), kRenderLocal); }
  // A failed render is reported with the first failure sentence, but decoding still goes ahead, so
  // a second failure about the file may follow.
  DecodedControlFile Local(bool realLayers = false) {
    EXPECT_TRUE(RenderLocal()) << (failures.empty() ? "" : failures.front());
    return DecodeControlFile(ControlPath(), realLayers);
  }
  // Returns the result without an expectation, so tests can also check renders that should be
  // refused.
  bool RenderFarm(const std::string& name) {
    return RenderToRenderer(camera_, Loc(ControlPath()), kRenderFarm, FWDynamicString(name.c_str()));
  }
  std::string JobsRoot() const { return Scratch() + "data/Orvane/Kestrova Jobs/"; }
  // A missing jobs folder gives an empty list. Directory iteration has no set order, so the names
  // are sorted before tests compare them.
  std::vector<std::string> JobFolders() const {
    std::vector<std::string> names;
    if (std::filesystem::exists(JobsRoot()))
      for (const auto& e : std::filesystem::directory_iterator(JobsRoot())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Takes calendar numbers as people write them: year 2024 and month 3 become 124 and 2 in the tm
  // fields.
  static std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out daylight saving for that date; 0 would put summer times an hour off
    // where it applies.
    t.tm_isdst = -1;
    return std::mktime(&t);
  }

  FeedbackDouble feedback;
  std::vector<std::string> failures;
  Element* camera_ = nullptr;

 private:
  std::string savedData_;
  UserHooks savedHooks_;
};

}  // namespace handoff_test
