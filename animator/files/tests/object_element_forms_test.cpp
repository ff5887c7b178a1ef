/*
 * Checks the object FORM helpers against streams built in memory: child counts, the classification
 * of a whole file, and the wide name chunk. Form and Object write nested FORMs with the same
 * transfer functions that handle the info records, and Roots puts such content into a temporary
 * file because CountObjectFileRoots takes a locator. The name tests write a chunk, step over its
 * id, read its size and hand the body to the reader. Several cases also compare the stream
 * position, since a caller goes on reading from where the helper stops.
 */
#include "animator/files/object_element_forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace FactIds;

// Complete runs after the body has written its content, so nested calls finish the inner FORMs
// before the outer one.
void Form(Atlas::Strm_Stream& s, Atlas::FourCC type, const std::function<void()>& body) {
  FormScope form(s, type);
  body();
  form.Complete();
}

// An object FORM whose info record carries the child count.
void Object(Atlas::Strm_Stream& s, Atlas::FourCC type, std::int32_t children) {
  // The child count goes into fileNumber1 of whichever info record belongs to the type; a type
  // other than group, camera or light gets the smoke header.
  Form(s, type, [&] {
    if (type == kGRUP) {
      Form(s, kGHDR, [&] {
        ChunkScope c(s, MakeFourCC("GINF"));
        GroupInfoRecord r;
        r.fileNumber1 = children;
        // A nonzero second number beside a child count of 0 shows that only fileNumber1 decides:
        // the two unlinked groups still give 2.
        r.fileNumber2 = 40;
        TransferObjectHeader(s, &r, kGroupInfoSize, 1);
        c.Complete();
      });
    } else if (type == kCAMR) {
      Form(s, MakeFourCC("CHDR"), [&] {
        ChunkScope c(s, MakeFourCC("CINF"));
        CameraInfoRecord r;
        r.fileNumber1 = children;
        TransferCameraInfo(s, &r, kCameraInfoSize, 1);
        c.Complete();
      });
    } else if (type == kLITE) {
      Form(s, MakeFourCC("LHDR"), [&] {
        ChunkScope c(s, MakeFourCC("LINF"));
        LightInfoRecord r;
        r.fileNumber1 = children;
        TransferLightInfo(s, &r, kLightInfoSize, 1);
        c.Complete();
      });
    } else {
      Form(s, MakeFourCC("SHDR"), [&] {
        ChunkScope c(s, MakeFourCC("SINF"));
        SmokeSettingsRecord r;
        r.fileNumber1 = children;
        TransferSmokeInfo(s, &r, kSmokeInfoSize, 1);
        c.Complete();
      });
    }
  });
}

