// Name tables of control files written by the animation program's hand-off,
// read and rewritten here, and read back by the renderer's own file layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animator/handoff/control_fields.h"
#include "animator/handoff/control_header.h"
#include "animator/handoff/control_commands.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/media/image_output_spec.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "farm/manager/control_file_table.h"
#include "farm_test_support.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

using namespace farm_test;

std::string PathOf(const Atlas::FS_Locator& l) {
  std::string out;
  const std::vector<std::string> components = Atlas::FS_StoredComponents(l);
  // An empty first component gives a leading '/': "", "job" and "a.img" join as "/job/a.img".
  for (std::size_t i = 0; i < components.size(); ++i) out += (i ? "/" : "") + components[i];
  return out;
}

// Gives each test a control file made by the hand-off's own writer. The bytes as first written
// stay in original_, so a test can tell which of them a rewrite changed.
class ControlFileTableTest : public ScratchTest {
 protected:
  // What was passed to the writer for one file. Entry i of the table is compared with row i, so
  // the order of the rows matters.
  struct Registered {
    std::string path;
    std::uint32_t usage;
    std::uint32_t kind;
  };

  void SetUp() override {
    ScratchTest::SetUp();
    // The name table outlives the fixture, so it is reset here and in TearDown; names left by
    // another test would shift the entry numbers.
    ControlFileNames().FileTableReset();
    std::filesystem::create_directories(Scratch() + "data/out");
    // Five bytes, which the first test expects back as the entry's Extra().
    WriteFile(Scratch() + "data/wood.img", "12345");
    WriteFile(Scratch() + "data/Shot.prj", "project");
    // wood.img is listed twice with different usage and kind, and both rows must come back as
    // entries. Row 3 names a file that is not created, for the test of a missing date.
    registered_ = {
        {Scratch() + "data/Shot.prj", 8, Atlas::MakeFourCC("PROJ")},
        {Scratch() + "data/wood.img", 0, Atlas::MakeFourCC("TWDI")},
        {Scratch() + "data/out", 2, 0},
        {Scratch() + "data/ShadowTMP_1", 4, 0},
        {Scratch() + "data/wood.img", 0x80000010, Atlas::MakeFourCC("PLUG")},
        {Scratch() + "data/sky.shd", 32, 0},
        {Scratch() + "data/out/depth.psd", 64, 0},
    };
    control_ = Scratch() + "CameraTemp0000001.ccn";
    ImageOutputSpec spec;
    {
      // The block closes the stream before the file is read back into original_.
      Atlas::Strm_FileStream s(Loc(control_), Atlas::kStrmWrite);
      WriteControlHeader(spec, s);
      for (const Registered& r : registered_) WriteFileIndex(s, Loc(r.path, r.kind), r.usage);
      WriteControlQuit(s);
      FinishControlFile(s);
      s.Flush();
    }
    original_ = ReadFile(control_);
  }
  void TearDown() override {
    ControlFileNames().FileTableReset();
    ScratchTest::TearDown();
  }

  std::vector<ControlFileEntry> Read() {
    // Opened anew on every call, so the entries come from what is on disk and not from an earlier
    // stream.
    Atlas::Strm_FileStream s(Loc(control_), Atlas::kStrmRead);
    std::vector<ControlFileEntry> entries;
    ReadControlFileTable(s, entries);
    return entries;
  }
  void Write(const std::vector<ControlFileEntry>& entries) {
    // Opened for reading and writing because the rewrite has to keep the rest of the file.
    Atlas::Strm_FileStream s(Loc(control_), Atlas::kStrmReadWrite);
    WriteControlFileTable(s, entries);
  }

  std::vector<Registered> registered_;
  std::string control_;
  Bytes original_;
};

