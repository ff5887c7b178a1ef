// Sound tracks: sound files read through libsndfile as 16-bit big-endian
// PCM, movies flattened with their sound interleaved or kept together, sound
// tracks copied as stored, and failures that leave the movie as it was.
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_flatten.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_sound_file.h"

namespace {

using namespace Atlas;

// Every test builds its paths here under fixed names, so a file left by an earlier run or loop
// pass is met again and has to be overwritten or removed.
std::string Scratch(const char* name) { return ::testing::TempDir() + "movie_sound_" + name; }

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only what the command prints to standard output is kept. Its exit status is dropped, so a tool
// that fails shows up as empty or short text in the comparison that follows.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " > /dev/null").c_str()) == 0; }

// A 440 Hz tone through libsndfile; the samples it wrote.
std::vector<short> WriteTone(const std::string& path, int format, int rate, int channels, double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  // The frame count is truncated before it is multiplied by the channels, so the buffer holds
  // whole frames only: 0.75 s at 22050 Hz is 16537.5, hence 16537 frames.
  std::vector<short> samples(std::size_t(rate * seconds) * channels);
  // i / channels is the frame and i % channels the channel. The second channel lies 100 higher
  // than the first, so swapped or merged channels would not compare equal. The peak of 12100 stays
  // well inside a short.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = short(12000 * std::sin(2 * M_PI * 440 * double(i / channels) / rate) + (i % channels) * 100);
  // The expectation above does not end the function, so a failed open still reaches this point
  // with a null handle.
  if (f) {
    // libsndfile counts frames here, not single samples, hence the division by the channels.
    sf_writef_short(f, samples.data(), sf_count_t(samples.size() / channels));
    sf_close(f);
  }
  return samples;
}

// A 30-frame run-length movie of one second.
void WriteMovie(const std::string& path, int frames = 30) {
  // The movie has to start from nothing, and the same scratch name may still hold the one from an
  // earlier run or case.
  std::remove(path.c_str());
  Mov_MovieAppend movie{FS_Locator(path.c_str())};
  movie.StartNew(3000, 16, 8);
  const Mov_SampleDescription d = Mov_DescriptionFor(kMov_Rle, 24, 16, 8);
  for (int i = 0; i < frames; ++i) {
    Mov_Frame f;
    f.Allocate(16, 8);
    // Each frame gets a flat colour of its own, so lost or reordered frames can be told apart. Up
    // to frame 31 no colour byte carries into the next: frame 29 is E8, 74, 3A in hex.
    for (auto& p : f.pixels) p = 0xFF000000u | std::uint32_t(i * 0x080402);
    // Each frame lasts 100 units of the 3000 given to StartNew, so 30 frames make 3000 units, the
    // one second.
    movie.AddSample(d, Mov_EncodeSample(d, f, 90), 100);
  }
  movie.Commit(0);
}

// Source and destination are the same path, and the input stays open while Mov_Flatten writes,
// because the reader still draws on it.
void Flatten(const std::string& path, const std::vector<Mov_SoundSource>& added, bool interleave) {
  Strm_FileStream in(FS_Locator(path.c_str()), kStrmRead);
  Mov_Reader movie(in);
  Mov_Flatten(movie, added, FS_Locator(path.c_str()), interleave, 0);
}

// Where the chunks of a movie lie in its file, which is how the tests tell interleaved sound from
// sound kept together.
struct Layout {
  std::vector<std::uint64_t> video, sound;  // chunk offsets
  std::uint32_t rate = 0, frames = 0;
};

Layout LayoutOf(const std::string& path) {
  Strm_FileStream in(FS_Locator(path.c_str()), kStrmRead);
  Mov_Reader movie(in);
  Layout l;
  // A later video track would replace the offsets of an earlier one, while the offsets of several
  // sound tracks are joined. The test movies have one video track.
  for (const Mov_Track& t : movie.Tracks()) {
    if (t.mediaType == kMov_Video) {
      l.video = t.chunkOffsets;
      l.frames = t.ReachableSamples();
    }
    if (t.mediaType == kMov_Sound) {
      l.sound.insert(l.sound.end(), t.chunkOffsets.begin(), t.chunkOffsets.end());
      l.rate = t.timeScale;
    }
  }
  return l;
}

TEST(MovieSound, AToneAddedToAMovieDecodesAsWritten) {
  const std::string wav = Scratch("tone.wav"), movie = Scratch("tone.mov");
  const std::vector<short> tone = WriteTone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1.0);
  WriteMovie(movie);
  // The frame checksums have to be taken now, because Flatten rewrites this very file. Without
  // ffmpeg the string stays empty.
  const std::string frames = Have("ffmpeg") ? Output("ffmpeg -v error -i '" + movie + "' -f framemd5 - | grep -v '^#'") : "";
  Flatten(movie, {Mov_ReadSoundFile(FS_Locator(wav.c_str()))}, true);
  const Layout l = LayoutOf(movie);
  EXPECT_EQ(l.frames, 30u);
  EXPECT_EQ(l.rate, 44100u);
  ASSERT_EQ(l.sound.size(), 2u);  // half a second each
  // Interleaved: the first half second of video, its sound, the second half.
  EXPECT_LT(l.video[14], l.sound[0]);
  // The offsets are per chunk, and the test expects one chunk per frame: at 30 frames a second the
  // first half second is chunks 0 to 14, so the first sound chunk falls between 14 and 15.
  EXPECT_LT(l.sound[0], l.video[15]);
  EXPECT_LT(l.video[29], l.sound[1]);
  // The layout checks above need no outside tool and have already run. What follows compares
  // against the decoders of ffmpeg.
  if (!Have("ffprobe")) GTEST_SKIP() << "no ffprobe";
  EXPECT_EQ(Output("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '" + movie + "'"),
            "qtrle\npcm_s16be,44100,1\n");
  // The stored samples are big-endian. Asking for little-endian output lets the bytes be compared
  // directly with the shorts in memory on a little-endian host.
  const std::string pcm = Output("ffmpeg -v error -i '" + movie + "' -map 0:a -f s16le -");
  // This must stop the test on a mismatch, since memcmp below reads pcm.size() bytes from the tone
  // as well.
  ASSERT_EQ(pcm.size(), tone.size() * 2);
  EXPECT_EQ(std::memcmp(pcm.data(), tone.data(), pcm.size()), 0);
  // The frames are those the movie had before.
  const std::string after = Output("ffmpeg -v error -i '" + movie + "' -map 0:v -f framemd5 - | grep -v '^#'");
  // Keeps just the checksum, the text after the last comma, of the lines for stream 0. Timestamps
  // are left out, so the comparison is about the pictures alone.
  auto sums = [](const std::string& lines) {
    std::string out;
    for (std::size_t at = 0; at < lines.size();) {
      const std::size_t end = lines.find('\n', at);
      // On a last line without a newline, end is npos and the length is huge, which substr cuts to
      // what is left.
      const std::string line = lines.substr(at, end - at);
      if (line.rfind("0,", 0) == 0) out += line.substr(line.rfind(',') + 1) + "\n";
      at = end == std::string::npos ? lines.size() : end + 1;
    }
    return out;
  };
  EXPECT_EQ(sums(after), sums(frames));
}

