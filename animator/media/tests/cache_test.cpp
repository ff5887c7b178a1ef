/*
 * Checks the movie frame caches from three sides: the registry that shares them between users, the
 * reader that swaps its engine for a cached one, and the pixel reads and conversions of a single
 * cache. The registry tests use tiny movies whose frame n is filled with base + n, so one pixel
 * tells both which frame was decoded and from which version of the file. Users are plain numbers
 * passed to Vid_CacheAcquire after the frame number.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "animator/media/tests/media_fixture.h"
#include "animator/media/vid_cache.h"
#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engine_cache.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace VideoImage;

// Sets a file's modification time.
void SetModified(const std::string& path, time_t seconds, long nanoseconds) {
  // Access and modification time get the same value. The nanoseconds matter, because one test
  // changes nothing else in the time.
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::uint32_t FirstPixel(Vid_Cache* cache) {
  // Starts at 0, a value that no frame of these movies is filled with, so a read that delivers
  // nothing cannot pass for a frame.
  std::uint32_t pixel = 0;
  cache->ReadPixels(&pixel, 0, 0, 1);
  return pixel;
}

class CacheTest : public MediaTest {
 protected:
  // A movie of five frames, frame n filled with n.
  Vid_FileLocator Movie(const std::string& name, std::uint32_t base = 0) {
    std::vector<TinyFormat::Frame> frames;
    for (std::uint32_t n = 1; n <= 5; ++n) frames.push_back(TinyFormat::Filled(3, 2, base + n));
    return Vid_FileLocator(Tiny(name, TinyFormat::kMOOV, 3, 2, frames));
  }
};

TEST_F(CacheTest, UsersShareACacheUntilTheLastOneLeaves) {
  Vid_FileLocator movie = Movie("clip.mov");
  Vid_Cache* first = Vid_CacheAcquire(movie, nullptr, 3, 1, true, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FirstPixel(first), 3u);
  // The journal counts decoded rows. An unchanged count after the second acquire shows that user 2
  // was given the pixels user 1 had decoded.
  const std::int32_t decoded = TinyFormat::TheJournal().rowsRead;
  EXPECT_EQ(Vid_CacheAcquire(movie, nullptr, 3, 2, true, true), first);
  EXPECT_EQ(TinyFormat::TheJournal().rowsRead, decoded);  // not decoded again
  EXPECT_EQ(Vid_CacheCount(), 1);

  std::weak_ptr<Vid_Cache> watch = first->weak_from_this();
  const std::int32_t frame = 3;
  // User 1 leaves while user 2 still holds the cache, so the cache stays registered. The second
  // release for user 1 finds nothing to leave and returns 0.
  EXPECT_EQ(Vid_CacheRelease(&movie.Locator(), &frame, 1), 1);
  EXPECT_EQ(Vid_CacheCount(), 1);
  EXPECT_EQ(Vid_CacheRelease(&movie.Locator(), &frame, 1), 0);  // no longer held
  // User 2 was the last one. The weak pointer shows that the cache is destroyed and not merely
  // taken off the list.
  EXPECT_EQ(Vid_CacheInvalidate(2), 1);
  EXPECT_EQ(Vid_CacheCount(), 0);
  EXPECT_TRUE(watch.expired());
}

TEST_F(CacheTest, AChangedFileIsDecodedAgainIntoTheSameCache) {
  Vid_FileLocator movie = Movie("clip.mov");
  const std::string path = folder.Path("clip.mov");
  // Times are set by hand, so the test does not depend on the clock or on how fast it runs.
  SetModified(path, 1700000000, 100);
  Vid_Cache* cache = Vid_CacheAcquire(movie, nullptr, 2, 7, true, true);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(FirstPixel(cache), 2u);

  // Touched: a new second.
  Movie("clip.mov", 10);
  SetModified(path, 1700000001, 100);
  EXPECT_EQ(Vid_CacheAcquire(movie, nullptr, 2, 7, true, true), cache);
  EXPECT_EQ(FirstPixel(cache), 12u);

  // Rewritten with the same size within the same second.
  Movie("clip.mov", 20);
  // Only the nanoseconds differ from the last time, 900 against 100. A comparison by whole seconds
  // would return the old pixels, 12 instead of 22.
  SetModified(path, 1700000001, 900);
  EXPECT_EQ(Vid_CacheAcquire(movie, nullptr, 2, 7, true, true), cache);
  EXPECT_EQ(FirstPixel(cache), 22u);
  EXPECT_EQ(Vid_CacheCount(), 1);

  // Once the file is gone the acquire gives null, although a cache of that very frame was in use a
  // moment ago.
  std::filesystem::remove(path);
  EXPECT_EQ(Vid_CacheAcquire(movie, nullptr, 2, 7, true, true), nullptr);
}

TEST_F(CacheTest, MatchFlagsDecideWhichOtherCachesAUserLeaves) {
  Vid_FileLocator a = Movie("a.mov"), b = Movie("b.mov");
  struct Case {
    bool matchNumber, matchLocator;
    bool keepsOtherFrame, keepsOtherFile;
  };
  const Case cases[] = {
      {false, false, false, false},  // one cache at a time
      {false, true, false, true},    // only caches of the same file are looked at
      {true, false, true, false},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.matchNumber << c.matchLocator);
    // Each case starts from an empty registry, or the users of the case before would still be
    // held.
    Vid_CacheDisposeAll();
    // The two other caches differ from the wanted one, frame 1 of a.mov, in one respect each: this
    // one in the file, the next in the frame number.
    Vid_Cache* otherFile = Vid_CacheAcquire(b, nullptr, 1, 5, true, true);
    Vid_Cache* otherFrame = Vid_CacheAcquire(a, nullptr, 2, 5, true, true);
    // Another user keeps every cache alive, so the id is what is looked at.
    Vid_CacheAcquire(b, nullptr, 1, 9, true, true);
    Vid_CacheAcquire(a, nullptr, 2, 9, true, true);
    // The flags limit which caches user 5 may be taken out of. With matchNumber alone, only caches
    // of frame 1 are looked at: b.mov's frame 1 is left, while a.mov's frame 2 is kept. With both
    // set, neither other cache matches.
    Vid_Cache* wanted = Vid_CacheAcquire(a, nullptr, 1, 5, c.matchNumber, c.matchLocator);
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(FirstPixel(wanted), 1u);
    EXPECT_EQ(otherFrame->HasUser(5), c.keepsOtherFrame);
    EXPECT_EQ(otherFile->HasUser(5), c.keepsOtherFile);
    EXPECT_TRUE(wanted->HasUser(5));
  }
}

TEST_F(CacheTest, UseCacheSwapsInACacheEngineThatIsNeverCachedAgain) {
  Vid_FileLocator movie = Movie("clip.mov");
  Vid_Input reader(movie.Locator());
  ASSERT_TRUE(reader.UseCache(movie, 4, 3, true, true));
  auto* engine = dynamic_cast<Vid_EngineCache*>(reader.Engine());
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(reader.FrameCount(), 5);
  EXPECT_EQ(reader.FileTypeCode(), Atlas::MakeFourCC("MooV"));
  EXPECT_EQ(reader.FrameTime(), 1.0f);
  EXPECT_EQ(reader.Depth(), 32);
  FWDynamicString text;
  reader.FormatDescription(text);
  EXPECT_STREQ(text.CString(), "MooV");
  DepthDescription depth;
  reader.DescribeDepth(depth);
  EXPECT_STREQ(depth.colour.CString(), "24");
  EXPECT_EQ(reader.Width(), 3);
  // The cache engine answers for the movie's properties, yet it reports itself as not valid and
  // gives no cache of its own, and a second UseCache returns false.
  EXPECT_FALSE(reader.IsValid());
  EXPECT_EQ(reader.CacheImage(nullptr, 1), nullptr);
  ASSERT_NE(reader.GetCache(), nullptr);
  EXPECT_FALSE(reader.UseCache(movie, 1, 3, true, true));

  // Whatever frame is asked for, the cached one is read.
  ImageBuffer image(FWRect(0, 0, 3, 2), 32);
  reader.ReadFrame(1, image);
  EXPECT_EQ(image.Row32(1)[2], 4u);
  EXPECT_EQ(reader.GetCache()->RangeStateNow(), Vid_Cache::kFixed);  // the close fixed its range
}

TEST_F(CacheTest, AReaderKeepsItsCacheAfterItsUserMovesOn) {
  Vid_FileLocator movie = Movie("clip.mov");
  Vid_Input reader(movie.Locator());
  ASSERT_TRUE(reader.UseCache(movie, 1, 3, true, true));
  // The same user moves on to frame 2: frame 1's cache leaves the registry,
  // but the reader still reads it.
  ASSERT_NE(Vid_CacheAcquire(movie, nullptr, 2, 3, false, false), nullptr);
  // With both flags false user 3 holds one cache at a time, so the one counted here is frame 2's.
  // The read below works only because the reader keeps frame 1's cache alive itself.
  EXPECT_EQ(Vid_CacheCount(), 1);
  ImageBuffer image(FWRect(0, 0, 3, 2), 32);
  reader.ReadFrame(1, image);
  EXPECT_EQ(image.Row32(0)[0], 1u);
}

TEST_F(CacheTest, SequencesAreCachedByTheirFrameFiles) {
  std::filesystem::create_directories(folder.Path("seq"));
  // Numbers 3 and 4 are left out, so frame 3 has to fall back on an earlier file. Each file is
  // filled with its own number.
  for (std::uint32_t n : {1u, 2u, 5u}) Solid("seq/f" + std::to_string(n) + ".tga", TinyFormat::kMOOV, 2, 2, n);
  Vid_FileLocator source(folder.Locator("seq/f1.tga"), true);
  Vid_Cache* third = Vid_CacheAcquire(source, nullptr, 3, 1, true, true);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(FirstPixel(third), 2u);  // frame 3 is frame 2's file
  // The key names the file that was really read, not the first file that the source was made from.
  EXPECT_EQ(third->Key().locator.Leaf(), "f2.tga");
  Vid_Cache* fifth = Vid_CacheAcquire(source, nullptr, 5, 1, true, true);
  EXPECT_EQ(FirstPixel(fifth), 5u);
}

TEST(CacheWords, ThresholdsAndMarkers) {
  Vid_CacheImage cache;
  std::uint32_t word = 0;
  for (float v : {0.0f, 0.5f, 2.0f}) {
    // Without markers ToWord must agree with PlainWord. Mind the order: ToWord takes alpha last,
    // PlainWord takes it first.
    cache.ToWord(word, v, v, v, 1.0f);
    EXPECT_EQ(word, Vid_Cache::PlainWord(1.0f, v, v, v));
  }
  // Values are clamped to 0..1 and then truncated: 2.0 gives FF, 0.5 gives 127.5 and so 7F, and
  // -1.0 gives 00.
  EXPECT_EQ(Vid_Cache::PlainWord(1.0f, 2.0f, 0.5f, -1.0f), 0xFFFF7F00u);
  // Marker bytes run alpha, red, green, blue. The marker's alpha mixes it with the pixel: 128 over
  // black leaves red at 0x80, and the word itself stays opaque.
  const std::uint8_t half[4] = {128, 255, 0, 0};
  EXPECT_EQ(Vid_Cache::MarkerWord(half, 0.0f, 0.0f, 0.0f), 0xFF800000u);
  EXPECT_EQ(Vid_Cache::MarkerWord(half, 1.0f, 0.0f, 0.0f), 0xFFFF0000u);  // 128 + 127
  const std::uint8_t blue[4] = {255, 0, 0, 255}, red[4] = {255, 255, 0, 0};
  cache.SetMarkers(0.1f, 0.9f, blue, red);
  cache.ToWord(word, 0.05f, 0.05f, 0.05f, 1.0f);
  EXPECT_EQ(word, 0xFF0000FFu);
  // One channel above 0.9 is enough for the red marker, even with the other two at 0.2.
  cache.ToWord(word, 0.95f, 0.2f, 0.2f, 1.0f);
  EXPECT_EQ(word, 0xFFFF0000u);
  cache.ToWord(word, 0.5f, 0.5f, 0.5f, 1.0f);
  EXPECT_EQ(word, 0xFF7F7F7Fu);
}

TEST(CacheRange, WidensUntilFixed) {
  Vid_CacheImage cache;
  float lo = 0, hi = 0;
  cache.WidenRange(0.5f, 2.0f, 1.0f);
  cache.WidenRange(0.25f, 1.0f, 1.0f);
  // GetRange returns false until the range is fixed. By then the two calls have widened it to 0.25
  // from the second and 2.0 from the first, and the later -5 and 9 no longer count.
  EXPECT_FALSE(cache.GetRange(lo, hi));
  cache.FixRange();
  cache.WidenRange(-5.0f, 9.0f, 0.0f);
  ASSERT_TRUE(cache.GetRange(lo, hi));
  EXPECT_EQ(lo, 0.25f);
  EXPECT_EQ(hi, 2.0f);
}

TEST(CacheImageReads, RowsAndPixelsStayInsideTheImage) {
  Vid_CacheImage cache;
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, 2, 2), 32);
  image->Row32(0)[0] = 0x80FF0000u, image->Row32(0)[1] = 2, image->Row32(1)[0] = 3, image->Row32(1)[1] = 4;
  cache.SetImage(std::move(image));
  // One column and one row larger than the 2 x 2 image and zeroed, so a write outside the image
  // would show.
  std::uint32_t rows[3][3] = {};
  cache.ReadRows(&rows[0][0], 3, sizeof rows[0]);  // before Rewind: nothing
  EXPECT_EQ(rows[0][0], 0u);
  cache.Rewind();
  cache.ReadRows(&rows[0][0], 3, sizeof rows[0]);  // three rows asked, two there
  EXPECT_EQ(rows[1][1], 4u);
  EXPECT_EQ(rows[0][2], 0u);  // past the image's width
  EXPECT_EQ(rows[2][0], 0u);

  float floats[2][8] = {};
  cache.Rewind();
  cache.ReadRowsFloat(&floats[0][0], 2, sizeof floats[0]);
  EXPECT_FLOAT_EQ(floats[0][0], 128.0f / 255.0f);  // alpha, red, green, blue
  EXPECT_FLOAT_EQ(floats[0][1], 1.0f);
  EXPECT_FLOAT_EQ(floats[0][3], 0.0f);

  std::uint32_t pixels[4] = {9, 9, 9, 9};
  // Four pixels are asked for from the last one of the row. One is there, and the other three
  // entries keep their 9.
  cache.ReadPixels(pixels, 1, 1, 4);
  EXPECT_EQ(pixels[0], 4u);
  EXPECT_EQ(pixels[1], 9u);
  // A start past the right edge or left of the image writes nothing, so pixels[0] keeps the 4 of
  // the read before.
  cache.ReadPixels(pixels, 2, 0, 1);
  cache.ReadPixels(pixels, -1, 0, 1);
  EXPECT_EQ(pixels[0], 4u);
  float four[4] = {};
  cache.ReadPixelsFloat(four, 0, 0, 1);
  // Pixel reads of a 32-bit image give floats on the byte scale, 0 to 255, while the row reads
  // above give 0 to 1.
  EXPECT_EQ(four[0], 128.0f);
  EXPECT_EQ(four[1], 255.0f);
  cache.SetImage(nullptr);
  EXPECT_EQ(cache.Bounds(), FWRect());
}

}  // namespace
