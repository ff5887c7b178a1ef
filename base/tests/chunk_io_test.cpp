/*
 * Writes chunks into streams, mostly in memory, and checks the exact bytes, the sizes and the
 * position left after reading. A chunk is a four-character id, a 32-bit big-endian size and a
 * body; a FORM body starts with a four-character type. The fixture clears the stack of open
 * chunks, which the begin and end calls share, and installs user hooks that record calls and steer
 * cancelling and answers. Nested readers work on one stream, so an inner reader leaves the
 * position where the outer one goes on.
 */
#include "base/files/chunk_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/user_hooks.h"
#include "base/tests/resource_test_files.h"
#include "scratch_folder.h"

namespace {

using namespace Atlas;

std::vector<int> Bytes(const Strm_MemoryStream& s) { return std::vector<int>(s.Data(), s.Data() + s.Size()); }

// Returns the stream itself, so a test can rewind it inside the call that reads it.
Strm_MemoryStream& Rewound(Strm_MemoryStream& s) {
  s.SetPosition(0);
  return s;
}

// Records the hook calls and answers as told.
class ChunkHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stack belongs to no single stream, so chunks left open by a test that stopped early
    // would otherwise count in the next one.
    ChunkResetStack();
    UserHooks hooks;
    hooks.animateBusyCursor = [this] { ++cursorSteps; };
    hooks.setProgress = [this](std::int32_t v) { progress.push_back(v); };
    hooks.pollCancelKey = [this](std::uint8_t& cancelled) {
      // Polls are counted only once cancelling is switched on. With cancelAfter at 1 the first
      // poll compares 0 and passes, and the second compares 1 and cancels.
      if (cancelAfter >= 0 && polls++ >= cancelAfter) cancelled = 1;
    };
    hooks.askDecision = [this](const FWString& q) {
      questions.emplace_back(q.Data(), q.Length());
      return answer;
    };
    saved_ = User_SetHooks(hooks);
  }
  // The installed hooks capture this fixture, so they must be taken out before it is destroyed.
  void TearDown() override { User_SetHooks(saved_); }

  int cursorSteps = 0, polls = 0, cancelAfter = -1;
  bool answer = true;
  std::vector<std::int32_t> progress;
  std::vector<std::string> questions;
  UserHooks saved_;
};

TEST_F(ChunkHooks, FormWithOneOddChunkHasNoPadByte) {
  Strm_MemoryStream s;
  ChunkBeginForm(s, MakeFourCC("TEST"));
  ChunkBegin(s, MakeFourCC("ABCD"));
  s.Write("xyz", 3);
  EXPECT_EQ(ChunkEnd(s), 3u);
  // The form holds its type (4), the chunk header (8) and the body (3), which makes 15. An odd
  // body gets no filler byte, in the stream or in the sizes.
  EXPECT_EQ(ChunkEnd(s), 15u);
  EXPECT_EQ(Bytes(s), (std::vector<int>{'F', 'O', 'R', 'M', 0, 0, 0, 0x0F, 'T', 'E', 'S', 'T', 'A', 'B', 'C', 'D', 0,
                                        0, 0, 3, 'x', 'y', 'z'}));
  EXPECT_EQ(cursorSteps, 1);

  Strm_MemoryStream empty;
  ChunkBeginForm(empty, MakeFourCC("NONE"));
  // A form without chunks still counts its four type bytes.
  EXPECT_EQ(ChunkEnd(empty), 4u);
}

TEST_F(ChunkHooks, StackHoldsTwentyAndRaisesBeyond) {
  Strm_MemoryStream s;
  for (int i = 0; i < 20; ++i) ChunkBegin(s, MakeFourCC("NEST"));
  EXPECT_THROW(ChunkBegin(s, MakeFourCC("DEEP")), Strm_FormatErrorX);
  EXPECT_EQ(ChunkOpenDepth(), 20);
  // Chunks close from the innermost outwards. The innermost already counts 4 bytes, which the
  // refused begin left in the stream, and each level outwards adds a header of 8: 4, 12, 20, up to
  // 156.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ChunkEnd(s), std::uint32_t(8 * i + 4));
  EXPECT_THROW(ChunkEnd(s), Strm_FormatErrorX);
}

