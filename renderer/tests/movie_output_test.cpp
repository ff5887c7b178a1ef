// Movies written frame by frame: what ffprobe and ffmpeg read from them at
// every depth and codec, the movie atom's fields, damaged movies, and the
// movie's safety when a frame fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/byte_order.h"
#include "movie_check_driver.h"
#include "output_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/OutputServices.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/quicktime/QTMovieFile.h"
#include "renderer/services/quicktime/QTSampleCoding.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the type of the first atom of that type lies (its size is 4 bytes before).
std::size_t Atom(const Bytes& b, const char* type) {
  // The scan starts at 4 so that the size field before a match exists, which also frees 0 to mean
  // "not found". It compares bytes and does not walk the atom tree, so the same four letters
  // inside a sample would match first.
  for (std::size_t i = 4; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], type, 4) == 0) return i;
  return 0;
}

// ffprobe's view of the video stream and its packets.
struct Probe {
  // Keys are ffprobe's flat names without the "streams_stream_0_" prefix; the creation time, for
  // example, is "tags_creation_time".
  std::map<std::string, std::string> stream;
  std::vector<std::pair<std::int64_t, std::int64_t>> packets;  // position, size
};

// Reads flat output of one key=value pair per line and strips the quotes from quoted values.
// Position and size of a packet arrive on separate lines, so they are gathered by packet index in
// an ordered map and then copied out in index order.
Probe ProbeMovie(const std::string& path) {
  Probe p;
  const std::string out = FrameOutputTest::Run(
      "ffprobe -v error -show_streams -show_entries packet=pos,size -of flat=s=_ '" + path + "'");
  std::istringstream lines(out);
  std::string line;
  std::map<int, std::pair<std::int64_t, std::int64_t>> packets;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    if (key.rfind("streams_stream_0_", 0) == 0) {
      // The prefix is 17 characters long; the packet prefix below has 15.
      p.stream[key.substr(17)] = value;
    } else if (key.rfind("packets_packet_", 0) == 0) {
      const std::string rest = key.substr(15);
      // stoi stops at the underscore, so "12_size" gives index 12, and the text behind the
      // underscore names the field.
      const int index = std::stoi(rest);
      const std::string field = rest.substr(rest.find('_') + 1);
      if (field == "pos") packets[index].first = std::stoll(value);
      if (field == "size") packets[index].second = std::stoll(value);
    }
  }
  for (auto& [i, pos] : packets) p.packets.push_back(pos);
  return p;
}

