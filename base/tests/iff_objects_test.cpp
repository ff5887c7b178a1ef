// 'FORM' groups, file references, strings into a fixed buffer, object ids
// and the type registry of the IFF block files.
#include <gtest/gtest.h>

#include <cstring>

#include "base/files/fw_memory_stream.h"
#include "base/files/iff_objects.h"

namespace {

// Follows one form through writing and reading: the size that IFFReadForm returns has to be kept
// until IFFEndFormRead, which checks the form against it.
TEST(IffObjects, AFormWithAFileReferenceAndALongStringReadsBack) {
  FWMemoryStream stream(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFDispatcher writer;
  IFFBeginForm(stream, writer, Atlas::MakeFourCC("SCEN"));
  IFFWriteFileRef(stream, writer, FWStr<63>("/models/car.fac"), true);
  IFFWriteString(stream, writer, FWStr<63>("a text longer than the buffer"));
  IFFEndForm(stream, writer);
  EXPECT_EQ(writer.Depth(), 0u);

  stream.SetPosition(0);
  IFFDispatcher reader;
  std::uint32_t size = 0;
  EXPECT_EQ(IFFReadForm(stream, reader, size), Atlas::MakeFourCC("SCEN"));
  FWStr<63> path;
  bool flag = false;
  IFFReadFileRef(stream, reader, path, flag);
  EXPECT_STREQ(path.CString(), "/models/car.fac");
  EXPECT_TRUE(flag);
  // Seven bytes hold six characters and the terminator, so "a text longer than the buffer" becomes
  // "a text".
  char buffer[7];
  IFFReadStringInto(stream, reader, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "a text");  // cut to the buffer, the rest skipped
  IFFEndFormRead(stream, reader, size);
  // Reaching the end shows that the cut string was still consumed whole; otherwise the form could
  // not close on its stored size.
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(IffObjects, WrongIdsAndVersionsAreRefusedAndTheStreamStaysPut) {
  FWMemoryStream stream(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFDispatcher writer;
  IFFWriteString(stream, writer, FWStr<63>("not a form"));
  stream.SetPosition(0);
  IFFDispatcher reader;
  FWStr<63> path;
  bool flag = false;
  // The block is a string, so its id does not match. The position returns to 0, which lets the
  // next reader try the same block from its header.
  EXPECT_THROW(IFFReadFileRef(stream, reader, path, flag), IFFUnexpectedIFF);
  EXPECT_EQ(stream.GetPosition(), 0);
  std::uint32_t size = 0;
  EXPECT_THROW(IFFReadForm(stream, reader, size), IFFUnexpectedIFF);

  // A file reference of version 2.
  FWMemoryStream v2(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFDispatcher w2;
  IFFWriteFileRef(v2, w2, FWStr<63>("/a"), false);
  const std::uint8_t two = 2;
  // Offset 8 is the first body byte, after the four-byte id and four-byte length. It holds the
  // version, so overwriting it leaves the rest of the block valid.
  v2.SetPosition(8);
  v2.Write(&two, 1);
  v2.SetPosition(0);
  IFFDispatcher r2;
  EXPECT_THROW(IFFReadFileRef(v2, r2, path, flag), IFFUnknownVersion);
  EXPECT_EQ(r2.Depth(), 0u);
}

TEST(IffObjects, IdsOfEachFileReadLandInAFreshRangeAndFixupsRunAtTheEnd) {
  FWMemoryStream stream(FWStream::kReadWrite, FWStream::kBigEndian);
  IFFDispatcher writer;
  IFFObjectIds written;
  written.WriteRegistry(stream, writer);
  for (std::uint32_t id : {12u, 10u, 15u}) written.WriteId(stream, writer, id);
  // Comes after the last id, because the range 10 to 15 is known only then. The reader needs it
  // early: the first id read is 12, and it can be mapped only once the lowest, 10, is known.
  written.FinishWrite(stream);

  IFFObjectIds read;
  std::vector<std::uint32_t> first, second;
  // Reads the same bytes twice through one id object, as if two files were loaded in turn; the
  // next free id carries over between the passes.
  for (std::vector<std::uint32_t>* ids : {&first, &second}) {
    stream.SetPosition(0);
    IFFDispatcher reader;
    read.ReadRegistry(stream, reader);
    for (int i = 0; i < 3; ++i) ids->push_back(read.ReadId(stream, reader));
    int fixed = 0;
    // The callback captures a counter local to this pass, so FinishRead must run it once and drop
    // it: a fixup kept for the next pass would write through a dead reference.
    read.AddFixup([&] { ++fixed; });
    read.FinishRead();
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(read.Offset(), 0);
  }
  // The lowest id 10 becomes the next free id; the range is 15 - 10 + 2 long.
  EXPECT_EQ(first, (std::vector<std::uint32_t>{3, 1, 6}));
  // The first pass maps 10 to 1, an offset of -9, so 12 becomes 3 and 15 becomes 6. The range
  // length 7 then moves the next free id to 8; the second pass maps 10 to 8, and the next free id
  // ends at 8 + 7 = 15.
  EXPECT_EQ(second, (std::vector<std::uint32_t>{10, 8, 13}));
  EXPECT_EQ(read.NextFreeId(), 15u);
}

TEST(IffObjects, TypesAreRegisteredOnce) {
  IFFTypeInfo info;
  info.type = Atlas::MakeFourCC("tstA");
  info.name = "TestObject";
  info.create = [] { return new IFFInterface; };
  IFFRegisterType(info);
  EXPECT_THROW(IFFRegisterType(info), IFFAlreadyRegisteredType);
  EXPECT_EQ(IFFFindType(info.type).name, "TestObject");
  // The factory returns a raw pointer made with new, so the caller takes ownership here.
  std::unique_ptr<IFFInterface> made(IFFFindType(info.type).create());
  EXPECT_EQ(made->Size(), 0u);
  // Removes the type again, so the registry keeps no entry from this test and a repeated run can
  // register it anew.
  IFFUnregisterType(info.type);
  EXPECT_THROW(IFFFindType(info.type), IFFCantFindType);
  EXPECT_STREQ(IFFCantFindType().GetMessage(), "a persistent object type was not registered with the IFF dispatcher");
}

}  // namespace