TEST_F(ChunkHooks, ScopesPatchOnlyCompletedBodies) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("TYPE"));
    {
      ChunkScope done(s, MakeFourCC("DONE"));
      Strm_Write16(s, 1);
      done.Complete();
    }
    { ChunkScope broken(s, MakeFourCC("BRKN")); }
    form.Complete();
  }
  s.SetPosition(4);
  // The form counts its type (4), DONE with its two-byte body (10) and the bare BRKN header (8).
  // The DONE size is at 16 and the BRKN size at 26, after 12 + 10 + 4 bytes.
  EXPECT_EQ(Strm_Read32(s), 4u + 10 + 8);
  s.SetPosition(16);
  EXPECT_EQ(Strm_Read32(s), 2u);
  s.SetPosition(26);
  EXPECT_EQ(Strm_Read32(s), 0u);
}

TEST_F(ChunkHooks, ReaderWalksToTheEndWithProgress) {
  Strm_MemoryStream s;
  ChunkBeginForm(s, MakeFourCC("OUTR"));
  ChunkWriteHeader(s, MakeFourCC("DATA"), 2);
  Strm_Write16(s, 7);
  ChunkEnd(s);
  ChunkWriteHeader(s, MakeFourCC("TAIL"), 0);

  ChunkReader top(Rewound(s));
  ASSERT_TRUE(top.Next());
  EXPECT_EQ(top.Id(), kChunkForm);
  EXPECT_EQ(top.FormType(), MakeFourCC("OUTR"));
  // The form was closed with 14 bytes; Size leaves out the four type bytes already read, so it is
  // the right limit for a reader of the contents.
  EXPECT_EQ(top.Size(), 10u);
  ChunkReader inner(s, top.Size());
  ASSERT_TRUE(inner.Next());
  EXPECT_EQ(inner.Id(), MakeFourCC("DATA"));
  EXPECT_EQ(Strm_Read16(s), 7);
  // Header and body have used up the 10 bytes, and the shared stream now stands at TAIL for the
  // outer reader.
  EXPECT_FALSE(inner.Next());
  ASSERT_TRUE(top.Next());
  EXPECT_EQ(top.Id(), MakeFourCC("TAIL"));
  EXPECT_FALSE(top.Next());
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 30);  // the last call finds the end
}

TEST_F(ChunkHooks, BoundedReaderStopsAtItsLimit) {
  Strm_MemoryStream s;
  ChunkWriteHeader(s, MakeFourCC("BODY"), 8);
  s.Write("12345678", 8);
  // The limit counts the header too: 8 + 8 fits exactly, while 12 cuts the body, which ends a
  // bounded reader without raising.
  ChunkReader exact(Rewound(s), 16);
  EXPECT_TRUE(exact.Next());
  StreamSkip(s, 8);
  EXPECT_FALSE(exact.Next());
  ChunkReader tooSmall(Rewound(s), 12);
  EXPECT_FALSE(tooSmall.Next());
}

TEST_F(ChunkHooks, DamagedSizesRaiseTheFormatError) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"FORM cut short", {'F', 'O', 'R', 'M', 0, 0, 0, 20, 'T', 'E', 'S', 'T', 'A', 'B', 'C', 'D'}},
      {"FORM size below 4", {'F', 'O', 'R', 'M', 0, 0, 0, 2, 'T', 'E', 'S', 'T'}},
      {"chunk past the end", {'A', 'B', 'C', 'D', 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3}},
      {"header cut short", {'A', 'B', 'C'}},
  };
  for (Case& c : cases) {
    Strm_MemoryStream s(c.bytes.data(), std::uint32_t(c.bytes.size()));
    ChunkReader reader(s);
    EXPECT_THROW(reader.Next(), Strm_FormatErrorX) << c.what;
  }
  // The same kind of damage with a limit set: taking the 4 type bytes from a size of 3 would wrap
  // around in unsigned arithmetic.
  std::vector<std::uint8_t> tiny = {'F', 'O', 'R', 'M', 0, 0, 0, 3, 'T', 'E', 'S', 'T'};
  Strm_MemoryStream s(tiny.data(), 12);
  ChunkReader bounded(s, 12);
  EXPECT_THROW(bounded.Next(), Strm_FormatErrorX);
}

