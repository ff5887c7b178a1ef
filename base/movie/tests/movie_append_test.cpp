// Frames added to movies of the 'mdat'-first layout: new movies, movies
// added to, damaged movies refused, and failures that leave the file as it
// was.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_reader.h"

namespace {

using namespace Atlas;

std::string Scratch(const char* name) { return ::testing::TempDir() + "movie_append_" + name; }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Mov_Frame Solid(std::int32_t w, std::int32_t h, std::uint32_t colour) {
  Mov_Frame f;
  f.Allocate(w, h);
  for (auto& p : f.pixels) p = colour;
  return f;
}

// Adds frames of one colour each; depth 24 'rle ' unless said.
void Add(const std::string& path, std::initializer_list<std::uint32_t> colours, std::int32_t w = 8,
         std::int32_t h = 4, FourCC codec = kMov_Rle) {
  Mov_MovieAppend movie{FS_Locator(path.c_str())};
  if (movie.IsNew()) movie.StartNew(3000, w, h);
  const Mov_SampleDescription d = Mov_DescriptionFor(codec, 24, w, h);
  for (std::uint32_t c : colours) movie.AddSample(d, Mov_EncodeSample(d, Solid(w, h, c), 90), 100);
  movie.Commit(0);
}

struct Decoded {
  std::uint32_t timeScale;
  std::vector<std::uint32_t> firstPixels;
  std::size_t descriptions;
};

Decoded Decode(const std::string& path) {
  Strm_FileStream in(FS_Locator(path.c_str()), kStrmRead);
  Mov_Reader movie(in);
  const Mov_Track* t = movie.VideoTrack();
  Decoded out{t->timeScale, {}, t->descriptions.size()};
  Mov_Frame frame;
  frame.Allocate(t->descriptions[0].width, t->descriptions[0].height);
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t i = 0; i < t->ReachableSamples(); ++i) {
    movie.ReadSample(*t, i, bytes);
    Mov_DecodeSample(movie.DescriptionOf(*t, i), bytes.data(), bytes.size(), Mov_SizeLimits{}, frame);
    out.firstPixels.push_back(frame.pixels[0]);
  }
  return out;
}

TEST(MovieAppend, NewMovieThenAddedToKeepsEveryFrameInOrder) {
  const std::string path = Scratch("grow.mov");
  std::remove(path.c_str());
  Add(path, {0xFF102030});
  const std::string first = Bytes(path);
  EXPECT_EQ(LoadBE32(first.data() + 4), MakeFourCC("mdat"));
  Add(path, {0xFF405060, 0xFF708090});
  const std::string grown = Bytes(path);
  // The old movie atom stays inside 'mdat' unchanged, the two samples
  // follow it, and the 'mdat' size now points past them.
  EXPECT_EQ(grown.compare(4, first.size() - 4, first, 4, first.size() - 4), 0);
  const std::uint32_t sample = LoadBE32(first.data()) - 8;
  EXPECT_EQ(LoadBE32(grown.data()), first.size() + 2 * sample);
  const Decoded d = Decode(path);
  EXPECT_EQ(d.timeScale, 3000u);
  EXPECT_EQ(d.firstPixels, (std::vector<std::uint32_t>{0xFF102030, 0xFF405060, 0xFF708090}));
  EXPECT_EQ(d.descriptions, 1u);
}

TEST(MovieAppend, ADifferentDescriptionJoinsTheTable) {
  const std::string path = Scratch("two_codecs.mov");
  std::remove(path.c_str());
  Add(path, {0xFF112233});
  Add(path, {0xFF445566}, 8, 4, kMov_Raw);
  const Decoded d = Decode(path);
  EXPECT_EQ(d.descriptions, 2u);
  EXPECT_EQ(d.firstPixels, (std::vector<std::uint32_t>{0xFF112233, 0xFF445566}));
}

TEST(MovieAppend, AFileWithoutAnMdatHeadIsReplacedOnlyOnCommit) {
  const std::string path = Scratch("not_movie.mov");
  Put(path, "plain text, no movie");
  {
    Mov_MovieAppend movie{FS_Locator(path.c_str())};
    EXPECT_TRUE(movie.IsNew());
    // Dropped before Commit: the file is untouched.
  }
  EXPECT_EQ(Bytes(path), "plain text, no movie");
  Add(path, {0xFF000000});
  EXPECT_EQ(Decode(path).firstPixels.size(), 1u);
}

TEST(MovieAppend, DamagedMoviesAreRefusedAndKept) {
  const std::string path = Scratch("damaged.mov");
  std::remove(path.c_str());
  Add(path, {0xFF102030});
  const std::string good = Bytes(path);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string cut = good.substr(0, good.size() - 10);
  std::string huge = good;
  StoreBE32(huge.data() + LoadBE32(good.data()), 0x7FFFFFF0);  // movie atom larger than the file
  std::string zero = good;
  StoreBE32(zero.data() + LoadBE32(good.data()) + 8, 0);  // first child of size 0
  for (const Case& c : {Case{"cut", cut}, Case{"atom past the end", huge}, Case{"child of size 0", zero}}) {
    Put(path, c.bytes);
    EXPECT_THROW(Mov_MovieAppend{FS_Locator(path.c_str())}, Mov_FormatX) << c.what;
    EXPECT_EQ(Bytes(path), c.bytes) << c.what;
  }
}

