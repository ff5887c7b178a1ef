/*
 * Feeds arbitrary bytes to three finishing steps, which convert frames to 256 colors, warp views
 * and add sound to a movie, and judges them by the files they leave. Initialize has to come first,
 * as it fills the globals that later runs share. Run then empties the folder, clears the error
 * state, writes the input to a file and calls one step. A refused input must leave the target byte
 * for byte as it was, an accepted one must give output of the expected form, and in both cases no
 * extra file may remain.
 */
#include "finishing_fuzz_driver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/env_exception.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_reader.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/ConvertImage.h"
#include "renderer/Source/QTVRWarp.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace FinishingFuzz {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Ends in a slash, so file names are simply appended. Its content is deleted before each run, so
// it must be a folder used for nothing else.
std::string gFolder;
std::vector<unsigned char> gRecord(kHostRecordSize, 0);
Bytes gMovie;  // the movie sound is added to, as it is before each run

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Sorted because a directory is listed in no fixed order, while callers compare with lists in
// alphabetical order.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(gFolder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The run's files only, everything else from earlier runs removed.
void Clear() {
  for (const auto& e : fs::directory_iterator(gFolder)) fs::remove_all(e.path());
}

// Looks up the exact path, so a missing file is not replaced by a namesake. The caller releases
// the record.
UFFileRec* Record(const std::string& name) {
  UFFileRec* file = nullptr;
  UFGetExactPathFile((gFolder + name).c_str(), &file);
  return file;
}

bool Failed() { return UEAborted(); }

// The length is tested first so that an empty file is not indexed. Beyond these two bytes the
// content is not judged.
bool OwnImage(const Bytes& b) { return b.size() >= 6 && b[0] == 0 && b[1] == 5; }

bool Frames(const std::uint8_t* data, std::size_t size) {
  Write(gFolder + "frames.img", data, size);
  UFFileRec* file = Record("frames.img");
  if (!file) return true;
  // The input's size picks the flag, so both settings get tried: 101 bytes give true, 100 give
  // false.
  ConvertFramesTo256Colors(file, size % 2 == 1);
  UFReleaseFile(file);
  const Bytes after = Read(gFolder + "frames.img");
  if (Names() != std::vector<std::string>{"frames.img"}) return false;
  if (Failed()) return after == Bytes(data, data + size);
  return OwnImage(after);
}

bool Views(const std::uint8_t* data, std::size_t size) {
  Write(gFolder + "views.img", data, size);
  // Known old content in the output file shows whether a refused run has touched it.
  const Bytes old = {'o', 'l', 'd'};
  Write(gFolder + "scene.img", old.data(), old.size());
  UFFileRec* in = Record("views.img");
  UFFileRec* out = Record("scene.img");
  if (in && out) QTVRWarp(in, out);
  UFReleaseFile(out);
  UFReleaseFile(in);
  if (Names() != std::vector<std::string>{"scene.img", "views.img"}) return false;
  if (Read(gFolder + "views.img") != Bytes(data, data + size)) return false;
  const Bytes after = Read(gFolder + "scene.img");
  if (Failed()) return after == old;
  return OwnImage(after);
}

bool Sound(const std::uint8_t* data, std::size_t size) {
  Write(gFolder + "sound.snd", data, size);
  Write(gFolder + "movie.mov", gMovie.data(), gMovie.size());
  UFFileRec* movie = Record("movie.mov");
  UFFileRec* sound = Record("sound.snd");
  // An odd size passes 1 and an even size 9, again to reach both from the input alone.
  if (movie && sound) AddSoundToQuickTime(movie, sound, size % 2 == 1 ? 1 : 9);
  UFReleaseFile(sound);
  UFReleaseFile(movie);
  if (Names() != std::vector<std::string>{"movie.mov", "sound.snd"}) return false;
  const Bytes after = Read(gFolder + "movie.mov");
  if (Failed()) return after == gMovie;
  // The movie keeps its two frames.
  try {
    Atlas::Strm_FileStream file(Atlas::FS_Locator((gFolder + "movie.mov").c_str()), Atlas::kStrmRead);
    Atlas::Mov_Reader reader(file);
    const Atlas::Mov_Track* video = reader.VideoTrack();
    return video && video->sampleCount == 2;
  } catch (const Atlas::Env_ExceptionX&) {
    return false;
  }
}

// Two 'rle ' frames of 6 x 4.
Bytes SmallMovie() {
  const std::string path = gFolder + "seed.mov";
  {
    // The inner block ends the movie object before the file is read back.
    Atlas::Mov_MovieAppend movie{Atlas::FS_Locator(path.c_str())};
    movie.StartNew(3000, 6, 4);
    const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Rle, 24, 6, 4);
    Atlas::Mov_Frame f;
    f.Allocate(6, 4);
    for (auto& p : f.pixels) p = 0xFF204060;
    movie.AddSample(d, Atlas::Mov_EncodeSample(d, f, 90), 100);
    movie.AddSample(d, Atlas::Mov_EncodeSample(d, f, 90), 100);
    movie.Commit(0);
  }
  Bytes bytes = Read(path);
  fs::remove(path);
  return bytes;
}

}  // namespace

void Initialize(const std::string& folder) {
  // Later calls do nothing, even when given another folder.
  static bool started = false;
  if (started) return;
  started = true;
  gFolder = folder;
  if (gFolder.empty() || gFolder.back() != '/') gFolder.push_back('/');
  gFolder += "finishing/";
  fs::create_directories(gFolder);
  Clear();
  InitMemory(std::uint64_t(256) << 20);
  UFInitialize();
  SetHostRecord(gRecord.data());
  // Comes after UFInitialize, which would clear the default path. Only the folder part counts, so
  // gFolder becomes the default folder.
  UFSetDefaultPath((gFolder + "Rezaro_64").c_str());
  gMovie = SmallMovie();
}

Outcome Run(Kind kind, const std::uint8_t* data, std::size_t size) {
  Clear();
  UEInitialize();
  ResetControlJob();
  // Set after the reset, which could otherwise overwrite it.
  gJob.frameDuration = 1.0 / 30;
  bool kept = true;
  switch (kind) {
    case Kind::kFrames: kept = Frames(data, size); break;
    case Kind::kViews: kept = Views(data, size); break;
    case Kind::kSound: kept = Sound(data, size); break;
  }
  // Read before UEInitialize clears the error state. A broken result outranks a refusal below.
  const bool refused = Failed();
  PurgeMemoryBlocks(nullptr);
  PurgeTempBlocks(nullptr);
  UEInitialize();
  return !kept ? Outcome::kBroken : refused ? Outcome::kRefused : Outcome::kAccepted;
}

}  // namespace FinishingFuzz