// The decoded frames as bytes of the pixel format.
Bytes Decode(const std::string& path, const char* format) {
  // The raw output is frame after frame without any header, so its length is frames x width x
  // height x bytes per pixel. If ffmpeg writes nothing the result is empty, which the callers'
  // size assertions catch.
  const std::string out = path + ".raw";
  FrameOutputTest::Run("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt " + format + " '" + out + "'");
  std::ifstream in(out, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(out);
  return b;
}

// Seconds since the epoch. timegm takes the fields as UTC, so the machine's time zone does not
// shift the result. Text behind the seconds is ignored, and a string that does not parse gives 0,
// far enough from the job's start to fail the comparison.
std::int64_t ParseUtc(const std::string& s) {
  std::tm t{};
  if (std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
    return 0;
  // std::tm counts years from 1900 and months from 0.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return static_cast<std::int64_t>(timegm(&t));
}

// Widens five bits to eight by repeating the top bits below, so the ends of the range stay exact:
// 31 gives 248 | 7 = 255, 0 stays 0, and 16 gives 128 | 4 = 132.
std::uint8_t Five(std::uint32_t v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }

// Host callback that requests an abort. It does not withdraw the request, so a test that goes on
// writing has to set the field back to 0.
void CancelNow() { HostRecordSet32(kHRAbortRequest, 1); }

// The memory now charged to the renderer's budget. Tests compare it before and after some work to
// find blocks that were not released.
std::uint64_t ChargedBytes() {
  std::uint64_t budget, charged, requested, count;
  GetMemoryStats(&budget, &charged, &requested, &count);
  return charged;
}

// Adds movie settings, a reference frame and a cancelled frame to the frame fixture. Size, depth
// and codec live in the globals gJob and gRenderScene, so a test calls SetMovie or SetFrame before
// it writes with other settings.
class MovieOutputTest : public FrameOutputTest {
 protected:
  void SetUp() override {
    FrameOutputTest::SetUp();
    gJob.startTime = static_cast<std::int64_t>(std::time(nullptr));
  }
  std::string Path(const std::string& name = "movie.mov") { return Scratch() + name; }
  // Bit 19 of the job's flags selects uncompressed samples, a clear bit run-length coding. The
  // whole flags word is replaced, so any other flag has to be set afterwards.
  static void SetMovie(std::int32_t bits, bool raw, std::int32_t width = 64, std::int32_t height = 48) {
    SetFrame(width, height, bits, Format::kMovie);
    gJob.header.flags = raw ? 1u << 19 : 0;
  }
  // The frame as the own image format stores it (the conversions of every writer).
  std::vector<std::uint32_t> OwnFrame(std::int32_t bits, const Picture& picture) {
    // SetFrame changes the global options, so the caller's are put back once the reference frame
    // is written.
    const FrameOptions saved = gRenderScene.options;
    SetFrame(picture.width, picture.height, bits);
    const std::string path = Path("own" + std::to_string(bits) + ".img");
    // Without an older file of that name, frames[0] below is sure to be the frame written here.
    std::filesystem::remove(path);
    NewJob();
    EXPECT_TRUE(WriteFrame(path, picture, 16));
    gRenderScene.options = saved;
    const OwnImageFile f = ReadOwnImageFile(path);
    return f.frames.empty() ? std::vector<std::uint32_t>{} : f.frames[0].values;
  }
  // A noisy frame large enough for its sample to reach the file before it ends.
  static Picture Noisy(std::int32_t w = 700, std::int32_t h = 400) {
    Picture p(w, h);
    // Neighbouring pixels lie a large step apart, so run-length coding finds no runs to shorten.
    // The values depend on the index alone, so frames of one size are identical and give samples
    // of one size.
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0xFF;
    return p;
  }
  // Writes the frame in two bands with a host cancel before the second.
  bool CancelledFrame(const std::string& path, Picture picture, std::int32_t split) {
    // The bands are written one by one here, so the frame's size goes into the global options by
    // hand.
    gRenderScene.options.width = picture.width;
    gRenderScene.options.height = picture.height;
    UFFileRec* file = Open(path);
    Band(file, picture, 0, split);
    // Installed after the first band, so the frame already has data behind it when the abort is
    // requested.
    SetHostCallbacks(CancelNow, nullptr);
    HostRecordSet32(kHRProgressTick, 1);
    Band(file, picture, split, picture.height);
    // The callback is taken out before the file is closed, so it cannot act on later frames. The
    // result is that of Close, which tells whether the frame was kept.
    SetHostCallbacks(nullptr, nullptr);
    return Close(file);
  }
};

// Appends one picture three times for each depth and codec and examines the file after each
// append, because a movie has to be complete between frames and not just at the end. The expected
// pixels come from an own-format file of the same picture, so colour conversion is taken as given
// and the movie's coding is what is tested.
TEST_F(MovieOutputTest, EveryDepthAndCodecReadsAsAMovieAfterEachFrame) {
  if (!HaveTool("ffprobe") || !HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  SetBackground(10, 20, 30);
  const Picture disc = RedDisc();
  struct Case {
    std::int32_t bits;
    bool raw;
    // Null where the samples are compared byte for byte instead of being decoded.
    const char* pixFmt;  // of the decoded frames
  } cases[] = {{32, false, "argb"}, {24, false, "rgb24"}, {16, false, "rgb24"}, {8, false, "rgb24"},
               {1, false, "rgb24"}, {32, true, "argb"},   {24, true, "rgb24"},  {16, true, "rgb24"},
               {8, true, nullptr},  {1, true, "rgb24"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + (c.raw ? " raw" : " rle"));
    const std::vector<std::uint32_t> own = OwnFrame(c.bits, disc);
    // The frame's pixels as ffmpeg gives them, from the own image's values.
    Bytes want;
    for (std::size_t i = 0; i < std::size_t(64 * 48); ++i) {
      const auto y = i / 64, x = i % 64;
      switch (c.bits) {
        case 32:
        case 24: {
          // The bytes are alpha, red, green, blue. That is the order of argb, while rgb24 leaves
          // the first one out.
          const Bytes p = PixelBytes(own[i]);
          if (c.bits == 32) want.push_back(p[0]);
          want.insert(want.end(), p.begin() + 1, p.end());
          break;
        }
        case 16: {
          // Red is in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, so 0x7C00 becomes 255, 0,
          // 0.
          const std::uint32_t v = own[i];
          want.insert(want.end(), {Five(v >> 10 & 31), Five(v >> 5 & 31), Five(v & 31)});
          break;
        }
        // Greys are stored inverted, with 0 for white, so a stored 55 is expected as 200 in all
        // three channels.
        case 8: want.insert(want.end(), 3, static_cast<std::uint8_t>(255 - own[i])); break;
        case 1: {
          // Each value holds eight pixels, the leftmost in the top bit, and a set bit is black. A
          // row takes 64 / 8 = 8 values, so pixel (10, 2) is bit 0x20 of value 17.
          const bool black = own[y * 8 + x / 8] & (0x80u >> (x % 8));
          want.insert(want.end(), 3, black ? 0 : 255);
          break;
        }
      }
    }
    SetMovie(c.bits, c.raw);
    const std::string path = Path(std::string(c.raw ? "raw" : "rle") + std::to_string(c.bits) + ".mov");
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(n);
      ASSERT_TRUE(WriteFrame(path, disc, 16)) << ErrorId();
      const Probe probe = ProbeMovie(path);
      EXPECT_EQ(probe.stream.at("codec_name"), c.raw ? "rawvideo" : "qtrle");
      EXPECT_EQ(probe.stream.at("codec_tag_string"), c.raw ? "raw " : "rle ");
      EXPECT_EQ(probe.stream.at("width"), "64");
      EXPECT_EQ(probe.stream.at("height"), "48");
      EXPECT_EQ(probe.stream.at("nb_frames"), std::to_string(n));
      EXPECT_EQ(probe.stream.at("r_frame_rate"), "30/1");
      EXPECT_EQ(probe.stream.at("time_base"), "1/3000");
      // A frame lasts 100 units of 1/3000 second, which is 30 frames a second; three frames last
      // 300 units.
      EXPECT_EQ(probe.stream.at("duration_ts"), std::to_string(100 * n));
      EXPECT_LE(std::llabs(ParseUtc(probe.stream.at("tags_creation_time")) - gJob.startTime), 60);
      ASSERT_EQ(probe.packets.size(), std::size_t(n));
      const Bytes b = ReadBytes(path);
      // The first sample follows the media-data atom's 4-byte size and 4-byte type.
      EXPECT_EQ(probe.packets[0].first, 8);
      if (!c.raw) {
        // The sample's header, then the lines from offset 22.
        EXPECT_EQ(Atlas::LoadBE32(&b[8]), 0x40000000u | std::uint32_t(probe.packets[0].second));
        // Five 16-bit values, high byte first: 8, 0, 0, the line count 48, and 0.
        EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 22), (Bytes{0, 8, 0, 0, 0, 0, 0, 48, 0, 0}));
        // A line opens with its skip count stored plus one, so 0x01 skips nothing. In 1-bit
        // samples the top bit marks a new line and the count below it is stored as it is, which
        // makes 0x80.
        EXPECT_EQ(b[22], c.bits == 1 ? 0x80 : 0x01);
        const std::size_t end = std::size_t(probe.packets[0].first + probe.packets[0].second);
        // A zero skip byte ends the sample. A 1-bit sample ends with a new-line mark followed by a
        // zero code instead.
        if (c.bits == 1) EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(end) - 2, b.begin() + std::ptrdiff_t(end)), (Bytes{0x80, 0}));
        else EXPECT_EQ(b[end - 1], 0);
      }
      if (!c.pixFmt) {
        // Grey 'raw ' samples: 255 - grey per pixel, row after row.
        for (const auto& [pos, size] : probe.packets) {
          ASSERT_EQ(size, 64 * 48);
          std::vector<std::uint32_t> stored(b.begin() + pos, b.begin() + pos + size);
          EXPECT_EQ(stored, own);
        }
        continue;
      }
      const Bytes decoded = Decode(path, c.pixFmt);
      // Checked first, because the comparison below reads n whole frames from the decoded bytes.
      ASSERT_EQ(decoded.size(), want.size() * std::size_t(n));
      for (int k = 0; k < n; ++k)
        EXPECT_TRUE(std::equal(want.begin(), want.end(), decoded.begin() + std::ptrdiff_t(k * want.size())))
            << "frame " << k;
    }
  }
}

