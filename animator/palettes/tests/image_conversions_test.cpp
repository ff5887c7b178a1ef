// Cube crosses, probe maps and their failures: the layout of the six faces,
// the map sizes, a batch of faces of one name, and targets that cannot be
// written or replaced.
#include "animator/palettes/image_conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "animator/media/vid_compression_dialog.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "animator/media/vid_probe.h"
#include "animator/media/vid_write_png.h"
#include "animator/palettes/tests/image_display_fixture.h"
#include "animator/shell/long_operation_feedback.h"
#include "base/fw_string.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"

namespace {

namespace fs = std::filesystem;
using VideoImage::Vid_FileLocator;

// Sources are written to real files and results are read back from disk, so the tests judge what a
// reader finds and not the buffers that were handed to the writer.
class ConversionsTest : public ImageDisplayTest {
 protected:
  // Six d x d frames in the suite's own format: frame n is grey n x 30,
  // with a white pixel at its top-left corner.
  Atlas::FS_Locator Faces(const std::string& name, int w, int h, int frames = 6) {
    Atlas::FS_Locator file = In(name);
    file.SetKind(kStillType);
    ImageBuffer frame(FWRect(0, 0, w, h), 32);
    frame.Allocate();
    // The output goes out of scope as the function returns, so a caller opens the file only after
    // its writer is gone.
    VideoImage::Vid_Output output(file);
    for (int n = 1; n <= frames; ++n) {
      // The greys run from 30 to 180 in steps of 30. They are all different and none is black or
      // the white of the marker, so one pixel tells which frame a cell was filled from.
      const std::uint32_t grey = std::uint32_t(n * 30);
      for (int y = 0; y < h; ++y) std::fill_n(frame.Row32(y), w, 0xFF000000u | grey << 16 | grey << 8 | grey);
      frame.Row32(0)[0] = 0xFFFFFFFFu;
      output.WriteFrame(frame, 1.0f);
    }
    return file;
  }
  // Gives frame 1, as frames are numbered from 1, in a buffer of the input's own size. The result
  // is null when the file cannot be opened, so callers must check it before use.
  static std::unique_ptr<ImageBuffer> Read(const Atlas::FS_Locator& file) {
    Vid_FileLocator source(file, false);
    std::unique_ptr<VideoImage::Vid_Input> input = source.OpenInput();
    if (!input) return nullptr;
    auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, input->Width(), input->Height()), 32);
    image->Allocate();
    input->ReadFrame(1, *image);
    return image;
  }
  std::vector<std::string> Alerts() const {
    std::vector<std::string> texts;
    for (const auto& [kind, text] : alerts.alerts) texts.push_back(text);
    return texts;
  }
};

TEST_F(ConversionsTest, SixFacesMakeAVerticalCrossWithTheFirstTurned) {
  constexpr int d = 512;
  Vid_FileLocator source(Faces("room.twdi", d, d), false);
  ASSERT_TRUE(IsCubeFaceSource(source));
  const Atlas::FS_Locator target = In("room_cross.png");
  ASSERT_TRUE(WriteCubeCross(source, target));
  std::unique_ptr<ImageBuffer> cross = Read(target);
  ASSERT_NE(cross, nullptr);
  ASSERT_EQ(cross->Width(), 3 * d);
  ASSERT_EQ(cross->Height(), 4 * d);
  auto at = [&](int x, int y) { return cross->Row32(y)[x] & 0xFF; };
  // Frame 2 is the centre of the cross, with 3 and 4 to its left and right, 5 above and 6 below.
  // Frame 4, for example, must show 120 at (2 x 512 + 256, 512 + 256) = (1280, 768). The marker at
  // each cell's top-left corner also proves that these five are neither turned nor mirrored.
  struct Cell {
    int frame, column, row;
  } cells[] = {{2, 1, 1}, {3, 0, 1}, {4, 2, 1}, {5, 1, 0}, {6, 1, 2}};
  for (const Cell& c : cells) {
    EXPECT_EQ(at(c.column * d + d / 2, c.row * d + d / 2), std::uint32_t(c.frame * 30)) << c.frame;
    EXPECT_EQ(at(c.column * d, c.row * d), 0xFFu) << "marker at the top-left, frame " << c.frame;
  }
  // Frame 1 at the bottom, turned by 180 degrees: its marker at the cell's
  // bottom-right corner.
  EXPECT_EQ(at(d + d / 2, 3 * d + d / 2), 30u);
  // This is the pixel (1023, 2047), the last of cell (1, 3). The next check finds plain grey at
  // that cell's top-left, so the marker has moved there and was not just drawn twice.
  EXPECT_EQ(at(2 * d - 1, 4 * d - 1), 0xFFu);
  EXPECT_EQ(at(d, 3 * d), 30u);
  EXPECT_EQ(cross->Row32(0)[0], 0u) << "cells without a face stay clear";
  EXPECT_TRUE(Alerts().empty());
}