TEST_F(ControlFileTableTest, EntriesComeBackWithUsageTypeDateAndPaths) {
  const std::vector<ControlFileEntry> entries = Read();
  // Must hold before the loop, which indexes registered_ by the entry's number.
  ASSERT_EQ(entries.size(), registered_.size());
  Atlas::FS_FileDate woodDate;
  Atlas::FS_GetModificationDate(Loc(Scratch() + "data/wood.img"), woodDate);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].Flags(), registered_[i].usage);
    EXPECT_EQ(entries[i].FileType(), registered_[i].kind);
    EXPECT_EQ(PathOf(entries[i].Source()), registered_[i].path);
    EXPECT_EQ(entries[i].Source().Kind(), registered_[i].kind) << "a location carries the entry's type";
    EXPECT_FALSE(entries[i].HasTransfer());
  }
  EXPECT_EQ(entries[1].Date(), woodDate);
  EXPECT_EQ(entries[1].Extra(), 5u) << "the file's size";
  EXPECT_EQ(entries[3].Date(), Atlas::FS_FileDate{}) << "a missing file has no date";
}

// Longer entries first force the table to a new place, then the renderer reads the result, and
// last a shorter table is written over the moved one.
TEST_F(ControlFileTableTest, TransferLocationsReachTheRenderer) {
  std::vector<ControlFileEntry> entries = Read();
  const std::uint32_t oldSize = std::uint32_t(original_.size());
  // The header keeps the table's length at byte 16 and its position at byte 20.
  const std::uint32_t oldTable = Word(original_, 20), oldLength = Word(original_, 16);
  // With data right behind it, the table cannot grow where it is without overwriting that data.
  ASSERT_LT(oldTable + oldLength, oldSize) << "the pool and the frame index follow the table";
  // Temporary files get no transfer location, and the renderer check below passes over them for
  // the same reason.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!(entries[i].Flags() & kRoleTemporary))
      entries[i].SetTransfer(Loc(Scratch() + "xfer/" + std::to_string(i) + "/file"));
  Write(entries);

  const Bytes moved = ReadFile(control_);
  EXPECT_EQ(Word(moved, 20), oldSize) << "the table moved to the end";
  // The new table fills the file from the old end to the new one, with nothing after it.
  EXPECT_EQ(Word(moved, 16), moved.size() - oldSize);
  EXPECT_TRUE(std::equal(original_.begin() + 24, original_.end(), moved.begin() + 24)) << "the old bytes remain";
  // Together with the line above, this leaves bytes 16 to 23, the length and position words, as
  // the only old ones that may change.
  EXPECT_TRUE(std::equal(original_.begin(), original_.begin() + 16, moved.begin()));

  // The renderer's own reading takes each file from its transfer location.
  UEInitialize();
  InitMemory(16u << 20);
  UFInitialize();
  UFFileRec* control = nullptr;
  // Asserted, since the calls that follow use the record it returns.
  ASSERT_TRUE(UFGetPathFile(control_.c_str(), &control));
  ASSERT_TRUE(UFSetupControlFile(control)) << UEAborted();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Flags() & kRoleTemporary) continue;
    UFFileRec* file = nullptr;
    ASSERT_TRUE(UFGetReference(control, std::int32_t(i), &file)) << i;
    std::string expected = Scratch() + "xfer/" + std::to_string(i) + "/file";
    // The renderer is expected to give a folder's path with a closing '/', so entry n would read
    // xfer/n/file/.
    if (entries[i].Flags() == kRoleFolder) expected += "/";
    EXPECT_EQ(std::string(file->path), expected) << i;
    UFReleaseFile(file);
  }
  // Released after the loop, because the references in it are looked up through the control file.
  UFReleaseFile(control);
  PurgeMemoryBlocks(nullptr);

  // Read back, the transfer locations are there; a second rewrite is in place.
  std::vector<ControlFileEntry> again = Read();
  ASSERT_EQ(again.size(), entries.size());
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(PathOf(again[i].Transfer()), PathOf(entries[i].Transfer()));
  // "/x" is shorter than the scratch path it replaces, so the new table fits in the old one's
  // place: the position stays, the length word drops and the file keeps its size.
  again[1].SetTransfer(Loc("/x"));
  Write(again);
  const Bytes inPlace = ReadFile(control_);
  EXPECT_EQ(Word(inPlace, 20), oldSize);
  EXPECT_EQ(inPlace.size(), moved.size()) << "a shorter table in place keeps the file's length";
  EXPECT_LT(Word(inPlace, 16), Word(moved, 16));
  EXPECT_EQ(PathOf(Read()[1].Transfer()), "/x");
}