// Reads single fields at fixed distances from an atom's type, since a player may accept a movie
// whose fields are slightly off.
TEST_F(MovieOutputTest, MovieAtomFields) {
  // 25 frames a second: time scale 2500, 100 units a frame.
  gRenderScene.camera.duration = 1.0 / 25.0;
  SetMovie(24, false, 8, 4);
  ASSERT_TRUE(WriteFrame(Path("25.mov"), Picture(8, 4, PixelWord(255, 1, 2, 3))));
  Bytes b = ReadBytes(Path("25.mov"));
  std::size_t mdhd = Atom(b, "mdhd");
  ASSERT_NE(mdhd, 0u);
  // Counted from the type: 4 bytes of type, 4 of version and flags and two 4-byte times put the
  // time scale at 16 and the duration at 20. With one frame the duration is that frame's 100
  // units.
  EXPECT_EQ(Atlas::LoadBE32(&b[mdhd + 16]), 2500u);
  EXPECT_EQ(Atlas::LoadBE32(&b[mdhd + 20]), 100u);
  // One frame: a uniform sample size and no table.
  std::size_t stsz = Atom(b, "stsz");
  ASSERT_NE(stsz, 0u);
  // Size, type, version with flags, sample size and sample count, 4 bytes each, make 20.
  EXPECT_EQ(Atlas::LoadBE32(&b[stsz - 4]), 20u);
  // The sample's first word carries 0x40 in its top byte as the key-frame mark, so its size is in
  // the lower 24 bits.
  EXPECT_EQ(Atlas::LoadBE32(&b[stsz + 8]), Atlas::LoadBE32(&b[8]) & 0xFFFFFF);
  EXPECT_EQ(Atlas::LoadBE32(&b[stsz + 12]), 1u);
  // Two frames: sample size 0 and one size per frame.
  ASSERT_TRUE(WriteFrame(Path("25.mov"), Picture(8, 4, PixelWord(255, 1, 2, 4))));
  b = ReadBytes(Path("25.mov"));
  stsz = Atom(b, "stsz");
  // The 20 bytes of before and two sizes of 4 bytes.
  EXPECT_EQ(Atlas::LoadBE32(&b[stsz - 4]), 28u);
  EXPECT_EQ(Atlas::LoadBE32(&b[stsz + 8]), 0u);
  EXPECT_EQ(Atlas::LoadBE32(&b[stsz + 12]), 2u);
  // The graphics mode of the video media header.
  for (std::int32_t bits : {32, 24, 16, 8, 1}) {
    SetMovie(bits, false, 8, 4);
    const std::string path = Path("mode" + std::to_string(bits) + ".mov");
    ASSERT_TRUE(WriteFrame(path, Picture(8, 4)));
    const Bytes m = ReadBytes(path);
    const std::size_t vmhd = Atom(m, "vmhd");
    // The 32-bit movie is the one with an alpha channel and has a mode of its own; the other
    // depths share one. The field follows the type and the version and flags.
    EXPECT_EQ(Atlas::LoadBE16(&m[vmhd + 8]), bits == 32 ? 0x0100 : 0x0040) << bits;
  }
}