TEST_F(ChunkHooks, FileCutShortRaisesTheFormatError) {
  ScratchFolder dir;
  {
    Strm_FileStream w(dir.Locator("cut.bin"), kStrmWrite);
    ChunkBeginForm(w, MakeFourCC("TEST"));
    ChunkBegin(w, MakeFourCC("ABCD"));
    w.Write("0123456789", 10);
    ChunkEnd(w);
    ChunkEnd(w);
  }
  std::string whole = dir.ReadFile("cut.bin");
  // The file has 30 bytes and its form claims 22 after the header; without the last 4 only 18 are
  // there.
  dir.WriteFile("cut.bin", whole.substr(0, whole.size() - 4));
  Strm_FileStream r(dir.Locator("cut.bin"), kStrmRead);
  ChunkReader reader(r);
  EXPECT_THROW(reader.Next(), Strm_FormatErrorX);
}

TEST_F(ChunkHooks, CancelKeyStopsTheReader) {
  Strm_MemoryStream s;
  for (int i = 0; i < 3; ++i) ChunkWriteHeader(s, MakeFourCC("NONE"), 0);
  cancelAfter = 1;
  ChunkReader reader(Rewound(s));
  EXPECT_TRUE(reader.Next());
  EXPECT_THROW(reader.Next(), User_KeyCancelX);
}

// The question is entry 3 of the program's string list 1, with the empty
// chunk's id and form type put in for its two placeholders.
TEST_F(ChunkHooks, EmptyBoundedReadAsksTheUser) {
  const std::string text = "Nothing follows ^0 in ^0. Go on?";
  // The list is a 16-bit count of 3, two empty strings given by their zero length bytes, and the
  // question with its own length byte.
  std::vector<std::uint8_t> list{0, 3, 0, 0, std::uint8_t(text.size())};
  list.insert(list.end(), text.begin(), text.end());
  const int file = OpenResourceFileByName(
      resource_test::WriteScratchFile("chunk-question.rsrc", BuildResourceFile("q", {{MakeFourCC("STR#"), 1, 0, list}}))
          .string());
  ASSERT_NE(file, 0);
  Strm_MemoryStream s;
  ChunkBeginForm(s, MakeFourCC("PREV"));
  ChunkEnd(s);
  ChunkReader outer(Rewound(s));
  ASSERT_TRUE(outer.Next());
  // The form holds only its type, so the limit is 0 and the reader has nothing to read at its
  // first call. That case puts the question instead of ending quietly.
  ChunkReader inner(s, outer.Size(), outer.Id(), outer.FormType());
  answer = true;
  EXPECT_FALSE(inner.Next());
  EXPECT_EQ(inner.Id(), MakeFourCC("????"));
  // A refusal is raised as a cancel, the same exception the cancel key gives.
  answer = false;
  EXPECT_THROW(inner.Next(), User_KeyCancelX);

  // An empty chunk whose header another reader read names itself, not the
  // chunk a chunk reader read last.
  Strm_MemoryStream nested;
  ChunkBeginForm(nested, MakeFourCC("LIST"));
  ChunkBegin(nested, MakeFourCC("PREV"));
  Strm_Write32(nested, 7);
  ChunkEnd(nested);
  ChunkEnd(nested);
  ChunkWriteHeader(nested, MakeFourCC("EMTY"), 0);
  ChunkReader document(Rewound(nested));
  ASSERT_TRUE(document.Next());
  ChunkReader contents(nested, document.Size(), document.Id(), document.FormType());
  ASSERT_TRUE(contents.Next());
  EXPECT_EQ(contents.Id(), MakeFourCC("PREV"));
  // The body of PREV has to be passed over by hand, so that the stream stands at the EMTY header
  // behind the form.
  ChunkSkip(nested, std::int32_t(contents.Size()));
  const ChunkHeader empty = ChunkPeekHeader(nested, MakeFourCC("EMTY"));
  ASSERT_TRUE(empty.found);
  // The header came from ChunkPeekHeader, so the reader can name the chunk only by the id handed
  // to it; no form type is given, and its place in the question stays empty.
  ChunkReader body(nested, empty.size, empty.id);
  answer = true;
  EXPECT_FALSE(body.Next());
  // A run of chunks that is no chunk's body names none.
  ChunkReader run(nested, 0);
  EXPECT_FALSE(run.Next());
  CloseResourceFile(file);
  // Two questions came from the reader in PREV, one for each answer, then one each from EMTY and
  // the unnamed run.
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(questions[0], "Nothing follows FORM in PREV. Go on?");
  EXPECT_EQ(questions[2], "Nothing follows EMTY in . Go on?");
  EXPECT_EQ(questions[3], "Nothing follows  in . Go on?");
}

