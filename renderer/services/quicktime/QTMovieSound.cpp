// Sound tracks added to a rendered movie: the 'soun' tracks of a movie, or
// a sound file as one track, then the movie rewritten self-contained.
#include <cerrno>

#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_flatten.h"
#include "base/movie/mov_sound_file.h"
#include "base/movie/mov_writer.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace {

// The sound file's tracks: a movie's sound tracks, or the file read as sound.
// False after reporting.
bool SoundTracks(UFFileRec* sound, std::vector<Atlas::Mov_SoundSource>* out) {
  const Atlas::FS_Locator where(sound->path);
  try {
    Atlas::Strm_FileStream in(where, Atlas::kStrmRead);
    try {
      Atlas::Mov_Reader movie(in);
      if (movie.Tracks().empty()) {
        UEInternalError(kQuickTimeTag, 88, 0, sound);
        return false;
      }
      *out = Atlas::Mov_SoundTracksOf(movie);
      return true;
    } catch (const Atlas::Mov_FormatX&) {
      // Not a movie: a sound file, below.
    }
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQuickTimeTag, 85, errno, sound);
    return false;
  }
  try {
    out->push_back(Atlas::Mov_ReadSoundFile(where));
    return true;
  } catch (const Atlas::Mov_FormatX&) {
    UESystemError(kQuickTimeTag, 86, -2048, sound);
    return false;
  }
}

}  // namespace

void AddSoundToQuickTime(UFFileRec* movie, UFFileRec* sound, std::int32_t flag) {
  if (!InitQuickTime()) return;
  std::vector<Atlas::Mov_SoundSource> added;
  if (sound && !SoundTracks(sound, &added)) return;
  const Atlas::FS_Locator where(movie->path);
  try {
    Atlas::Strm_FileStream in(where, Atlas::kStrmRead);
    try {
      Atlas::Mov_Reader reader(in);
      // Written beside and renamed over in one step: a failure leaves the
      // movie as it was.
      try {
        // Without a callback the procedure only ends the flattening once the
        // job is aborted.
        QTProgressContext watch{nullptr, nullptr, 0.0f, 1.0f};
        Atlas::Mov_Flatten(reader, added, where, flag == 1, Atlas::Mov_Writer::Now1904(), {},
                           [&](std::int16_t message, std::int32_t done) {
                             return QTMovieProgress(nullptr, message, 0, done, &watch) == kQTCodecAbort;
                           });
      } catch (const Atlas::Mov_StoppedX&) {
        // Stopped by the abort: the error or cancel that raised it stays the report.
        UESystemError(kQuickTimeTag, 95, kQTCodecAbort, movie);
      } catch (const Atlas::Mov_FormatX&) {
        UESystemError(kQuickTimeTag, 95, -2048, movie);
      } catch (const Atlas::Env_ExceptionX&) {
        UESystemError(kQuickTimeTag, 95, errno, movie);
      }
    } catch (const Atlas::Mov_FormatX&) {
      UESystemError(kQuickTimeTag, 83, -2048, movie);
    }
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQuickTimeTag, 82, errno, movie);
  }
}