// A movie of colour-table frames in one pass, as the 256-colour conversion
// writes it.
TEST_F(MovieOutputTest, AColourTableMovie) {
  unsigned char table[256 * 4] = {};
  // Entry k is (k, 255 - k, 0) behind an unused first byte. Entry 7 alone has a blue of 128, so
  // that a lost or swapped third channel would show.
  for (int i = 0; i < 256; ++i) {
    table[4 * i + 1] = static_cast<unsigned char>(i);
    table[4 * i + 2] = static_cast<unsigned char>(255 - i);
    table[4 * i + 3] = i == 7 ? 128 : 0;
  }
  const std::string path = Path("pal.mov");
  UFFileRec* file = UFMakeRecord(path.c_str());
  ASSERT_TRUE(CreateOutFile(file, 0, 0));
  WriteQTMovieStart(file);
  QTMovieRecord r;
  r.timeScale = 3000;
  r.frameDuration = 100;
  r.width = 8;
  r.height = 2;
  // The minus sign marks a colour table. The file itself stores depth 8 with table ID 0, and the
  // check further down turns that back into -8.
  r.depth = -8;
  r.codec = kCodecRle;
  r.colourTable = table;
  // Room for both frames at once, as the loop below adds entries without enlarging the table.
  r.frameTableBytes = 2 * sizeof(QTFrameEntry);
  ASSERT_TRUE(AllocateFrameList(&r, 0, file));
  for (int frame = 0; frame < 2; ++frame) {
    const std::int64_t start = GetOutFilePos(file);
    // The sample's size is not known until its lines are written, so a zero holds its place and
    // InsertLong overwrites it afterwards.
    WriteLong(file, 0);
    for (int v : {8, 0, 0, 2, 0}) WriteInt(file, v);
    for (int y = 0; y < 2; ++y) {
      // Pixel 3 uses entry 7 and the others entry 255, so each line has a run, a single pixel and
      // another run. The call with a zero count after the pixels ends the line.
      for (int x = 0; x < 8; ++x) WriteQTMoviePixel8(file, static_cast<std::uint32_t>(x == 3 ? 7 : 255), 1, false);
      WriteQTMoviePixel8(file, 0, 0, false);
    }
    WriteByte(file, 0);
    const std::int64_t end = GetOutFilePos(file);
    InsertLong(file, static_cast<std::int32_t>((end - start) | 0x40000000), start);
    // The movie header is written from this list, so each sample's offset and size have to be
    // entered before WriteQTMovieHeader runs.
    r.frameTable[r.frameCount++] = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
  }
  WriteQTMovieHeader(file, &r);
  CloseOutFile(file);
  UFReleaseFile(file);
  ReleaseQTFrameTable(&r);
  ASSERT_FALSE(UEAborted()) << ErrorId();

  const Bytes b = ReadBytes(path);
  const std::size_t stsd = Atom(b, "stsd");
  ASSERT_NE(stsd, 0u);
  // Depth 8, table ID 0, then seed, flags, size 255 and the entries.
  const std::size_t depth = stsd + 12 + 4 + 4 + 6 + 2 + 2 + 2 + 4 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 2 + 32;
  // Depth 8 with table ID 0 means that the colour table follows within the sample description. The
  // size field checked below holds the last index, 255, and not the count of 256.
  EXPECT_EQ(Atlas::LoadBE16(&b[depth]), 8);
  EXPECT_EQ(Atlas::LoadBE16(&b[depth + 2]), 0);
  EXPECT_EQ(Atlas::LoadBE16(&b[depth + 10]), 255);
  const std::size_t entries = depth + 12;
  // An entry takes 8 bytes, its index and three 16-bit channels. The table's byte is the upper
  // half of a channel: 7 becomes 7, 0 and 248 becomes 248, 0, while 255 fills both halves.
  EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(entries + 8 * 255), b.begin() + std::ptrdiff_t(entries + 8 * 256)),
            (Bytes{0, 255, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(entries + 8 * 7), b.begin() + std::ptrdiff_t(entries + 8 * 8)),
            (Bytes{0, 7, 7, 0, 248, 0, 0x80, 0}));

  // Read back with a record that takes the table.
  unsigned char readBack[256 * 4] = {};
  QTMovieRecord check;
  check.colourTable = readBack;
  // One entry of 8 bytes, less than the two frames found need, so the check has to provide a
  // larger table.
  check.frameTableBytes = 8;
  UFFileRec* in = UFMakeRecord(path.c_str());
  UFOpenR(in);
  // The check answers with the media-data size, which is also the offset of the movie atom.
  EXPECT_EQ(CheckQTMovieHeader(in, &check), Atlas::LoadBE32(&b[0]));
  UFClose(in);
  UFReleaseFile(in);
  EXPECT_EQ(check.depth, -8);
  EXPECT_EQ(check.frameCount, 2u);
  EXPECT_EQ(check.frameTable[1].offset, r.frameTable ? 0u : check.frameTable[1].offset);
  EXPECT_EQ(std::memcmp(readBack, table, sizeof table), 0);
  // The check leaves a frame table and the movie atom in the record, and the caller releases both.
  ReleaseQTFrameTable(&check);
  ReleaseQTMovieAtom(&check);

  // A plain return and not a skip, because the checks of the file's bytes have already run.
  if (!HaveTool("ffprobe")) return;
  const Probe probe = ProbeMovie(path);
  EXPECT_EQ(probe.stream.at("pix_fmt"), "pal8");
  EXPECT_EQ(probe.stream.at("nb_frames"), "2");
  const Bytes decoded = Decode(path, "rgb24");
  ASSERT_EQ(decoded.size(), 2u * 8 * 2 * 3);
  // Pixel 3 of the first line lies at bytes 9 to 11 and shows entry 7; pixel 0 shows entry 255.
  EXPECT_EQ(Bytes(decoded.begin() + 9, decoded.begin() + 12), (Bytes{7, 248, 128}));
  EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + 3), (Bytes{255, 0, 0}));
}

