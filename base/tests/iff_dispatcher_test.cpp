/*
 * Exercises reading and writing of nested blocks, each stored as a four-byte id, a big-endian
 * 32-bit body length and the body. The dispatcher tracks the open blocks as a stack together with
 * a mode: a begin call opens a block, the matching end call checks and closes it, and the mode is
 * idle again once the stack is empty. Reading and writing therefore cannot mix while a block is
 * open. The stream is passed to each call, so the dispatcher and the stream position must advance
 * together. Exact bytes come first, then a round trip, then misuse and damaged input.
 */
#include "base/files/iff_dispatcher.h"

#include <gtest/gtest.h>

#include "base/files/fw_memory_stream.h"

namespace {

using Atlas::MakeFourCC;
using Bytes = std::vector<std::uint8_t>;

Bytes Contents(FWMemoryStream& s) { return {s.Data(), s.Data() + s.GetSize()}; }

FWMemoryStream Over(const Bytes& bytes) {
  return FWMemoryStream(FWStream::kReadOnly, FWStream::kBigEndian, bytes.data(), std::uint32_t(bytes.size()));
}

TEST(IFFDispatcher, TypedBlocksExactBytes) {
  FWMemoryStream s(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFDispatcher d;
  IFFWriteVersion(s, d, 2);
  EXPECT_EQ(Contents(s), (Bytes{'v', 'e', 'r', 's', 0, 0, 0, 4, 0, 0, 0, 2}));
  EXPECT_EQ(d.GetMode(), IFFDispatcher::kIdle);

  FWMemoryStream t(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFWriteString(t, d, FWStr<31>("ab"));
  // The length 3 counts the version byte and two characters: no terminator is stored, and the odd
  // length gets no padding byte.
  EXPECT_EQ(Contents(t), (Bytes{'s', 't', 'r', 'g', 0, 0, 0, 3, 1, 'a', 'b'}));
}

TEST(IFFDispatcher, NestedBlocksRoundTrip) {
  FWMemoryStream s(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFDispatcher w;
  IFFWriteSignature(s, w, MakeFourCC("SWCH"));
  w.BeginWrite(s, MakeFourCC("swch"));
  IFFWriteVersion(s, w, 0x010000C1);
  IFFWriteString(s, w, FWStr<31>("Gray"));
  w.EndWrite(s, MakeFourCC("swch"));
  EXPECT_EQ(w.Depth(), 0u);

  s.SetPosition(0);
  IFFDispatcher r;
  std::uint32_t signature = 0, version = 0, size = 0;
  Atlas::FourCC type = 0;
  IFFReadSignature(s, r, signature);
  EXPECT_EQ(signature, MakeFourCC("SWCH"));
  r.BeginRead(s, type, size);
  EXPECT_EQ(type, MakeFourCC("swch"));
  // An outer length counts the inner headers too: 8 + 4 for the version block, 8 + 1 + 4 for
  // "Gray" with its version byte.
  EXPECT_EQ(size, 12u + 13u);
  IFFReadVersion(s, r, version);
  FWDynamicString name;
  IFFReadString(s, r, name);
  EXPECT_EQ(version, 0x010000C1u);
  EXPECT_EQ(name, "Gray");
  r.EndRead(s, type, size);
  EXPECT_EQ(r.GetMode(), IFFDispatcher::kIdle);
}

TEST(IFFDispatcher, MismatchesThrowAndLeaveTheStackAsItWas) {
  FWMemoryStream s(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFDispatcher d;
  d.BeginWrite(s, MakeFourCC("outr"));
  // The id is checked before the block is closed, so the correct EndWrite further down can still
  // succeed.
  EXPECT_THROW(d.EndWrite(s, MakeFourCC("othr")), IFFUnexpectedIFF);
  EXPECT_EQ(d.Depth(), 1u);  // still open
  Atlas::FourCC type;
  std::uint32_t size;
  EXPECT_THROW(d.BeginRead(s, type, size), IFFUnexpectedMode);
  EXPECT_EQ(d.Depth(), 1u);
  d.EndWrite(s, MakeFourCC("outr"));
  EXPECT_THROW(d.EndWrite(s, MakeFourCC("outr")), IFFBlockNotOpen);
  EXPECT_THROW(d.EndRead(s, MakeFourCC("outr"), 0), IFFBlockNotOpen);

  // Idle again: the other direction is allowed.
  s.SetPosition(0);
  // Reads back the header of "outr", which was closed with no body, hence the length 0.
  d.BeginRead(s, type, size);
  EXPECT_EQ(size, 0u);
  EXPECT_THROW(d.BeginWrite(s, MakeFourCC("nope")), IFFUnexpectedMode);
  // The wrong size must not close the block either, or the EndRead after it would find nothing
  // open.
  EXPECT_THROW(d.EndRead(s, type, 1), IFFUnexpectedSize);
  d.EndRead(s, type, 0);
}

TEST(IFFDispatcher, ReaderRejectsDamagedBlocks) {
  auto readVersion = [](FWStream& s, IFFDispatcher& d) { std::uint32_t v; IFFReadVersion(s, d, v); };
  auto readString = [](FWStream& s, IFFDispatcher& d) { FWStr<255> t; IFFReadString(s, d, t); };
  // Consumes one body byte whatever the length says, so a longer block is ended too early.
  auto partial = [](FWStream& s, IFFDispatcher& d) {
    Atlas::FourCC type;
    std::uint32_t size;
    d.BeginRead(s, type, size);
    s.ReadUInt8();
    d.EndRead(s, type, size);
  };
  {
    // The length says 8 where a version body takes 4. The refusal also has to put the position
    // back before the header.
    FWMemoryStream s = Over({'v', 'e', 'r', 's', 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 0});
    IFFDispatcher d;
    EXPECT_THROW(readVersion(s, d), IFFUnexpectedSize);
    EXPECT_EQ(d.Depth(), 0u);
    EXPECT_EQ(s.GetPosition(), 0);  // nothing of the body read
  }
  {
    FWMemoryStream s = Over({'s', 'g', 't', 'r', 0, 0, 0, 4, 0, 0, 0, 2});
    IFFDispatcher d;
    EXPECT_THROW(readVersion(s, d), IFFUnexpectedIFF);
  }
  {
    FWMemoryStream s = Over({'b', 'l', 'o', 'k', 0, 0, 0, 2, 1, 2});
    IFFDispatcher d;
    EXPECT_THROW(partial(s, d), IFFUnexpectedSize);
    EXPECT_EQ(d.Depth(), 1u);  // the failed end leaves the block open
    EXPECT_EQ(d.GetMode(), IFFDispatcher::kReading);
  }
  struct StringCase {
    const char* what;
    Bytes bytes;
    bool version;  // IFFUnknownVersion rather than IFFUnexpectedSize
  };
  // The empty block has no room even for the version byte, and 0x7F000000 bytes are claimed where
  // two follow. Both must fail on the length, before a version or text is taken from the body.
  for (const StringCase& c : {StringCase{"version 2", {'s', 't', 'r', 'g', 0, 0, 0, 2, 2, 'a'}, true},
                              StringCase{"empty block", {'s', 't', 'r', 'g', 0, 0, 0, 0}, false},
                              StringCase{"size past the data", {'s', 't', 'r', 'g', 0x7F, 0, 0, 0, 1, 'a'}, false}}) {
    SCOPED_TRACE(c.what);
    FWMemoryStream s = Over(c.bytes);
    IFFDispatcher d;
    if (c.version) EXPECT_THROW(readString(s, d), IFFUnknownVersion);
    else EXPECT_THROW(readString(s, d), IFFUnexpectedSize);
    EXPECT_EQ(d.Depth(), 0u);
  }
  {
    // Three bytes cannot fill a four-byte id, so the error is the stream's own read failure and
    // not a block error.
    FWMemoryStream s = Over({'v', 'e', 'r'});
    IFFDispatcher d;
    EXPECT_THROW(readVersion(s, d), FWReadFailedException);
  }
  try {
    throw IFFUnexpectedSize();
  } catch (const FWException& e) {
    EXPECT_STREQ(e.GetMessage(), "a IFF block size mismatch occurred");
  }
}

}  // namespace
