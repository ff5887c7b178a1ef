/*
 * Converts between a movie that was read and the bytes of its 'moov' atom, with Mov_SampleTable as
 * the form in between. Mov_TableOf flattens the video track to one entry a sample and hands the
 * non-video tracks to Mov_SoundOf, which keeps their chunks; Mov_BuildMovieAtom turns such a table
 * into nested atoms. The writers share one AtomBuilder with its write position and its stack of
 * open atoms, so an Open or Full needs a matching Close, innermost first. File offsets are copied
 * as they stand, so the sample data has to lie where the table says.
 */
#include "base/movie/mov_movie_atom.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <string>

#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

namespace {

// An atom built in memory: its size is patched when it closes.
class AtomBuilder {
 public:
  Strm_MemoryStream& Body() { return body_; }
  // Remembers where the atom starts and writes 0 as its size, since the size is known only once
  // the contents are written.
  void Open(FourCC type) {
    starts_.push_back(body_.GetPosition());
    Strm_Write32(body_, 0);
    Strm_Write32(body_, type);
  }
  // Closes the innermost open atom; at least one must be open. The size counts the 8 header bytes,
  // so an atom with no contents gets 8. The position goes back to the end, or the next write would
  // land on this atom's type.
  void Close() {
    const std::uint32_t start = starts_.back();
    starts_.pop_back();
    const std::uint32_t end = body_.GetPosition();
    body_.SetPosition(start);
    Strm_Write32(body_, end - start);
    body_.SetPosition(end);
  }
  // Opens an atom whose contents begin with a version byte and 24 flag bits, passed as one word.
  // It is ended by the same Close as a plain atom.
  void Full(FourCC type, std::uint32_t versionAndFlags) {
    Open(type);
    Strm_Write32(body_, versionAndFlags);
  }
  void Zeros(std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) Strm_Write8(body_, 0);
  }
  // The identity transform: 1.0 is 0x00010000 in 16.16, while the last element is 2.30, where 1.0
  // is 0x40000000.
  void Matrix() {
    for (std::uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) Strm_Write32(body_, v);
  }
  // Writes a length byte, the text and zero padding, `field` bytes in total whatever the text.
  // Longer text is cut to field - 1 bytes; "DataHandler" in a field of 12 fills it exactly, 1 +
  // 11. `field` must be at least 1, or field - 1 wraps.
  void Pascal(const std::string& text, std::uint32_t field) {
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(text.size(), field - 1));
    Strm_Write8(body_, std::uint8_t(n));
    body_.Write(text.data(), n);
    Zeros(field - 1 - n);
  }

 private:
  Strm_MemoryStream body_;
  // Start positions of the atoms still open, outermost first.
  std::vector<std::uint32_t> starts_;
};

// Writes one 'stsd' entry: 86 bytes, then a colour table only when the id is 0. The table adds 8
// bytes and 8 a colour, so the entry is 110 bytes at depth 1 and 2142 at other depths.
void WriteDescription(AtomBuilder& a, const Mov_SampleDescription& d) {
  Strm_Stream& s = a.Body();
  a.Open(d.codec);
  a.Zeros(6);
  Strm_Write16(s, 1);  // data reference 1
  Strm_Write16(s, 0);  // version
  Strm_Write16(s, 0);  // revision
  Strm_Write32(s, 0);  // vendor
  Strm_Write32(s, 0);  // temporal quality
  Strm_Write32(s, 512);
  Strm_Write16(s, std::uint16_t(d.width));
  Strm_Write16(s, std::uint16_t(d.height));
  Strm_Write32(s, 0x00480000u);  // 72 dpi
  Strm_Write32(s, 0x00480000u);
  Strm_Write32(s, 0);  // data size
  Strm_Write16(s, 1);  // frames a sample
  a.Pascal(d.name, 32);
  Strm_Write16(s, std::uint16_t(d.depth));
  Strm_Write16(s, std::uint16_t(d.colourTableId));
  if (d.colourTableId == 0) {
    // The table stores its last index, not its count. `colours` must therefore hold at least 2
    // entries at depth 1 and 256 otherwise.
    const std::uint32_t last = d.depth == 1 ? 1 : 255;
    Strm_Write32(s, 0);
    Strm_Write16(s, 0x8000);
    Strm_Write16(s, std::uint16_t(last));
    for (std::uint32_t i = 0; i <= last; ++i) {
      const std::uint32_t c = d.colours[i];
      Strm_Write16(s, std::uint16_t(i));
      // Components are stored in 16 bits; times 257 repeats the byte, so 0xFF becomes 0xFFFF and
      // 0x80 becomes 0x8080, and the high byte gives the old value back.
      Strm_Write16(s, std::uint16_t(((c >> 16) & 0xFF) * 257));
      Strm_Write16(s, std::uint16_t(((c >> 8) & 0xFF) * 257));
      Strm_Write16(s, std::uint16_t((c & 0xFF) * 257));
    }
  }
  a.Close();
}

}  // namespace

