// Control files from the hand-off's writers, read back by the renderer's own
// file layer and run by the renderer process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/effect_settings.h"
#include "animator/scene/project_time_ops.h"
#include "handoff_test_support.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child runs
// with the test's own environment.
extern char** environ;

namespace {

using namespace handoff_test;

// Runs the renderer's file layer inside the test process: a test writes a control file with the
// hand-off's writers, Load reads its table and Resolve asks for single entries.
class RendererRoundTripTest : public HandOffTest {
 protected:
  // The base class comes first because Scratch() is used below. The renderer's layers then start
  // in the order errors, memory, files, and the default path is set last. Only the folder of that
  // path is created, not the file it names.
  void SetUp() override {
    HandOffTest::SetUp();
    UEInitialize();
    InitMemory(64u << 20);
    UFInitialize();
    std::filesystem::create_directories(Scratch() + "home");
    UFSetDefaultPath((Scratch() + "home/Rezaro_64").c_str());
  }
  void TearDown() override {
    UFReleaseFile(control_);
    PurgeMemoryBlocks(nullptr);
    HandOffTest::TearDown();
  }

  // Loads the file's table as the renderer does.
  void Load(const std::string& path) {
    // The record stays in control_ for the later Resolve calls and is released in TearDown. A
    // failed assertion below leaves only Load, not the test that called it.
    UFGetPathFile(path.c_str(), &control_);
    ASSERT_TRUE(UFSetupControlFile(control_)) << UEAborted();
  }
  std::string Resolve(std::int32_t index) {
    UFFileRec* file = nullptr;
    const bool found = UFGetReference(control_, index, &file);
    std::string path = found && file ? file->path : "<none>";
    UFReleaseFile(file);
    return path;
  }

  UFFileRec* control_ = nullptr;
};

TEST_F(RendererRoundTripTest, EveryRegisteredPathComesBackAsItWasRegistered) {
  const std::string data = Scratch() + "data/";
  std::filesystem::create_directories(data + "sub folder");
  // Only the lower-case name exists on disk; the case spelled "Wood.img" must still come back in
  // its own spelling.
  std::ofstream(data + "wood.img") << "12345";
  const struct Case {
    std::string path;
    std::uint32_t usage;
    std::string expected;
  } cases[] = {
      {data + "wood.img", kUsageInput, data + "wood.img"},
      {data + "sub folder", kUsageFolder, data + "sub folder/"},
      {data + "Wood.img", kUsageInput, data + "Wood.img"},  // components compare exactly
      {"/", kUsageFolder, "/"},
      {data + "missing ä.img", kUsageOutput, data + "missing ä.img"},
      {data + "wood.img", kUsagePlugInOwned, data + "wood.img"},
      {data + "wood.img", kUsageShaderData, data + "wood.img"},
  };
  std::vector<std::int32_t> indices;
  ImageOutputSpec spec;
  const auto bytes = WriteControlFile(Scratch() + "job.ccn", spec, [&](Atlas::Strm_Stream& s) {
    for (const Case& c : cases) indices.push_back(WriteFileIndex(s, Loc(c.path), c.usage));
  });
  // Each index equals the position of its case, so no two were merged, although wood.img is
  // registered three times under different usages.
  for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], std::int32_t(i));
  Load(Scratch() + "job.ccn");
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Resolve(std::int32_t(i)), cases[i].expected) << i;
  EXPECT_FALSE(UEAborted());
}

