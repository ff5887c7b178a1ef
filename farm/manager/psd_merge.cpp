// Merging layered PSD strips: the first strip's header and layer records
// with sizes and rectangles rewritten, then every layer channel's and image
// channel's run-length rows strip after strip.  Only byte counts are read;
// no pixel is decoded.
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "base/fourcc.h"
#include "farm/manager/range_copier.h"
#include "farm/manager/strip_files.h"

namespace {

// Bottom and right are exclusive: top 0 and bottom 100 make 100 rows. A rectangle without width
// counts as having no rows, whatever its height, and the 64-bit difference cannot overflow.
struct Rect32 {
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  bool Empty() const { return left == right || top == bottom; }
  std::int64_t Rows() const { return Empty() ? 0 : std::int64_t(bottom) - top; }
  bool operator==(const Rect32&) const = default;
};

// Positions are offsets in the strip's own file. For 100 rows, length is 2 + 200 + the run-length
// bytes.
struct PsdChannel {
  std::int16_t id = 0;
  std::uint32_t lengthField = 0;  // position of the record's length word
  std::uint32_t length = 0;       // compression word and data
  std::uint32_t data = 0;         // position of the compression word
};

struct PsdLayer {
  // Position of the layer record, which begins with its rectangle; WritePsd overwrites it there.
  std::uint32_t record = 0;
  Rect32 rect;
  std::uint32_t mask = 0;  // position of the mask's rectangle, 0 without one
  std::vector<PsdChannel> channels;
};

// The flattened image stores the row counts of its channels together, ahead of their data, so the
// two need separate positions; a layer channel keeps its counts next to its data.
struct PsdImageChannel {
  std::uint32_t counts = 0;  // position of its row byte counts
  std::uint32_t data = 0;    // position of its run-length data
  std::uint64_t length = 0;  // the sum of its row byte counts
};

struct PsdStripInfo {
  std::uint16_t channels = 0;
  std::uint32_t layerSection = 0;  // position of the layer and mask section's length word
  std::uint32_t layersEnd = 0;     // end of the last layer record
  Rect32 rect;                     // the layers' common rectangle
  std::vector<PsdLayer> layers;
  std::vector<PsdImageChannel> image;
  std::int64_t Rows() const { return rect.Rows(); }
};

// Rectangle, channel count, signature, blend key, four single bytes and the extra data's length:
// 34 bytes for a record without channels.
constexpr std::uint32_t kSmallestLayerRecord = 16 + 2 + 4 + 4 + 4 + 4;

Rect32 ReadRect(StripReader& r) {
  Rect32 rect;
  rect.top = std::int32_t(r.U32());
  rect.left = std::int32_t(r.U32());
  rect.bottom = std::int32_t(r.U32());
  rect.right = std::int32_t(r.U32());
  // Equal edges pass as an empty rectangle; reversed ones are refused, so Rows() cannot be
  // negative.
  if (rect.bottom < rect.top || rect.right < rect.left) throw StripNotValid();
  return rect;
}

// The sum of n row byte counts from the position.
std::uint64_t SumOfRows(StripReader& r, std::int64_t rows) {
  // Asks for the whole table first, so an absurd row count fails before the loop starts.
  r.Need(2 * std::uint64_t(rows));
  std::uint64_t sum = 0;
  for (std::int64_t i = 0; i < rows; ++i) sum += r.U16();
  return sum;
}

PsdLayer ReadLayerRecord(StripReader& r, std::uint64_t infoEnd) {
  PsdLayer layer;
  layer.record = r.Position();
  layer.rect = ReadRect(r);
  const std::uint16_t channels = r.U16();
  // Each channel entry takes 6 bytes, a 2-byte id and a 4-byte length, so 4 channels need 24 bytes
  // before infoEnd.
  if (std::uint64_t(channels) * 6 > infoEnd - r.Position()) throw StripCantRead();
  for (std::uint16_t c = 0; c < channels; ++c) {
    PsdChannel channel;
    channel.id = std::int16_t(r.U16());
    channel.lengthField = r.Position();
    channel.length = r.U32();
    // The compression word is part of the length; the later subtractions of 2 rely on this.
    if (channel.length < 2) throw StripNotValid();
    layer.channels.push_back(channel);
  }
  if (r.U32() != Atlas::MakeFourCC("8BIM")) throw StripNotValid();
  r.Skip(8);  // blend key; opacity, clipping, flags, filler
  const std::uint32_t extra = r.U32();
  // Added in 64 bits, so a huge extra length cannot wrap round and pass the test below.
  const std::uint64_t end = std::uint64_t(r.Position()) + extra;
  if (end > infoEnd) throw StripCantRead();
  if (extra >= 4) {
    const std::uint32_t maskLength = r.U32();
    if (maskLength) {
      // A mask starts with a 16-byte rectangle and must fit behind its own length word: with 40
      // extra bytes it may take at most 36.
      if (maskLength < 16 || maskLength > extra - 4) throw StripNotValid();
      layer.mask = r.Position();
    }
  }
  // Jumps over whatever else the extra data holds, so the next record starts at the right place.
  r.Seek(end);
  return layer;
}

// Every channel of a layer with pixels holds run-length rows for the
// layer's height whose byte counts add up to its data; a layer without
// pixels holds nothing but its compression word.
void CheckLayerChannels(StripReader& r, const PsdLayer& layer) {
  const std::int64_t rows = layer.rect.Rows();
  for (const PsdChannel& c : layer.channels) {
    if (c.length == 2 && rows == 0) continue;
    r.Seek(c.data);
    // The length test comes first because the subtraction below would wrap on a shorter channel.
    // With 100 rows and a length of 1202, the counts take 200 bytes and must add up to 1000.
    if (r.U16() != 1 || c.length < 2 + 2 * std::uint64_t(rows)) throw StripNotValid();
    if (SumOfRows(r, rows) != c.length - 2 - 2 * std::uint64_t(rows)) throw StripNotValid();
  }
}

// Walks the strip front to back and records where each part lies. WritePsd relies on the checks
// made here when it copies by these positions.
PsdStripInfo ReadPsdStrip(StripReader& r) {
  PsdStripInfo info;
  // Version 1 is the ordinary PSD; the large-document variant, with wider length fields, is
  // refused.
  if (r.U32() != Atlas::MakeFourCC("8BPS") || r.U16() != 1) throw StripNotValid();
  // Skips the six reserved bytes after signature and version; the later seek to 26 passes depth
  // and colour mode.
  r.Seek(12);
  info.channels = r.U16();
  const std::uint32_t height = r.U32();
  const std::uint32_t width = r.U32();
  r.Seek(26);
  r.Skip(r.U32());  // colour mode data
  r.Skip(r.U32());  // image resources
  info.layerSection = r.Position();
  const std::uint32_t sectionLength = r.U32();
  r.Need(sectionLength);
  const std::uint64_t sectionEnd = std::uint64_t(info.layerSection) + 4 + sectionLength;
  // The layer info needs at least its 4-byte length and a 2-byte layer count.
  if (sectionLength < 6) throw StripNotValid();  // no layers
  const std::uint64_t infoStart = r.Position() + 4u;
  const std::uint64_t infoEnd = infoStart + r.U32();
  if (infoEnd > sectionEnd) throw StripCantRead();
  if (infoEnd - r.Position() < 2) throw StripNotValid();
  // The format allows a negative count, whose sign only says something about the transparency
  // channel. Widening before abs keeps -32768 valid.
  const std::int32_t count = std::abs(std::int32_t(std::int16_t(r.U16())));
  if (count == 0) throw StripNotValid();
  // Limits the count by the bytes present before the layer list grows.
  if (std::uint64_t(count) * kSmallestLayerRecord > infoEnd - r.Position()) throw StripCantRead();

  bool haveRect = false;
  // Layers with pixels must share one rectangle, which becomes the strip's; empty layers are left
  // out of the comparison.
  for (std::int32_t i = 0; i < count; ++i) {
    info.layers.push_back(ReadLayerRecord(r, infoEnd));
    const Rect32& rect = info.layers.back().rect;
    if (rect.Empty()) continue;
    if (!haveRect) info.rect = rect;
    else if (!(rect == info.rect)) throw StripNotValid();
    haveRect = true;
  }
  // Rows are joined under the image's own size: the layers must cover it.
  if (!haveRect || info.rect.Rows() != height || std::int64_t(info.rect.right) - info.rect.left != width)
    throw StripNotValid();
  info.layersEnd = r.Position();
  // The file stores no channel positions: the data follows the records in the same order, so they
  // are running sums. With layersEnd 500 and lengths 1202 and 802, the channels start at 500 and
  // 1702.
  std::uint64_t at = info.layersEnd;
  for (PsdLayer& layer : info.layers)
    for (PsdChannel& c : layer.channels) {
      c.data = std::uint32_t(at);
      at += c.length;
      if (at > infoEnd) throw StripCantRead();
    }
  // A separate pass, because it needs the positions just set; it moves the reader, hence the seek
  // that follows.
  for (const PsdLayer& layer : info.layers) CheckLayerChannels(r, layer);

  r.Seek(sectionEnd);
  if (r.U16() != 1) throw StripNotValid();  // image data that is not run-length coded
  const std::int64_t rows = info.Rows();
  // The data begins behind the count tables of all channels: 100 rows and 3 channels take 600
  // bytes.
  std::uint64_t data = r.Position() + 2 * std::uint64_t(rows) * info.channels;
  r.Need(data - r.Position());
  for (std::uint16_t c = 0; c < info.channels; ++c) {
    PsdImageChannel channel;
    channel.counts = r.Position();
    // Reading the counts leaves the reader at the next channel's table, while data advances
    // separately through the run-length bytes.
    channel.length = SumOfRows(r, rows);
    channel.data = std::uint32_t(data);
    data += channel.length;
    if (data > r.Size()) throw StripCantRead();
    info.image.push_back(channel);
  }
  return info;
}

// What passes here lets WritePsd use the first strip's layer and channel numbers as indexes into
// every strip. Comparing neighbours is enough, since these equalities carry along the row of
// strips.
bool SameLayers(const PsdStripInfo& a, const PsdStripInfo& b) {
  if (a.layers.size() != b.layers.size() || a.channels != b.channels) return false;
  for (std::size_t i = 0; i < a.layers.size(); ++i)
    if (a.layers[i].channels.size() != b.layers[i].channels.size() ||
        a.layers[i].rect.Empty() != b.layers[i].rect.Empty())
      return false;
  return true;
}

// Writes the edges in the order ReadRect reads them and leaves the stream behind them, so callers
// must set the position again before going on.
void WriteRect(Atlas::Strm_Stream& out, std::uint32_t position, const Rect32& rect) {
  out.SetPosition(position);
  for (std::int32_t v : {rect.top, rect.left, rect.bottom, rect.right}) Atlas::Strm_Write32(out, std::uint32_t(v));
}

// PSD lengths are 32-bit; a larger value throws here instead of being cut down.
std::uint32_t Word(std::uint64_t value) {
  if (value > 0xFFFFFFFFu) throw std::length_error("merged PSD past 4 GB");
  return std::uint32_t(value);
}

void WritePsd(const std::vector<Atlas::FS_Locator>& strips, const std::vector<PsdStripInfo>& infos,
              const Rect32& merged, Atlas::Strm_Stream& out, RangeCopier& copier) {
  // The strips stay open together because the output switches between them for each channel.
  std::vector<std::unique_ptr<StripReader>> readers;
  for (const Atlas::FS_Locator& strip : strips) readers.push_back(std::make_unique<StripReader>(strip));
  const auto copy = [&](std::size_t s, std::uint64_t from, std::uint64_t count) {
    readers[s]->Seek(from);
    copier.CopyFromStream(readers[s]->Stream(), Word(count));
  };
  const PsdStripInfo& first = infos.front();
  // Takes header, resources and layer records from the first strip unchanged; the writes below
  // then patch single fields in that copy.
  copy(0, 0, first.layersEnd);
  // The height is at 14, after signature, version, reserved bytes and channel count; the width
  // follows it directly.
  out.SetPosition(14);
  Atlas::Strm_Write32(out, Word(merged.Rows()));
  Atlas::Strm_Write32(out, Word(std::int64_t(merged.right) - merged.left));

  // Each channel's merged length: its compression word and every strip's rows.
  std::vector<std::vector<std::uint64_t>> lengths(first.layers.size());
  for (std::size_t l = 0; l < first.layers.size(); ++l)
    for (std::size_t c = 0; c < first.layers[l].channels.size(); ++c) {
      // One compression word serves the joined channel: strip lengths 1202 and 802 give 2 + 1200 +
      // 800 = 2002.
      std::uint64_t total = 2;
      for (const PsdStripInfo& info : infos) total += info.layers[l].channels[c].length - 2;
      lengths[l].push_back(Word(total));
    }
  for (std::size_t l = 0; l < first.layers.size(); ++l) {
    const PsdLayer& layer = first.layers[l];
    if (!layer.rect.Empty()) WriteRect(out, layer.record, merged);
    for (std::size_t c = 0; c < layer.channels.size(); ++c) {
      out.SetPosition(layer.channels[c].lengthField);
      Atlas::Strm_Write32(out, std::uint32_t(lengths[l][c]));
    }
    if (layer.mask) WriteRect(out, layer.mask, merged);
  }

  // The patches moved the stream back, so it returns to where the channel data starts.
  out.SetPosition(first.layersEnd);
  for (std::size_t l = 0; l < first.layers.size(); ++l)
    for (std::size_t c = 0; c < first.layers[l].channels.size(); ++c) {
      // No strip has rows for this channel, so a bare compression word for raw data is enough.
      if (lengths[l][c] <= 2) {
        Atlas::Strm_Write16(out, 0);
        continue;
      }
      // A run-length channel has one count table ahead of its data, so the strips' tables are
      // joined first and their rows second. Rows are compressed one by one, so they can be joined
      // without decoding.
      Atlas::Strm_Write16(out, 1);
      for (std::size_t s = 0; s < infos.size(); ++s)
        copy(s, infos[s].layers[l].channels[c].data + 2, 2 * std::uint64_t(infos[s].layers[l].rect.Rows()));
      for (std::size_t s = 0; s < infos.size(); ++s) {
        const PsdChannel& ch = infos[s].layers[l].channels[c];
        const std::uint64_t counts = 2 * std::uint64_t(infos[s].layers[l].rect.Rows());
        copy(s, ch.data + 2 + counts, ch.length - 2 - counts);
      }
    }
  // The two lengths are known only now. Neither counts itself, and the inner word lies 4 bytes
  // after the outer: a section at 1000 ending at 5000 gets 3996 and 3992.
  const std::uint64_t end = out.GetPosition();
  out.SetPosition(first.layerSection);
  Atlas::Strm_Write32(out, Word(end - first.layerSection - 4));
  Atlas::Strm_Write32(out, Word(end - first.layerSection - 8));

  out.SetPosition(std::uint32_t(end));
  Atlas::Strm_Write16(out, 1);
  // The image data has a single table for its channels, so each channel's counts go out strip by
  // strip before any data, which then follows in the same order.
  for (std::uint16_t c = 0; c < first.channels; ++c)
    for (std::size_t s = 0; s < infos.size(); ++s) copy(s, infos[s].image[c].counts, 2 * std::uint64_t(infos[s].Rows()));
  for (std::uint16_t c = 0; c < first.channels; ++c)
    for (std::size_t s = 0; s < infos.size(); ++s) copy(s, infos[s].image[c].data, infos[s].image[c].length);
}

}  // namespace

