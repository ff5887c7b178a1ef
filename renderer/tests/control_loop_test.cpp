// The control file's header and command records, run in-process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/RenderControlFile.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer_fixture.h"

namespace {

class ControlLoopTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    job_ = Scratch() + "job/";
    std::filesystem::create_directories(job_);
    GetCameraPreferences(64u << 20);
  }

  void TearDown() override {
    FinishCameraHost();
    RendererTest::TearDown();
  }

  ControlJobFile Job() {
    ControlJobFile file;
    file.table = {PathEntry(job_, true),         PathEntry(job_ + "out.img"),
                  PathEntry(job_ + "old.tmp"),    PathEntry(Scratch() + "precious.txt"),
                  PathEntry(job_ + "../precious.txt"), PathEntry(job_ + "link/../precious.txt"),
                  PathEntry(job_ + "link/precious.txt"), PathEntry(Scratch() + "outputs/made.img"),
                  PathEntry(Scratch() + "outputs/theirs.img")};
    return file;
  }

  // Runs the loop on the file as the renderer entry does.
  void RunLoop(const ControlJobFile& file) {
    const std::string path = job_ + "job.ccn";
    WriteBytes(path, file.Bytes());
    UEInitialize();
    ASSERT_TRUE(UFGetPathFile(path.c_str(), &gControlFile));
    if (UFSetupControlFile(gControlFile) && OpenInFile(gControlFile)) {
      RenderControlFile(false);
      CloseInFile(gControlFile);
    }
    UFReleaseFile(gControlFile);
    gControlFile = nullptr;
  }

  std::string job_;
};

TEST_F(ControlLoopTest, TheVersionIsItsLowByte) {
  for (std::uint32_t version : {0x18u, 0x7F000018u, 23u, 25u}) {
    ControlJobFile file = Job();
    file.version = version;
    file.commands.Text("ZZZZ");  // never reached when the version is wrong
    RunLoop(file);
    EXPECT_EQ(ErrorId(), (version & 0xFF) == 24 ? "CTRL 46" : std::string("\0\0\0\0 1", 6)) << version;
  }
}

TEST_F(ControlLoopTest, SectionsOutsideTheFileAreRefusedWithoutWrapping) {
  struct Case {
    int field;           // index into the section words
    std::uint32_t value;
    const char* id;
  } cases[] = {
      {1, 0x7FFFFFFF, "CTRL 20"},
      {0, 0xFFFFFFF0, "CTRL 21"},   // a 32-bit sum would wrap to a small number
      {3, 0xFFFFFFFF, "ANIO 15"},  // the file layer reads the table first
      {2, 0x7FFFFFF0, "ANIO 15"},  // a table longer than the file is never allocated
      {5, 0x10000, "CTRL 24"},
      {4, 0x80000000, "CTRL 25"},   // negative as a signed word
      {7, 0x10000, "CTRL 26"},
      {6, 0xFFFFFFFF, "CTRL 27"},
      {8, 0x10000, "CTRL 28"},
  };
  for (const Case& c : cases) {
    ControlJobFile file = Job();
    file.commands.Text("QUIT");
    const std::vector<std::uint8_t> good = file.Bytes();
    file.forceSections = true;
    for (int i = 0; i < 9; ++i) file.sections[i] = Atlas::LoadBE32(good.data() + 8 + 4 * i);
    if (c.field == 0) file.sections[1] = 0x20;
    file.sections[c.field] = c.value;
    RunLoop(file);
    EXPECT_EQ(ErrorId(), c.id) << c.field;
  }
  ControlJobFile file = Job();
  file.creator = Atlas::MakeFourCC("TWDX");
  file.commands.Text("QUIT");
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "ANIO 18");  // the file layer refuses it before the header is read
}