TEST_F(ChunkHooks, PeekHeaderPutsBackAnotherId) {
  Strm_MemoryStream s;
  ChunkWriteHeader(s, MakeFourCC("HAVE"), 9);
  ChunkHeader h = ChunkPeekHeader(Rewound(s), MakeFourCC("WANT"));
  EXPECT_FALSE(h.found);
  // A header with another id is put back whole, so a caller can try several ids in turn; a match
  // leaves the position behind the 8 header bytes.
  EXPECT_EQ(s.GetPosition(), 0u);
  h = ChunkPeekHeader(s, MakeFourCC("HAVE"));
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.size, 9u);
  // A negative count is handed back but does not move the stream.
  EXPECT_EQ(ChunkSkip(s, -3), -3);
  EXPECT_EQ(s.GetPosition(), 8u);
}

TEST_F(ChunkHooks, FlagAndCountedStringFields) {
  std::uint8_t flags[] = {0, 1, 0, 2, 1, 9, 9, 9};
  Strm_MemoryStream f(flags, sizeof flags);
  EXPECT_TRUE(ChunkReadFlag(f, 2));
  // The two-byte value here is 2: being nonzero is not enough for a flag to be true.
  EXPECT_FALSE(ChunkReadFlag(f, 2));
  EXPECT_TRUE(ChunkReadFlag(f, 1));
  // The three bytes give false but are still consumed, which keeps later fields in step.
  EXPECT_FALSE(ChunkReadFlag(f, 3));
  EXPECT_TRUE(Strm_AtEnd(f));

  Strm_MemoryStream s;
  Strm_WritePString(s, FWDynamicString(std::string(300, 'a').c_str()), 256);
  // A 256-byte field has room for the length byte and 255 characters, so the other 45 are dropped.
  EXPECT_EQ(s.Size(), 256u);
  EXPECT_EQ(s.Data()[0], 255);
  Strm_WritePString(s, FWDynamicString("abc"), 256);
  EXPECT_EQ(s.Size(), 512u);
  EXPECT_EQ(s.Data()[256], 3);
  // The length is at 256 and the characters at 257 to 259; the rest of the field is filled with
  // zeros.
  EXPECT_EQ(s.Data()[260], 0);

  s.SetPosition(256);
  FWStr<255> out;
  Strm_ReadPString(s, out, 2, 256);  // keeps 1 character, consumes the field
  EXPECT_TRUE(out.Compare("a"));
  EXPECT_EQ(s.GetPosition(), 512u);
  s.SetPosition(256);
  PStr small[4];
  // Four bytes of room hold the length byte and exactly three characters.
  ChunkReadPString(s, small, 4, 256);
  EXPECT_EQ(small[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small + 1), 3), "abc");
  EXPECT_EQ(s.GetPosition(), 512u);

  PStr four[] = {4, 'a', 'b', 'c', 'd'}, five[] = {5, 'a', 'b', 'c', 'd', 'e'};
  // Length byte plus 4 characters make 5, rounded up to 6; with 5 characters the size is already
  // even.
  EXPECT_EQ(PaddedPStringSize(four), 6u);
  EXPECT_EQ(PaddedPStringSize(five), 6u);
  Strm_MemoryStream p;
  ChunkWritePString(p, four);
  ChunkWritePString(p, five);
  EXPECT_EQ(p.Size(), 12u);
  PStr back[256];
  Strm_ReadPStringRaw(Rewound(p), back);
  // This read finds the second string only if the first one also consumed its filler byte.
  Strm_ReadPStringRaw(p, back);
  EXPECT_EQ(back[0], 5);
  EXPECT_TRUE(Strm_AtEnd(p));
}

// A field read into a shorter string, or a length byte that claims more than
// its field holds: the field is consumed whole and only its own bytes count.
TEST_F(ChunkHooks, CountedStringFieldsKeepToTheirField) {
  Strm_MemoryStream s;
  Strm_WritePString(s, FWDynamicString("abcdefghij"), 16);
  Strm_Write32(s, 0x11223344);
  FWStr<3> shortString;
  // Three limits apply, 255 characters asked for, 15 in the field and 3 in the target, and the
  // smallest wins. The word behind the field shows whether the stream stayed in step.
  Strm_ReadPString(Rewound(s), shortString, 255, 16);
  EXPECT_TRUE(shortString.Compare("abc"));
  EXPECT_EQ(s.GetPosition(), 16u);
  EXPECT_EQ(Strm_Read32(s), 0x11223344u);

  std::uint8_t damaged[8] = {200, 'x', 'y', 'z', 0, 0, 0, 0};
  Strm_MemoryStream d(damaged, sizeof damaged);
  PStr out[256];
  std::fill(std::begin(out), std::end(out), PStr('?'));
  ChunkReadPString(d, out, 256, 8);
  // The length byte claims 200, but 8 bytes of field leave 7 for characters, so the length is
  // corrected to 7.
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), std::string("xyz\0\0\0\0", 7));
  EXPECT_TRUE(Strm_AtEnd(d));
}

