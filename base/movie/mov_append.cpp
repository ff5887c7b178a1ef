/*
 * Adds samples to a movie file, or makes a new one, in such an order that a failed write can be
 * undone. The constructor decides between the two and loads an existing table; StartNew replaces
 * the table, so it has to come before anything is added to it. AddSample only queues: descriptions
 * and durations enter table_ at once, offsets and sizes only the copy that AtomFor makes. Commit
 * checks the space, writes the queue and puts the movie atom behind it.
 */
#include "base/movie/mov_append.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "base/byte_order.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/movie/mov_frame.h"

namespace Atlas {

namespace {

constexpr std::uint32_t kMdat = MakeFourCC("mdat");

bool SameDescription(const Mov_SampleDescription& a, const Mov_SampleDescription& b) {
  // The name is not compared, so descriptions that differ only in it share one entry.
  return a.codec == b.codec && a.width == b.width && a.height == b.height && a.depth == b.depth &&
         a.colourTableId == b.colourTableId && a.colours == b.colours && a.colourSpace == b.colourSpace;
}

// The first eight bytes of the file, or false when it has fewer (or none).
bool ReadHead(const FS_Locator& file, std::uint8_t head[8], std::uint64_t* size) {
  std::FILE* f = std::fopen(file.PathString().c_str(), "rb");
  if (!f) return false;
  const bool got = std::fread(head, 1, 8, f) == 8;
  if (got && std::fseek(f, 0, SEEK_END) == 0) *size = std::uint64_t(std::ftell(f));
  std::fclose(f);
  return got;
}

}  // namespace

Mov_MovieAppend::Mov_MovieAppend(const FS_Locator& file) : file_(file) {
  std::uint8_t head[8];
  std::uint64_t size = 0;
  if (!ReadHead(file, head, &size)) return;
  const std::uint32_t mdat = LoadBE32(head);
  if (mdat < 8 || LoadBE32(head + 4) != kMdat) return;
  // Offsets in the file are 32-bit, and Commit casts oldSize_ to 32 bits on the strength of this
  // check.
  if (size > 0xFFFFFFFFu) throw Mov_FormatX();
  Strm_FileStream in(file, kStrmRead);
  Mov_Reader movie(in);
  table_ = Mov_TableOf(movie);
  isNew_ = false;
  oldSize_ = size;
  oldMdat_ = mdat;
}

void Mov_MovieAppend::StartNew(std::uint32_t timeScale, std::int32_t width, std::int32_t height) {
  table_ = Mov_SampleTable{};
  table_.timeScale = timeScale;
  table_.width = width;
  table_.height = height;
}

void Mov_MovieAppend::AddSample(const Mov_SampleDescription& description, std::vector<std::uint8_t> bytes,
                                std::uint32_t duration) {
  // Only the last entry is looked at: samples described as A, B, A make three entries.
  if (table_.descriptions.empty() || !SameDescription(table_.descriptions.back(), description))
    table_.descriptions.push_back(description);
  // Counts from 1: the size after the push is the number of the entry just used.
  queuedDescription_.push_back(std::uint32_t(table_.descriptions.size()));
  queuedBytes_ += bytes.size();
  queued_.push_back(std::move(bytes));
  table_.AddDuration(1, duration);
}

// With 100 samples, one description and no sounds or user data this is 4096 + 2000 + 2176 = 8272
// bytes. table_.sizes lacks the queued samples until AtomFor, so they are not counted twice.
std::uint64_t Mov_MovieAppend::AtomBytesAfter() const {
  // A generous bound of the movie atom: its fixed atoms, the descriptions
  // with their colour tables, and five words a sample.
  std::uint64_t bytes = 4096 + 20 * (std::uint64_t(table_.sizes.size()) + queued_.size());
  bytes += table_.descriptions.size() * (128 + 8 * 256);
  for (const Mov_UserItem& item : table_.userData) bytes += 8 + item.bytes.size();
  for (const Mov_SoundTrack& sound : table_.sounds) {
    bytes += 1024 + 16 * std::uint64_t(sound.chunks.size()) + 4 * std::uint64_t(sound.sizes.size());
    for (const auto& d : sound.descriptions) bytes += d.size();
  }
  return bytes;
}

bool Mov_MovieAppend::Fits() const {
  // New samples start behind the 8-byte 'mdat' header, or at the old end of the file.
  const std::uint64_t start = isNew_ ? 8 : oldSize_;
  return start + queuedBytes_ + AtomBytesAfter() <= 0xFFFFFFFFu;
}

std::vector<std::uint8_t> Mov_MovieAppend::AtomFor(std::uint32_t start, std::uint32_t created) {
  // Works on a copy, so table_ stays without the queued offsets if Commit fails. From start 8,
  // samples of 100 and 50 bytes get offsets 8 and 108, which holds only if they are written in
  // queue order without gaps.
  Mov_SampleTable t = table_;
  std::uint32_t at = start;
  for (std::size_t i = 0; i < queued_.size(); ++i) {
    t.offsets.push_back(at);
    t.sizes.push_back(std::uint32_t(queued_[i].size()));
    t.descriptionOf.push_back(queuedDescription_[i]);
    at += std::uint32_t(queued_[i].size());
  }
  return Mov_BuildMovieAtom(t, created);
}

void Mov_MovieAppend::Commit(std::uint32_t created) {
  // Comes before any write, and makes the 32-bit casts below lossless.
  if (!Fits()) throw Mov_FormatX();
  if (isNew_) {
    FS_SafeSave save(file_, kStrmWrite, 0, FS_NewFilePlacement::kBeside);
    Strm_Stream& out = save.Stream();
    // The header stands in front of the data, so the end is summed up first. It is both the size
    // of 'mdat' and the offset of the movie atom.
    std::uint32_t end = 8;
    for (const auto& sample : queued_) end += std::uint32_t(sample.size());
    Strm_Write32(out, end);
    Strm_Write32(out, kMdat);
    for (const auto& sample : queued_) out.Write(sample.data(), std::uint32_t(sample.size()));
    const std::vector<std::uint8_t> atom = AtomFor(8, created);
    out.Write(atom.data(), std::uint32_t(atom.size()));
    save.Commit();
  } else {
    const std::uint32_t start = std::uint32_t(oldSize_);
    const std::string path = file_.PathString();
    try {
      // Declared inside the try, so the stream is destroyed before the handler cuts the file.
      Strm_FileStream out(file_, kStrmReadWrite);
      out.SetPosition(start);
      std::uint32_t end = start;
      for (const auto& sample : queued_) {
        out.Write(sample.data(), std::uint32_t(sample.size()));
        end += std::uint32_t(sample.size());
      }
      const std::vector<std::uint8_t> atom = AtomFor(start, created);
      out.Write(atom.data(), std::uint32_t(atom.size()));
      // Until the header changes it still leads to the old movie atom, so samples and new atom
      // have to be down first.
      out.Sync();
      // Only now may the header point at the new atom.
      out.SetPosition(0);
      Strm_Write32(out, end);
      out.Sync();
    } catch (...) {
      // Back to the movie as it was: its length and its 'mdat' size.
      if (::truncate(path.c_str(), off_t(oldSize_)) == 0) {
        // The header may already hold the new size if the last write or sync failed, so the old
        // one is put back in every case.
        if (std::FILE* f = std::fopen(path.c_str(), "r+b")) {
          std::uint8_t head[4];
          StoreBE32(head, oldMdat_);
          std::fwrite(head, 1, 4, f);
          std::fclose(f);
        }
      }
      throw;
    }
  }
  // Reached only on success; after a failure the queue is still filled.
  queued_.clear();
  queuedDescription_.clear();
  queuedBytes_ = 0;
}

}  // namespace Atlas