// A face smaller than the first is black round its pixels in its cell.
TEST_F(ConversionsTest, ASmallerFaceLeavesTheRestOfItsCellBlack) {
  Atlas::FS_Locator file = In("mixed.twdi");
  file.SetKind(kStillType);
  {
    // The braces end the output's life before the file is opened for reading below.
    VideoImage::Vid_Output output(file);
    for (int n = 1; n <= 6; ++n) {
      // The first frame alone is 16 wide and it sets the cell size: the cross is 3 x 16 = 48 wide,
      // and the 8 x 8 faces cover a quarter of their cells.
      const int side = n == 1 ? 16 : 8;
      ImageBuffer frame(FWRect(0, 0, side, side), 32);
      frame.Allocate();
      // The value goes into the low byte, the one the check below reads.
      frame.Fill(FWColor::FromWord(0xFF000000u | std::uint32_t(n * 30)));
      output.WriteFrame(frame, 1.0f);
    }
  }
  Vid_FileLocator source(file, false);
  ASSERT_TRUE(IsCubeFaceSource(source));
  const Atlas::FS_Locator target = In("mixed_cross.png");
  ASSERT_TRUE(WriteCubeCross(source, target));
  std::unique_ptr<ImageBuffer> cross = Read(target);
  ASSERT_NE(cross, nullptr);
  ASSERT_EQ(cross->Width(), 48);
  // Frame 2 in cell (1, 1): its own grey at the top-left, black past it.
  EXPECT_EQ(cross->Row32(16 + 2)[16 + 2] & 0xFF, 60u);
  // Twelve pixels into the cell is past the face's 8. Alpha is masked off because only the colour
  // is claimed here; cells with no face at all are checked as a whole word of 0 in the test above.
  EXPECT_EQ(cross->Row32(16 + 12)[16 + 12] & 0xFFFFFF, 0u);
}

TEST_F(ConversionsTest, WhatIsNoSetOfFacesIsRefused) {
  // Each source breaks one condition only: the first has six frames that are not square, the
  // second has square frames but only five of them.
  Vid_FileLocator wide(Faces("wide.twdi", 16, 8), false);
  Vid_FileLocator five(Faces("five.twdi", 8, 8, 5), false);
  EXPECT_FALSE(IsCubeFaceSource(wide));
  EXPECT_FALSE(IsCubeFaceSource(five));
  ImageConvertProbe(wide, kConvertCubeCross, 1, ConversionLook{});
  ASSERT_EQ(Alerts().size(), 1u) << "the alert, before any dialog";
  EXPECT_FALSE(fs::exists(folder / "wide_cross.png"));
}

TEST_F(ConversionsTest, ABatchGivesFacesOfOneNameCrossesOfTheirOwn) {
  fs::create_directories(folder / "other");
  // The two files differ only in their extension, so both would lead to sky_cross.png. The second
  // has to be given a number, or it would overwrite the first one's cross within the same batch.
  const Atlas::FS_Locator first = Faces("sky.twdi", 8, 8);
  Atlas::FS_Locator second = In("sky.tdi");
  fs::copy_file(folder / "sky.twdi", folder / "sky.tdi");
  second.SetKind(kStillType);
  FWDynamicString stopped;
  EXPECT_EQ(CubeCrossBatch({first, second}, stopped), 2);
  EXPECT_EQ(stopped.Length(), 0u);
  EXPECT_TRUE(fs::exists(folder / "sky_cross.png"));
  EXPECT_TRUE(fs::exists(folder / "sky_cross2.png"));

  // A file that is no set of faces stops the batch; those before it count.
  const Atlas::FS_Locator wide = Faces("wide.twdi", 16, 8);
  // The result counts the crosses written before the stop. The last file is a good set of faces
  // but comes after the bad one, so it is never reached and the count is 1.
  EXPECT_EQ(CubeCrossBatch({first, wide, second}, stopped), 1);
  EXPECT_NE(std::string(stopped.CString()).find("wide.twdi"), std::string::npos);
}