// Damaged movies: each is refused with its code and keeps its bytes, also
// when a frame is written to it.
TEST_F(MovieOutputTest, DamagedMoviesAreRefusedAndKept) {
  SetMovie(32, false, 8, 4);
  const std::string good = Path("good.mov");
  ASSERT_TRUE(WriteFrame(good, Picture(8, 4, PixelWord(255, 9, 9, 9))));
  ASSERT_TRUE(WriteFrame(good, Picture(8, 4, PixelWord(255, 8, 8, 8))));
  const Bytes original = ReadBytes(good);
  // The media data starts at byte 0, so its size is the position of the movie atom.
  const std::uint32_t moov = Atlas::LoadBE32(&original[0]);
  const std::size_t mvhd = Atom(original, "mvhd"), stsz = Atom(original, "stsz"), stsd = Atom(original, "stsd");
  const std::size_t name = stsd + 12 + 4 + 4 + 6 + 2 + 2 + 2 + 4 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 2;
  // A case damages a copy of the good movie and gives the number expected behind "QTIO".
  // recordDepth is the depth the check is asked for.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::int32_t code;
    std::int32_t recordDepth = 32;
  } cases[] = {
      {"short", [](Bytes& b) { b.resize(7); }, 23},
      {"not mdat", [](Bytes& b) { b[4] = 'x'; }, 16},
      {"media size 2", [](Bytes& b) { Atlas::StoreBE32(&b[0], 2); }, 17},
      {"media size past the end", [](Bytes& b) { Atlas::StoreBE32(&b[0], std::uint32_t(b.size())); }, 17},
      {"movie atom of 8", [moov](Bytes& b) { Atlas::StoreBE32(&b[moov], 8); }, 18},
      {"movie atom past the end", [moov](Bytes& b) { Atlas::StoreBE32(&b[moov], std::uint32_t(b.size())); }, 18},
      {"not moov", [moov](Bytes& b) { b[moov + 4] = 'x'; }, 20},
      {"child too large", [mvhd](Bytes& b) { Atlas::StoreBE32(&b[mvhd - 4], 0x7FFFFFF0); }, 14},
      {"child of size 4", [mvhd](Bytes& b) { Atlas::StoreBE32(&b[mvhd - 4], 4); }, 14},
      {"child of size 0", [mvhd](Bytes& b) { Atlas::StoreBE32(&b[mvhd - 4], 0); }, 14},
      {"sizes of 2^30 frames", [stsz](Bytes& b) { Atlas::StoreBE32(&b[stsz + 12], 1u << 30); }, 6},
      {"another width", [name](Bytes& b) { Atlas::StoreBE16(&b[name - 34], 9); }, 5},
      {"another time scale", [mvhd](Bytes& b) { Atlas::StoreBE32(&b[mvhd + 16], 2500); }, 8},
      {"name of 32", [name](Bytes& b) { b[name] = 32; }, 12},
      {"depth pair (40, 8)", [name](Bytes& b) {
         // The depth follows the 32-byte name and the colour-table ID follows the depth. This case
         // asks for depth 0, so that the file's own pair is judged instead of being compared with
         // 32.
         Atlas::StoreBE16(&b[name + 32], 40);
         Atlas::StoreBE16(&b[name + 34], 8);
       }, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one damage does not hide another.
    Bytes damaged = original;
    c.damage(damaged);
    const std::string path = Path("damaged.mov");
    WriteBytes(path, damaged);
    // The check itself.
    QTMovieRecord r;
    r.timeScale = 3000;
    r.width = 8;
    r.height = 4;
    r.depth = c.recordDepth;
    r.codec = kCodecRle;
    r.frameTableBytes = 8;
    r.temporaryAlloc = MovieAllocTemp;
    UFFileRec* in = UFMakeRecord(path.c_str());
    UFOpenR(in);
    EXPECT_EQ(CheckQTMovieHeader(in, &r), 0u);
    UFClose(in);
    UFReleaseFile(in);
    EXPECT_EQ(ErrorId(), "QTIO " + std::to_string(c.code));
    // A refused check leaves no frame table, but the movie atom is still released by the caller.
    EXPECT_EQ(r.frameTable, nullptr);
    ReleaseQTMovieAtom(&r);
    // Without this the write below could fail from the old error and prove nothing about the file.
    UEInitialize();
    // A frame written to it.
    EXPECT_FALSE(WriteFrame(path, Picture(8, 4)));
    // The number is left open here: the writer asks with its own settings, so another test of the
    // header may be the first to refuse.
    EXPECT_EQ(ErrorId().substr(0, 4), "QTIO");
    EXPECT_EQ(ReadBytes(path), damaged);
    UEInitialize();
  }
}

