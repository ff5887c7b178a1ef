// Merging RPF strips: a 740-byte header that starts with the window and the
// active window (left, right, bottom, top), one scanline offset per row
// (rows from the bottom up), then the scanlines.  The merged file takes the
// first strip's header with the joined window and every strip's offsets and
// scanlines, the bottom strip first.
#include <memory>
#include <stdexcept>

#include "farm/manager/range_copier.h"
#include "farm/manager/strip_files.h"

namespace {

constexpr std::uint32_t kHeaderSize = 740;

struct RpfStrip {
  std::int16_t left = 0, right = 0, bottom = 0, top = 0;
  std::uint32_t size = 0;
  std::vector<std::uint32_t> offsets;
  std::uint32_t rows() const { return std::uint32_t(top - bottom + 1); }
  std::uint32_t DataStart() const { return rows() * 4 + kHeaderSize; }
  std::uint32_t DataSize() const { return size - DataStart(); }
};

// The window, then every row's offset, each inside the strip's scanlines.
RpfStrip ReadRpfStrip(StripReader& r) {
  RpfStrip strip;
  strip.size = r.Size();
  r.Need(kHeaderSize);
  strip.left = std::int16_t(r.U16());
  strip.right = std::int16_t(r.U16());
  strip.bottom = std::int16_t(r.U16());
  strip.top = std::int16_t(r.U16());
  if (strip.top < strip.bottom) throw StripCantRead();
  r.Seek(kHeaderSize);
  r.Need(std::uint64_t(strip.rows()) * 4);
  for (std::uint32_t i = 0; i < strip.rows(); ++i) {
    const std::uint32_t offset = r.U32();
    if (offset < strip.DataStart() || offset > strip.size) throw StripCantRead();
    strip.offsets.push_back(offset);
  }
  return strip;
}

void WriteRpf(const std::vector<Atlas::FS_Locator>& strips, const std::vector<RpfStrip>& infos,
              const RpfStrip& merged, Atlas::Strm_Stream& out, RangeCopier& copier) {
  for (int twice = 0; twice < 2; ++twice)
    for (std::int16_t v : {merged.left, merged.right, merged.bottom, merged.top})
      Atlas::Strm_Write16(out, std::uint16_t(v));
  StripReader first(strips.front());
  first.Seek(16);
  copier.CopyFromStream(first.Stream(), kHeaderSize - 16);

  std::uint64_t dataStart = merged.DataStart();
  for (std::size_t s = infos.size(); s-- > 0;) {
    for (std::uint32_t offset : infos[s].offsets) {
      const std::uint64_t moved = offset + dataStart - infos[s].DataStart();
      if (moved > 0x7FFFFFFF) throw std::length_error("merged RPF past 2 GB");
      Atlas::Strm_Write32(out, std::uint32_t(moved));
    }
    dataStart += infos[s].DataSize();
  }
  for (std::size_t s = infos.size(); s-- > 0;) {
    StripReader strip(strips[s]);
    strip.Seek(infos[s].DataStart());
    copier.CopyFromStream(strip.Stream(), infos[s].DataSize());
  }
}

}  // namespace

bool MergeRpfStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context) {
  if (strips.empty()) return true;
  context.SetMessage("Error Stitching RPF: ");
  std::vector<RpfStrip> infos;
  if (!ReadStrips(strips, context, "RPF", [&](std::size_t, StripReader& r) { infos.push_back(ReadRpfStrip(r)); }))
    return false;
  RpfStrip merged = infos.front();
  for (std::size_t s = 1; s < infos.size(); ++s) {
    if (infos[s].left != infos.front().left || infos[s].right != infos.front().right)
      return context.Fail("all fragments should have same width");
    const std::int32_t top = merged.top + std::int32_t(infos[s].rows());
    if (top > 0x7FFF) return context.Fail(" file write error");
    merged.top = std::int16_t(top);
  }
  return WriteMergedStrips(strips, context, [&](Atlas::Strm_Stream& out, RangeCopier& copier) {
    WriteRpf(strips, infos, merged, out, copier);
  });
}
