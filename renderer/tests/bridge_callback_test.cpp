// The renderer process's side of a bridged plug-in's callbacks ('PCMD' on
// the 'PLUG' record): the host names addresses, sizes and group handles,
// and none of them is taken on trust.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "geometry_fixture.h"
#include "renderer/Source/BridgePlugins.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/ModelHost.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/bridge/BridgeBlock.h"

namespace {

using Atlas::StoreLE32;
using Atlas::StoreLE64;

class BridgeCallbackTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    source_ = InitGroup(-1, nullptr, true);
    source_->flags |= kGroupPrepare;
    context_.source = context_.output = source_;
    context_.header.refcon = &context_;
    instance_.resize(1000);
    for (std::size_t i = 0; i < instance_.size(); ++i) instance_[i] = static_cast<unsigned char>(i);
    SetBridgeCall(&context_, instance_.data(), instance_.size());
    command_.assign(kBridgeCommandRecordSize, 0xEE);
  }
  void TearDown() override {
    SetBridgeCall(nullptr, nullptr, 0);
    ReleasePluginTempBlocks();
    GeometryTest::TearDown();
  }
  std::int32_t Memory(std::uint64_t address, std::uint32_t count) {
    StoreLE32(command_.data() + kPlugRequestCode, kPlugModelMemory);
    StoreLE32(command_.data() + kPlugRequestLength, count);
    StoreLE64(command_.data() + kPlugRequestRecord, address);
    return ServeBridgeCallback(command_.data());
  }
  // A callback with the record's bytes from offset 8 (the refcon is the run's).
  std::int32_t Callback(std::uint32_t code, std::uint32_t size) {
    StoreLE32(command_.data() + kPlugRequestCode, code);
    StoreLE32(command_.data() + kPlugRequestLength, size);
    return ServeBridgeCallback(command_.data());
  }
  std::uintptr_t Block() const { return reinterpret_cast<std::uintptr_t>(instance_.data()); }
  bool ReplyUntouched(std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i)
      if (command_[kPlugReply + i] != 0xEE) return false;
    return true;
  }

  GroupRec* source_ = nullptr;
  ModelPluginContext context_;
  std::vector<unsigned char> instance_, command_;
};

TEST_F(BridgeCallbackTest, MemoryIsCopiedOnlyFromTheRunningCallsInstanceData) {
  const struct {
    std::int64_t offset;
    std::uint32_t count;
    std::int32_t answer;
  } cases[] = {
      {0, 0, 3},
      {-8, 16, 3},    // before the block
      {900, 200, 3},  // past its end
      {1000, 1, 3},
      {0, 5000, 3},
      {0, 4096, 3},   // a whole piece, but larger than the block
      {0, 1000, 0},   // the whole block
      {996, 4, 0},
  };
  for (const auto& c : cases) {
    command_.assign(kBridgeCommandRecordSize, 0xEE);
    EXPECT_EQ(Memory(Block() + c.offset, c.count), c.answer) << c.offset << " " << c.count;
    if (c.answer == 0) {
      EXPECT_EQ(std::memcmp(command_.data() + kPlugMemoryBytes, instance_.data() + c.offset, c.count), 0);
    } else {
      EXPECT_EQ(command_[kPlugMemoryBytes], 0xEE) << "nothing copied";
    }
  }
  // Between calls nothing is given out.
  SetBridgeCall(&context_, nullptr, 0);
  EXPECT_EQ(Memory(Block(), 4), 3);
}

TEST_F(BridgeCallbackTest, ARecordSizeBeyondTheRoomIsRefused) {
  EXPECT_EQ(Callback(kHost_ADDV, 50000), 3);
  EXPECT_EQ(source_->coordCount, 0u);
  std::memset(command_.data() + kPlugRequestRecord, 0, 120);
  EXPECT_EQ(Callback(kHost_ADDV, 120), 0);
  EXPECT_EQ(source_->coordCount, 1u);
}