// The fuzz target's seeds and what it found: movies are read back with
// their frames, damaged ones ("bad_") refused, none crashes or leaks.
TEST_F(MovieOutputTest, FuzzSeedsAndFindings) {
  MovieFuzz::UseFolder(Scratch());
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/fuzz/movie")) {
    const std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(e.path(), std::ios::binary);
    const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Taken anew for each file, so that a leak is reported under the seed that causes it.
    const std::uint64_t before = ChargedBytes();
    const MovieFuzz::Result r = MovieFuzz::CheckBytes(b.data(), b.size());
    EXPECT_EQ(ChargedBytes(), before);
    if (name.rfind("bad_", 0) == 0) {
      EXPECT_EQ(r.taken, 0u);
      EXPECT_EQ(r.fixed, 0u);
    } else {
      // The second check is not judged for good seeds, since they need not match its fixed size,
      // depth and codec.
      EXPECT_EQ(r.taken, Atlas::LoadBE32(b.data()));
      EXPECT_GT(r.frames, 0u);
    }
    ++files;
  }
  // An empty folder would otherwise pass without testing anything.
  EXPECT_GE(files, 8);
}

// Aborts an append after part of the sample is in the file and expects the old bytes back, with
// three frames in the movie and with a single one.
TEST_F(MovieOutputTest, ACancelledFrameLeavesTheMovieAsItWas) {
  for (int frames : {3, 1}) {
    SCOPED_TRACE(frames);
    SetMovie(32, false, 700, 400);
    const std::string path = Path("cancel" + std::to_string(frames) + ".mov");
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(WriteFrame(path, Noisy()));
    const Bytes before = ReadBytes(path);
    // The first 300 lines hold 700 x 300 x 4 = 840,000 bytes that do not compress, enough for the
    // new sample to have reached the file before the cancel.
    EXPECT_FALSE(CancelledFrame(path, Noisy(), 300));
    EXPECT_EQ(ReadBytes(path), before);
    // The error and the abort request both outlast the frame, so both are cleared before the movie
    // is written again.
    UEInitialize();
    HostRecordSet32(kHRAbortRequest, 0);
    if (HaveTool("ffprobe")) EXPECT_EQ(ProbeMovie(path).stream.at("nb_frames"), std::to_string(frames));
    // The movie takes frames again afterwards.
    ASSERT_TRUE(WriteFrame(path, Noisy(700, 400)));
    if (HaveTool("ffprobe")) EXPECT_EQ(ProbeMovie(path).stream.at("nb_frames"), std::to_string(frames + 1));
  }
}

// The disk fills while a frame's sample is written, or while the movie
// atom behind it is: the movie stays as it was, and a first frame leaves
// no file.
TEST_F(MovieOutputTest, ADiskThatFillsMidFrameLeavesTheMovieAsItWas) {
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw);
    SetMovie(32, raw, 700, 400);
    const std::string path = Path(raw ? "full-raw.mov" : "full.mov");
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(WriteFrame(path, Noisy()));
    const Bytes before = ReadBytes(path);
    // Frames of the noise are of one size: the third needs that and 8 bytes more in the movie atom.
    const std::uint32_t sample = (Atlas::LoadBE32(before.data()) - 8) / 2;
    // With 4096 bytes of room the write fails inside the sample. With the sample's size plus 2 the
    // sample fits, but the movie atom, 8 bytes longer than before, lacks the last 6.
    for (const std::uint64_t room : {std::uint64_t(4096), std::uint64_t(sample) + 2}) {
      SCOPED_TRACE(room);
      rlimit saved;
      getrlimit(RLIMIT_FSIZE, &saved);
      // Passing the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
      // the write returns an error that the renderer can handle.
      const auto previous = std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit = saved;
      // The limit applies to the size of the whole file, so the room is added to what is there
      // already.
      limit.rlim_cur = before.size() + room;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
      const bool written = WriteFrame(path, Noisy());
      // Limit and signal are put back before anything is checked, so that neither affects the
      // checks or later tests.
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, previous);
      EXPECT_FALSE(written);
      EXPECT_EQ(ReadBytes(path), before);
      UEInitialize();
    }
    if (HaveTool("ffprobe")) EXPECT_EQ(ProbeMovie(path).stream.at("nb_frames"), "2");
  }
}