TEST_F(RendererRoundTripTest, EntriesChainAndCarryTheFilesFacts) {
  const std::string data = Scratch() + "data/";
  std::filesystem::create_directories(data);
  std::ofstream(data + "wood.img") << "12345";
  const auto wood = Loc(data + "wood.img", Atlas::MakeFourCC("TWDI"));
  ImageOutputSpec spec;
  const auto bytes = WriteControlFile(Scratch() + "job.ccn", spec, [&](Atlas::Strm_Stream& s) {
    EXPECT_EQ(WriteFileIndex(s, wood, kUsageInput), 0);
    EXPECT_EQ(WriteFileIndex(s, wood, kUsageTemporary), 1) << "one path, two usages: two entries";
    EXPECT_EQ(WriteFileIndex(s, Loc(data + "wood.img"), kUsageInput), 0) << "the kind word plays no part";
    EXPECT_EQ(WriteFileIndex(s, Loc(data), kUsageFolder), 2);
    EXPECT_EQ(WriteFileIndex(s, Loc(data + "gone.img", Atlas::MakeFourCC("PNGf")), kUsageInput), 3);
  });
  // The word at byte 20 of the file is the table's offset. In the table the entry count is at 4
  // and the entry offsets start at 8; they count from the start of the table, not of the file.
  const std::uint32_t table = Word(bytes, 20);
  ASSERT_EQ(Word(bytes, table + 4), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::uint32_t entry = table + Word(bytes, table + 8 + 4 * i);
    // An entry begins with the offset of the next one, again counted from the table, and 0 ends
    // the chain.
    const std::uint32_t next = Word(bytes, entry);
    if (i < 3) EXPECT_EQ(next, Word(bytes, table + 8 + 4 * (i + 1))) << i;
    else EXPECT_EQ(next, 0u);
  }
  auto entry = [&](std::uint32_t i) { return table + Word(bytes, table + 8 + 4 * i); };
  // An existing file: size, type and a stamp of this year or later.
  EXPECT_EQ(Word(bytes, entry(0) + 4), 0u);
  // The size is that of the text "12345" written above.
  EXPECT_EQ(Word(bytes, entry(0) + 8), 5u);
  EXPECT_EQ(Word(bytes, entry(0) + 12), Atlas::MakeFourCC("TWDI"));
  EXPECT_GE(Atlas::LoadBE16(bytes.data() + entry(0) + 16), 2024);
  EXPECT_EQ(Word(bytes, entry(1) + 4), 4u);
  // A folder and a missing file: no size and a zero stamp.
  for (std::uint32_t i : {2u, 3u}) {
    EXPECT_EQ(Word(bytes, entry(i) + 8), 0u) << i;
    // The stamp takes the seven bytes from 16 to 22, with the year in the first two.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + entry(i) + 16, bytes.begin() + entry(i) + 23),
              std::vector<std::uint8_t>(7, 0))
        << i;
  }
  // The type word follows the locator and not the disk: gone.img does not exist and still carries
  // its type, while the folder was given none.
  EXPECT_EQ(Word(bytes, entry(2) + 12), 0u);
  EXPECT_EQ(Word(bytes, entry(3) + 12), Atlas::MakeFourCC("PNGf"));
  // Components from the root down: "", then the folders and the leaf.
  EXPECT_EQ(Atlas::LoadBE16(bytes.data() + entry(0) + 27), 0u);
}

TEST_F(RendererRoundTripTest, ALeafLongerThanTheRendererReadsIsCutAndTheTableStaysChained) {
  const std::string data = Scratch() + "data/";
  const std::string ascii(300, 'a');
  // The two-byte character takes bytes 255 and 256 of the name. A plain cut at 255 would keep its
  // first half, so the leaf has to end at 254.
  const std::string wide = std::string(254, 'b') + "\xC3\xA4" + "c";  // a character across byte 255
  ImageOutputSpec spec;
  const auto bytes = WriteControlFile(Scratch() + "job.ccn", spec, [&](Atlas::Strm_Stream& s) {
    EXPECT_EQ(WriteFileIndex(s, Loc(data + ascii), kUsageInput), 0);
    EXPECT_EQ(WriteFileIndex(s, Loc(data + wide), kUsageInput), 1);
    EXPECT_EQ(WriteFileIndex(s, Loc(data + "next.img"), kUsageInput), 2);
  });
  const std::uint32_t table = Word(bytes, 20);
  auto entry = [&](std::uint32_t i) { return table + Word(bytes, table + 8 + 4 * i); };
  // Walks the components, each a two-byte length and its text, and keeps the last one as the leaf.
  // A zero word must follow them, and the next entry must start right behind that word; the third
  // entry has none after it.
  auto leaf = [&](std::uint32_t i) {
    std::uint32_t at = entry(i) + 23;
    const std::uint32_t count = Word(bytes, at);
    at += 4;
    std::string last;
    for (std::uint32_t c = 0; c < count; ++c) {
      const std::uint16_t n = Atlas::LoadBE16(bytes.data() + at);
      last.assign(reinterpret_cast<const char*>(bytes.data()) + at + 2, n);
      at += 2 + n;
    }
    EXPECT_EQ(Word(bytes, at), 0u) << "no second path";
    if (i < 2) EXPECT_EQ(at + 4, entry(i + 1)) << "entry " << i << " ends where the next starts";
    return last;
  };
  EXPECT_EQ(leaf(0), std::string(255, 'a'));
  EXPECT_EQ(leaf(1), std::string(254, 'b')) << "cut before the character, not inside it";
  EXPECT_EQ(Word(bytes, entry(0)), Word(bytes, table + 12)) << "the first entry chains to the second";
  EXPECT_EQ(leaf(2), "next.img");
  // Resolving the third entry shows that the renderer still finds its way past the two shortened
  // ones.
  Load(Scratch() + "job.ccn");
  EXPECT_EQ(Resolve(2), data + "next.img");
}