TEST_F(BridgeCallbackTest, AReplyIsCopiedOnlyFromTheRecordTheHandlerPointsTo) {
  // A refused group: the garbage the host left at offset 16 is never read.
  unsigned char* x = command_.data() + kPlugRequestRecord;
  StoreLE64(x + 8, 0x1234567890ull);
  StoreLE64(x + 16, reinterpret_cast<std::uintptr_t>(instance_.data()));
  EXPECT_EQ(Callback(kHost_GATR, 24), 3);
  EXPECT_TRUE(ReplyUntouched(264));
  // A frame group's record comes back whole.
  StoreLE64(x + 8, reinterpret_cast<std::uintptr_t>(source_));
  EXPECT_EQ(Callback(kHost_GATR, 24), 0);
  EXPECT_EQ(std::memcmp(command_.data() + kPlugReply, &source_->overrides->attributes, 264), 0);
}

TEST_F(BridgeCallbackTest, MadeUpGroupHandlesAreRefused) {
  unsigned char* x = command_.data() + kPlugRequestRecord;
  std::memset(x, 0, 424);
  StoreLE64(x + 8, 0xdeadbeef0ull);  // 'GETV': the group
  EXPECT_EQ(Callback(kHost_GETV, 120), 3);
  EXPECT_EQ(x[24], 0) << "nothing written";
  std::memset(x, 0, 424);
  StoreLE64(x + 8, 0xdeadbeef0ull);  // 'DELG'
  EXPECT_EQ(Callback(kHost_DELG, 16), 3);
}

TEST_F(BridgeCallbackTest, OnlyTheModelRequestsABridgeCarriesAreServedAtTheirLengths) {
  // A vertex, so that a texture read has something to write.
  std::memset(command_.data() + kPlugRequestRecord, 0, 120);
  ASSERT_EQ(Callback(kHost_ADDV, 120), 0);
  unsigned char* x = command_.data() + kPlugRequestRecord;
  float canary[3];
  std::memset(canary, 0xEE, sizeof canary);
  const std::uintptr_t made = 0x7fff00001000ull;
  const void* const dataBefore = context_.header.data;
  const struct {
    const char* name;
    std::uint32_t code, size;
    std::uint32_t at;  // a pointer the host puts into the record
    std::uintptr_t pointer;
    std::int32_t answer;
  } cases[] = {
      // Records with pointers into this process are the bridge's own to answer.
      {"'EXUV' read into the host's address", kHost_EXUV, 40, 32, reinterpret_cast<std::uintptr_t>(canary), 2},
      {"'MMAL'", kHost_MMAL, 24, 16, 0, 2},
      {"'MFRE' of the host's address", kHost_MFRE, 16, 8, made, 2},
      {"'ALOC'", kHost_ALOC, 40, 16, 0, 2},
      {"'SETD' of the host's block", kHost_SETD, 32, 16, made, 3},
      {"'ADDV' one byte short", kHost_ADDV, 119, 0, 0, 3},
      {"'ADDV' one byte long", kHost_ADDV, 121, 0, 0, 3},
      {"'GATR' longer than its request", kHost_GATR, 32, 0, 0, 3},
  };
  for (const auto& c : cases) {
    std::memset(x, 0, 424);
    StoreLE64(x + 8, reinterpret_cast<std::uintptr_t>(source_));  // the group, where the record has one
    if (c.code == kHost_EXUV) {
      StoreLE64(x + 8, 0);
      StoreLE32(x + 16, kTextureSetRead);
      StoreLE32(x + 20, 1);  // set
      StoreLE32(x + 24, 1);  // first
      StoreLE32(x + 28, 1);  // count
    }
    if (c.code == kHost_MMAL || c.code == kHost_ALOC) StoreLE64(x + 8, 64);  // a size
    if (c.at) StoreLE64(x + c.at, c.pointer);
    const std::uint32_t coords = source_->coordCount;
    EXPECT_EQ(Callback(c.code, c.size), c.answer) << c.name;
    EXPECT_EQ(source_->coordCount, coords) << c.name;
  }
  unsigned char untouched[sizeof canary];
  std::memset(untouched, 0xEE, sizeof untouched);
  EXPECT_EQ(std::memcmp(canary, untouched, sizeof canary), 0) << "nothing written at the host's address";
  EXPECT_EQ(source_->pluginData, nullptr);
  EXPECT_EQ(context_.header.data, dataBefore);
}

}  // namespace
