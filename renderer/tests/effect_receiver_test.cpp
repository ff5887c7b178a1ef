// The effect-output receiver: loaded from the renderer's plug-in folder,
// started with the settings block, handed the fields and ended; and jobs
// that ask for effect output through the renderer entry, with the test
// receiver writing down what it was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "efx_reader.h"
#include "frame_builder.h"
#include "gi_cgil_builder.h"
#include "job_record_fixture.h"
#include "plugins/abi/effect_output.h"
#include "renderer/Source/EffectOutput.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "scoped_env.h"
#include "textured_square_job.h"

namespace {

namespace fs = std::filesystem;

class EffectReceiverTest : public JobFolderTest {
 protected:
  void SetUp() override {
    JobFolderTest::SetUp();
    data_.emplace("XDG_DATA_HOME", Scratch() + "data");
    log_.emplace("EFX_RECEIVER_LOG", Scratch() + "receiver.log");
    unsetenv("EFX_RECEIVER_MODE");
  }
  void TearDown() override {
    if (EffectReceiverStarted()) AbortEffect();
    unsetenv("EFX_RECEIVER_MODE");
    log_.reset();
    data_.reset();
    JobFolderTest::TearDown();
  }
  // Puts a library into the user's plug-in folder as the receiver.
  void Install(const std::string& library = EFX_RECEIVER_PATH) {
    const fs::path folder = fs::path(Scratch()) / "data" / "Radeda" / "TW Shaders";
    fs::create_directories(folder);
    fs::copy_file(library, folder / "EffectOutput.so", fs::copy_options::overwrite_existing);
  }
  std::string Log() const {
    std::ifstream in(Scratch() + "receiver.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::uint8_t> Settings() const { return ReadBytes(Scratch() + "receiver.log.settings"); }

  std::string RunEffectJob(const std::vector<std::uint8_t>& block, const RenderOptionsFields& options = {},
                           const std::vector<std::uint8_t>& records = {}) {
    RunJob(EffectCubesJob(job_, "fx", block, options, records).Bytes());
    return JobError();
  }
  static std::vector<std::uint8_t> Block(const std::string& path, std::uint32_t format) {
    return EffectSettingsBlock(path, format);
  }

  std::optional<ScopedEnv> data_, log_;
};

TEST_F(EffectReceiverTest, TheReceiverIsStartedHandedEachFieldAndEnded) {
  Install();
  const std::vector<std::uint8_t> block = Block("/nowhere", 3);
  ASSERT_NE(InitializeEffect(block.data(), std::uint32_t(block.size())), 0);
  EXPECT_TRUE(EffectReceiverStarted());
  EXPECT_EQ(Settings(), block);
  EffectFieldRecord field{};
  field.size = sizeof field;
  field.frame = 7;
  field.width = 64;
  field.height = 48;
  field.path = "x.efx";
  EXPECT_EQ(ProcessField(&field), 1);
  EffectDone();
  EXPECT_FALSE(EffectReceiverStarted());
  EXPECT_EQ(ProcessField(&field), 0);  // none is started any more
  EXPECT_EQ(Log(), "start 640\nfield 7 0 64x48 flags 0 at 0 0+0 x.efx\ndone\n");
}

TEST_F(EffectReceiverTest, NoReceiverOneWithoutItsEntriesOrARefusalIsAFailedStart) {
  struct Case {
    const char* name;
    std::string library;  // empty: none installed
    const char* mode;
    const char* log;
  } cases[] = {{"none", "", "", ""},
               {"not a receiver", std::string(TEST_SHADER_DIR) + "/probe_64.so", "", ""},
               {"not a library", Scratch() + "garbage.so", "", ""},
               {"refuses", EFX_RECEIVER_PATH, "refuse", "start 640\n"}};
  WriteBytes(Scratch() + "garbage.so", std::vector<std::uint8_t>(600, 0x7F));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(Scratch()) / "data");
    fs::remove(Scratch() + "receiver.log");
    if (!c.library.empty()) Install(c.library);
    setenv("EFX_RECEIVER_MODE", c.mode, 1);
    const std::vector<std::uint8_t> block = Block("/nowhere", 3);
    EXPECT_EQ(InitializeEffect(block.data(), std::uint32_t(block.size())), 0);
    EXPECT_FALSE(EffectReceiverStarted());
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(EffectReceiverTest, AReceiverThatThrowsFailsTheField) {
  Install();
  setenv("EFX_RECEIVER_MODE", "throw", 1);
  const std::vector<std::uint8_t> block = Block("/nowhere", 3);
  ASSERT_NE(InitializeEffect(block.data(), std::uint32_t(block.size())), 0);
  EffectFieldRecord field{};
  field.size = sizeof field;
  EXPECT_EQ(ProcessField(&field), 0);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ErrorId(), "CTRL 15");
}

// Every type renders the same frame; with no effects-source maps in it the
// value and layer rows are 0, so each type's channels follow from the alpha
// and colour that type 1 carries as they are: type 0's ch1 and types 2 and
// 8's ch2 are the alpha, types 6, 7 and 11 separate or flatten onto an
// opaque ch2, no layer has coverage and no position is set.
TEST_F(EffectReceiverTest, AJobWithEffectOutputWritesTheEfxFileAndHandsTheFieldOver) {
  Install();
  std::vector<std::vector<std::uint8_t>> alpha;
  std::vector<std::vector<std::array<std::uint8_t, 3>>> colour;
  for (std::uint32_t type : {1u, 0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u}) {
    SCOPED_TRACE(type);
    fs::remove(Scratch() + "receiver.log");
    fs::remove(job_ + "fx.png");  // each type a file of its own
    const std::vector<std::uint8_t> block = Block(job_ + "effect.out", type);
    ASSERT_EQ(RunEffectJob(block), "none");
    EXPECT_EQ(Settings(), block);
    const std::string log = Log();
    EXPECT_EQ(log.rfind("start 640\nfield 0 0 64x48 flags " + std::to_string(type) + " at 0 ", 0), 0u) << log;
    EXPECT_NE(log.find(" " + job_ + "fx.png\ndone\n"), std::string::npos) << log;
    EfxReader reader(ReadBytes(job_ + "fx.png"));
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.flags() & 15, type);
    EXPECT_EQ(reader.columns(), 64);
    ASSERT_EQ(reader.rows.size(), 48u);
    std::vector<int> slots;
    for (int slot = 1; slot <= 12; ++slot)
      if (reader.present(slot)) slots.push_back(slot);
    EXPECT_EQ(slots, EfxSlotsOfType(type));
    if (type == 1) {
      for (const EfxRow& row : reader.rows) alpha.push_back(row.bytes.at(2)), colour.push_back(row.triples.at(3));
      // The cubes opaque, the gap between them clear.
      EXPECT_EQ(alpha[24][32], 0);
      EXPECT_EQ(alpha[24][16], 255);
      continue;
    }
    for (std::size_t y = 0; y < 48; ++y) {
      SCOPED_TRACE(y);
      const EfxRow& row = reader.rows[y];
      if (type == 0) EXPECT_EQ(row.bytes.at(1), alpha[y]);
      if (type == 2) EXPECT_EQ(row.bytes.at(1), std::vector<std::uint8_t>(64, 0));
      if (type == 2 || type == 8) {
        EXPECT_EQ(row.bytes.at(2), alpha[y]);
        EXPECT_EQ(row.triples.at(3), colour[y]);
      }
      if (type == 6 || type == 7 || type == 11) EXPECT_EQ(row.bytes.at(2), std::vector<std::uint8_t>(64, 255));
      for (int slot : {4, 7, 10})
        if (reader.present(slot)) EXPECT_EQ(row.bytes.at(slot), std::vector<std::uint8_t>(64, 0)) << slot;
      for (int slot : {5, 6, 8, 9, 11, 12})
        if (reader.present(slot)) EXPECT_EQ(row.values.at(slot), std::vector<float>(64, 0)) << slot;
    }
  }
}

// Antialiased, the buffers keep a border around the frame; with bounce light
// the slabs are the GI buffer's, whose sample rows reach further beyond the
// image: every band still finds its rows.
TEST_F(EffectReceiverTest, AntialiasedAndGlobalIlluminationEffectJobsFindTheirRows) {
  Install();
  for (bool gi : {false, true}) {
    SCOPED_TRACE(gi);
    fs::remove(job_ + "fx.png");
    RenderOptionsFields options;
    options.output = 3 | (4u << 14);
    if (gi) options.flags = 3;
    ASSERT_EQ(RunEffectJob(Block(job_ + "effect.out", 2), options, gi ? CgilRecord(BounceCgil(16, 0)) : std::vector<std::uint8_t>{}),
              "none");
    EfxReader reader(ReadBytes(job_ + "fx.png"));
    ASSERT_TRUE(reader.Read());
    ASSERT_EQ(reader.rows.size(), 48u);
    for (const EfxRow& row : reader.rows) EXPECT_EQ(row.bytes.at(1), std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(reader.rows[24].bytes.at(2)[16], 255);
    EXPECT_EQ(reader.rows[24].bytes.at(2)[32], 0);
  }
}

// A frame in several overlapping slabs: each slab's bands take their rows
// from that slab, and the file is the one a single slab writes: of the
// cubes, and of the square whose $MAINALPHA$ and $WARP1$ maps fill the value
// and layer rows (type 2 the value, type 5 the layer).
TEST_F(EffectReceiverTest, AFrameInSeveralSlabsWritesTheFileOfOne) {
  Install();
  RenderOptionsFields options;
  options.output = 3 | (4u << 14);
  std::vector<std::uint8_t> square5 = Block(job_ + "effect.out", 5);
  for (std::uint32_t role = 0; role < 3; ++role) Atlas::StoreLE32(square5.data() + kEfxProgram + 4 * role, role);
  const std::vector<std::string> maps = {"fx$MAINALPHA$.img", "fx$WARP1$.img"};
  struct Case {
    const char* name;
    ControlJobFile job;
    std::string file;
    int slot;  // a slot that the square fills, or 0
  } cases[] = {{"cubes", EffectCubesJob(job_, "fx", Block(job_ + "effect.out", 2), options), job_ + "fx.png", 0},
               {"square, type 2", EffectSquareJob(job_, Block(job_ + "effect.out", 2), maps, 64, true),
                job_ + "frame.png", 1},
               {"square, type 5", EffectSquareJob(job_, square5, maps, 255, true), job_ + "frame.png", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> one;
    // Budgets in quarter megabytes: one slab, then two and five of them.
    for (std::uint64_t quarters : {256u, 72u, 71u}) {
      SCOPED_TRACE(quarters);
      fs::remove(c.file);
      Atlas::StoreLE64(record_.data() + kHRMemoryLimit, quarters << 18);
      RunJob(c.job.Bytes());
      ASSERT_EQ(JobError(), "none");
      const std::vector<std::uint8_t> file = ReadBytes(c.file);
      if (!one.empty()) {
        EXPECT_EQ(file, one);
        continue;
      }
      one = file;
      if (!c.slot) continue;
      EfxReader reader(file);
      ASSERT_TRUE(reader.Read());
      ASSERT_EQ(reader.rows.size(), 48u);
      EXPECT_GT(reader.rows[24].bytes.at(c.slot)[32], 100) << "the maps fill the rows";
    }
  }
}

// A job of fields renders each field with a 'MAIN' record of its own: each
// goes into the file as a frame of its own and is handed over as the field
// it is, the first then the second.
TEST_F(EffectReceiverTest, AJobOfFieldsHandsOverEachField) {
  Install();
  std::int64_t group = 0;
  ControlJobFile file = CubesPngJob(job_, "fx", {}, &group);
  const std::vector<std::uint8_t> block = Block(job_ + "effect.out", 1);
  file.flags |= 1u << 21;
  ByteWriter length;
  length.BE32(static_cast<std::uint32_t>(block.size()));
  file.afterHeader = length.Bytes();
  file.afterHeader.insert(file.afterHeader.end(), block.begin(), block.end());
  file.commands = ByteWriter();
  AddInit(file.commands, 2, 0, 1);
  RenderOptionsFields options;
  options.flags |= 1u << 9;  // fields
  for (int field = 0; field < 2; ++field) {
    file.commands.Text("MAIN").BE32(1);
    AddAmbientScene(file.commands, options);
    AddTwoCubes(file.commands, group, {});
  }
  file.commands.Text("QUIT");
  RunJob(file.Bytes());
  ASSERT_EQ(JobError(), "none");
  std::istringstream log(Log());
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << Log();
  EXPECT_EQ(lines[0], "start 640");
  EXPECT_EQ(lines[1].rfind("field 0 1 64x48 flags 1 at 0 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("field 0 2 64x48 flags 1 at 1 ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "done");
  const std::vector<std::uint8_t> b = ReadBytes(job_ + "fx.png");
  ASSERT_GE(b.size(), 96u);
  EXPECT_EQ(Atlas::LoadLE32(&b[4]), 2u);
}

// A job that fails after the receiver took it ends the receiver with an
// abort: a field the receiver threw out of, a frame the file has no room
// for (a job of one frame made it), or a frame the memory cannot hold.
TEST_F(EffectReceiverTest, AFailedJobEndsTheReceiverWithAnAbort) {
  Install();
  ASSERT_EQ(RunEffectJob(Block(job_ + "effect.out", 1)), "none");
  fs::remove(Scratch() + "receiver.log");
  EXPECT_EQ(RunEffectJob(Block(job_ + "effect.out", 1)), "WRTI 7");
  EXPECT_EQ(Log(), "start 640\nabort\n");
  fs::remove(job_ + "fx.png");
  fs::remove(Scratch() + "receiver.log");
  setenv("EFX_RECEIVER_MODE", "throw", 1);
  EXPECT_EQ(RunEffectJob(Block(job_ + "effect.out", 1)), "CTRL 15");
  EXPECT_EQ(Log(), "start 640\nabort\n");
  unsetenv("EFX_RECEIVER_MODE");
  fs::remove(job_ + "fx.png");
  fs::remove(Scratch() + "receiver.log");
  std::vector<std::uint8_t> own = Block(job_ + "effect.out", 5);
  for (std::uint32_t role = 0; role < 3; ++role) Atlas::StoreLE32(own.data() + kEfxProgram + 4 * role, role);
  // 2 MB: far below what the job's frame takes (some 17 MB) and above what
  // reading its header does, so the memory runs out once the receiver has
  // the job, wherever it runs out.
  const std::uint64_t budget = Atlas::LoadLE64(record_.data() + kHRMemoryLimit);
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(2) << 20);
  EXPECT_NE(RunEffectJob(own), "none");
  EXPECT_EQ(Field(kHRErrorKind), kUEMemory) << JobError();
  EXPECT_EQ(Log(), "start 640\nabort\n");
  EXPECT_FALSE(fs::exists(job_ + "fx.png"));
  fs::remove(Scratch() + "receiver.log");
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, budget);
  EXPECT_EQ(RunEffectJob(own), "none") << "the fixture's budget holds the frame";
}

TEST_F(EffectReceiverTest, AJobWithoutAReceiverThatStartsIsRefused) {
  EXPECT_EQ(RunEffectJob(Block(job_ + "effect.out", 1)), "CTRL 15");
  Install();
  setenv("EFX_RECEIVER_MODE", "refuse", 1);
  EXPECT_EQ(RunEffectJob(Block(job_ + "effect.out", 1)), "CTRL 15");
  EXPECT_EQ(Log(), "start 640\n");
  EXPECT_FALSE(fs::exists(job_ + "fx.png"));
}

// A block whose format code names no EFX type is refused before the
// receiver is started: no file would say what it holds.
TEST_F(EffectReceiverTest, ABlockOfAFormatCodeOfNoTypeIsRefused) {
  Install();
  for (std::uint32_t format : {12u, 0x80000005u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(RunEffectJob(Block(job_ + "effect.out", format)), "CTRL 16");
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(fs::exists(job_ + "fx.png"));
  }
}

// Settings from "EFXSettings.txt" in the renderer's folder go to the
// receiver the same way; without one that takes them the job ends with
// 'CTRL' 17.
TEST_F(EffectReceiverTest, SettingsFromTheTextFileStartTheReceiverToo) {
  std::ofstream(Home() + "EFXSettings.txt") << job_ << "fx.out\nsecond\n3\n0\n0\n1\n0.5\n4\n9\n";
  ControlJobFile file = EffectCubesJob(job_, "fx", {});
  file.flags &= ~(1u << 21);
  file.afterHeader.clear();
  RunJob(file.Bytes());
  EXPECT_EQ(JobError(), "CTRL 17");
  Install();
  setenv("EFX_RECEIVER_MODE", "refuse", 1);
  RunJob(file.Bytes());
  EXPECT_EQ(JobError(), "CTRL 17");
  unsetenv("EFX_RECEIVER_MODE");
  fs::remove(Scratch() + "receiver.log");
  RunJob(file.Bytes());
  EXPECT_EQ(JobError(), "none");
  const std::string log = Log();
  EXPECT_EQ(log.rfind("start ", 0), 0u) << log;
  EXPECT_NE(log.find("\nfield 0 0 720x486 flags 3 at 0 "), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 5), "done\n");
  EfxReader reader(ReadBytes(job_ + "fx.png"));
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.rows.size(), 486u);
}

}  // namespace
