/*
 * Parses the atom tree of a movie at construction, then serves samples and chunks from the tables
 * it kept. Control goes down from the movie to its tracks, their media and their sample tables,
 * and each level walks its atoms with one step function that confines an atom to its parent. When
 * a sample table has been read, its runs are expanded into a first sample and a description per
 * chunk, and the chunks are checked against the file size. The stream's position is shared by all
 * of this, so a read seeks first and relies on no earlier call. Malformed data raise Mov_FormatX.
 */
#include "base/movie/mov_reader.h"

#include <algorithm>
#include <limits>

#include "base/files/strm_stream.h"

namespace Atlas {

namespace {

// Offsets are absolute positions in the stream; `end` is one past the payload and is where the
// next sibling starts.
struct Atom {
  FourCC type = 0;
  std::uint64_t data = 0;  // the payload's first byte
  std::uint64_t end = 0;
};

// The atom at `at` inside [at, end), or false when fewer than 8 bytes are
// left.  An atom that does not fit its parent is a broken file.
bool NextAtom(Strm_Stream& s, std::uint64_t& at, std::uint64_t end, Atom& atom) {
  if (end < at + 8) return false;
  s.SetPosition(std::uint32_t(at));
  std::uint64_t size = Strm_Read32(s);
  atom.type = Strm_Read32(s);
  std::uint64_t header = 8;
  // A size of 1 announces a 64-bit size after the type, which makes the header 16 bytes long.
  if (size == 1) {
    if (end < at + 16) throw Mov_FormatX();
    size = Strm_Read64(s);
    header = 16;
  } else if (size == 0) {
    size = end - at;  // to the end of the parent
  }
  // The size includes the header, so a smaller one, such as 4, is refused. Each step therefore
  // advances by at least 8 bytes and every walk ends. Comparing with `end - at` avoids a sum that
  // a huge 64-bit size could overflow.
  if (size < header || size > end - at) throw Mov_FormatX();
  atom.data = at + header;
  atom.end = at + size;
  // The next sibling is found from the size alone, however much of the payload the caller reads.
  at = atom.end;
  return true;
}

void Seek(Strm_Stream& s, std::uint64_t position) {
  // The stream takes 32-bit positions; a larger offset would wrap in the cast and read from the
  // wrong place.
  if (position > std::numeric_limits<std::uint32_t>::max()) throw Mov_FormatX();
  s.SetPosition(std::uint32_t(position));
}

// A table of `count` entries of `entryBytes` must fit what is left of its atom.
void CheckTable(std::uint64_t count, std::uint64_t entryBytes, std::uint64_t from, std::uint64_t end) {
  // Dividing the room left avoids the overflow that multiplying the count could cause: 20 bytes
  // hold 2 entries of 8. `from` is compared first because `end - from` would wrap.
  if (from > end || count > (end - from) / entryBytes) throw Mov_FormatX();
}

// A run holds from firstChunk, counted from 1, until the chunk where the next run starts; the last
// run holds to the last chunk.
struct ChunkRun {
  std::uint32_t firstChunk, samplesPerChunk, description;
};

}  // namespace

std::uint32_t Mov_Track::ReachableSamples() const {
  // Without chunks no sample has a position in the file, whatever the count says.
  if (chunkFirstSample.empty()) return 0;
  return sampleCount;
}

// Each entry is a run of samples and the duration they share, so `second` is the first sample's
// duration.
std::uint32_t Mov_Track::FirstDuration() const { return durations.empty() ? 0 : durations.front().second; }

Mov_Reader::Mov_Reader(Strm_Stream& stream) : stream_(stream), fileSize_(stream.GetSize()) {
  std::uint64_t at = 0;
  Atom atom;
  bool found = false;
  // The walk continues past a movie atom, so the tracks of a second one would be appended to those
  // of the first.
  while (NextAtom(stream_, at, fileSize_, atom)) {
    if (atom.type == MakeFourCC("moov")) {
      ReadMovie(atom.data, atom.end);
      found = true;
    }
  }
  if (!found) throw Mov_FormatX();
}

void Mov_Reader::ReadMovie(std::uint64_t start, std::uint64_t end) {
  Atom atom;
  for (std::uint64_t at = start; NextAtom(stream_, at, end, atom);) {
    if (atom.type == MakeFourCC("mvhd")) {
      // Version 0 has its time scale at 12 and its duration at 16, so 20 bytes must be there.
      // Version 1 widens two dates and the duration to 8 bytes, which moves the time scale to 20
      // and the end of the duration to 32.
      CheckTable(1, 20, atom.data, atom.end);
      Seek(stream_, atom.data);
      const std::uint8_t version = Strm_Read8(stream_);
      if (version == 1) {
        CheckTable(1, 32, atom.data, atom.end);
        Seek(stream_, atom.data + 20);
        timeScale_ = Strm_Read32(stream_);
        duration_ = Strm_Read64(stream_);
      } else {
        Seek(stream_, atom.data + 12);
        timeScale_ = Strm_Read32(stream_);
        duration_ = Strm_Read32(stream_);
      }
      // Poster, selection and current times, when the header holds them.
      const std::uint64_t times = atom.data + (version == 1 ? 92 : 80);
      // A shorter header is no error; the times then keep the values they had.
      if (times + 16 <= atom.end) {
        Seek(stream_, times);
        times_.poster = Strm_Read32(stream_);
        times_.selectionStart = Strm_Read32(stream_);
        times_.selectionDuration = Strm_Read32(stream_);
        times_.current = Strm_Read32(stream_);
      }
    } else if (atom.type == MakeFourCC("udta")) {
      ReadUserData(atom.data, atom.end);
    } else if (atom.type == MakeFourCC("trak")) {
      ReadTrack(atom.data, atom.end);
    }
  }
}

void Mov_Reader::ReadUserData(std::uint64_t start, std::uint64_t end) {
  // Items are atoms; a closing word of zero is fewer than 8 bytes and ends
  // the walk.  Every item fits the file, so its bytes can be taken.
  Atom atom;
  for (std::uint64_t at = start; NextAtom(stream_, at, end, atom);) {
    Mov_UserItem item;
    item.type = atom.type;
    // Takes the payload without its header, so an item may be empty; the read below is then
    // skipped.
    item.bytes.resize(std::size_t(atom.end - atom.data));
    Seek(stream_, atom.data);
    if (!item.bytes.empty()) stream_.Read(item.bytes.data(), std::uint32_t(item.bytes.size()));
    userData_.push_back(std::move(item));
  }
}

void Mov_Reader::ReadTrack(std::uint64_t start, std::uint64_t end) {
  Mov_Track track;
  Atom atom;
  for (std::uint64_t at = start; NextAtom(stream_, at, end, atom);) {
    if (atom.type == MakeFourCC("mdia")) ReadMedia(atom.data, atom.end, track);
    if (atom.type == MakeFourCC("tref")) ReadReferences(atom.data, atom.end, track);
    if (atom.type == MakeFourCC("tkhd")) {
      Seek(stream_, atom.data);
      // The volume lies 12 bytes further in version 1, where two dates and the duration each take
      // 4 bytes more.
      const std::uint64_t volume = atom.data + (Strm_Read8(stream_) == 1 ? 48 : 36);
      if (volume + 2 <= atom.end) {
        Seek(stream_, volume);
        track.volume = Strm_Read16(stream_);
      }
      // The width follows 40 bytes after the volume, past 4 bytes and a matrix of 36. Both sizes
      // are 16.16 fixed point and the shift drops the fraction: 0x01400000 gives 320.
      if (volume + 48 <= atom.end) {
        Seek(stream_, volume + 40);
        track.width = std::int32_t(Strm_Read32(stream_) >> 16);
        track.height = std::int32_t(Strm_Read32(stream_) >> 16);
      }
    }
  }
  // Tracks are added even without media, so their order is that of the file.
  tracks_.push_back(std::move(track));
}

void Mov_Reader::ReadReferences(std::uint64_t start, std::uint64_t end, Mov_Track& track) {
  Atom atom;
  for (std::uint64_t at = start; NextAtom(stream_, at, end, atom);) {
    Mov_TrackReference reference;
    reference.type = atom.type;
    // The ids fill the atom; its size was checked against the movie's.
    Seek(stream_, atom.data);
    // A tail shorter than an id is ignored: 10 bytes give two ids.
    for (std::uint64_t id = atom.data; id + 4 <= atom.end; id += 4) reference.ids.push_back(Strm_Read32(stream_));
    track.references.push_back(std::move(reference));
  }
}

void Mov_Reader::ReadMedia(std::uint64_t start, std::uint64_t end, Mov_Track& track) {
  Atom atom;
  for (std::uint64_t at = start; NextAtom(stream_, at, end, atom);) {
    if (atom.type == MakeFourCC("mdhd")) {
      CheckTable(1, 20, atom.data, atom.end);
      Seek(stream_, atom.data);
      const std::uint8_t version = Strm_Read8(stream_);
      // In version 1 the time scale occupies bytes 20 to 23, beyond what the first check covers.
      if (version == 1) CheckTable(1, 24, atom.data, atom.end);
      Seek(stream_, atom.data + (version == 1 ? 20 : 12));
      track.timeScale = Strm_Read32(stream_);
    } else if (atom.type == MakeFourCC("hdlr")) {
      CheckTable(1, 12, atom.data, atom.end);
      Seek(stream_, atom.data + 8);
      // ReadDescriptions consults this type to decide how to parse its entries. If the handler
      // comes after the sample table, the type is still 0 there and the entries are parsed as
      // images.
      track.mediaType = Strm_Read32(stream_);
    } else if (atom.type == MakeFourCC("minf")) {
      Atom inner;
      for (std::uint64_t in = atom.data; NextAtom(stream_, in, atom.end, inner);) {
        if (inner.type == MakeFourCC("stbl")) ReadSampleTable(inner.data, inner.end, track);
      }
    }
  }
}

void Mov_Reader::ReadSampleTable(std::uint64_t start, std::uint64_t end, Mov_Track& track) {
  // Runs are only collected in the loop, because the sample count and chunk offsets they are
  // combined with may come later in the file.
  std::vector<ChunkRun> runs;
  Atom atom;
  for (std::uint64_t at = start; NextAtom(stream_, at, end, atom);) {
    const FourCC type = atom.type;
    if (type == MakeFourCC("stsd")) {
      ReadDescriptions(atom.data, atom.end, track);
      continue;
    }
    if (type != MakeFourCC("stts") && type != MakeFourCC("stsc") && type != MakeFourCC("stsz") &&
        type != MakeFourCC("stco") && type != MakeFourCC("co64"))
      continue;
    CheckTable(1, 8, atom.data, atom.end);
    Seek(stream_, atom.data + 4);
    if (type == MakeFourCC("stsz")) {
      CheckTable(1, 12, atom.data, atom.end);
      track.uniformSize = Strm_Read32(stream_);
      track.sampleCount = Strm_Read32(stream_);
      // `sizes` stays empty when all samples share one size, so readers must test uniformSize
      // before indexing it.
      track.sizes.clear();
      if (track.uniformSize == 0) {
        // Checked before the resize, so a false count is refused instead of allocating memory for
        // it. The other tables below keep the same order.
        CheckTable(track.sampleCount, 4, atom.data + 12, atom.end);
        track.sizes.resize(track.sampleCount);
        for (auto& size : track.sizes) size = Strm_Read32(stream_);
      }
      continue;
    }
    const std::uint32_t count = Strm_Read32(stream_);
    const std::uint64_t table = atom.data + 8;
    if (type == MakeFourCC("stts")) {
      CheckTable(count, 8, table, atom.end);
      track.durations.resize(count);
      for (auto& run : track.durations) {
        run.first = Strm_Read32(stream_);
        run.second = Strm_Read32(stream_);
      }
    } else if (type == MakeFourCC("stsc")) {
      CheckTable(count, 12, table, atom.end);
      runs.resize(count);
      for (auto& run : runs) {
        run.firstChunk = Strm_Read32(stream_);
        run.samplesPerChunk = Strm_Read32(stream_);
        run.description = Strm_Read32(stream_);
      }
    } else {
      const bool wide = type == MakeFourCC("co64");
      CheckTable(count, wide ? 8 : 4, table, atom.end);
      track.chunkOffsets.resize(count);
      for (auto& offset : track.chunkOffsets) offset = wide ? Strm_Read64(stream_) : Strm_Read32(stream_);
    }
  }
  // Chunk k's first sample and description, from the runs of chunks.
  const std::size_t chunks = track.chunkOffsets.size();
  track.chunkFirstSample.assign(chunks, track.sampleCount);
  track.chunkDescription.assign(chunks, 1);
  std::uint64_t sample = 0;
  // Chunks are numbered from 1; a later start would leave the leading chunks without a run.
  if (!runs.empty() && runs.front().firstChunk != 1) throw Mov_FormatX();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const ChunkRun& run = runs[r];
    const std::uint64_t first = run.firstChunk;
    const std::uint64_t next = r + 1 < runs.size() ? runs[r + 1].firstChunk : chunks + 1;
    // Runs must rise strictly. This also refuses a last run that starts past the last chunk: with
    // 4 chunks, `next` is 5, so a run starting at 5 fails.
    if (first < 1 || next <= first) throw Mov_FormatX();
    for (std::uint64_t c = first; c < next && c <= chunks; ++c) {
      // With 4 chunks, runs of 3 samples from chunk 1 and 2 from chunk 3 give first samples 0, 3,
      // 6 and 8. If the track has only 7 samples, the last value is held to 7 and that chunk is
      // empty.
      track.chunkFirstSample[c - 1] = std::uint32_t(std::min<std::uint64_t>(sample, track.sampleCount));
      track.chunkDescription[c - 1] = run.description;
      sample += run.samplesPerChunk;
    }
  }
  if (runs.empty()) track.chunkFirstSample.clear();
  // Samples past the last chunk have no position, so the count is cut: 12 sizes with chunks for 10
  // leave 10. `sizes` may then be longer than sampleCount.
  if (sample < track.sampleCount) track.sampleCount = std::uint32_t(sample);
  // Comes last because it relies on the final sample count and on first samples that never
  // decrease.
  CheckChunks(track);
}