// The first rewrite may put the table elsewhere, so its bytes are compared through each file's own
// position word. The second must then reproduce the whole file.
TEST_F(ControlFileTableTest, ATableReadAndWrittenBackUnchangedKeepsItsBytes) {
  Write(Read());
  const Bytes moved = ReadFile(control_);
  const std::uint32_t oldTable = Word(original_, 20), length = Word(original_, 16);
  // Asserted first, because the comparison below reads that many bytes from both files.
  ASSERT_EQ(Word(moved, 16), length);
  EXPECT_TRUE(std::equal(original_.begin() + oldTable, original_.begin() + oldTable + length, moved.begin() + Word(moved, 20)))
      << "next words relative to the table, as the writer puts them";
  Write(Read());
  EXPECT_EQ(ReadFile(control_), moved);
}

TEST(ControlFileTable, AnEmptyTableIsEightBytes) {
  ByteBuilder file;
  // Sixteen zero bytes, length 8 and position 24 make the header; the table is just version 1002
  // and a count of 0.
  file.Zeros(16).U32(8).U32(24).U32(1002).U32(0);
  Atlas::Strm_MemoryStream stream;
  stream.Write(file.Get().data(), std::uint32_t(file.Size()));
  // Starts with one entry, so the empty result shows that the reader clears what the caller passed
  // in.
  std::vector<ControlFileEntry> entries{ControlFileEntry{}};
  ReadControlFileTable(stream, entries);
  EXPECT_TRUE(entries.empty());
  WriteControlFileTable(stream, entries);
  const Bytes out(stream.Data(), stream.Data() + stream.GetSize());
  EXPECT_EQ(out, file.Get());
}

// A control file of 24 header bytes and a table, its length word moved by
// lengthDelta.
Bytes TableFile(const std::function<void(ByteBuilder&)>& table, std::uint32_t lengthDelta = 0) {
  ByteBuilder t;
  table(t);
  ByteBuilder file;
  // The table is built first because its size stands ahead of it in the header. A lengthDelta of
  // 100 makes the header claim 100 bytes more than the file has.
  file.Zeros(16).U32(std::uint32_t(t.Size()) + lengthDelta).U32(24).Append(t.Get());
  return file.Get();
}

// Writes a table meant for one entry. Version, count and one offset take 12 bytes, so 12 is the
// offset that fits; count, offset and componentLength are written as given, and other values than
// 1, 12 and 2 contradict the bytes that follow.
void OneEntry(ByteBuilder& t, std::uint32_t count, std::uint32_t offset, std::uint16_t componentLength) {
  t.U32(1002).U32(count).U32(offset);
  // The entry's fixed part: four words and seven more bytes, 23 in all.
  t.U32(0).U32(0).U32(0).U32(0).Zeros(7);
  // One source component, its length and its text; the zero count after it means no transfer
  // location.
  t.U32(1).U16(componentLength).Text("ab");
  t.U32(0);
}

class ControlFileDamage : public ScratchTest {};