TEST_F(ControlLoopTest, AnEffectPathIsLeftAloneWhenTheHeaderFails) {
  const std::string effectFile = job_ + "effect.out";
  WriteBytes(effectFile, {1, 2, 3});
  ControlJobFile file = Job();
  file.flags = 1u << 21;
  ByteWriter block;
  block.BE32(640);
  std::vector<std::uint8_t> settings(640, 0);
  std::memcpy(settings.data() + 8, effectFile.c_str(), effectFile.size());
  file.afterHeader = block.Bytes();
  file.afterHeader.insert(file.afterHeader.end(), settings.begin(), settings.end());
  file.commands.Text("QUIT");
  file.forceSections = true;
  const std::vector<std::uint8_t> good = ControlJobFile(file).Bytes();
  for (int i = 0; i < 9; ++i) file.sections[i] = Atlas::LoadBE32(good.data() + 8 + 4 * i);
  file.sections[8] = 0x7FFFFFF0;
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "CTRL 28");
  EXPECT_TRUE(Exists(effectFile));
  // With a good header the component cannot start here: reported, file kept.
  file.forceSections = false;
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "CTRL 15");
  EXPECT_TRUE(Exists(effectFile));
  // A block longer than the rest of the file is refused before it is allocated.
  Atlas::StoreBE32(file.afterHeader.data(), 0x7FFFFFF0);
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "CTRL 52");
  // A block too short for its fields is refused rather than read past.
  file.afterHeader.resize(4 + 100);
  Atlas::StoreBE32(file.afterHeader.data(), 100);
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "CTRL 52");
}

TEST_F(ControlLoopTest, EffectSettingsFromTheTextFile) {
  struct Case {
    const char* format;
    const char* id;
  } cases[] = {{"8", "CTRL 16"}, {"4", "CTRL 17"}, {"42", "CTRL 17"}};
  for (const Case& c : cases) {
    std::ofstream(Home() + "EFXSettings.txt")
        << job_ << "fx.out\nsecond\n3\n1\n1\n1\n0.5\n" << c.format << "\n9\n";
    ControlJobFile file = Job();
    file.commands.Text("QUIT");
    RunLoop(file);
    EXPECT_EQ(ErrorId(), c.id) << c.format;
    EXPECT_EQ(gJob.effect.height, 576);
    EXPECT_EQ(gJob.effect.width, 720);
  }
  // A file that ends before its format line is refused, wherever it is cut.
  for (const char* cut : {"fx.out\nsecond\n3\n1\n1\n1\n0.5\n", "fx.out\nsecond\n3\n", "fx.out\n"}) {
    std::ofstream(Home() + "EFXSettings.txt") << job_ << cut;
    ControlJobFile file = Job();
    file.commands.Text("QUIT");
    RunLoop(file);
    EXPECT_EQ(ErrorId(), "CTRL 16") << cut;
  }
  // An empty path asks for no effect output.
  std::ofstream(Home() + "EFXSettings.txt") << "\n\n3\n0\n0\n0\n0.5\n4\n9\n";
  ControlJobFile file = Job();
  file.commands.Text("QUIT");
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_TRUE(gJob.effect.noEffectPath);
  EXPECT_EQ(gJob.effect.height, 486);
}

TEST_F(ControlLoopTest, HeaderDataAfterTheHeader) {
  struct Case {
    std::uint32_t flags;
    std::uint32_t codec;
  } cases[] = {{0, Atlas::MakeFourCC("rle ")},
               {(1u << 29) | (1u << 19), Atlas::MakeFourCC("raw ")},
               {1u << 19, Atlas::MakeFourCC("rle ")}};
  for (const Case& c : cases) {
    ControlJobFile file = Job();
    file.flags = c.flags;
    file.commands.Text("QUIT");
    RunLoop(file);
    const std::uint32_t defaults[10] = {c.codec, 24, 1024, 0, 0x001E0000u, 0, 0, 33, 256, 256};
    EXPECT_EQ(std::vector<std::uint32_t>(gJob.header.compressor, gJob.header.compressor + 10),
              std::vector<std::uint32_t>(defaults, defaults + 10));
  }
  ControlJobFile file = Job();
  file.flags = (1u << 20) | (1u << 23) | (1u << 30);
  ByteWriter after;
  after.BE32(0).BE32(77);
  file.afterHeader = after.Bytes();
  file.commands.Text("QUIT");
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(RendererPreferences().rtRecursion, 1);
  EXPECT_EQ(gJob.header.cacheKey, 77);
  EXPECT_EQ(HostRecordGet32(kHRHeaderFlag30), 1);
  EXPECT_EQ(HostRecordGet32(kHRHeaderFlag31), 0);
}