TEST_F(RendererRoundTripTest, ATemporaryEntryLandsInTheJobsTemporaryFolder) {
  const std::string temp = Scratch() + "job temp/";
  ImageOutputSpec spec;
  // Both start at -1, so an index that was never assigned cannot pass for entry 0.
  std::int32_t folder = -1, image = -1;
  WriteControlFile(Scratch() + "job.ccn", spec, [&](Atlas::Strm_Stream& s) {
    WriteControlInit(s, 0, 1, 1, 1.0 / 24, Loc(temp), Loc(Scratch() + "out/frame.img"), 0);
    folder = ControlFileNames().FileTableAdd(Loc(temp), kUsageFolder);
    image = WriteFileIndex(s, Loc("/elsewhere/ShadowFrameTMP_1"), kUsageTemporary);
  });
  Load(Scratch() + "job.ccn");
  UFFileRec* folderRecord = nullptr;
  ASSERT_TRUE(UFGetTempFolder(control_, folder, &folderRecord));
  // The folder must be set before the image is resolved. The entry then keeps only its leaf, and
  // "/elsewhere" gives way to the job's folder.
  UFSetTempFolder(folderRecord);
  UFReleaseFile(folderRecord);
  EXPECT_EQ(Resolve(image), temp + "ShadowFrameTMP_1");
}

// The renderer process under the renderer's test host.
class RendererProcessTest : public HandOffTest {
 protected:
  // A job of 'INIT', a delete and 'QUIT' run by the renderer under the test
  // host, which ends it without an error.
  void RunInitDeleteQuit(bool effects = false);
  // Tries a hard link first, which spares copying the program. Where no link can be made, as
  // across file systems, the file is copied, and a failing copy throws.
  static void Place(const char* from, const std::string& to) {
    std::error_code error;
    std::filesystem::create_hard_link(from, to, error);
    if (error) std::filesystem::copy_file(from, to);
  }
};

TEST_F(RendererProcessTest, AJobOfInitDeleteAndQuitRunsToItsEnd) {
  RunInitDeleteQuit();
}

// The effect block behind the header (25 frames a second, type 4, L 1, 5,
// P 2) is read past like the rest of the header.
TEST_F(RendererProcessTest, AJobCarryingTheEffectBlockRunsToItsEnd) {
  EffectSettingsCreate();
  EffectSettings_Install();
  GetEffectSettings().SetEnabled(true);
  SetType4WithLAndP(GetEffectSettings());
  Time_SetFrameRatePreset(4);
  RunInitDeleteQuit(true);
  // Settings and frame rate are shared by the whole process and are put back for later tests. This
  // runs even after a fatal assertion in RunInitDeleteQuit, which leaves only that function.
  EffectSettingsDestroy();
  Time_ResetDefaults();
}

void RendererProcessTest::RunInitDeleteQuit(bool effects) {
  const std::string folder = Scratch() + "renderer/", job = Scratch() + "job/";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(job);
  // The renderer and its host are placed side by side, and the control file goes into the same
  // folder under the host's name.
  Place(REZARO_PATH, folder + "Rezaro_64");
  Place(TEST_HOST_PATH, folder + "Radeda");
  std::ofstream(job + "scratch.img") << "temporary";
  RecordPool pool(Loc(Scratch() + "RecordPool.tmp"));
  SetCurrentRecordPool(&pool);

  ImageOutputSpec spec;
  WriteControlFile(folder + "Radeda.ccn", spec, [&](Atlas::Strm_Stream& s) {
    ASSERT_TRUE(WriteControlInit(s, 0, 1, 1, 1.0 / 30, Loc(job), Loc(job + "out.img"), 0));
    ASSERT_TRUE(WriteControlDelete(s, Loc(job + "scratch.img")));
  });
  // The pool is a local object, so the pointer to it is withdrawn as soon as the writing is done.
  SetCurrentRecordPool(nullptr);
  const std::vector<std::uint8_t> written = ReadFile(folder + "Radeda.ccn");
  // The word at 56 ends at byte 60, so the length is checked before it is read.
  ASSERT_GT(written.size(), 60u);
  // Bit 21 of the word at byte 4 tells whether the header is followed by the effect block, so both
  // tests check that the file is of the sort they mean to run.
  EXPECT_EQ((Word(written, 4) >> 21) & 1u, effects ? 1u : 0u);
  if (effects) EXPECT_EQ(Word(written, 56), 632u);

  std::string program = folder + "Radeda", logOption = "--log", log = Scratch() + "host.log";
  char* argv[] = {program.data(), logOption.data(), log.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number and 0 for success. The list of arguments must end with a
  // null pointer.
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  int status = -1;
  // The log is read only after the host has ended, when its last line is written.
  waitpid(pid, &status, 0);
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(has("ENDR 1"));
  EXPECT_TRUE(has("error 0  0"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "client-exit 0");
  // The scratch file must be gone because the job deletes it, and the control file must not
  // outlast the run either.
  EXPECT_FALSE(std::filesystem::exists(job + "scratch.img"));
  EXPECT_FALSE(std::filesystem::exists(folder + "Radeda.ccn"));
}

}  // namespace