// Every chunk's samples lie inside the file and no two chunks share bytes,
// so a table can never make more samples than the file has bytes for (a
// frame number far along would otherwise cost a walk past billions of
// samples).
void Mov_Reader::CheckChunks(const Mov_Track& track) const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;  // offset, length
  const std::size_t chunks = track.chunkFirstSample.size();
  for (std::size_t c = 0; c < chunks; ++c) {
    const std::uint32_t first = track.chunkFirstSample[c];
    // `end` is never below `first`, so the unsigned difference below cannot wrap.
    const std::uint32_t end = c + 1 < chunks ? track.chunkFirstSample[c + 1] : track.sampleCount;
    std::uint64_t length = 0;
    if (track.uniformSize) {
      length = std::uint64_t(end - first) * track.uniformSize;
    } else {
      for (std::uint32_t s = first; s < end; ++s) length += track.sizes[s];
    }
    const std::uint64_t offset = track.chunkOffsets[c];
    if (offset > fileSize_ || length > fileSize_ - offset) throw Mov_FormatX();
    // An empty chunk shares no bytes, so its offset may fall inside another chunk.
    if (length) spans.emplace_back(offset, length);
  }
  // Once sorted by offset, comparing neighbours is enough: spans that each end before the next
  // begins cannot overlap further on.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i - 1].first + spans[i - 1].second > spans[i].first) throw Mov_FormatX();
}

