/*
 * Writes the given bytes to a file named after the process and runs the movie-header check on it
 * twice, each time with a fresh record. A broken guarantee aborts the process, so a fuzzer sees it
 * as a crash. The path is shared by the whole file, so Initialize or UseFolder must run before
 * CheckBytes.
 */
#include "movie_check_driver.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "renderer/Source/OutputServices.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/quicktime/QTMovieFile.h"

namespace MovieFuzz {

namespace {

std::string gPath;

// Clears the error state first, so that a refusal in one check does not carry over into the next.
std::uint32_t Check(QTMovieRecord& r) {
  UEInitialize();
  UFFileRec* file = UFMakeRecord(gPath.c_str());
  UFOpenR(file);
  const std::uint32_t at = CheckQTMovieHeader(file, &r);
  // A refused movie leaves no table behind.
  if (at == 0 && r.frameTable) std::abort();
  UFClose(file);
  UFReleaseFile(file);
  return at;
}

}  // namespace

void Initialize(const std::string& folder) {
  static bool done = false;
  // Later calls return here and keep the first folder; UseFolder can still change it.
  if (done) return;
  done = true;
  UEInitialize();
  InitMemory(256u << 20);
  UFInitialize();
  UseFolder(folder);
}

void UseFolder(const std::string& folder) { gPath = folder + "/movie-" + std::to_string(getpid()) + ".mov"; }

Result CheckBytes(const std::uint8_t* data, std::size_t size) {
  Result result;
  FILE* f = std::fopen(gPath.c_str(), "wb");
  // A file that cannot be created gives the same zeros as a movie refused twice.
  if (!f) return result;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  unsigned char table[256 * 4] = {};
  QTMovieRecord taken;
  taken.colourTable = table;
  taken.frameTableBytes = sizeof(QTFrameEntry);
  taken.permanentAlloc = MovieAllocPerm;
  taken.temporaryAlloc = MovieAllocTemp;
  result.taken = Check(taken);
  result.frames = taken.frameCount;
  // The table has room for the frames found and one more.
  if (result.taken != 0 && taken.frameTableBytes < (std::uint64_t(taken.frameCount) + 1) * sizeof(QTFrameEntry))
    std::abort();
  ReleaseQTFrameTable(&taken);
  ReleaseQTMovieAtom(&taken);

  QTMovieRecord fixed;
  fixed.timeScale = 3000;
  fixed.frameDuration = 100;
  fixed.width = 8;
  fixed.height = 4;
  fixed.depth = 32;
  fixed.codec = kCodecRle;
  fixed.frameTableBytes = sizeof(QTFrameEntry);
  result.fixed = Check(fixed);
  ReleaseQTFrameTable(&fixed);
  ReleaseQTMovieAtom(&fixed);
  UEInitialize();
  std::remove(gPath.c_str());
  return result;
}

}  // namespace MovieFuzz