std::vector<std::uint8_t> Mov_DescriptionBytes(const Mov_SampleDescription& d) {
  AtomBuilder a;
  WriteDescription(a, d);
  Strm_MemoryStream& body = a.Body();
  std::vector<std::uint8_t> bytes(body.GetSize());
  // Writing left the position at the end, so it must return to the start before the read.
  body.SetPosition(0);
  body.Read(bytes.data(), std::uint32_t(bytes.size()));
  return bytes;
}

std::uint64_t Mov_DurationOf(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
  std::uint64_t sum = 0;
  // Widened before the multiplication, since a 32-bit product could wrap. Runs (3, 100) and (2,
  // 50) give 400.
  for (const auto& [n, duration] : runs) sum += std::uint64_t(n) * duration;
  return sum;
}

std::uint64_t Mov_SampleTable::MediaDuration() const { return Mov_DurationOf(durations); }

// An empty run is dropped so that it never reaches the table. Only the last run is looked at: (2,
// 20) after (3, 20) makes (5, 20), but after a run of another duration it starts a new one.
void Mov_SampleTable::AddDuration(std::uint32_t count, std::uint32_t duration) {
  if (count == 0) return;
  if (!durations.empty() && durations.back().second == duration) {
    durations.back().first += count;
  } else {
    durations.emplace_back(count, duration);
  }
}

void Mov_SampleTable::SetUserItem(FourCC type, std::vector<std::uint8_t> bytes) {
  for (Mov_UserItem& item : userData) {
    if (item.type == type) {
      item.bytes = std::move(bytes);
      return;
    }
  }
  // Reached only when no item had the type; a replaced item keeps its place in the order.
  userData.push_back(Mov_UserItem{type, std::move(bytes)});
}