TEST_F(ControlFileDamage, DamagedTablesRaiseAndLeaveTheFileAlone) {
  // Each row breaks one rule. The count 0x40000000 times four bytes per offset is 2^32, which is 0
  // in 32-bit arithmetic, so a size check done in 32 bits would let it through.
  const struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"version 1001", TableFile([](ByteBuilder& t) { t.U32(1001).U32(0); })},
      {"a count larger than the table", TableFile([](ByteBuilder& t) { OneEntry(t, 0x40000000, 12, 2); })},
      {"an offset past the table", TableFile([](ByteBuilder& t) {
         // Two offsets make the header 16 bytes long, so the first entry is in its right place and
         // only the second offset is wrong.
         t.U32(1002).U32(2).U32(16).U32(0x7FFFFFF0);
         t.U32(0).U32(0).U32(0).U32(0).Zeros(7).U32(0).U32(0);
       })},
      {"a component past the table", TableFile([](ByteBuilder& t) { OneEntry(t, 1, 12, 0xFFFF); })},
      {"a table past the file", TableFile([](ByteBuilder& t) { OneEntry(t, 1, 12, 2); }, 100)},
      {"a table shorter than its header", TableFile([](ByteBuilder& t) { t.U32(1002); })},
  };
  // The well-formed table reads, so each case fails by its damage alone.
  {
    const std::string path = Scratch() + "good.ccn";
    WriteFile(path, TableFile([](ByteBuilder& t) { OneEntry(t, 1, 12, 2); }));
    Atlas::Strm_FileStream s(Loc(path), Atlas::kStrmReadWrite);
    std::vector<ControlFileEntry> entries;
    ReadControlFileTable(s, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(PathOf(entries[0].Source()), "ab");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Scratch() + "bad.ccn";
    WriteFile(path, c.bytes);
    {
      // Opened for writing as well, so that the comparison after the block would show any change
      // made by the reader.
      Atlas::Strm_FileStream s(Loc(path), Atlas::kStrmReadWrite);
      std::vector<ControlFileEntry> entries;
      EXPECT_THROW(ReadControlFileTable(s, entries), RCP_ExceptionX);
      // A failed read must not hand back the entries it had got so far.
      EXPECT_TRUE(entries.empty());
    }
    EXPECT_EQ(ReadFile(path), c.bytes);
  }
  // A header pointing past the file: nothing is written.
  const Bytes past = cases[4].bytes;
  const std::string path = Scratch() + "past.ccn";
  // These are the bytes of "a table past the file": the length word says 147, but only 47 bytes
  // follow the 24 of the header.
  WriteFile(path, past);
  {
    Atlas::Strm_FileStream s(Loc(path), Atlas::kStrmReadWrite);
    // The writer has to check the old header before its first write, or the file would differ
    // afterwards.
    EXPECT_THROW(WriteControlFileTable(s, {ControlFileEntry{}}), RCP_ExceptionX);
  }
  EXPECT_EQ(ReadFile(path), past);
}

TEST(ControlFileTable, RootAndDriveComponentsReadAsTheRootAndEmptyOnesAreSkipped) {
  ByteBuilder t;
  t.U32(1002).U32(1).U32(12);
  t.U32(0).U32(0).U32(0).U32(0).Zeros(7);
  // Four source components: the drive "C:" stands for the root, and the empty one between "job"
  // and "a.img" adds nothing.
  t.U32(4).U16(2).Text("C:").U16(3).Text("job").U16(0).U16(5).Text("a.img");
  // The transfer path opens with an empty component, which is the root in first place; the later
  // empty one is skipped, leaving "/x/y".
  t.U32(4).U16(0).U16(1).Text("x").U16(0).U16(1).Text("y");
  ByteBuilder file;
  file.Zeros(16).U32(std::uint32_t(t.Size())).U32(24).Append(t.Get());
  Atlas::Strm_MemoryStream stream;
  stream.Write(file.Get().data(), std::uint32_t(file.Size()));
  std::vector<ControlFileEntry> entries;
  ReadControlFileTable(stream, entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(PathOf(entries[0].Source()), "/job/a.img");
  EXPECT_EQ(PathOf(entries[0].Transfer()), "/x/y");
}

}  // namespace
