/*
 * Writes file locators as FORMs into memory streams and reads them back, checking both the chunks
 * on disk and the locator that results. A FORM always goes through ChunkIds before it is read:
 * that lists the chunks, works out the body size the reader needs and leaves the stream at the
 * start of the body. Damaged FORMs are built by hand with nested scopes, each of which is
 * completed before the one around it. An empty locator is a valid result that reads as false,
 * while damage has to throw.
 */
#include "animator/files/locator_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;

const Atlas::FourCC kFile = MakeFourCC("file");

// The chunk ids of a written FORM, in order, and the body size after its type.
std::vector<std::string> ChunkIds(Strm_MemoryStream& s, std::uint32_t& bodySize) {
  // The size field follows the four letters of FORM. It counts the form type as well, so 4 is
  // taken off to get the body alone. The body starts at 12, after FORM, size and type.
  s.SetPosition(4);
  bodySize = Atlas::Strm_Read32(s) - 4;
  s.SetPosition(12);
  std::vector<std::string> ids;
  while (s.GetPosition() < s.Size()) {
    const Atlas::FourCC id = Atlas::ReadFourCC(s);
    const std::uint32_t size = Atlas::Strm_Read32(s);
    ids.push_back(std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
    Atlas::StreamSkip(s, std::int32_t(size));
  }
  // The walk ended at the end of the stream; the reader expects to begin at the first chunk of the
  // body.
  s.SetPosition(12);
  return ids;
}

TEST(LocatorForms, WideFormOnlyForNonAsciiComponentsAndPreferredWhenRead) {
  struct Case {
    const char* path;
    std::vector<std::string> ids;
  };
  // The second path has an accented letter and a Chinese character as UTF-8 bytes. It is written
  // in both forms, and the plain path in one.
  const Case cases[] = {{"/models/cube.fact", {"lctr"}}, {"/mod\xC3\xA8les/\xE7\x8C\xAB.fact", {"lctr", "uctr"}}};
  for (const Case& c : cases) {
    Atlas::FS_Locator written(c.path);
    written.SetKind(MakeFourCC("3DMF"));
    Strm_MemoryStream s;
    WriteLocatorForm(s, kFile, written);
    std::uint32_t size = 0;
    EXPECT_EQ(ChunkIds(s, size), c.ids) << c.path;
    Atlas::FS_Locator read;
    ASSERT_TRUE(ReadLocatorForm(s, size, read)) << c.path;
    EXPECT_EQ(read.PathString(), written.PathString());
    EXPECT_EQ(read.Kind(), written.Kind());
    // The reader must consume the whole body, including the chunk whose name it did not use, or
    // whatever follows the FORM would be read from the wrong place.
    EXPECT_EQ(s.GetPosition(), s.Size());
  }

  // A 'uctr' that names another file than 'lctr' wins.
  Strm_MemoryStream s;
  {
    FormScope form(s, kFile);
    {
      ChunkScope chunk(s, MakeFourCC("lctr"));
      Atlas::FS_WriteLocator(s, Atlas::FS_Locator("/plain/name"));
      chunk.Complete();
    }
    ChunkScope chunk(s, MakeFourCC("uctr"));
    Atlas::Strm_Write32(s, 0);
    // The component count: the root "/" and one name follow, which together give the path checked
    // below.
    Atlas::Strm_Write32(s, 2);
    Atlas::Strm_WriteWideString(s, FWDynamicString("/"));
    Atlas::Strm_WriteWideString(s, FWDynamicString("w\xC3\xA9"));
    chunk.Complete();
    form.Complete();
  }
  std::uint32_t size = 0;
  ChunkIds(s, size);
  Atlas::FS_Locator read;
  ASSERT_TRUE(ReadLocatorForm(s, size, read));
  EXPECT_EQ(read.PathString(), "/w\xC3\xA9");
}

TEST(LocatorForms, DamagedOrEmptyForms) {
  // A 'uctr' claiming more components than its bytes can hold.
  Strm_MemoryStream s;
  {
    FormScope form(s, kFile);
    ChunkScope chunk(s, MakeFourCC("uctr"));
    Atlas::Strm_Write32(s, 0);
    // The chunk ends right after this count, so not one of the claimed components has any bytes.
    Atlas::Strm_Write32(s, 0x7FFFFFFF);
    chunk.Complete();
    form.Complete();
  }
  std::uint32_t size = 0;
  ChunkIds(s, size);
  Atlas::FS_Locator read;
  EXPECT_THROW(ReadLocatorForm(s, size, read), Atlas::Strm_FormatErrorX);
  // A body size beyond the form's chunks.
  ChunkIds(s, size);
  // Eight more bytes would make room for another chunk header, but the stream has ended. The
  // stream was set back to the body first, since the failed read had moved it.
  EXPECT_THROW(ReadLocatorForm(s, size + 8, read), Atlas::Env_ExceptionX);

  // An empty locator is written and read as no file.
  Strm_MemoryStream empty;
  WriteLocatorForm(empty, kFile, Atlas::FS_Locator());
  ChunkIds(empty, size);
  EXPECT_FALSE(ReadLocatorForm(empty, size, read));
  // The same locator was passed to the failed reads above, so it must be empty now whatever they
  // left in it.
  EXPECT_TRUE(read.IsEmpty());
}

TEST(LocatorForms, SequenceFlagTravelsInMult) {
  for (bool sequence : {false, true}) {
    VideoImage::Vid_FileLocator written(Atlas::FS_Locator("/frames/walk0001.tga"), sequence);
    Strm_MemoryStream s;
    WriteSequenceLocatorForm(s, MakeFourCC("TRGB"), written);
    std::uint32_t size = 0;
    // The 'mult' chunk is written for a single image too, so the flag is stored as a value and not
    // by the chunk's presence.
    EXPECT_EQ(ChunkIds(s, size), (std::vector<std::string>{"lctr", "mult"}));
    VideoImage::Vid_FileLocator read;
    ASSERT_TRUE(ReadSequenceLocatorForm(s, size, read));
    EXPECT_EQ(read.IsSequence(), sequence);
    EXPECT_EQ(read.Locator().PathString(), "/frames/walk0001.tga");
  }
}

}  // namespace