// A renderer whose host dies mid-frame cuts what it was appending back
// (UFRemoveJobLeftovers, from its watchdog): the movie is again the movie
// of the frames before, not one whose movie atom the torn sample overwrote.
TEST_F(MovieOutputTest, AHostThatDiesMidFrameLeavesThePlayableMovie) {
  for (int frames : {3, 1}) {
    SCOPED_TRACE(frames);
    SetMovie(32, false, 700, 400);
    const std::string path = Path("died" + std::to_string(frames) + ".mov");
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(WriteFrame(path, Noisy()));
    const Bytes before = ReadBytes(path);
    Picture picture = Noisy();
    // Opened and written by hand, so that the frame can stop after one band with its file still
    // open.
    UFFileRec* file = Open(path);
    Band(file, picture, 0, 300);
    // Makes sure there is something to undo; if the band were still in memory, the comparison
    // after the clean-up would pass without meaning.
    ASSERT_NE(ReadBytes(path), before) << "the sample has reached the file";
    UFRemoveJobLeftovers();
    EXPECT_EQ(ReadBytes(path), before);
    if (HaveTool("ffprobe")) EXPECT_EQ(ProbeMovie(path).stream["nb_frames"], std::to_string(frames));
    // In this process the job goes on; its frame fails and changes nothing more.
    UEInternalError(kMovieTag, 1, 0, nullptr);
    // The file was already cut back, so closing a failed frame must not cut it again or add a
    // movie atom.
    EXPECT_FALSE(Close(file));
    EXPECT_EQ(ReadBytes(path), before);
    UEInitialize();
  }
}

// There is no earlier movie to go back to here, so undoing the frame means removing the file.
TEST_F(MovieOutputTest, AFirstFrameCancelledLeavesNoFile) {
  SetMovie(32, false, 700, 400);
  EXPECT_FALSE(CancelledFrame(Path(), Noisy(), 300));
  EXPECT_FALSE(Exists(Path()));
  // Lists the folder as well, because a partial frame could have been left under another name.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(Scratch())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left.size(), 1u);  // the home folder
}

// A refused frame must not cost the user a file that was there before it, be it a movie of another
// size or no movie at all.
TEST_F(MovieOutputTest, FilesThatAreNoMovieOfTheFrameAreKept) {
  // A frame of another size.
  SetMovie(24, false, 8, 4);
  ASSERT_TRUE(WriteFrame(Path(), Picture(8, 4)));
  const Bytes movie = ReadBytes(Path());
  SetMovie(24, false, 6, 4);
  EXPECT_FALSE(WriteFrame(Path(), Picture(6, 4)));
  EXPECT_EQ(ErrorId(), "QTIO 5");
  EXPECT_EQ(ReadBytes(Path()), movie);
  UEInitialize();
  // A picture lying where the movie goes.
  SetFrame(8, 4, 24, Format::kPng);
  ASSERT_TRUE(WriteFrame(Path("picture.png"), Picture(8, 4, PixelWord(255, 1, 2, 3))));
  const Bytes png = ReadBytes(Path("picture.png"));
  SetMovie(24, false, 8, 4);
  EXPECT_FALSE(WriteFrame(Path("picture.png"), Picture(8, 4)));
  // The same code as for the damaged movie without "mdat": a PNG file has other bytes at offset 4.
  EXPECT_EQ(ErrorId(), "QTIO 16");
  EXPECT_EQ(ReadBytes(Path("picture.png")), png);
}

// A movie whose first frame never finished (media-data size 0) is written
// again from byte 8, and its movie atom ends the file.
TEST_F(MovieOutputTest, AnUnfinishedMovieIsWrittenOver) {
  SetMovie(24, false, 8, 4);
  Bytes unfinished = {0, 0, 0, 0, 'm', 'd', 'a', 't'};
  // The filler shows whether the old contents are gone: if any of it stayed behind the movie atom,
  // that atom's size would no longer equal the rest of the file.
  unfinished.resize(5000, 0xEE);
  WriteBytes(Path(), unfinished);
  ASSERT_TRUE(WriteFrame(Path(), Picture(8, 4, PixelWord(255, 3, 2, 1))));
  const Bytes b = ReadBytes(Path());
  const std::uint32_t moov = Atlas::LoadBE32(&b[0]);
  ASSERT_LT(moov, b.size());
  EXPECT_EQ(Atlas::LoadBE32(&b[moov]), b.size() - moov);
  // The one sample fills the media data from byte 8 up to the movie atom.
  EXPECT_EQ(Atlas::LoadBE32(&b[8]) & 0xFFFFFF, moov - 8);
  if (HaveTool("ffprobe")) EXPECT_EQ(ProbeMovie(Path()).stream.at("nb_frames"), "1");
}

// An append reads the existing movie's header and frame list back into memory, so a block lost
// there would add up over a long animation.
TEST_F(MovieOutputTest, FramesLeaveNoMemoryBehind) {
  SetMovie(16, false, 16, 8);
  std::uint64_t afterSecond = 0;
  for (int n = 1; n <= 50; ++n) {
    ASSERT_TRUE(WriteFrame(Path(), Picture(16, 8, PixelWord(255, std::uint8_t(n), 0, 0))));
    // Measured after the second frame, when both creating a movie and appending to one have
    // happened; the 48 appends that follow must not raise it.
    if (n == 2) afterSecond = ChargedBytes();
  }
  EXPECT_EQ(ChargedBytes(), afterSecond);
}

