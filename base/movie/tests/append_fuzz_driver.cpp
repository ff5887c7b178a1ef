/*
 * Writes the given bytes to a file, appends one 2 by 2 raw frame to it as a movie and checks the
 * outcome. A refusal, seen as an Env_ExceptionX, is judged by comparing the file with the input; a
 * success, by reopening the file and counting its samples.
 */
#include "base/movie/tests/append_fuzz_driver.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "base/files/strm_file_stream.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_reader.h"

namespace AppendFuzz {

namespace {

std::vector<std::uint8_t> Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t SamplesOf(const std::string& path) {
  Atlas::Strm_FileStream in(Atlas::FS_Locator(path.c_str()), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  const Atlas::Mov_Track* t = movie.VideoTrack();
  return t ? t->ReachableSamples() : 0;
}

}  // namespace

bool AppendChecked(const std::uint8_t* data, std::size_t size, const std::string& path) {
  const std::vector<std::uint8_t> before(data, data + size);
  // The temporary stream closes at the end of this statement, before the movie opens the same
  // path.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::size_t samples = 0;
  try {
    Atlas::Mov_MovieAppend movie{Atlas::FS_Locator(path.c_str())};
    if (movie.IsNew()) movie.StartNew(600, 2, 2);
    samples = movie.IsNew() ? 0 : movie.Table().sizes.size();
    const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Raw, 24, 2, 2);
    Atlas::Mov_Frame frame;
    frame.Allocate(2, 2);
    movie.AddSample(d, Atlas::Mov_EncodeSample(d, frame, 100), 20);
    movie.Commit(0);
  } catch (const Atlas::Env_ExceptionX&) {
    // Unwinding has already destroyed any `movie` that was built, so this compares the file as the
    // append left it.
    return Contents(path) == before;
  }
  try {
    return SamplesOf(path) == samples + 1;
  } catch (const Atlas::Env_ExceptionX&) {
    return false;
  }
}

}  // namespace AppendFuzz