TEST_F(ConversionsTest, ACrossThatCannotBeWrittenIsReportedAndTheOldFileStays) {
  Vid_FileLocator source(Faces("box.twdi", 8, 8), false);
  EXPECT_FALSE(WriteCubeCross(source, In("no-such-folder/box_cross.png")));
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_NE(Alerts()[0].find("PNG"), std::string::npos) << Alerts()[0];

  // A target that cannot be replaced keeps what it holds.
  fs::create_directories(folder / "box_cross.png");
  std::ofstream(folder / "box_cross.png" / "kept") << "kept";
  EXPECT_FALSE(WriteCubeCross(source, In("box_cross.png")));
  // Alerts add up over the test, so this is the one from the missing folder plus one more.
  EXPECT_EQ(Alerts().size(), 2u);
  EXPECT_TRUE(fs::exists(folder / "box_cross.png" / "kept"));
  // Searching backwards from position 0 can only match at the start, so this asks whether a name
  // begins with ".box".
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().rfind(".box", 0), std::string::npos) << "no file left half-written";
}

TEST_F(ConversionsTest, ProbesBecomeMapsOfTheirSizes) {
  Png("probe.png", 64, 32, 0xFF204080);
  Vid_FileLocator probe(In("probe.png"), false);
  Atlas::FS_Locator map = In("probe.twdi");
  ASSERT_TRUE(ImageConvertFile(probe, map, kStillType, kConvertLatLong, 1, ConversionLook{}));
  {
    Vid_FileLocator written(map, false);
    std::unique_ptr<VideoImage::Vid_Input> input = written.OpenInput();
    ASSERT_NE(input, nullptr);
    // 64 x pi is 201.06, cut to 201, and half of 201 is cut to 100.
    EXPECT_EQ(input->Width(), 201) << "int(64 pi)";
    EXPECT_EQ(input->Height(), 100) << "half as high as wide";
  }
  Atlas::FS_Locator faces = In("faces.twdi");
  ASSERT_TRUE(ImageConvertFile(probe, faces, kStillType, kConvertCubeFaces, 2, ConversionLook{}));
  Vid_FileLocator written(faces, false);
  std::unique_ptr<VideoImage::Vid_Input> input = written.OpenInput();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->Width(), 16);
  EXPECT_EQ(input->Height(), 16);
  EXPECT_EQ(input->FrameCount(), 6);
  // Whatever progress the two conversions showed must be off the stack again once they return.
  EXPECT_TRUE(StatusStack().empty());
}