TEST(MovieSound, KeptTogetherTheVideoComesFirstAndAppendsKeepTheSound) {
  const std::string wav = Scratch("together.wav"), movie = Scratch("together.mov");
  WriteTone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1.0);
  WriteMovie(movie);
  Flatten(movie, {Mov_ReadSoundFile(FS_Locator(wav.c_str()))}, false);
  const Layout l = LayoutOf(movie);
  // With no sound chunks, min_element below would return the end iterator, which must not be
  // dereferenced.
  ASSERT_FALSE(l.sound.empty());
  // The last video byte position against the first sound one, whatever the order of the chunks in
  // the tables.
  EXPECT_LT(*std::max_element(l.video.begin(), l.video.end()), *std::min_element(l.sound.begin(), l.sound.end()));
  // A frame appended afterwards keeps the sound track where it lies.
  std::vector<std::vector<std::uint8_t>> before;
  {
    // The block closes this stream before the append opens the same file. The chunk bytes are
    // copied out, so they outlive the reader.
    Strm_FileStream in(FS_Locator(movie.c_str()), kStrmRead);
    before = Mov_SoundTracksOf(*std::make_unique<Mov_Reader>(in)).front().chunkBytes;
  }
  {
    Mov_MovieAppend append{FS_Locator(movie.c_str())};
    const Mov_SampleDescription d = Mov_DescriptionFor(kMov_Rle, 24, 16, 8);
    Mov_Frame f;
    f.Allocate(16, 8);
    append.AddSample(d, Mov_EncodeSample(d, f, 90), 100);
    append.Commit(0);
  }
  Strm_FileStream in(FS_Locator(movie.c_str()), kStrmRead);
  Mov_Reader reader(in);
  // The 30 frames written first and the one appended.
  EXPECT_EQ(reader.VideoTrack()->ReachableSamples(), 31u);
  const std::vector<Mov_SoundSource> sounds = Mov_SoundTracksOf(reader);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].chunkBytes, before);
  if (Have("ffprobe"))
    EXPECT_EQ(Output("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + movie + "'"),
              "qtrle\npcm_s16be\n");
}

