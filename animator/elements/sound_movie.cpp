// A part of a sound element's file added to a movie as a sound track of
// 16-bit big-endian samples, the preview movie's sound.
#include "animator/elements/sound_movie.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/elements/sound_element.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_sound_file.h"
#include "base/movie/mov_writer.h"

namespace Atlas {

Mov_SoundSource Mov_SoundPart(const Mov_SoundSource& whole, std::uint64_t first, std::uint64_t end,
                              std::uint64_t silence) {
  const Mov_SoundTrack& from = whole.track;
  const std::uint64_t frameBytes = from.uniformSize;
  // Without a fixed frame size no frame's place in the bytes can be worked out, and the divisions
  // below would be by zero.
  if (frameBytes == 0) throw Mov_FormatX();
  // The end is cut first and the start then cut to it, so end - first cannot wrap below zero. Of
  // 1000 frames, 900 to 1200 becomes 900 to 1000.
  end = std::min<std::uint64_t>(end, from.sampleCount);
  first = std::min(first, end);
  const std::uint64_t frames = silence + (end - first);
  // Sizes the track's 32-bit tables can hold, known before anything is made.
  if (frames == 0 || frames > 0xFFFFFFFFu / frameBytes) throw Mov_FormatX();
  Mov_SoundSource part;
  Mov_SoundTrack& t = part.track;
  t.mediaType = from.mediaType;
  t.timeScale = from.timeScale;
  t.volume = from.volume;
  t.descriptions = from.descriptions;
  t.uniformSize = from.uniformSize;
  t.sampleCount = std::uint32_t(frames);
  t.durations.emplace_back(std::uint32_t(frames), 1);
  // At 44100 this is 22050 frames. The lower bound of 1 matters for a time scale of 1, where a
  // chunk with no room would keep put looping forever.
  const std::uint64_t perChunk = std::max<std::uint64_t>(1, t.timeScale / 2);
  std::vector<std::uint8_t> chunk;
  // Appends bytes, or zeros when given null, and closes each chunk as it fills. Silence and sound
  // share chunks: at 44100, a lead of 30000 frames fills one chunk and puts 7950 in the next,
  // which takes 14100 frames of sound.
  auto put = [&](const std::uint8_t* bytes, std::uint64_t count) {
    while (count > 0) {
      const std::uint64_t room = perChunk * frameBytes - chunk.size();
      const std::uint64_t take = std::min(room, count);
      if (bytes)
        chunk.insert(chunk.end(), bytes, bytes + take);
      else
        chunk.resize(chunk.size() + take, 0);
      if (bytes) bytes += take;
      count -= take;
      if (chunk.size() == perChunk * frameBytes) {
        t.chunks.push_back(Mov_SoundTrack::Chunk{0, std::uint32_t(perChunk), 1});
        part.chunkBytes.push_back(std::move(chunk));
        // The vector was moved from, and the room left is worked out from its size, so it must be
        // known to be empty.
        chunk.clear();
      }
    }
  };
  put(nullptr, silence * frameBytes);
  // The source's chunks in order, frames [first, end) of them.
  std::uint64_t at = 0;
  for (const std::vector<std::uint8_t>& bytes : whole.chunkBytes) {
    const std::uint64_t n = bytes.size() / frameBytes;
    // With source chunks of 1000 frames and the part 1500 to 2500, the second chunk gives its last
    // 500 frames and the third its first 500.
    const std::uint64_t from0 = std::max(first, at), to = std::min(end, at + n);
    if (from0 < to) put(bytes.data() + (from0 - at) * frameBytes, (to - from0) * frameBytes);
    at += n;
  }
  // The last chunk may be shorter than half a second.
  if (!chunk.empty()) {
    t.chunks.push_back(Mov_SoundTrack::Chunk{0, std::uint32_t(chunk.size() / frameBytes), 1});
    part.chunkBytes.push_back(std::move(chunk));
  }
  return part;
}

}  // namespace Atlas

std::int64_t SoundElement_SampleCount(const Element* sound) {
  const TW_Sound* facade = SoundElementFacade(sound);
  return facade ? facade->FrameCount() : 0;
}

void Vid_AddSoundToMovie(const Atlas::FS_Locator& movie, const Element* sound, std::int64_t firstSample,
                         std::int64_t endSample, double movieTime) {
  // Reads the file the element names, so the element's sound need not be open, unlike for the
  // sample count above.
  const Atlas::Mov_SoundSource whole = Atlas::Mov_ReadSoundFile(SoundElementFileLocator(sound));
  // 1.5 seconds at 44100 is a lead of 66150 frames. A negative or non-finite time gives none.
  const double lead = std::isfinite(movieTime) && movieTime > 0 ? std::round(movieTime * whole.track.timeScale) : 0;
  // Tested while still a double, because converting a value too large for the integer type is
  // undefined.
  if (lead > double(0xFFFFFFFFu)) throw Atlas::Mov_FormatX();
  const Atlas::Mov_SoundSource part =
      Atlas::Mov_SoundPart(whole, std::uint64_t(std::max<std::int64_t>(firstSample, 0)),
                           std::uint64_t(std::max<std::int64_t>(endSample, 0)), std::uint64_t(lead));
  Atlas::Strm_FileStream in(movie, Atlas::kStrmRead);
  Atlas::Mov_Reader reader(in);
  // Written beside and renamed over: a failure leaves the movie as it was.
  Atlas::Mov_Flatten(reader, {part}, movie, true, Atlas::Mov_Writer::Now1904());
}