// Reads and checks the strips before any output is written. An empty list succeeds without
// touching the context.
bool MergePsdStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context) {
  if (strips.empty()) return true;
  context.SetMessage("Error Stitching PSD: ");
  std::vector<PsdStripInfo> infos;
  if (!ReadStrips(strips, context, "PSD", [&](std::size_t, StripReader& r) { infos.push_back(ReadPsdStrip(r)); }))
    return false;

  // The top stays the first strip's and the bottom grows by each strip's rows: 0 to 100 joined
  // with a strip of 250 rows gives 0 to 350.
  Rect32 merged = infos.front().rect;
  for (std::size_t s = 1; s < infos.size(); ++s) {
    if (infos[s].rect.left != infos[s - 1].rect.left || infos[s].rect.right != infos[s - 1].rect.right)
      return context.Fail("all fragments should have same width");
    if (!SameLayers(infos[s], infos[s - 1])) return context.Fail("all fragments should have same layers/channels");
    // Summed in 64 bits, so a bottom edge past the signed 32-bit range is noticed before the cast.
    const std::int64_t bottom = std::int64_t(merged.bottom) + infos[s].Rows();
    if (bottom > 0x7FFFFFFF) return context.Fail(" file write error");
    merged.bottom = std::int32_t(bottom);
  }
  return WriteMergedStrips(strips, context, [&](Atlas::Strm_Stream& out, RangeCopier& copier) {
    WritePsd(strips, infos, merged, out, copier);
  });
}