TEST_F(ControlLoopTest, RecordsOfTheLoop) {
  struct Case {
    const char* name;
    void (*add)(ByteWriter&);
    const char* id;
  } cases[] = {
      {"empty message", [](ByteWriter& w) { w.Text("MESG").BE32(0).Text("QUIT").Text("ZZZZ"); }, "none"},
      {"message length past the end", [](ByteWriter& w) { w.Text("MESG").BE32(0xFFFFFFFF); }, "CTRL 55"},
      {"message cut short", [](ByteWriter& w) { w.Text("MESG").BE32(1000).Text("ten bytes.").Text("QUIT"); },
       "CTRL 55"},
      {"no QUIT", [](ByteWriter& w) { AddInit(w, 1, 0, 1); AddMessage(w, "last"); }, "CTRL 54"},
      {"record cut in its fields", [](ByteWriter& w) { AddInit(w, 1, 0, 1); w.Text("DELT").BE16(0); }, "CTRL 55"},
      {"memory for the whole budget", [](ByteWriter& w) { AddInit(w, 1, 0, 1, 64 << 20); }, "CTRL 39"},
      {"frame beyond the count", [](ByteWriter& w) { w.Text("MAIN"); }, "CTRL 41"},
      {"glow of a missing image", [](ByteWriter& w) { w.Text("GLOW").BE32(1).BE32(1).BE32(1).F32(1).F32(1); },
       "ANIO 9"},
      {"blur of a missing image", [](ByteWriter& w) { w.Text("BLUR").BE32(1).BE32(1).BE32(1); }, "ANIO 9"},
      {"unknown record", [](ByteWriter& w) { w.Text("ABCD"); }, "CTRL 46"},
      {"bad file index", [](ByteWriter& w) { AddInit(w, 1, 0, 1); w.Text("DELT").BE32(99); }, "ANIO 26"},
  };
  for (const Case& c : cases) {
    ControlJobFile file = Job();
    c.add(file.commands);
    RunLoop(file);
    EXPECT_EQ(ErrorId(), c.id) << c.name;
  }
}

// A frames file of uniform 24-bit frames of w x 1 pixels, one run-length
// packet of literal values per frame.
std::vector<std::uint8_t> GreyFrames(const std::vector<std::uint8_t>& greys, std::uint16_t w) {
  ByteWriter b;
  b.BE16(5).BE32(static_cast<std::uint32_t>(greys.size()));
  for (std::uint8_t g : greys) {
    const std::uint32_t length = 1 + 3u * w;
    b.F32(0).BE16(0).BE16(0).BE16(1).BE16(w).U8(24).U8(0).BE16(0).BE16(0).BE16(1).BE16(w).U8(1).U8(0);
    b.BE32(length).BE16(1).BE16(0).U8(0).U8(0).U8(0);
    b.U8(static_cast<std::uint8_t>(127 + w));
    for (std::uint16_t x = 0; x < w; ++x) b.U8(g).U8(g).U8(g);
  }
  return b.Bytes();
}

TEST_F(ControlLoopTest, ABlurRecordBlendsTheSubFramesIntoTheOutput) {
  // As the hand-off writes it: the sub-frames' image, 'BLUR' into the job's
  // PNG with the sub-frame count, then 'DELT' of the image.
  WriteBytes(job_ + "old.tmp", GreyFrames({0, 90, 180, 90, 0}, 3));
  ControlJobFile file = Job();
  file.flags = 1u << 18;  // PNG files
  file.table[1] = PathEntry(job_ + "out.png");
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("BLUR").BE32(2).BE32(1).BE32(5).Text("DELT").BE32(2).Text("QUIT");
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "none");
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngRGBA(job_ + "out.png", &rgba, &w, &h));
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 1);
  // The tent 1, 2, 3, 2, 1.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(rgba[std::size_t(4 * x)], 99) << x;
  EXPECT_FALSE(Exists(job_ + "old.tmp"));
}

TEST_F(ControlLoopTest, GlowRecordsChainTheirIntermediateResults) {
  // 'GLOT' glows the image into an intermediate own-format file whatever the
  // job's format; 'GLOW' takes that as its base and writes the job's PNG.
  WriteBytes(job_ + "old.tmp", GreyFrames({40}, 4));
  ControlJobFile file = Job();
  file.flags = 1u << 18;  // PNG files
  file.table[1] = PathEntry(job_ + "out.png");
  file.table[3] = PathEntry(job_ + "step.img");
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("GLOT").BE32(2).BE32(2).BE32(3).F32(1).F32(1);
  file.commands.Text("GLOW").BE32(3).BE32(2).BE32(1).F32(1).F32(1).Text("QUIT");
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "none");
  const std::vector<std::uint8_t> step = ReadBytes(job_ + "step.img");
  ASSERT_GE(step.size(), 6u);
  EXPECT_EQ(step[1], 5);  // the own format's version
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngRGBA(job_ + "out.png", &rgba, &w, &h));
  ASSERT_EQ(w, 4);
  // 40 + 40, then + 40 again.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(rgba[std::size_t(4 * x + 1)], 120) << x;
}