namespace {

// What one 'trak' atom holds; the sample table comes from `table`.
struct TrackAtoms {
  // The defaults suit the video track: id 1 and no volume. `movieDuration` counts in the movie's
  // time scale, `mediaDuration` in the track's own `timeScale`.
  std::uint32_t id = 1, created = 0, movieDuration = 0;
  std::int32_t width = 0, height = 0;
  std::uint16_t volume = 0;
  FourCC mediaType = kMov_Video;
  std::uint32_t timeScale = 0;
  std::uint64_t mediaDuration = 0;
  // Borrowed and allowed to be null; the list must live until WriteTrack returns.
  const std::vector<Mov_TrackReference>* references = nullptr;
};

// Writes the nesting trak > mdia > minf > stbl and calls `table` while 'stbl' is open. The
// callback must close every atom it opens, or the closes after it would patch the wrong sizes.
void WriteTrack(AtomBuilder& a, const TrackAtoms& k, const std::function<void(AtomBuilder&)>& table) {
  Strm_Stream& s = a.Body();
  const bool video = k.mediaType == kMov_Video;
  a.Open(MakeFourCC("trak"));
  a.Full(MakeFourCC("tkhd"), 0x0000000F);
  Strm_Write32(s, k.created);
  Strm_Write32(s, k.created);
  Strm_Write32(s, k.id);
  Strm_Write32(s, 0);
  Strm_Write32(s, k.movieDuration);
  a.Zeros(8);
  a.Zeros(4);  // layer, alternate group
  Strm_Write16(s, k.volume);
  a.Zeros(2);
  a.Matrix();
  // Track sizes are 16.16 fixed point, so 320 is stored as 0x01400000.
  Strm_Write32(s, std::uint32_t(k.width) << 16);
  Strm_Write32(s, std::uint32_t(k.height) << 16);
  a.Close();
  if (k.references && !k.references->empty()) {
    a.Open(MakeFourCC("tref"));
    for (const Mov_TrackReference& r : *k.references) {
      a.Open(r.type);
      for (std::uint32_t id : r.ids) Strm_Write32(s, id);
      a.Close();
    }
    a.Close();
  }

  a.Open(MakeFourCC("mdia"));
  a.Full(MakeFourCC("mdhd"), 0);
  Strm_Write32(s, k.created);
  Strm_Write32(s, k.created);
  Strm_Write32(s, k.timeScale);
  // The field has 32 bits: a longer duration is held at the maximum instead of wrapping to a short
  // one.
  Strm_Write32(s, std::uint32_t(std::min<std::uint64_t>(k.mediaDuration, 0xFFFFFFFFu)));
  Strm_Write16(s, 0);  // language
  Strm_Write16(s, 0);  // quality
  a.Close();
  a.Full(MakeFourCC("hdlr"), 0);
  Strm_Write32(s, MakeFourCC("mhlr"));
  Strm_Write32(s, k.mediaType);
  a.Zeros(12);
  a.Pascal(video ? "VideoHandler" : k.mediaType == kMov_Sound ? "SoundHandler" : "", 13);
  a.Close();

  a.Open(MakeFourCC("minf"));
  if (video) {
    a.Full(MakeFourCC("vmhd"), 1);
    Strm_Write16(s, 0x0040);  // copy with dithering
    a.Zeros(6);
  } else if (k.mediaType == kMov_Sound) {
    a.Full(MakeFourCC("smhd"), 0);
    a.Zeros(4);  // balance, reserved
  } else {
    // Media other than video and sound use the generic header, a plain container without version
    // and flags; its inner 'gmin' atom is closed here and the container by the Close shared with
    // the other branches.
    a.Open(MakeFourCC("gmhd"));
    a.Full(MakeFourCC("gmin"), 0);
    Strm_Write16(s, 0x0040);  // graphics mode
    a.Zeros(6);               // op colour
    a.Zeros(4);               // balance, reserved
    a.Close();
  }
  a.Close();
  a.Full(MakeFourCC("hdlr"), 0);
  Strm_Write32(s, MakeFourCC("dhlr"));
  Strm_Write32(s, MakeFourCC("alis"));
  a.Zeros(12);
  a.Pascal("DataHandler", 12);
  a.Close();
  a.Open(MakeFourCC("dinf"));
  a.Full(MakeFourCC("dref"), 0);
  Strm_Write32(s, 1);
  a.Full(MakeFourCC("alis"), 1);  // the data is in this file
  a.Close();
  a.Close();
  a.Close();

  a.Open(MakeFourCC("stbl"));
  table(a);
  a.Close();  // stbl
  a.Close();  // minf
  a.Close();  // mdia
  a.Close();  // trak
}

void WriteDurations(AtomBuilder& a, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& durations) {
  Strm_Stream& s = a.Body();
  a.Full(MakeFourCC("stts"), 0);
  Strm_Write32(s, std::uint32_t(durations.size()));
  for (const auto& [n, duration] : durations) {
    Strm_Write32(s, n);
    Strm_Write32(s, duration);
  }
  a.Close();
}

// Converts a media duration to movie time, rounded to nearest: 100 units at scale 90 give (60000 +
// 45) / 90 = 667. A time scale of 0 gives 0 instead of a division by zero, and results past 32
// bits are held at the maximum.
std::uint32_t MovieTime(std::uint64_t mediaDuration, std::uint32_t timeScale) {
  const std::uint64_t scaled = timeScale ? (mediaDuration * kMov_MovieTimeScale + timeScale / 2) / timeScale : 0;
  return std::uint32_t(std::min<std::uint64_t>(scaled, 0xFFFFFFFFu));
}

}  // namespace