TEST_F(ChunkHooks, WideStringsAreCheckedAgainstTheData) {
  Strm_MemoryStream s;
  Strm_WriteWideString(s, FWDynamicString("abc"));
  // The second word counts bytes, not characters: three characters of two bytes each make 6.
  EXPECT_EQ(Bytes(s), (std::vector<int>{0, 0, 0x03, 0xE8, 0, 0, 0, 6, 0, 'a', 0, 'b', 0, 'c'}));
  Strm_WriteWideString(s, FWDynamicString("\xC3\xA9t\xC3\xA9"));
  Strm_WriteWideString(s, FWDynamicString(""));
  FWDynamicString out("unchanged");
  Rewound(s);
  EXPECT_TRUE(Strm_ReadWideString(s, out, 255));
  EXPECT_TRUE(out.Compare("abc"));
  // The text takes 2 + 1 + 2 bytes in UTF-8; a limit of 4 would split the last character, so it is
  // left out.
  EXPECT_TRUE(Strm_ReadWideString(s, out, 4));  // at most 4 bytes, whole characters only
  EXPECT_TRUE(out.Compare("\xC3\xA9t"));
  // An empty string answers false and leaves the target as it was.
  EXPECT_FALSE(Strm_ReadWideString(s, out, 255));
  EXPECT_TRUE(out.Compare("\xC3\xA9t"));

  Strm_MemoryStream bad;
  Strm_Write32(bad, 1000);
  // The length is even and positive even as a signed number, so only comparing it with the 2 bytes
  // that follow can reveal the damage.
  Strm_Write32(bad, 0x7FFFFFFE);
  Strm_Write16(bad, 'x');
  EXPECT_THROW(Strm_ReadWideString(Rewound(bad), out, 255), Strm_FormatErrorX);
}

TEST_F(ChunkHooks, RectanglesAndExtendedReals) {
  Strm_MemoryStream s;
  ChunkWriteRect(s, FWRect(2, 1, 4, 3));
  ChunkWriteExtended(s, 1.0);
  // The rectangle's coordinates swap within each pair, from 2, 1, 4, 3 to 1, 2, 3, 4. The real
  // takes 12 bytes, with two zero bytes between exponent and mantissa.
  EXPECT_EQ(Bytes(s), (std::vector<int>{0, 1, 0, 2, 0, 3, 0, 4, 0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}));
  Rewound(s);
  EXPECT_EQ(ChunkReadRect(s), FWRect(2, 1, 4, 3));
  EXPECT_EQ(ChunkReadExtended(s), 1.0);

  // The flag chooses the width: ten bytes without the two zero bytes between, then an ordinary
  // eight-byte double.
  std::uint8_t ten[] = {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
  Strm_MemoryStream r(ten, sizeof ten);
  EXPECT_EQ(ChunkReadReal(r, true), 1.0);
  EXPECT_EQ(ChunkReadReal(r, false), 1.5);
}

TEST_F(ChunkHooks, CopyingChunks) {
  Strm_MemoryStream from, to;
  from.Write("payload", 7);
  Rewound(from);
  ChunkCopy(from, to, MakeFourCC("COPY"), 3);
  // The second copy goes on where the first stopped in the source; its size of 8 is the form type
  // plus the 4 bytes copied.
  ChunkCopyForm(from, to, MakeFourCC("FRMT"), 4);
  EXPECT_EQ(Bytes(to), (std::vector<int>{'C', 'O', 'P', 'Y', 0, 0, 0, 3, 'p', 'a', 'y', 'F', 'O', 'R', 'M', 0, 0, 0,
                                         8, 'F', 'R', 'M', 'T', 'l', 'o', 'a', 'd'}));
}

}  // namespace
