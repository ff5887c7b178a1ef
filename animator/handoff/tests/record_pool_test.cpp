// The record pool and the frame index.
#include <gtest/gtest.h>

#include <memory>

#include "animator/files/fact_record_services.h"
#include "animator/scene/fact_records.h"
#include "animator/handoff/control_words.h"
#include "base/files/strm_memory_stream.h"
#include "handoff_test_support.h"

namespace {

using namespace handoff_test;

class RecordPoolTest : public HandOffTest {
 protected:
  void SetUp() override {
    HandOffTest::SetUp();
    pool_ = std::make_unique<RecordPool>(Loc(Scratch() + "RecordPool.tmp"));
    // WritePooledRecord takes no pool argument, so the pool must be made current before a test
    // writes records.
    SetCurrentRecordPool(pool_.get());
  }
  void TearDown() override {
    // The current pool is cleared before the object dies, so that no pointer to a destroyed pool
    // remains. The fact writers are uninstalled for the same reason: the double is a local of its
    // test and is gone by now.
    SetCurrentRecordPool(nullptr);
    pool_.reset();
    FactRecords::Install(nullptr);
    HandOffTest::TearDown();
  }

  // Two frames, each with one record of an unanimated and one of an animated
  // body; answers the control file's bytes.
  std::vector<std::uint8_t> TwoFrames(std::int32_t* still, std::int32_t* moving) {
    ImageOutputSpec spec;
    return WriteControlFile(Scratch() + "job.ccn", spec, [&](Atlas::Strm_Stream& s) {
      for (std::uint32_t frame = 0; frame < 2; ++frame) {
        FrameIndex_BeginFrame(s);
        // The offset behind still outlives the frame: the first frame stores the entry's place
        // there, and the second refers to it without adding another entry.
        WritePooledRecord(s, Atlas::MakeFourCC("GATR"), still, true,
                          [](Atlas::Strm_Stream& b) { Atlas::Strm_Write32(b, 0x5717); });
        WritePooledRecord(s, Atlas::MakeFourCC("GBLR"), moving, false, [frame](Atlas::Strm_Stream& b) {
          Atlas::Strm_Write32(b, frame);
          Atlas::Strm_Write16(b, 7);
        });
        FrameIndex_EndFrame(s);
      }
    });
  }