// The process id in the name keeps test processes running side by side from overwriting each
// other's file. The unnamed ofstream is destroyed at the end of its statement, so the bytes are
// flushed before the file is counted.
std::int32_t Roots(const std::function<void(Atlas::Strm_Stream&)>& content) {
  Strm_MemoryStream s;
  content(s);
  const fs::path path = fs::temp_directory_path() / ("roots-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(s.Data()), std::streamsize(s.Size()));
  const std::int32_t result = CountObjectFileRoots(Atlas::FS_Locator(path.c_str()));
  fs::remove(path);
  return result;
}

TEST(ObjectElementForms, ChildCountsDecideHowTheObjectsHang) {
  struct Case {
    const char* name;
    std::vector<std::pair<Atlas::FourCC, std::int32_t>> objects;
    std::int32_t roots;
  };
  // The result is a class, not a number of roots: 1 for no objects, 2 for several objects that all
  // have child count 0, 3 for a single object or when some object has children. "a parent" shows
  // it: the first group and the light both stand at the top, yet the answer is 3.
  const Case cases[] = {
      {"one group", {{kGRUP, 0}}, 3},
      {"two unlinked groups", {{kGRUP, 0}, {kGRUP, 0}}, 2},
      {"camera, light and smoke", {{kCAMR, 0}, {kLITE, 0}, {kSMOK, 0}}, 2},
      {"a parent", {{kGRUP, 0}, {kLITE, 1}, {kGRUP, 0}}, 3},
      {"a linked smoke", {{kSMOK, 2}, {kCAMR, 0}, {kGRUP, 0}}, 3},
      {"a group parent", {{kGRUP, 1}, {kGRUP, 0}}, 3},
      {"a camera parent", {{kCAMR, 1}, {kGRUP, 0}}, 3},
      {"no objects", {}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Roots([&](auto& s) {
                Form(s, k3DFL, [&] {
                  Form(s, kFHDR, [] {});
                  for (auto [type, children] : c.objects) Object(s, type, children);
                  Form(s, kFORC, [] {});  // forces are not counted
                });
              }),
              c.roots)
        << c.name;
  }
  EXPECT_EQ(Roots([](auto& s) { Form(s, MakeFourCC("ILBM"), [] {}); }), 3);
  // Eight bytes that claim 400 more cannot be walked and give 0, as does a path that cannot be
  // opened. A sound FORM of another type gives 3 instead.
  EXPECT_EQ(Roots([](auto& s) { ChunkWriteHeader(s, kChunkForm, 400); }), 0);
  EXPECT_EQ(CountObjectFileRoots(Atlas::FS_Locator("/no/such/file.fct")), 0);
}

TEST(ObjectElementForms, ChildCountWithoutHeaderIsZeroAndTheBodyIsPassed) {
  Strm_MemoryStream s;
  Form(s, kGRUP, [&] { ChunkWriteHeader(s, MakeFourCC("CORD"), 0); });
  // Position 12 is just after the FORM id, its size and its type, where the object's body starts.
  // The body here is only the 8-byte header of an empty chunk.
  s.SetPosition(12);
  EXPECT_EQ(ReadObjectChildCount(s, kGRUP, s.Size() - 12), 0);
  EXPECT_EQ(s.GetPosition(), s.Size());
}

TEST(ObjectElementForms, WideNamesOnlyBeyondAsciiAndCutOnACharacter) {
  EXPECT_FALSE(NameNeedsWideChunk(FWDynamicString("Cube 1")));
  EXPECT_TRUE(NameNeedsWideChunk(FWDynamicString("W\xC3\xBCrfel")));

  struct Case {
    std::string written, read;
  };
  // Thirty 'a's then a two-byte character: the character does not fit in
  // 31 bytes and is left out whole.
  const std::string thirty(30, 'a');
  // The third name has 29 bytes before a three-byte character, 32 in all, so the character is
  // dropped, and the x after it does not move up. With 28 bytes before it the character ends
  // exactly at 31 and stays.
  const Case cases[] = {{"W\xC3\xBCrfel", "W\xC3\xBCrfel"},
                        {thirty + "\xC3\xBC", thirty},
                        {std::string(29, 'b') + "\xE7\x8C\xAB" + "x", std::string(29, 'b')},
                        {std::string(28, 'c') + "\xE7\x8C\xAB" + "x", std::string(28, 'c') + "\xE7\x8C\xAB"}};
  for (const Case& c : cases) {
    Strm_MemoryStream s;
    WriteWideNameChunk(s, FWDynamicString(c.written.c_str()));
    s.SetPosition(4);
    const std::uint32_t size = Atlas::Strm_Read32(s);
    FWDynamicString name("old");
    ASSERT_TRUE(ReadWideNameChunk(s, size, name));
    EXPECT_EQ(std::string(name.Data(), name.Length()), c.read);
    EXPECT_EQ(s.GetPosition(), s.Size());
  }

  // An empty field, and a byte count beyond the chunk.
  Strm_MemoryStream empty;
  // The second word is the byte count of the text. With 0 the reader answers false and leaves the
  // caller's name alone.
  Atlas::Strm_Write32(empty, 1000);
  Atlas::Strm_Write32(empty, 0);
  empty.SetPosition(0);
  FWDynamicString kept("kept");
  EXPECT_FALSE(ReadWideNameChunk(empty, 8, kept));
  EXPECT_STREQ(kept.CString(), "kept");
  Strm_MemoryStream longer;
  Atlas::Strm_Write32(longer, 1000);
  // The chunk size passed is 12, so 4 bytes remain after the two words, while the count claims 40.
  Atlas::Strm_Write32(longer, 40);
  Atlas::Strm_Write32(longer, 0x00410042);
  Atlas::Strm_Write32(longer, 0);  // bytes after the chunk
  longer.SetPosition(0);
  EXPECT_THROW(ReadWideNameChunk(longer, 12, kept), Atlas::Env_ExceptionX);
}

}  // namespace