void Mov_Reader::ReadDescriptions(std::uint64_t start, std::uint64_t end, Mov_Track& track) {
  CheckTable(1, 8, start, end);
  Seek(stream_, start + 4);
  const std::uint32_t count = Strm_Read32(stream_);
  std::uint64_t at = start + 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    Atom entry;
    const std::uint64_t entryStart = at;
    // The count is not trusted for any allocation; a count larger than the entries present ends
    // here, when fewer than 8 bytes remain.
    if (!NextAtom(stream_, at, end, entry)) throw Mov_FormatX();
    // Keeps the whole entry with its header. One element is added here and one to `descriptions`
    // at the end of each round, so both lists share their indexes.
    std::vector<std::uint8_t>& stored = track.storedDescriptions.emplace_back(std::size_t(entry.end - entryStart));
    Seek(stream_, entryStart);
    stream_.Read(stored.data(), std::uint32_t(stored.size()));
    Mov_SampleDescription d;
    d.codec = entry.type;
    // Only images have the fields below; other media keep their bytes as stored.
    const bool other = track.mediaType != 0 && track.mediaType != kMov_Video;
    // The fixed image fields end with the colour table id at byte 78. A shorter entry keeps only
    // its codec and the defaults.
    if (!other && entry.end - entry.data >= 78) {
      Seek(stream_, entry.data + 8);
      d.version = std::int16_t(Strm_Read16(stream_));
      Seek(stream_, entry.data + 24);
      d.width = Strm_Read16(stream_);
      d.height = Strm_Read16(stream_);
      Seek(stream_, entry.data + 42);
      std::uint8_t name[32];
      stream_.Read(name, 32);
      // The first byte is the name's length, held to the 31 characters that follow it in the
      // field.
      d.name.assign(reinterpret_cast<const char*>(name + 1), std::min<std::size_t>(name[0], 31));
      d.depth = std::int16_t(Strm_Read16(stream_));
      d.colourTableId = std::int16_t(Strm_Read16(stream_));
      std::uint64_t extensions = entry.data + 78;
      // Id 0 means that the table itself follows the fixed fields; the extensions then start after
      // it.
      if (d.colourTableId == 0) {
        CheckTable(1, 8, extensions, entry.end);
        const std::uint32_t first = Strm_Read32(stream_);
        Strm_Read16(stream_);
        const std::uint32_t last = Strm_Read16(stream_);
        if (first > 255 || last > 255 || last < first) throw Mov_FormatX();
        // `last` is inclusive, hence the + 1: a table from 0 to 255 has 256 entries.
        CheckTable(last - first + 1, 8, extensions + 8, entry.end);
        // Entries outside first to last stay opaque black.
        d.colours.assign(256, 0xFF000000u);
        for (std::uint32_t c = first; c <= last; ++c) {
          std::uint16_t v[4];
          for (auto& component : v) component = Strm_Read16(stream_);
          // v[0], the entry's own value, is ignored and entries go in order. The high byte of each
          // 16-bit component is kept.
          d.colours[c] = 0xFF000000u | std::uint32_t(v[1] >> 8) << 16 | std::uint32_t(v[2] >> 8) << 8 | (v[3] >> 8);
        }
        // A full table takes 8 + 256 * 8 = 2056 bytes.
        extensions += 8 + std::uint64_t(last - first + 1) * 8;
      }
      Atom extension;
      for (std::uint64_t e = extensions; e + 8 <= entry.end && NextAtom(stream_, e, entry.end, extension);) {
        if (extension.type == MakeFourCC("cspc") && extension.end - extension.data >= 4) {
          Seek(stream_, extension.data);
          d.colourSpace = Strm_Read32(stream_);
        }
      }
    }
    track.descriptions.push_back(std::move(d));
  }
}