  std::unique_ptr<RecordPool> pool_;
};

TEST_F(RecordPoolTest, AnUnanimatedBodyIsPooledOnceAndAnAnimatedOneWrittenInEveryFrame) {
  // Zero can stand for "not pooled yet" because the pool's header takes 12 bytes, so no entry can
  // have offset 0.
  std::int32_t still = 0, moving = 0;
  const auto bytes = TwoFrames(&still, &moving);
  const std::uint32_t poolStart = Word(bytes, 36);
  // The pool's size: its 12-byte header, then a length word and a 4-byte body.
  EXPECT_EQ(Word(bytes, 32), 12u + 8u);
  EXPECT_EQ(Word(bytes, poolStart + 4), 1u) << "one entry";
  // Offsets count from the start of the pool and point at the length word. An animated body gets
  // -1 in place of an offset.
  EXPECT_EQ(still, 12);
  EXPECT_EQ(moving, -1);
  // The entry at k: its length word, then the body.
  EXPECT_EQ(Word(bytes, poolStart + 12), 4u);
  EXPECT_EQ(Word(bytes, poolStart + 16), 0x5717u);

  const std::uint32_t index = Word(bytes, 52);
  for (std::uint32_t frame = 0; frame < 2; ++frame) {
    // Index entries are 12 bytes, with the length of the frame's records at 4 and their file
    // position at 8.
    const std::uint32_t at = Word(bytes, index + 12 * frame + 8);
    EXPECT_EQ(Word(bytes, at), Atlas::MakeFourCC("GATR"));
    // The sign tells the two forms apart: a pooled record holds its negated pool offset and no
    // body, an inline one a positive length followed by the body.
    EXPECT_EQ(std::int32_t(Word(bytes, at + 4)), -12) << frame;
    EXPECT_EQ(Word(bytes, at + 8), Atlas::MakeFourCC("GBLR"));
    EXPECT_EQ(Word(bytes, at + 12), 6u) << "inline length";
    EXPECT_EQ(Word(bytes, at + 16), frame);
    // 8 bytes for the pooled record (code and offset) and 14 for the inline one (code, length and
    // 6 bytes of body).
    EXPECT_EQ(Word(bytes, index + 12 * frame + 4), 22u) << "the frame holds exactly its two records";
  }
}

TEST_F(RecordPoolTest, AOneFrameFileHasOneIndexEntryCoveringItsRecords) {
  ImageOutputSpec spec;
  std::uint32_t start = 0, end = 0;
  const auto bytes = WriteControlFile(Scratch() + "one.ccn", spec, [&](Atlas::Strm_Stream& s) {
    // A code written ahead of the frame puts a gap between the header and the first record, so the
    // index must hold the position at FrameIndex_BeginFrame to pass.
    Atlas::WriteFourCC(s, Atlas::MakeFourCC("MESG"));
    start = s.GetPosition();
    FrameIndex_BeginFrame(s);
    std::int32_t cached = 0;
    WritePooledRecord(s, Atlas::MakeFourCC("GATR"), &cached, true, [](Atlas::Strm_Stream& b) { Atlas::Strm_Write8(b, 1); });
    FrameIndex_EndFrame(s);
    end = s.GetPosition();
  });
  EXPECT_EQ(Word(bytes, 48), 12u);
  const std::uint32_t index = Word(bytes, 52);
  EXPECT_EQ(Word(bytes, index), 0u);
  EXPECT_EQ(Word(bytes, index + 4), end - start);
  EXPECT_EQ(Word(bytes, index + 8), start);
  // The index is the last thing in the file, so one entry ends it.
  EXPECT_EQ(bytes.size(), index + 12u);
}

TEST_F(RecordPoolTest, ResetStartsTheNextFilesPoolWithoutTheOldEntries) {
  const std::uint8_t big[64] = {1, 2, 3};
  pool_->AddBytes(sizeof big, big);
  pool_->Reset();  // a farm file that failed before its pool was written
  const std::uint8_t small[4] = {9, 9, 9, 9};
  // Offset 12 again shows that counting restarted; with the old entry kept it would be 12 + 4 + 64
  // = 80.
  EXPECT_EQ(pool_->AddBytes(sizeof small, small), 12);
  Atlas::Strm_MemoryStream out;
  EXPECT_EQ(pool_->WriteBlock(out), 0u);
  ASSERT_EQ(out.Size(), 20u) << "only this file's entry, none of the old bytes";
  const std::vector<std::uint8_t> bytes(out.Data(), out.Data() + out.Size());
  EXPECT_EQ(Word(bytes, 4), 1u);
  EXPECT_EQ(Word(bytes, 8), 20u);
  EXPECT_EQ(Word(bytes, 12), 4u);
  // The nines differ from the first bytes of the dropped entry, so a stale body would show here.
  EXPECT_EQ(Word(bytes, 16), 0x09090909u);
  // The body file is made anew after the block, at the same place.
  EXPECT_TRUE(std::filesystem::exists(Scratch() + "RecordPool.tmp"));
  pool_.reset();
  EXPECT_FALSE(std::filesystem::exists(Scratch() + "RecordPool.tmp"));
}

TEST_F(RecordPoolTest, APoolBeyondTwoGigabytesIsRefusedBeforeAnythingIsWritten) {
  const std::uint8_t body[4] = {};
  pool_->AddBytes(4, body);
  // The body has only 4 bytes, so the length must be refused before anything is read from it. The
  // pool holds 20 bytes, and 20 + 4 + 0x7FFFFFF0 is 0x80000008, past the signed 32-bit range.
  EXPECT_THROW(pool_->AddBytes(0x7FFFFFF0u, body), ControlFileRangeX);
  EXPECT_EQ(pool_->Count(), 1);
  EXPECT_EQ(pool_->Size(), 20u);
}

// Only the material writer does anything: it fills the announced size with flags1, plus extra
// bytes when a test wants it to overrun.
class FactDouble : public FactRecordServices {
 public:
  void TransferGroupInfo(Atlas::Strm_Stream&, GroupInfoRecord*, std::int32_t, int) override {}
  void TransferMaterialAttributes(Atlas::Strm_Stream& s, MaterialAttributes* r, std::int32_t size, int mode) override {
    EXPECT_EQ(mode, 1);
    for (std::int32_t i = 0; i < size + extra; ++i) Atlas::Strm_Write8(s, std::uint8_t(r->flags1));
  }
  void TransferUnitColorRecord(Atlas::Strm_Stream&, UnitColorRecord*, std::int32_t, int) override {}
  void TransferMatrixRecord(Atlas::Strm_Stream&, MatrixRecord*, std::int32_t, int) override {}
  void TransferMapRecord(Atlas::Strm_Stream&, MapRecordBody*, std::int32_t, int) override {}
  void TransferShaderRecord(Atlas::Strm_Stream&, ShaderRecord*, std::int32_t, int) override {}
  void WriteShaderParameterList(Atlas::Strm_Stream&, const std::vector<ShaderParameterEntry>&) override {}
  int extra = 0;
};

TEST_F(RecordPoolTest, FactRecordsArePooledThroughTheirWritersAtTheirLength) {
  FactDouble writers;
  FactRecords::Install(&writers);
  MaterialAttributes record;
  record.flags1 = 0xAB;
  EXPECT_EQ(pool_->AddMaterialAttributes(260, &record), 12);
  // Each entry takes 260 bytes and a length word, so the second starts 264 further on.
  EXPECT_EQ(pool_->AddMaterialAttributes(260, &record), 12 + 264);
  // A writer that writes more than it announced would shift every later
  // entry: refused.
  writers.extra = 1;
  EXPECT_THROW(pool_->AddMaterialAttributes(260, &record), std::logic_error);

  Atlas::Strm_MemoryStream out;
  // Drops the two good entries and the refused one, so the block below holds a single entry.
  pool_->Reset();
  writers.extra = 0;
  pool_->AddMaterialAttributes(260, &record);
  pool_->WriteBlock(out);
  ASSERT_EQ(out.Size(), 12u + 264u);
  EXPECT_EQ(Atlas::LoadBE32(out.Data() + 12), 260u);
  EXPECT_EQ(out.Data()[16], 0xAB);
  // The body starts at 16 and its 260 bytes end at 275, the last byte of the block.
  EXPECT_EQ(out.Data()[275], 0xAB);
}

}  // namespace