// Each reader expects the faces in its own order: the frames written must
// be the remapper's faces 3, 2, 4, 5, 0, 1 in the suite's own files and
// 2, 5, 3, 4, 0, 1 in movies.
TEST_F(ConversionsTest, CubeFacesAreWrittenInTheOrderTheirFileKindReads) {
  // A movie asks for its compressor first; the settings are taken as shown.
  struct Accept final : VideoImage::Vid_CompressionDialog {
    // Leaving the settings untouched is the same as accepting them, and the test never waits for a
    // dialog.
    void Run(bool, const ImageBuffer&, VideoImage::Vid_CompressorQTV&) override {}
  } accept;
  VideoImage::Vid_CompressionDialogSlot::Install(&accept);
  // The slot outlives this test while the dialog it points to is on the stack. A destructor clears
  // it even when an ASSERT returns early, and as it is declared after the dialog it runs before
  // the dialog is gone.
  struct Uninstall {
    ~Uninstall() { VideoImage::Vid_CompressionDialogSlot::Install(nullptr); }
  } uninstall;
  // A 64 x 64 probe of eight colour bands across and down, so every face
  // differs from the others.
  ImageBuffer probeImage(FWRect(0, 0, 64, 64), 32);
  probeImage.Allocate();
  // Red tells the column band and green the row band, in steps of 32: the pixel at x 20, y 9 has
  // red 64 and green 32. Blue is the same everywhere.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      probeImage.Row32(y)[x] = 0xFF000000u | std::uint32_t(x / 8 * 32) << 16 | std::uint32_t(y / 8 * 32) << 8 | 0x40;
  Atlas::FS_Locator bands = In("bands.png");
  ASSERT_TRUE(VideoImage::WritePNG(probeImage, bands, nullptr));
  Vid_FileLocator probe(In("bands.png"), false);
  // The expected faces are made from the file as read back, so both sides of the comparison start
  // from the same pixels.
  std::unique_ptr<ImageBuffer> read = Read(In("bands.png"));
  ASSERT_NE(read, nullptr);
  auto faces = VideoImage::Vid_ProbeToCubeFaces(*read, FWRect(0, 0, 64, 64), 16, true, nullptr);
  ASSERT_NE(faces, nullptr);
  // These pointers are borrowed from the faces object, which has to stay alive until the last
  // comparison.
  const ImageBuffer* byNumber[6] = {faces->face0.get(), faces->face1.get(), faces->face2.get(),
                                    faces->face3.get(), faces->face4.get(), faces->face5.get()};
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b)
      ASSERT_FALSE(std::equal(byNumber[a]->Row32(0), byNumber[a]->Row32(0) + 16 * 16, byNumber[b]->Row32(0)))
          << "faces " << a << " and " << b << " must differ for the order to show";
  struct Case {
    const char* name;
    Atlas::FourCC kind;
    ImageConversion type;
    // Entry n - 1 is the face expected in frame n: frame 1 is face 3 in the still file and face 2
    // in the movie. The two orders agree only in their last two entries.
    int order[6];
  };
  const Case cases[] = {{"faces.twdi", kStillType, kConvertCubeFaces, {3, 2, 4, 5, 0, 1}},
                        {"faces.mov", kMovieType, kConvertCubeFacesMovie, {2, 5, 3, 4, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Atlas::FS_Locator target = In(c.name);
    ASSERT_TRUE(ImageConvertFile(probe, target, c.kind, c.type, 1, ConversionLook{}));
    Vid_FileLocator written(target, false);
    std::unique_ptr<VideoImage::Vid_Input> input = written.OpenInput();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->FrameCount(), 6);
    ImageBuffer frame(FWRect(0, 0, input->Width(), input->Height()), 32);
    frame.Allocate();
    for (int n = 1; n <= 6; ++n) {
      input->ReadFrame(n, frame);
      const ImageBuffer& face = *byNumber[c.order[n - 1]];
      int differing = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          const std::uint32_t p = frame.Row32(y)[x], q = face.Row32(y)[x];
          // A channel may be off by up to 12, which leaves room for loss in compression but is
          // well under the 32 between two bands. The bytes are made signed before subtracting,
          // since an unsigned difference below zero would wrap. Alpha is not compared.
          for (int shift : {0, 8, 16})
            if (std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)) > 12) ++differing;
        }
      EXPECT_EQ(differing, 0) << "frame " << n << " is face " << c.order[n - 1];
    }
  }
}