// Gives the first video track in file order, or null when there is none. The pointer refers to the
// reader's own list and must not outlive the reader.
const Mov_Track* Mov_Reader::VideoTrack() const {
  for (const Mov_Track& track : tracks_)
    if (track.mediaType == kMov_Video) return &track;
  return nullptr;
}

std::uint32_t Mov_Reader::ChunkOf(const Mov_Track& track, std::uint32_t sample) const {
  const auto& firsts = track.chunkFirstSample;
  // Finds the first chunk that starts after the sample; the one before it holds the sample. With
  // first samples 0, 3, 6 and 8, sample 7 gives chunk 2, counted from 0. Where empty chunks repeat
  // a value, as in 0, 3, 3, the last of the equals is taken, which is the one with samples.
  auto it = std::upper_bound(firsts.begin(), firsts.end(), sample);
  if (it == firsts.begin()) throw Mov_FormatX();
  return std::uint32_t(it - firsts.begin() - 1);
}

const Mov_SampleDescription& Mov_Reader::DescriptionOf(const Mov_Track& track, std::uint32_t i) const {
  const std::uint32_t index = track.chunkDescription[ChunkOf(track, i)];
  // Description numbers start at 1 and are checked only here, so a bad one fails when it is asked
  // for and not when the movie is opened.
  if (index < 1 || index > track.descriptions.size()) throw Mov_FormatX();
  return track.descriptions[index - 1];
}

