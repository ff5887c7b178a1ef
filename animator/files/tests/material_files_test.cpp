/*
 * Checks how a file is recognised as a material and how its preview picture is read, using small
 * files built for each case. The fixture makes a fresh temporary folder per test. Save runs a
 * callback against a memory stream and hands the bytes to SaveBytes, which puts them on disk and
 * returns the locator that the readers under test receive. Unfit content must give false or null,
 * while a path with no file must throw FS_Exception.
 */
#include "animator/files/material_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/preview_image_form.h"
#include "animator/files/surface_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_rect.h"
#include "base/tests/pipe_releaser.h"
#include "framework/draw/image_buffer.h"

using Atlas::MakeFourCC;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a FORM whose body is a single four-byte 'vers' chunk, which is enough where a test
// depends on the form's type alone. The array parameter takes a four-letter literal plus its
// terminator.
void EmptyForm(Atlas::Strm_Stream& s, const char (&type)[5]) {
  FormScope form(s, MakeFourCC(type));
  ChunkWriteHeader(s, MakeFourCC("vers"), 4);
  Atlas::Strm_Write32(s, 1001);
  form.Complete();
}

class MaterialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/material_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and is copied
    // after the call.
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  Atlas::FS_Locator Save(const std::string& name, const std::function<void(Atlas::Strm_Stream&)>& forms) {
    Atlas::Strm_MemoryStream s;
    forms(s);
    return SaveBytes(name, Bytes(s.Data(), s.Data() + s.Size()));
  }
  Atlas::FS_Locator SaveBytes(const std::string& name, const Bytes& bytes) {
    const std::string path = folder_ + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      // data() of an empty vector may be null. Skipping the write still leaves a file of zero
      // length, as the empty.mtr case needs.
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return Atlas::FS_Locator(path.c_str());
  }

  std::string folder_;
};

// Gives each pixel of these small pictures its own value, so a shifted row or column shows up: x =
// 5, y = 3 yields 0xff000053. The values stay distinct while the height is at most 16.
ImageBuffer* Picture(ImageBuffer& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) image.Row32(y)[x] = 0xff000000u | std::uint32_t(x * 16 + y);
  return &image;
}

TEST_F(MaterialFiles, AFileIsAMaterialWhenItsTopLevelHoldsASurfaceForm) {
  ImageBuffer preview(FWRect(0, 0, 8, 8), 32);
  const Atlas::FS_Locator material = Save("gold.mtr", [&](Atlas::Strm_Stream& s) {
    WriteImageBlock(s, Picture(preview));
    EmptyForm(s, "MATR");
    EmptyForm(s, "MAPP");
  });
  const Atlas::FS_Locator mapsOnly = Save("maps.mtr", [](Atlas::Strm_Stream& s) {
    EmptyForm(s, "MAPP");
    EmptyForm(s, "MAPP");
  });
  // A 'MATR' nested in another FORM is not the file's surface.
  const Atlas::FS_Locator nested = Save("nested.mtr", [](Atlas::Strm_Stream& s) {
    FormScope outer(s, MakeFourCC("LIST"));
    EmptyForm(s, "MATR");
    outer.Complete();
  });
  const Atlas::FS_Locator empty = SaveBytes("empty.mtr", {});
  // The form claims 0xffffffff bytes in a file of ten and breaks off within its type. The answer
  // has to be false, not an exception.
  const Atlas::FS_Locator junk = SaveBytes("junk.mtr", {'F', 'O', 'R', 'M', 0xff, 0xff, 0xff, 0xff, 'M', 'A'});
  EXPECT_TRUE(IsMaterialFile(material));
  EXPECT_FALSE(IsMaterialFile(mapsOnly));
  EXPECT_FALSE(IsMaterialFile(nested));
  EXPECT_FALSE(IsMaterialFile(empty));
  EXPECT_FALSE(IsMaterialFile(junk));
  EXPECT_THROW(IsMaterialFile(Atlas::FS_Locator((folder_ + "/none.mtr").c_str())), Atlas::FS_Exception);
}

// A library folder may hold a pipe of a material's name: listing, previewing
// or loading it never waits on it.
TEST_F(MaterialFiles, APipeOfAMaterialsNameIsNoMaterialAndIsNeverOpened) {
  const std::string path = folder_ + "/pipe.mtr";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  PipeReleaser releaser(path);
  const Atlas::FS_Locator pipe(path.c_str());
  EXPECT_FALSE(IsMaterialFile(pipe));
  EXPECT_EQ(ReadMaterialPreview(pipe), nullptr);
  MaterialRecord record;
  EXPECT_EQ(ReadMaterialFile(&record, pipe, nullptr, nullptr, nullptr, {}), MaterialReadResult::kFailed);
  // Checked last, so that the count covers all three calls above.
  EXPECT_EQ(releaser.Releases(), 0);
}

TEST_F(MaterialFiles, ThePreviewIsTheFirstPreviewFormOfTheFile) {
  // The different sizes tell the two pictures apart, and the 'MATR' form ahead of them has to be
  // passed over.
  ImageBuffer first(FWRect(0, 0, 6, 4), 32), second(FWRect(0, 0, 2, 2), 32);
  Picture(first);
  Picture(second);
  const Atlas::FS_Locator file = Save("two.mtr", [&](Atlas::Strm_Stream& s) {
    EmptyForm(s, "MATR");
    WriteImageBlock(s, &first);
    WriteImageBlock(s, &second);
  });
  std::unique_ptr<ImageBuffer> got = ReadMaterialPreview(file);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Width(), 6);
  EXPECT_EQ(got->Height(), 4);
  // This is the last pixel of the last row, so the comparison also shows that the rows were read
  // to the end.
  EXPECT_EQ(got->Row32(3)[5], first.Row32(3)[5]);

  EXPECT_EQ(ReadMaterialPreview(Save("none.mtr", [](Atlas::Strm_Stream& s) { EmptyForm(s, "MATR"); })), nullptr);
  // Cut inside the pixels: no picture, no error out of the reader.
  Atlas::Strm_MemoryStream whole;
  WriteImageBlock(whole, &first);
  const Bytes cut(whole.Data(), whole.Data() + whole.Size() - 5);
  EXPECT_EQ(ReadMaterialPreview(SaveBytes("cut.mtr", cut)), nullptr);
  EXPECT_THROW(ReadMaterialPreview(Atlas::FS_Locator((folder_ + "/gone.mtr").c_str())), Atlas::FS_Exception);
}

}  // namespace