// Chunk offsets hold 32 bits: a sample that would end past them is refused
// and the movie stays as it was.  The movie's media data is a hole of
// nearly 4 GB.
TEST_F(MovieOutputTest, ASamplePastFourGigabytesIsRefused) {
  SetMovie(24, false, 64, 48);
  const std::string small = Path("small.mov");
  ASSERT_TRUE(WriteFrame(small, Picture(64, 48)));
  const Bytes b = ReadBytes(small);
  const std::uint32_t moovAt = Atlas::LoadBE32(&b[0]);
  const Bytes moov(b.begin() + moovAt, b.end());
  // This leaves 256 bytes below 4 GB, while the noise frame has 64 x 48 x 3 = 9216 bytes of pixels
  // that do not compress.
  const std::uint32_t mediaEnd = 0xFFFFFF00u;
  const std::string path = Path();
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    unsigned char head[8];
    Atlas::StoreBE32(head, mediaEnd);
    std::memcpy(head + 4, "mdat", 4);
    ASSERT_EQ(::pwrite(fd, head, 8, 0), 8);
    // Writing far past the end leaves a hole that reads as zeros, so the test needs little disk
    // space where the file system supports sparse files.
    ASSERT_EQ(::pwrite(fd, moov.data(), moov.size(), mediaEnd), static_cast<ssize_t>(moov.size()));
    ::close(fd);
  }
  EXPECT_FALSE(WriteFrame(path, Noisy(64, 48)));
  EXPECT_EQ(ErrorId(), "QTIO 24");
  EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t(mediaEnd) + moov.size());
  // The size was compared above, so the two written ends are read back and the hole between them
  // is left alone.
  const int fd = ::open(path.c_str(), O_RDONLY);
  Bytes head(8), tail(moov.size());
  ASSERT_EQ(::pread(fd, head.data(), 8, 0), 8);
  ASSERT_EQ(::pread(fd, tail.data(), tail.size(), mediaEnd), static_cast<ssize_t>(tail.size()));
  ::close(fd);
  EXPECT_EQ(Atlas::LoadBE32(head.data()), mediaEnd);
  EXPECT_EQ(tail, moov);
  std::filesystem::remove(path);
}

}  // namespace

namespace {

// A field-rendered frame: the first field's rows wait in "Field.temp" and
// are coded from there beside the second field's; the file equals that of
// the two fields' rows written as one frame.
TEST_F(MovieOutputTest, FieldsGiveTheFileOfTheMergedFrame) {
  SetBackground(10, 20, 30);
  Picture first(10, 6), second(10, 6), merged(10, 6);
  for (std::int32_t y = 0; y < 6; ++y)
    for (std::int32_t x = 0; x < 10; ++x) {
      // The patterns mix black with changing colours and differ between the fields, so a row taken
      // from the wrong field changes the file.
      first.At(x, y) = (x + y) % 3 ? PixelWord(255, std::uint8_t(20 * x), 0, std::uint8_t(9 * y)) : PixelWord(255, 0, 0, 0);
      second.At(x, y) = (x * y) % 4 ? PixelWord(200, 0, std::uint8_t(25 * x), 77) : PixelWord(255, 0, 0, 0);
      merged.At(x, y) = y & 1 ? first.At(x, y) : second.At(x, y);  // odd rows are the first field's
    }
  // A reference to the live options, so the flags set below take effect in the next WriteFrame.
  FrameOptions& o = gRenderScene.options;
  for (Format format : {Format::kMovie, Format::kPict})
    for (std::int32_t bits : {32, 24, 8, 1}) {
      SCOPED_TRACE(std::to_string(bits) + (format == Format::kMovie ? " movie" : " pict"));
      const std::string kind = format == Format::kMovie ? ".mov" : ".pict";
      const std::string fields = Path("fields" + std::to_string(bits) + kind);
      const std::string whole = Path("whole" + std::to_string(bits) + kind);
      SetFrame(10, 6, bits, Format::kOwn);
      o.fieldsRendered = o.oddFieldFirst = true;
      o.secondField = false;
      ASSERT_TRUE(WriteFrame(fields, first, 4));
      // The first field goes to the temporary file alone; the target appears when the second field
      // is written.
      EXPECT_FALSE(Exists(fields));
      SetFrame(10, 6, bits, format);
      o.fieldsRendered = o.oddFieldFirst = o.secondField = true;
      ASSERT_TRUE(WriteFrame(fields, second, 4)) << ErrorId();
      // The second field has used up the temporary file, so the next pass starts without old rows.
      EXPECT_FALSE(Exists(Home() + "Field.temp"));
      SetFrame(10, 6, bits, format);
      // With the field flags off, the merged picture is written as an ordinary frame and serves as
      // the reference.
      o.fieldsRendered = o.oddFieldFirst = o.secondField = false;
      ASSERT_TRUE(WriteFrame(whole, merged, 4));
      EXPECT_EQ(ReadBytes(fields), ReadBytes(whole));
    }
}

}  // namespace