void Mov_Reader::ReadSample(const Mov_Track& track, std::uint32_t i, std::vector<std::uint8_t>& out) {
  if (i >= track.ReachableSamples()) throw Mov_FormatX();
  const std::uint32_t chunk = ChunkOf(track, i);
  std::uint64_t offset = track.chunkOffsets[chunk];
  const std::uint32_t first = track.chunkFirstSample[chunk];
  if (track.uniformSize) {
    offset += std::uint64_t(i - first) * track.uniformSize;
  } else {
    // Varying sizes are summed from the chunk's start, so the cost grows with the sample's place
    // in its chunk.
    for (std::uint32_t s = first; s < i; ++s) offset += track.sizes[s];
  }
  const std::uint64_t size = track.SampleSize(i);
  if (offset > fileSize_ || size > fileSize_ - offset) throw Mov_FormatX();
  out.resize(size);
  Seek(stream_, offset);
  stream_.Read(out.data(), std::uint32_t(size));
}

// `c` counts from 0, unlike the chunk numbers in the file. The samples of a chunk lie one after
// another, so a single read of their total length fetches them all.
void Mov_Reader::ReadChunk(const Mov_Track& track, std::size_t c, std::vector<std::uint8_t>& out) {
  if (c >= track.chunkFirstSample.size()) throw Mov_FormatX();
  std::uint64_t length = 0;
  for (std::uint32_t s = track.chunkFirstSample[c]; s < track.ChunkEnd(c); ++s) length += track.SampleSize(s);
  const std::uint64_t offset = track.chunkOffsets[c];
  if (offset > fileSize_ || length > fileSize_ - offset) throw Mov_FormatX();
  out.resize(std::size_t(length));
  Seek(stream_, offset);
  // An empty chunk succeeds and leaves `out` empty.
  if (length) stream_.Read(out.data(), std::uint32_t(length));
}

}  // namespace Atlas