// A write that fails part way (the file-size limit of a child) leaves the
// movie byte for byte as it was.
TEST(MovieAppend, AFailedAppendCutsTheMovieBack) {
  const std::string path = Scratch("limited.mov");
  std::remove(path.c_str());
  Add(path, {0xFF102030}, 64, 64, kMov_Raw);
  const std::string before = Bytes(path);
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{before.size() + 4000, before.size() + 4000};  // room for part of one more frame
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      Add(path, {0xFF405060, 0xFF708090}, 64, 64, kMov_Raw);
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(Bytes(path), before);
}

// A new movie that cannot be written leaves no file, and a file that is no
// movie stays as it was.
TEST(MovieAppend, AFailedNewMovieLeavesWhatWasThere) {
  for (const char* before : {"", "a text the movie would replace"}) {
    SCOPED_TRACE(before);
    const std::string path = Scratch("limited_new.mov");
    std::remove(path.c_str());
    if (*before) Put(path, before);
    const pid_t child = fork();
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{2000, 2000};
      setrlimit(RLIMIT_FSIZE, &limit);
      try {
        Add(path, {0xFF405060}, 64, 64, kMov_Raw);
      } catch (...) {
        _exit(3);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    if (*before) {
      EXPECT_EQ(Bytes(path), before);
    } else {
      EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
  }
}

// A sparse movie whose 'mdat' ends just short of 4 GB: one more frame
// would wrap the 32-bit size, so it is refused before any write.
TEST(MovieAppend, AMoviePastFourGigabytesIsRefusedBeforeAnyWrite) {
  const std::string path = Scratch("big.mov");
  std::remove(path.c_str());
  Add(path, {0xFF102030});
  const std::string small = Bytes(path);
  const std::string atom = small.substr(LoadBE32(small.data()));
  const std::uint32_t mdat = 0xFFFFFFFFu - std::uint32_t(atom.size()) - 1000;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char head[8];
    StoreBE32(head, mdat);
    StoreBE32(head + 4, MakeFourCC("mdat"));
    out.write(head, 8);
    out.write(small.data() + 8, std::streamsize(small.size() - 8 - atom.size()));
    out.seekp(mdat);
    out.write(atom.data(), std::streamsize(atom.size()));
  }
  Mov_MovieAppend movie{FS_Locator(path.c_str())};
  ASSERT_FALSE(movie.IsNew());
  const Mov_SampleDescription d = Mov_DescriptionFor(kMov_Raw, 24, 8, 4);
  movie.AddSample(d, std::vector<std::uint8_t>(2000), 100);
  EXPECT_FALSE(movie.Fits());
  EXPECT_THROW(movie.Commit(0), Mov_FormatX);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(std::uint64_t(st.st_size), std::uint64_t(mdat) + atom.size());
  std::remove(path.c_str());
}

}  // namespace

namespace {

// User data and header times written into the movie atom survive a later
// append, which rewrites that atom from the table it read.
TEST(MovieAppend, UserDataAndTimesOutliveLaterAppends) {
  const std::string path = Scratch("user_data.mov");
  std::remove(path.c_str());
  Add(path, {0xFF102030});
  {
    Mov_MovieAppend movie{FS_Locator(path.c_str())};
    Mov_MovieTimes times;
    times.poster = 40;
    times.selectionStart = 40;
    times.selectionDuration = 20;
    times.current = 40;
    movie.SetTimes(times);
    movie.SetUserItem(MakeFourCC("NAVG"), {1, 2, 3});
    movie.SetUserItem(MakeFourCC("ctyp"), {'s', 't', 'n', 'a'});
    movie.SetUserItem(MakeFourCC("NAVG"), {4, 5});  // replaces, keeps its place
    movie.Commit(0);
  }
  Add(path, {0xFF405060});
  Strm_FileStream in(FS_Locator(path.c_str()), kStrmRead);
  Mov_Reader movie(in);
  EXPECT_EQ(movie.Times().poster, 40u);
  EXPECT_EQ(movie.Times().selectionStart, 40u);
  EXPECT_EQ(movie.Times().selectionDuration, 20u);
  EXPECT_EQ(movie.Times().current, 40u);
  const std::vector<Mov_UserItem> expected = {{MakeFourCC("NAVG"), {4, 5}},
                                              {MakeFourCC("ctyp"), {'s', 't', 'n', 'a'}}};
  EXPECT_EQ(movie.UserData(), expected);
  EXPECT_EQ(movie.VideoTrack()->ReachableSamples(), 2u);
}

}  // namespace