std::uint64_t Mov_SoundTrack::MediaDuration() const { return Mov_DurationOf(durations); }

// `offsets` and `descriptionOf` must have as many entries as `sizes`, because the sample count
// comes from `sizes` alone and is written ahead of the offsets too.
std::vector<std::uint8_t> Mov_BuildMovieAtom(const Mov_SampleTable& t, std::uint32_t created) {
  const std::uint32_t count = std::uint32_t(t.sizes.size());
  const std::uint64_t mediaDuration = t.MediaDuration();
  const std::uint32_t videoDuration = MovieTime(mediaDuration, t.timeScale);
  // The movie lasts as long as its longest track. Durations are compared in movie time because the
  // tracks may have different time scales.
  std::uint32_t movieDuration = videoDuration;
  for (const Mov_SoundTrack& sound : t.sounds)
    movieDuration = std::max(movieDuration, MovieTime(sound.MediaDuration(), sound.timeScale));
  AtomBuilder a;
  Strm_Stream& s = a.Body();
  a.Open(MakeFourCC("moov"));
  a.Full(MakeFourCC("mvhd"), 0);
  Strm_Write32(s, created);
  Strm_Write32(s, created);
  Strm_Write32(s, kMov_MovieTimeScale);
  Strm_Write32(s, movieDuration);
  Strm_Write32(s, 0x00010000u);  // rate 1.0
  Strm_Write16(s, 0x0100);       // volume 1.0
  a.Zeros(10);
  a.Matrix();
  a.Zeros(8);  // preview time and duration
  Strm_Write32(s, t.times.poster);
  Strm_Write32(s, t.times.selectionStart);
  Strm_Write32(s, t.times.selectionDuration);
  Strm_Write32(s, t.times.current);
  // The video track has id 1 and the others follow from 2, so with two more tracks the next free
  // id is 4.
  Strm_Write32(s, std::uint32_t(2 + t.sounds.size()));  // next track id
  a.Close();

  TrackAtoms video;
  video.created = created;
  video.movieDuration = videoDuration;
  video.width = t.width;
  video.height = t.height;
  video.timeScale = t.timeScale;
  video.mediaDuration = mediaDuration;
  WriteTrack(a, video, [&](AtomBuilder& a) {
    a.Full(MakeFourCC("stsd"), 0);
    Strm_Write32(s, std::uint32_t(t.descriptions.size()));
    for (const Mov_SampleDescription& d : t.descriptions) WriteDescription(a, d);
    a.Close();
    WriteDurations(a, t.durations);
    a.Full(MakeFourCC("stsc"), 0);
    // One sample a chunk; an entry wherever the description changes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    // Chunk numbers count from 1. Descriptions 1, 1, 2 give the entries (1, 1) and (3, 2): chunks
    // 1 and 2 use description 1, chunks from 3 on use description 2.
    for (std::uint32_t i = 0; i < count; ++i)
      if (runs.empty() || runs.back().second != t.descriptionOf[i]) runs.emplace_back(i + 1, t.descriptionOf[i]);
    Strm_Write32(s, std::uint32_t(runs.size()));
    for (const auto& [chunk, description] : runs) {
      Strm_Write32(s, chunk);
      Strm_Write32(s, 1);
      Strm_Write32(s, description);
    }
    a.Close();
    a.Full(MakeFourCC("stsz"), 0);
    // A common size of 0 announces that a size for each sample follows the count.
    Strm_Write32(s, 0);
    Strm_Write32(s, count);
    for (std::uint32_t size : t.sizes) Strm_Write32(s, size);
    a.Close();
    a.Full(MakeFourCC("stco"), 0);
    Strm_Write32(s, count);
    for (std::uint32_t offset : t.offsets) Strm_Write32(s, offset);
    a.Close();
  });

  for (std::size_t n = 0; n < t.sounds.size(); ++n) {
    const Mov_SoundTrack& sound = t.sounds[n];
    TrackAtoms k;
    // Must agree with the next track id written in the movie header.
    k.id = std::uint32_t(2 + n);
    k.created = created;
    k.movieDuration = MovieTime(sound.MediaDuration(), sound.timeScale);
    k.volume = sound.volume;
    k.mediaType = sound.mediaType;
    k.width = sound.width;
    k.height = sound.height;
    k.timeScale = sound.timeScale;
    k.mediaDuration = sound.MediaDuration();
    k.references = &sound.references;
    WriteTrack(a, k, [&](AtomBuilder& a) {
      a.Full(MakeFourCC("stsd"), 0);
      Strm_Write32(s, std::uint32_t(sound.descriptions.size()));
      for (const auto& d : sound.descriptions) s.Write(d.data(), std::uint32_t(d.size()));
      a.Close();
      WriteDurations(a, sound.durations);
      a.Full(MakeFourCC("stsc"), 0);
      // Pointers into sound.chunks, which does not change while they are in use.
      std::vector<const Mov_SoundTrack::Chunk*> runs;
      std::vector<std::uint32_t> firsts;
      for (std::size_t c = 0; c < sound.chunks.size(); ++c) {
        const Mov_SoundTrack::Chunk& chunk = sound.chunks[c];
        // A new entry starts only when the sample count or the description differs from the
        // previous chunk. Chunks of 100, 100 and 40 samples with one description give two entries,
        // for chunks 1 and 3.
        if (runs.empty() || runs.back()->samples != chunk.samples || runs.back()->description != chunk.description) {
          runs.push_back(&chunk);
          firsts.push_back(std::uint32_t(c + 1));
        }
      }
      Strm_Write32(s, std::uint32_t(runs.size()));
      for (std::size_t r = 0; r < runs.size(); ++r) {
        Strm_Write32(s, firsts[r]);
        Strm_Write32(s, runs[r]->samples);
        Strm_Write32(s, runs[r]->description);
      }
      a.Close();
      a.Full(MakeFourCC("stsz"), 0);
      Strm_Write32(s, sound.uniformSize);
      Strm_Write32(s, sound.sampleCount);
      // With a common size the list of sizes must be left out, as readers expect none after a
      // nonzero size.
      if (!sound.uniformSize)
        for (std::uint32_t size : sound.sizes) Strm_Write32(s, size);
      a.Close();
      a.Full(MakeFourCC("stco"), 0);
      Strm_Write32(s, std::uint32_t(sound.chunks.size()));
      for (const Mov_SoundTrack::Chunk& chunk : sound.chunks) Strm_Write32(s, chunk.offset);
      a.Close();
    });
  }
  if (!t.userData.empty()) {
    a.Open(MakeFourCC("udta"));
    for (const Mov_UserItem& item : t.userData) {
      a.Open(item.type);
      // An item without bytes is still written, as a bare 8-byte atom.
      if (!item.bytes.empty()) s.Write(item.bytes.data(), std::uint32_t(item.bytes.size()));
      a.Close();
    }
    a.Close();
  }
  a.Close();  // moov
  // The builder's buffer ends with this function, so the bytes are copied out.
  const auto* data = static_cast<const std::uint8_t*>(a.Body().Data());
  return std::vector<std::uint8_t>(data, data + a.Body().Size());
}