// A sequence's frames are each written as read: a smaller later frame is
// black round its pixels, not the frame before it.
TEST_F(ConversionsTest, ASmallerFrameOfASequenceIsNotFilledWithTheOneBefore) {
  // The first frame is red and the second blue, so anything left over from the first would show as
  // red round the smaller one.
  Png("mix0001.png", 8, 8, 0xFFFF0000);
  Png("mix0002.png", 4, 4, 0xFF0000FF);
  Vid_FileLocator sequence(In("mix0001.png"), true);
  VideoImage::Vid_SetLocatorKindFromContent(sequence);
  Atlas::FS_Locator target = In("mix.twdi");
  ASSERT_TRUE(ImageConvertFile(sequence, target, kStillType, kConvertPlain, 1, ConversionLook{}));
  Vid_FileLocator written(target, false);
  std::unique_ptr<VideoImage::Vid_Input> input = written.OpenInput();
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(input->FrameCount(), 2);
  ImageBuffer frame(FWRect(0, 0, 8, 8), 32);
  frame.Allocate();
  input->ReadFrame(2, frame);
  EXPECT_EQ(frame.Row32(1)[1] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(frame.Row32(6)[6] & 0xFFFFFF, 0u);
  // This pixel is to the right of the small frame in a row that it does reach; the one before lies
  // below and to the right of it. Both the rest of a used row and the unused rows must be cleared.
  EXPECT_EQ(frame.Row32(1)[6] & 0xFFFFFF, 0u);
}

TEST_F(ConversionsTest, ACopyOfASequenceTakesEachOfItsFilesOnce) {
  for (const char* name : {"run0001.png", "run0002.png", "run0004.png"}) Png(name, 4, 4, 0xFF102030);
  fs::create_directories(folder / "copies");
  Vid_FileLocator sequence(In("run0001.png"), true);
  VideoImage::Vid_SetLocatorKindFromContent(sequence);
  // The count runs from the first number to the last, gap included, so there are four frames but
  // three files. A copy that simply went through the frames would meet number 3, which has no file
  // of its own.
  ASSERT_EQ(sequence.FrameCount(), 4) << "a gap at 3";
  Atlas::FS_Locator into((folder / "copies").c_str());
  CopySequenceFiles(sequence, into);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "copies")) names.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"run0001.png", "run0002.png", "run0004.png"}));
}

// A file of the sequence gone since it was opened, or a folder gone since
// it was chosen: what can be copied is, nothing half-copied stays, and the
// failure is not passed over.
TEST_F(ConversionsTest, ACopyOfASequenceThatCannotBeWholeSaysSo) {
  for (const char* name : {"cut0001.png", "cut0002.png", "cut0003.png"}) Png(name, 4, 4, 0xFF102030);
  Vid_FileLocator sequence(In("cut0001.png"), true);
  VideoImage::Vid_SetLocatorKindFromContent(sequence);
  ASSERT_EQ(sequence.FrameCount(), 3);
  fs::create_directories(folder / "kept");
  // The file goes after the count was taken, so the sequence still expects it. A gap present from
  // the start is passed over quietly, as the test above shows, but a file lost later is an error.
  fs::remove(folder / "cut0002.png");
  try {
    CopySequenceFiles(sequence, Atlas::FS_Locator((folder / "kept").c_str()));
    ADD_FAILURE() << "a missing file copied without a word";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("cut0002.png"), std::string::npos) << e.what();
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "kept")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // The third file is there although it comes after the missing one: the copy goes on to the end
  // and only then throws.
  EXPECT_EQ(names, (std::vector<std::string>{"cut0001.png", "cut0003.png"}));

  EXPECT_ANY_THROW(CopySequenceFiles(sequence, Atlas::FS_Locator((folder / "gone").c_str())));
  // A missing destination is not created on the way to the failure.
  EXPECT_FALSE(fs::exists(folder / "gone"));
}

TEST_F(ConversionsTest, AFailedConversionLeavesTheOldTarget) {
  // Plain text is no image at all, so finding it unchanged at the end proves that the target was
  // never opened for writing or replaced.
  std::ofstream(folder / "old.twdi") << "the old file";
  // Faces of no pixels: the remapper refuses them once the output is open.
  Png("tiny.png", 2, 2, 0xFF000000);
  Vid_FileLocator tiny(In("tiny.png"), false);
  Atlas::FS_Locator target = In("old.twdi");
  EXPECT_ANY_THROW(ImageConvertFile(tiny, target, kStillType, kConvertCubeFaces, 1, ConversionLook{}));
  // A name that starts with a dot marks a file still being written; the exception must have
  // removed it on its way out.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "no half-written file is left";
  EXPECT_TRUE(StatusStack().empty()) << "its progress is gone with it";
  std::ifstream kept(folder / "old.twdi");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "the old file");
}

}  // namespace