// Other sound files, and a movie's sound track copied as stored.
TEST(MovieSound, OtherFormatsAndCopiedTracks) {
  struct Case {
    const char* name;
    int format, rate, channels;
  };
  const Case cases[] = {
      {"stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 2},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sound = Scratch(c.name), movie = Scratch("other.mov"), copy = Scratch("copy.mov");
    // For the stereo case 0.75 s gives 36000 frames, so 72000 samples.
    const std::vector<short> tone = WriteTone(sound, c.format, c.rate, c.channels, 0.75);
    const Mov_SoundSource source = Mov_ReadSoundFile(FS_Locator(sound.c_str()));
    EXPECT_EQ(source.track.timeScale, std::uint32_t(c.rate));
    // sampleCount counts frames over all channels, so stereo needs the factor: 36000 times 2 is
    // 72000.
    EXPECT_EQ(source.track.sampleCount * std::size_t(c.channels), tone.size());
    std::vector<std::uint8_t> all;
    for (const auto& chunk : source.chunkBytes) all.insert(all.end(), chunk.begin(), chunk.end());
    ASSERT_EQ(all.size(), tone.size() * 2);
    // Chunks are joined first because a sample's place in the tone does not depend on where the
    // chunks were cut. The cast to short brings back the sign of the 16 bits.
    for (std::size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(short(LoadBE16(&all[2 * i])), tone[i]) << i;
    WriteMovie(movie);
    Flatten(movie, {source}, true);
    // The movie's track into another movie, byte for byte.
    WriteMovie(copy, 5);
    // Declared outside the block because the sources own their chunk bytes and are used after the
    // stream and reader are gone.
    std::vector<Mov_SoundSource> copied;
    {
      Strm_FileStream in(FS_Locator(movie.c_str()), kStrmRead);
      Mov_Reader reader(in);
      copied = Mov_SoundTracksOf(reader);
    }
    // The copy has 5 frames, a sixth of a second, against 0.75 s of sound, so the track must come
    // through whole even where it outlasts the video.
    Flatten(copy, copied, false);
    Strm_FileStream in(FS_Locator(copy.c_str()), kStrmRead);
    Mov_Reader reader(in);
    const std::vector<Mov_SoundSource> again = Mov_SoundTracksOf(reader);
    ASSERT_EQ(again.size(), 1u);
    // Comparing the vectors of chunks checks the cuts between chunks as well as the bytes, after
    // two flattenings, one interleaved and one not.
    EXPECT_EQ(again[0].chunkBytes, source.chunkBytes);
    EXPECT_EQ(again[0].track.descriptions, source.track.descriptions);
  }
}

TEST(MovieSound, DamagedSoundFilesAreRefused) {
  const std::string good = Scratch("good.wav");
  WriteTone(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.5);
  const std::string bytes = Bytes(good);
  struct Case {
    const char* what;
    std::string bytes;
    bool refused;
  };
  std::string rate0 = bytes;
  // Bytes 24 to 27 of a plain WAV header are the sample rate, stored little-endian.
  StoreLE32(reinterpret_cast<std::uint8_t*>(&rate0[24]), 0);
  std::string huge = bytes.substr(0, 44 + 100);  // the header claims 8000 bytes
  const Case cases[] = {
      {"not a sound file", "just some text that is no sound", true},
      {"empty", "", true},
      {"header only", bytes.substr(0, 44), true},
      {"rate 0", rate0, true},
      {"cut after a few samples", huge, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Scratch("damaged.wav");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. Truncating matters because all cases share one path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    if (c.refused) {
      EXPECT_THROW(Mov_ReadSoundFile(FS_Locator(path.c_str())), Mov_FormatX);
    } else {
      const Mov_SoundSource s = Mov_ReadSoundFile(FS_Locator(path.c_str()));
      // 100 bytes are left after the 44 of the header, at two bytes a sample.
      EXPECT_EQ(s.track.sampleCount, 50u);  // what the file holds, not what it claims
    }
  }
}

TEST(MovieSound, TheProgressHearsEveryBlockAndAStopLeavesTheMovie) {
  const std::string wav = Scratch("progress.wav"), movie = Scratch("progress.mov");
  WriteTone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 1.0);
  WriteMovie(movie);
  const std::string before = Bytes(movie);
  const std::vector<Mov_SoundSource> added = {Mov_ReadSoundFile(FS_Locator(wav.c_str()))};
  std::vector<std::pair<std::int16_t, std::int32_t>> heard;
  // Opens the movie afresh for each run, since the second run must start from the file as the
  // stopped one left it.
  const auto flatten = [&](const Mov_FlattenProgress& progress) {
    Strm_FileStream in(FS_Locator(movie.c_str()), kStrmRead);
    Mov_Reader reader(in);
    Mov_Flatten(reader, added, FS_Locator(movie.c_str()), true, 0, {}, progress);
  };
  // Stopped at the third block: the movie keeps its bytes and no sibling stays.
  const auto files = std::distance(std::filesystem::directory_iterator(::testing::TempDir()),
                                   std::filesystem::directory_iterator());
  EXPECT_THROW(flatten([&](std::int16_t message, std::int32_t done) {
                 heard.push_back({message, done});
                 // Returning true asks for the stop. The first call is the opening message, so the
                 // fourth is the third block.
                 return heard.size() == 4;
               }),
               Mov_StoppedX);
  EXPECT_EQ(Bytes(movie), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(::testing::TempDir()),
                          std::filesystem::directory_iterator()),
            files);
  // Run through: open, one rising share per block up to the whole, close.
  heard.clear();
  // This callback never asks to stop, so the flattening runs to its end and replaces the movie.
  flatten([&](std::int16_t message, std::int32_t done) {
    heard.push_back({message, done});
    return false;
  });
  ASSERT_GE(heard.size(), 4u);
  EXPECT_EQ(heard.front(), (std::pair<std::int16_t, std::int32_t>{0, 0}));
  EXPECT_EQ(heard.back(), (std::pair<std::int16_t, std::int32_t>{2, 0x10000}));
  EXPECT_EQ(heard[heard.size() - 2], (std::pair<std::int16_t, std::int32_t>{1, 0x10000}));
  // Starts at 2 so that each share has an earlier block to be compared with, and ends before the
  // closing message, which repeats the whole.
  for (std::size_t i = 2; i + 1 < heard.size(); ++i) {
    EXPECT_EQ(heard[i].first, 1);
    EXPECT_GT(heard[i].second, heard[i - 1].second);
  }
  EXPECT_NE(Bytes(movie), before);
  EXPECT_EQ(LayoutOf(movie).frames, 30u);
}

TEST(MovieSound, AFailedFlatteningLeavesTheMovieAndNoSibling) {
  const std::string wav = Scratch("limit.wav"), movie = Scratch("limit.mov");
  WriteTone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1.0);
  WriteMovie(movie);
  const std::string before = Bytes(movie);
  // Sorted, because a directory is listed in no particular order and the two lists are compared as
  // they stand.
  auto listing = [] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(::testing::TempDir()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> files = listing();
  // The file size limit is set in a child process, since it would otherwise hold for every later
  // test in this one.
  const pid_t child = fork();
  if (child == 0) {
    // Past the limit the system sends SIGXFSZ, which would kill the child. Ignored, it leaves the
    // write to fail with an error that the flattening has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    // 4000 bytes beyond the movie let writing begin, but the sound alone takes 44100 x 2 x 2 =
    // 176400 bytes, so it must fail part way.
    rlimit limit{before.size() + 4000, before.size() + 4000};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      Flatten(movie, {Mov_ReadSoundFile(FS_Locator(wav.c_str()))}, true);
    } catch (...) {
      // _exit ends the child without running the exit handlers or flushing the buffers it shares
      // by copy with the parent. Status 3 means an exception arrived, 0 that the flattening went
      // through.
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exit status means something only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(Bytes(movie), before);
  EXPECT_EQ(listing(), files);  // no sibling left behind
}

}  // namespace

namespace {

// Mutations of sound files: each is refused or read, never more.
TEST(MovieSound, MutatedSoundFilesAreRefusedOrRead) {
  const std::string wav = Scratch("seed.wav"), aiff = Scratch("seed.aiff");
  WriteTone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, 0.1);
  WriteTone(aiff, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 0.1);
  // A fixed start gives the same mutations on every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  int read = 0, refused = 0;
  for (const std::string& seed : {wav, aiff}) {
    const std::string bytes = Bytes(seed);
    for (int i = 0; i < 300; ++i) {
      std::string m = bytes;
      const int edits = 1 + int(next() % 4);
      for (int k = 0; k < edits; ++k) {
        // The first edit lands in the first 64 bytes, where the headers are; later ones may land
        // anywhere in the file.
        const std::size_t at = next() % std::min<std::size_t>(m.size(), 64 + (k ? m.size() : 0));
        switch (next() % 3) {
          case 0: m[at] = char(next()); break;
          case 1: m.resize(at); break;
          default:
            // The position is rounded down to a multiple of four, 27 to 24 for example, and the
            // word is written only if all four bytes fit.
            if ((at & ~std::size_t(3)) + 4 <= m.size()) StoreBE32(reinterpret_cast<std::uint8_t*>(&m[at & ~std::size_t(3)]), next());
            break;
        }
        // A cut may leave next to nothing. Stopping here also keeps the modulus for the next
        // position from being zero.
        if (m.size() < 8) break;
      }
      const std::string path = Scratch("mutated.snd");
      std::ofstream(path, std::ios::binary | std::ios::trunc) << m;
      try {
        const Mov_SoundSource s = Mov_ReadSoundFile(FS_Locator(path.c_str()));
        std::uint64_t bytesRead = 0;
        for (const auto& c : s.chunkBytes) bytesRead += c.size();
        // Whatever the header claims, the bytes held must match the count: the untouched stereo
        // seed has 800 frames of 4 bytes, 3200 in all. The product is taken in 64 bits so that it
        // cannot wrap.
        EXPECT_EQ(bytesRead, std::uint64_t(s.track.sampleCount) * s.track.uniformSize);
        ++read;
      } catch (const Mov_FormatX&) {
        ++refused;
      }
    }
  }
  // Both outcomes must occur among the 600 files, or the loop would have tested only one path.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