Mov_SoundTrack Mov_SoundOf(const Mov_Track& track) {
  Mov_SoundTrack sound;
  sound.mediaType = track.mediaType;
  sound.width = track.width;
  sound.height = track.height;
  sound.timeScale = track.timeScale;
  sound.volume = track.volume;
  sound.descriptions = track.storedDescriptions;
  sound.uniformSize = track.uniformSize;
  // Only the samples that the chunks reach are counted, and the sizes are cut to the same number
  // so that the count and the list in 'stsz' agree.
  sound.sampleCount = track.ReachableSamples();
  if (!track.uniformSize) sound.sizes.assign(track.sizes.begin(), track.sizes.begin() + sound.sampleCount);
  sound.durations = track.durations;
  sound.references = track.references;
  for (std::size_t c = 0; c < track.chunkFirstSample.size(); ++c) {
    // Chunk offsets are written to 'stco' as 32-bit words; a larger one would be truncated to a
    // wrong place.
    if (track.chunkOffsets[c] > 0xFFFFFFFFu) throw Mov_FormatX();
    sound.chunks.push_back(Mov_SoundTrack::Chunk{std::uint32_t(track.chunkOffsets[c]),
                                                 track.ChunkEnd(c) - track.chunkFirstSample[c],
                                                 track.chunkDescription[c]});
  }
  return sound;
}