TEST_F(ControlLoopTest, DeletionKeepsToTheJobsOwnFiles) {
  namespace fs = std::filesystem;
  WriteBytes(job_ + "out.img", {1});
  WriteBytes(job_ + "old.tmp", {1});
  WriteBytes(Scratch() + "precious.txt", {1});
  fs::create_directories(Scratch() + "outputs");
  WriteBytes(Scratch() + "outputs/theirs.img", {1});
  // A file the job wrote outside its temporary folder.
  UFFileRec* made = nullptr;
  UFGetPathFile((Scratch() + "outputs/made.img").c_str(), &made);
  UFCreateW(made);
  UFReleaseFile(made);
  ControlJobFile file = Job();
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("DELT").BE32(2).Text("DELT").BE32(7).Text("QUIT");
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_TRUE(Exists(job_ + "out.img"));  // 'INIT' deletes no output of its own accord
  EXPECT_FALSE(Exists(job_ + "old.tmp"));
  EXPECT_FALSE(Exists(Scratch() + "outputs/made.img"));

  // Outside the job: 3 the scratch folder's file, 4 the same through "..",
  // 5 through a link and "..", 6 inside a linked folder, 8 beside the job's
  // output file.
  fs::create_directories(Scratch() + "elsewhere");
  fs::create_directory_symlink(Scratch() + "elsewhere", job_ + "link");
  WriteBytes(Scratch() + "elsewhere/precious.txt", {1});
  for (std::int32_t outside : {3, 4, 5, 6, 8}) {
    ControlJobFile bad = Job();
    AddInit(bad.commands, 1, 0, 7);
    bad.commands.Text("DELT").BE32(static_cast<std::uint32_t>(outside)).Text("QUIT");
    RunLoop(bad);
    EXPECT_EQ(ErrorId(), "CTRL 50") << outside;
    EXPECT_TRUE(Exists(Scratch() + "precious.txt")) << outside;
    EXPECT_TRUE(Exists(Scratch() + "elsewhere/precious.txt")) << outside;
    EXPECT_TRUE(Exists(Scratch() + "outputs/theirs.img")) << outside;
  }
  // Before 'INIT' names the job's folder nothing may be deleted.
  ControlJobFile early = Job();
  early.commands.Text("DELT").BE32(2).Text("QUIT");
  WriteBytes(job_ + "old.tmp", {1});
  RunLoop(early);
  EXPECT_EQ(ErrorId(), "CTRL 50");
  EXPECT_TRUE(Exists(job_ + "old.tmp"));
}

TEST_F(ControlLoopTest, ATemporaryFolderOfTheSystemIsRefused) {
  std::filesystem::create_directory_symlink("/", Scratch() + "to-root");
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  WriteBytes(Scratch() + "precious.txt", {1});
  struct Case {
    std::string folder;
    const char* id;
  } cases[] = {{"/", "CTRL 53"},          {home, "CTRL 53"},           {"/etc", "CTRL 53"},
               {"/usr/share", "CTRL 53"}, {"/tmp", "CTRL 53"},         {Scratch() + "to-root", "CTRL 53"},
               {job_ + "..", "none"},     {std::string(home) + "/renders", "none"}};
  for (const Case& c : cases) {
    ControlJobFile file;
    file.table = {PathEntry(c.folder, true), PathEntry(Scratch() + "precious.txt")};
    AddInit(file.commands, 1, 0, 1);
    file.commands.Text("QUIT");
    RunLoop(file);
    EXPECT_EQ(ErrorId(), c.id) << c.folder;
  }
  // With the root as its temporary folder a job deletes nothing.
  ControlJobFile file;
  file.table = {PathEntry("/", true), PathEntry(Scratch() + "precious.txt")};
  AddInit(file.commands, 1, 0, 1);
  file.commands.Text("DELT").BE32(1).Text("QUIT");
  RunLoop(file);
  EXPECT_EQ(ErrorId(), "CTRL 53");
  EXPECT_TRUE(Exists(Scratch() + "precious.txt"));
}

}  // namespace