Mov_SampleTable Mov_TableOf(const Mov_Reader& movie) {
  const Mov_Track* track = movie.VideoTrack();
  if (!track || track->descriptions.empty()) throw Mov_FormatX();
  Mov_SampleTable t;
  for (const Mov_Track& other : movie.Tracks())
    if (&other != track && other.mediaType != kMov_Video) t.sounds.push_back(Mov_SoundOf(other));
  t.times = movie.Times();
  t.userData = movie.UserData();
  t.timeScale = track->timeScale;
  t.descriptions = track->descriptions;
  t.width = track->descriptions.front().width;
  t.height = track->descriptions.front().height;
  const std::uint32_t n = track->ReachableSamples();
  const auto& firsts = track->chunkFirstSample;
  // No chunk has this index, so the first sample always counts as a change of chunk.
  std::size_t chunk = SIZE_MAX;
  std::uint64_t at = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Finds the last chunk whose first sample is not after i. With first samples 0, 3, 5, sample 4
    // gives chunk index 1. Of chunks that share a first sample the last is taken, which passes
    // over empty ones. A sample before the first chunk is refused.
    auto it = std::upper_bound(firsts.begin(), firsts.end(), i);
    if (it == firsts.begin()) throw Mov_FormatX();
    const std::size_t c = std::size_t(it - firsts.begin() - 1);
    if (c != chunk) {
      chunk = c;
      at = 0;
    }
    // Samples lie back to back in a chunk, and `at` sums the sizes before this one. A chunk at
    // 1000 with sizes 40, 60, 50 gives 1000, 1040 and 1100.
    const std::uint64_t offset = track->chunkOffsets[chunk] + at;
    const std::uint32_t size = track->SampleSize(i);
    if (offset + size > 0xFFFFFFFFu) throw Mov_FormatX();
    t.offsets.push_back(std::uint32_t(offset));
    t.sizes.push_back(size);
    const std::uint32_t d = track->chunkDescription[chunk];
    // Descriptions count from 1, so 0 is as invalid as a number past the end.
    if (d < 1 || d > t.descriptions.size()) throw Mov_FormatX();
    t.descriptionOf.push_back(d);
    at += size;
  }
  // Durations of the samples kept, in the track's runs.
  std::uint32_t left = n;
  for (const auto& [count, duration] : track->durations) {
    // Runs are cut to the samples kept: 10 samples with runs (4, 20) and (9, 30) take 4 and 6.
    // Once none are left, `take` is 0 and AddDuration ignores it.
    const std::uint32_t take = std::min(count, left);
    t.AddDuration(take, duration);
    left -= take;
  }
  // Samples that the runs do not cover get the track's first duration, so that the counts still
  // add up to n.
  if (left) t.AddDuration(left, track->FirstDuration());
  return t;
}

}  // namespace Atlas
