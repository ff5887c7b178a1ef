// 256 colours for a whole animation (see ConvertImage.h).  Entry 0 is white,
// 255 black, 254 a background that is neither; the others are chosen from
// the histogram: exact colours when few cells are used, else by popularity
// with neighbouring cells kept apart.
#include "renderer/Source/ConvertImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/ConvertMovie.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/OutputServices.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/text/PString.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr std::int32_t kCells = 32768;
constexpr std::int32_t kDetailBlocks = 254;

// Packs the top five bits of each channel into a cell number from 0 to 32767. For 0xFF8201 the
// channels give 31, 16 and 0, so the cell is 31 * 1024 + 16 * 32 = 32256.
std::int32_t CellOf(std::uint32_t c) { return std::int32_t(((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31)); }
// The three bits per channel that CellOf drops, as 0 to 511. 0xFF8201 gives 7, 2 and 1, so 7 * 64
// + 2 * 8 + 1 = 465.
std::int32_t LowBits(std::uint32_t c) { return std::int32_t(((c >> 16) & 7) << 6 | ((c >> 8) & 7) << 3 | (c & 7)); }

struct Cell {
  // Pixels while the histogram is built. Popularity turns it into a mark: negative for a chosen or
  // reserved cell (-5 is entry 5), otherwise the nearest entry.
  std::int32_t count = 0;  // later the cell's palette mark
  std::int16_t detail = -1;
};

// The 512 exact colours of one cell, indexed by LowBits: how often each occurs, and its palette
// entry, which EasyTrans fills in only for colours with a count.
struct Detail {
  std::int16_t counts[512];
  std::uint8_t entries[512];
};

struct Frame {
  float time = 0;
  std::int32_t width = 0, height = 0;
  SRect rect{};
  std::uint32_t background = 0;
};

// The frame file: its header and, frame by frame, its pixels as runs.
class FrameReader {
 public:
  explicit FrameReader(UFFileRec* file) : file_(file) {}
  // The file header; the codes of a bad version and count.
  bool Start(std::int32_t versionCode, std::int32_t countCode, std::int32_t* frames) {
    // Rewinds, so one reader serves both the histogram pass and the writing pass; the caller's
    // codes tell which pass failed.
    SetInFilePos(file_, 0);
    std::int16_t version = 0;
    ReadImageHeader(file_, &version, frames);
    if (UEAborted()) return false;
    if (version != 5) {
      UEInternalError(kConvertTag, versionCode, version, file_);
      return false;
    }
    if (*frames < 1) {
      UEInternalError(kConvertTag, countCode, *frames, file_);
      return false;
    }
    return true;
  }
  // The next frame's header, checked against the first's size.
  bool Next(Frame* f, const Frame* first) {
    ImageFrameRecord r{};
    ReadImageFrame(file_, &r);
    if (UEAborted()) return false;
    auto refuse = [&](std::int32_t code, std::int32_t value) {
      UEInternalError(kConvertTag, code, value, file_);
      return false;
    };
    if (r.byte12 != 24) return refuse(3, r.byte12);
    if (r.byte23 != 0) return refuse(4, r.byte23);
    if (r.byte22 != 1) return refuse(5, r.byte22);
    if (r.byte13 != 0) return refuse(6, r.byte13);
    if (r.value28 != 1) return refuse(7, r.value28);
    if (r.value30 != 0) return refuse(8, r.value30);
    std::memcpy(&f->time, &r.value0, 4);
    f->rect = r.rect4;
    f->width = r.rect4.right - r.rect4.left;
    f->height = r.rect4.bottom - r.rect4.top;
    if (first && (f->width != first->width || f->height != first->height))
      return refuse(kConvertFrameSize, f->width != first->width ? f->width : f->height);
    if (f->width < 1 || f->height < 1) return refuse(kConvertFrameSize, f->width < 1 ? f->width : f->height);
    const std::uint32_t r0 = ReadByte(file_), g0 = ReadByte(file_), b0 = ReadByte(file_);
    f->background = r0 << 16 | g0 << 8 | b0;
    return !UEAborted();
  }
  // Every run of the frame, in order: visit(colour, first pixel, count).
  // A run past the frame's last pixel is refused.
  template <class Visit>
  bool Pixels(const Frame& f, Visit visit) {
    const std::int64_t total = std::int64_t(f.width) * f.height;
    std::int64_t at = 0;
    while (at < total && !UEAborted()) {
      // A control byte of 128 or more announces c - 127 separate pixels, a lower one c + 1 copies
      // of a single colour: 130 means three pixels, 4 means five copies. A run may cross a row's
      // end.
      const std::uint32_t c = ReadByte(file_);
      const std::int64_t n = c >= 128 ? c - 127 : c + 1;
      if (at + n > total) {
        UEInternalError(kConvertTag, kConvertRunPastFrame, static_cast<std::int32_t>(at), file_);
        return false;
      }
      if (c >= 128) {
        for (std::int64_t k = 0; k < n && !UEAborted(); ++k) visit(ReadRGB(), at + k, 1);
      } else {
        visit(ReadRGB(), at, n);
      }
      at += n;
    }
    return !UEAborted();
  }

 private:
  std::uint32_t ReadRGB() {
    const std::uint32_t r = ReadByte(file_), g = ReadByte(file_), b = ReadByte(file_);
    return r << 16 | g << 8 | b;
  }
  UFFileRec* file_;
};

// A pixel's place in the 2 x 2 pattern, counted from the frame's end.
std::int32_t PatternAt(const Frame& f, std::int64_t pixel) {
  // Counting from the end gives the last pixel position 3 whatever the frame's size. In a 4 x 2
  // frame pixel 0 has position 0 and pixel 5 (row 1, column 1) has 2 * 1 + 1 = 3.
  const std::int64_t row = pixel / f.width, column = pixel % f.width;
  return 2 * std::int32_t((f.height - row) & 1) + std::int32_t((f.width - column) & 1);
}

// Builds one palette for all frames, then maps colours to it. The calls must come in order:
// SetPlaces, CountRun for every run, Choose, and only then IndexOf, which reads what Choose leaves
// in the cells. Both arrays belong to the caller, who must first set every cell to its defaults.
class Converter {
 public:
  Converter(Cell* cells, Detail* details, bool dither) : cells_(cells), details_(details), dither_(dither) {
    if (dither_) BuildDitherTable(table_);
  }

  std::uint32_t Dithered(std::uint32_t c, std::int32_t at) const {
    return std::uint32_t(table_[(c >> 16) & 255][at]) << 16 | std::uint32_t(table_[(c >> 8) & 255][at]) << 8 |
           table_[c & 255][at];
  }

  // Adds n pixels of a colour to the histogram. Black, white and the background are left out
  // because they have reserved entries and must not use up a place.
  void Count(std::uint32_t c, std::int64_t n, std::uint32_t background) {
    if (c == kBlack || c == kWhite || c == background) return;
    Cell& cell = cells_[CellOf(c)];
    cell.count = std::int32_t(std::min<std::int64_t>(std::int64_t(cell.count) + n, 1 << 30));
    if (cell.detail < 0) {
      // Exact up to places_ + 1. Past that, cells without a block are counted again on each call,
      // so the total then says just that cells outnumber places.
      ++cellsMet_;
      if (blocks_ < places_ && cellsMet_ <= places_) {
        cell.detail = std::int16_t(blocks_++);
        std::memset(details_[cell.detail].counts, 0, sizeof details_[cell.detail].counts);
        baseOf_[cell.detail] = c & 0xF8F8F8;
      }
    }
    // Exact colours matter only while EasyTrans can still be chosen; with too many cells the
    // details are no longer kept up.
    if (cell.detail >= 0 && cellsMet_ <= places_) {
      std::int16_t& e = details_[cell.detail].counts[LowBits(c)];
      e = std::int16_t(std::min<std::int64_t>(std::int64_t(e) + n, 32767));
    }
  }

  // Counts a run, each of its four pattern positions apart when dithering.
  void CountRun(const Frame& f, std::uint32_t c, std::int64_t first, std::int64_t n, std::uint32_t background) {
    if (!dither_) {
      Count(c, n, background);
      return;
    }
    // Dithering turns one colour into up to four, one for each pattern position, so the run's
    // pixels are tallied by position and each result is counted as its own colour.
    std::int64_t at[4] = {0, 0, 0, 0};
    for (std::int64_t p = first; p < first + n; ++p) ++at[PatternAt(f, p)];
    for (int k = 0; k < 4; ++k)
      if (at[k]) Count(Dithered(c, k), at[k], background);
  }

  void SetPlaces(std::uint32_t background) {
    background_ = background;
    // Entries 0 and 255 are fixed. A background other than black or white also takes entry 254,
    // leaving 1 to 253 for the histogram.
    places_ = background == kBlack || background == kWhite ? 254 : 253;
  }

  void Choose(ConvertPalette* p) {
    std::fill(&p->rgb[0][0], &p->rgb[0][0] + 768, 128);
    std::fill(p->rgb[0], p->rgb[0] + 3, 255);
    std::fill(p->rgb[255], p->rgb[255] + 3, 0);
    if (places_ == 253) {
      p->rgb[254][0] = std::uint8_t(background_ >> 16);
      p->rgb[254][1] = std::uint8_t(background_ >> 8);
      p->rgb[254][2] = std::uint8_t(background_);
    }
    // With no more cells than places every cell is sure of an entry, so exact colours can be used;
    // otherwise whole cells compete for the places.
    few_ = cellsMet_ <= places_;
    if (few_) {
      EasyTrans(p);
    } else {
      Popularity(p);
    }
  }

  // The entry of a colour (after the dither table when dithering).
  std::uint8_t IndexOf(std::uint32_t c) const {
    // The reserved colours were never counted, so they are answered before the cells. This also
    // keeps exact black at 255 when a dark background shares its cell.
    if (c == kBlack) return 255;
    if (c == kWhite) return 0;
    if (c == background_) return 254;
    const Cell& cell = cells_[CellOf(c)];
    if (few_) return cell.detail >= 0 ? details_[cell.detail].entries[LowBits(c)] : 0;
    // Chosen cells hold minus their entry, the others the nearest entry itself, so the absolute
    // value serves both. White's cell holds 0, its entry.
    return std::uint8_t(std::abs(cell.count));
  }

 private:
  // Hands out places in rounds: each round gives every block its most frequent colour not yet
  // taken, so every cell gets an entry before any gets a second. Afterwards each counted colour is
  // mapped to its nearest entry.
  void EasyTrans(ConvertPalette* p) {
    std::vector<std::uint8_t> taken(std::size_t(blocks_) * 512, 0);
    std::int32_t next = 1;
    const std::int32_t last = places_;  // entries 1 to places
    for (bool any = true; any && next <= last && !UEAborted();) {
      any = false;
      for (std::int32_t b = 0; b < blocks_ && next <= last; ++b) {
        std::int32_t best = -1;
        for (std::int32_t k = 0; k < 512; ++k)
          if (details_[b].counts[k] > 0 && !taken[b * 512 + k] && (best < 0 || details_[b].counts[k] > details_[b].counts[best]))
            best = k;
        if (best < 0) continue;
        taken[b * 512 + best] = 1;
        const std::uint32_t c = baseOf_[b] | std::uint32_t(best >> 6) << 16 | std::uint32_t((best >> 3) & 7) << 8 | (best & 7);
        p->rgb[next][0] = std::uint8_t(c >> 16);
        p->rgb[next][1] = std::uint8_t(c >> 8);
        p->rgb[next][2] = std::uint8_t(c);
        ++next;
        any = true;
      }
    }
    for (std::int32_t b = 0; b < blocks_; ++b)
      for (std::int32_t k = 0; k < 512; ++k) {
        if (details_[b].counts[k] <= 0) continue;
        const std::uint32_t c = baseOf_[b] | std::uint32_t(k >> 6) << 16 | std::uint32_t((k >> 3) & 7) << 8 | (k & 7);
        details_[b].entries[k] = Nearest(*p, std::int32_t(c >> 16), std::int32_t((c >> 8) & 255), std::int32_t(c & 255));
      }
  }

  // Distance is the sum of the three channel differences, 765 at most. All 256 entries take part,
  // the reserved and grey ones included, and the lowest entry wins a tie.
  static std::uint8_t Nearest(const ConvertPalette& p, std::int32_t r, std::int32_t g, std::int32_t b) {
    std::int32_t best = 0, bestDistance = 1 << 30;
    for (std::int32_t e = 0; e < 256; ++e) {
      const std::int32_t d = std::abs(p.rgb[e][0] - r) + std::abs(p.rgb[e][1] - g) + std::abs(p.rgb[e][2] - b);
      if (d < bestDistance) {
        best = e;
        bestDistance = d;
        if (d == 0) break;
      }
    }
    return std::uint8_t(best);
  }

  bool NeighbourMarked(std::int32_t i) const {
    const std::int32_t r = i >> 10, g = (i >> 5) & 31, b = i & 31;
    const std::int32_t around[6][3] = {{r - 1, g, b}, {r + 1, g, b}, {r, g - 1, b}, {r, g + 1, b}, {r, g, b - 1}, {r, g, b + 1}};
    for (const auto& n : around) {
      // Without the range check a step off the end would spill into another channel's bits: blue
      // 32 would set the lowest bit of green.
      if (n[0] < 0 || n[0] > 31 || n[1] < 0 || n[1] > 31 || n[2] < 0 || n[2] > 31) continue;
      if (cells_[n[0] << 10 | n[1] << 5 | n[2]].count < 0) return true;
    }
    return false;
  }

  void Popularity(ConvertPalette* p) {
    std::int32_t M = 0;
    for (std::int32_t i = 0; i < kCells; ++i) M = std::max(M, cells_[i].count);
    std::int64_t S = 2;
    while (S < M) S *= 2;
    // Negative marks keep these cells out of the choice and the first pass away from their
    // neighbours. Order matters when cells coincide: the background overrides black, and white's 0
    // overrides both.
    cells_[CellOf(kBlack)].count = -255;
    if (places_ == 253) cells_[CellOf(background_)].count = -254;
    const std::int32_t white = CellOf(kWhite);
    cells_[white].count = 0;
    auto countAtLeast = [&](std::int64_t m) {
      std::int32_t n = 0;
      for (std::int32_t i = 0; i < kCells; ++i) n += cells_[i].count >= m ? 1 : 0;
      return n;
    };
    // Lowers the starting threshold while fewer cells than places reach it. With S = 16 it begins
    // at 15 and tries 8, 3 and 1; the first value that places_ or more cells reach ends the search
    // and is not used.
    std::int64_t T = S - 1;
    for (std::int64_t step = S / 2, m = S / 2; step > 0; step /= 2, m = step - 1) {
      if (m < 1 || countAtLeast(m) >= places_) break;
      T = m;
    }
    std::int32_t chosen = 0;
    // The first pass skips cells next to a marked one, to spread the palette; the second fills the
    // places left without that rule.
    for (int pass = 0; pass < 2 && chosen < places_ && !UEAborted(); ++pass) {
      // Each pass works down through bands of counts. From T = 8 and S = 16 they are 8 to 16, 4 to
      // 7 and 2 to 3; the second pass goes on to 1 and then 0, so even empty cells can fill
      // leftover places. Within a band, cells go in index order.
      std::int64_t lower = T, upper = S + 1;
      for (;;) {
        for (std::int32_t i = 0; i < kCells && chosen < places_; ++i) {
          const std::int32_t c = cells_[i].count;
          // White's cell has count 0 and no negative mark, so it is excluded by number; otherwise
          // the last band could take it.
          if (i == white || c < lower || c >= upper) continue;
          if (pass == 0 && NeighbourMarked(i)) continue;
          // This is -(chosen + 1), minus the entry. A plain minus would give the first cell 0,
          // which is not a mark.
          cells_[i].count = ~chosen;
          const std::int32_t e = chosen + 1;
          p->rgb[e][0] = std::uint8_t((i >> 10) * 255 / 31);
          p->rgb[e][1] = std::uint8_t(((i >> 5) & 31) * 255 / 31);
          p->rgb[e][2] = std::uint8_t((i & 31) * 255 / 31);
          ++chosen;
        }
        if (chosen >= places_ || UEAborted()) break;
        upper = lower;
        lower /= 2;
        if (pass == 0 ? lower < 2 : upper < 1) break;
      }
    }
    // The choice is final now, so each counted cell left over is given its nearest entry. Cells at
    // 0 are empty or white and stay 0.
    for (std::int32_t i = 0; i < kCells && !UEAborted(); ++i) {
      if (cells_[i].count <= 0) continue;
      cells_[i].count = Nearest(*p, (i >> 10) * 255 / 31, ((i >> 5) & 31) * 255 / 31, (i & 31) * 255 / 31);
    }
  }

  Cell* cells_;
  Detail* details_;
  bool dither_;
  std::uint8_t table_[256][4] = {};
  std::uint32_t baseOf_[kDetailBlocks] = {};
  std::int32_t blocks_ = 0, cellsMet_ = 0, places_ = 254;
  std::uint32_t background_ = 0;
  bool few_ = true;
};

// One own-format frame of indexes: the header, the palette, the packed rows.
void WriteIndexedHeader(UFFileRec* out, const Frame& f, const ConvertPalette& p, std::uint32_t background,
                        std::int64_t* lengthAt) {
  float time = f.time;
  std::int32_t bits;
  std::memcpy(&bits, &time, 4);
  WriteLong(out, bits);
  for (int pass = 0; pass < 2; ++pass) {
    WriteInt(out, f.rect.top);
    WriteInt(out, f.rect.left);
    WriteInt(out, f.rect.bottom);
    WriteInt(out, f.rect.right);
    WriteByte(out, pass == 0 ? 8 : 1);
    WriteByte(out, pass == 0 ? 1 : 0);
  }
  *lengthAt = GetOutFilePos(out);
  // A placeholder: the length is known only once the rows are written, so the caller patches it at
  // lengthAt.
  WriteLong(out, 0);
  WriteInt(out, 256);
  WriteInt(out, background == kBlack ? 255 : background == kWhite ? 0 : 254);
  for (const auto& e : p.rgb)
    for (std::uint8_t c : e) WriteByte(out, c);
}

// Row packing for a PICT row: PackBits runs, the row's count patched when it
// ends, one byte for rows of 250 bytes or fewer; rows below 8 bytes unpacked.
class PictRows {
 public:
  PictRows(UFFileRec* out, std::int32_t width) : out_(out), width_(width), rowBytes_((width + 1) & ~1) {}
  void Put(std::uint8_t index, std::int64_t n) {
    while (n > 0) {
      if (column_ == 0) Start();
      const std::int64_t take = std::min<std::int64_t>(n, width_ - column_);
      Emit(index, take);
      column_ += take;
      n -= take;
      if (column_ == width_) End();
    }
  }

 private:
  void Start() {
    countAt_ = GetOutFilePos(out_);
    if (rowBytes_ >= 8) rowBytes_ > 250 ? WriteInt(out_, 0) : WriteByte(out_, 0);
  }
  void Emit(std::uint8_t index, std::int64_t n) {
    if (rowBytes_ < 8) {
      for (std::int64_t k = 0; k < n; ++k) WriteByte(out_, index);
    } else {
      RLPackByteEncode8Bit(out_, index, std::uint32_t(n));
    }
  }
  void End() {
    if (rowBytes_ != width_) Emit(0, 1);  // the pad byte of an odd width
    if (rowBytes_ >= 8) {
      // The zero-count call ends the row's packing, so it has to come before the length is
      // measured. The count leaves out its own one or two bytes.
      RLPackByteEncode8Bit(out_, 0, 0);
      const std::int64_t bytes = GetOutFilePos(out_) - countAt_ - (rowBytes_ > 250 ? 2 : 1);
      rowBytes_ > 250 ? InsertInt(out_, std::int32_t(bytes), countAt_) : InsertByte(out_, std::uint32_t(bytes), countAt_);
    }
    column_ = 0;
  }
  UFFileRec* out_;
  std::int32_t width_, rowBytes_;
  std::int64_t column_ = 0, countAt_ = 0;
};

void WriteRect(UFFileRec* out, const SRect& r) {
  WriteInt(out, r.top);
  WriteInt(out, r.left);
  WriteInt(out, r.bottom);
  WriteInt(out, r.right);
}

// The PICT's header up to its rows: a version-2 picture of one indexed
// pixel map with the palette as colour table.
void WritePictHead(UFFileRec* out, const Frame& f, const ConvertPalette& p) {
  // A PICT file starts with 512 bytes that are not part of the picture, so the offsets patched in
  // EndPict start from 512.
  WriteBlank(out, 512);
  WriteInt(out, 0);  // size, patched at the end
  WriteRect(out, f.rect);
  WriteInt(out, 0x0011);
  WriteInt(out, 0x02FF);
  WriteInt(out, 0x0C00);
  WriteLong(out, -1);  // the version, replaced by the picture's size
  for (std::int16_t v : {f.rect.left, f.rect.top, f.rect.right, f.rect.bottom}) WriteLong(out, std::int32_t(v) << 16);
  WriteLong(out, 0);
  WriteInt(out, 0x0001);  // clip region
  WriteInt(out, 10);
  WriteRect(out, f.rect);
  WriteInt(out, 0x0098);
  // The high bit marks a pixel map rather than a bitmap; the rest is the even row size that
  // PictRows packs.
  WriteInt(out, ((f.width + 1) & ~1) | 0x8000);
  WriteRect(out, f.rect);
  WriteInt(out, 0);           // version
  WriteInt(out, 0);           // pack type
  WriteLong(out, 0);          // pack size
  WriteLong(out, 0x00480000);  // 72 dpi
  WriteLong(out, 0x00480000);
  WriteInt(out, 0);  // indexed
  WriteInt(out, 8);  // pixel size
  WriteInt(out, 1);  // components
  WriteInt(out, 8);
  WriteLong(out, 0);
  WriteLong(out, 0);
  WriteLong(out, 0);
  WriteLong(out, 0);  // colour table seed
  WriteInt(out, 0);
  WriteInt(out, 255);
  for (std::int32_t e = 0; e < 256; ++e) {
    WriteInt(out, e);
    // Times 257 widens eight bits to sixteen by repeating the byte: 0x80 becomes 0x8080 and 0xFF
    // becomes 0xFFFF.
    for (std::uint8_t c : p.rgb[e]) WriteInt(out, c * 257);
  }
  WriteRect(out, f.rect);
  WriteRect(out, f.rect);
  WriteInt(out, 64);  // transfer mode
}

void EndPict(UFFileRec* out) {
  if (GetOutFilePos(out) & 1) WriteByte(out, 0);
  WriteInt(out, 0x00FF);
  const std::int64_t size = GetOutFilePos(out) - 512;
  // The size word holds just the low 16 bits: 70000 is stored as 4464. The full size replaces the
  // -1 at offset 528, behind the size word (2), the rectangle (8) and three words (6).
  InsertInt(out, std::int32_t(size & 0xFFFF), 512);
  InsertLong(out, std::int32_t(size), 512 + 2 + 8 + 6);
}

// An output the host finishes by its path ('I2QT' builds the movie in it,
// 'CMPC' compresses the picture in it): a sibling of the frame file that
// takes the frame file's name in one step, only when everything succeeded.
class StagedOutput {
 public:
  StagedOutput() = default;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput() { End(false); }
  bool Begin(UFFileRec* target) {
    target_ = target;
    sibling_ = UFCreateReplacement(target);
    if (!sibling_) return false;
    UFClose(target);  // the host and the writers open it by its path
    return UFGetExactPathFile(sibling_, &file_) && !UEAborted();
  }
  UFFileRec* file() const { return file_; }
  // Clearing both pointers means the destructor's later call finds no sibling to finish, so the
  // first decision stands.
  void End(bool keep) {
    UFReleaseFile(file_);
    file_ = nullptr;
    if (sibling_) UFFinishReplacement(target_, sibling_, keep);
    sibling_ = nullptr;
  }

 private:
  UFFileRec* target_ = nullptr;
  UFFileRec* file_ = nullptr;
  char* sibling_ = nullptr;
};

}  // namespace

// Gives each channel value two neighbouring levels out of 32, shared over the four positions so
// that their average comes close to it. For 100, h is 49: level 12 (98) in three positions and
// level 13 (106) in one, which average 100. 0 and 255 map to themselves everywhere, so black and
// white survive dithering.
void BuildDitherTable(std::uint8_t table[256][4]) {
#pragma omp parallel for
  for (std::int32_t i = 0; i < 256; ++i) {
    const std::int32_t h = (i * 124 + 128) / 255;
    const std::uint8_t lower = std::uint8_t((h / 4) * 255 / 31), upper = std::uint8_t(std::min(31, h / 4 + 1) * 255 / 31);
    const std::int32_t ups = h % 4;
    // Positions taking the upper value, in the order 0, 3, 1.
    table[i][0] = ups >= 1 ? upper : lower;
    table[i][3] = ups >= 2 ? upper : lower;
    table[i][1] = ups >= 3 ? upper : lower;
    table[i][2] = lower;
  }
}

void ConvertTo256Colors(UFFileRec* file) { ConvertFramesTo256Colors(file, false); }

// Reads the frame file twice: once for the histogram, once to write every frame as indexes into
// the chosen palette. Once the file is open, every path runs through the clean-up at the end.
void ConvertFramesTo256Colors(UFFileRec* file, bool dither) {
  if (UEAborted() || !OpenInFile(file)) return;
  Cell* cells = static_cast<Cell*>(AllocateMemoryBlock(sizeof(Cell) * kCells));
  if (!cells) UEMemoryError(kConvertTag, 12, std::int64_t(sizeof(Cell)) * kCells, file);
  Detail* details = UEAborted() ? nullptr : static_cast<Detail*>(AllocateMemoryBlock(sizeof(Detail) * kDetailBlocks));
  if (!UEAborted() && !details) UEMemoryError(kConvertTag, 13, std::int64_t(sizeof(Detail)) * kDetailBlocks, file);
  UFFileRec* out = nullptr;
  bool created = false;  // only a created output is closed or discarded: its record names the frame file
  std::int32_t frames = 0;
  const bool pict = !gJob.header.quickTimeMovie && gJob.header.pictFiles;
  const bool movie = gJob.header.quickTimeMovie;
  // Movies made through the host's compressors, and pictures it compresses.
  const bool hostMovie = movie && gJob.header.compressorGiven;
  const bool hostPict = pict && gJob.header.compressorGiven;
  ConvertMovie direct;
  StagedOutput staged;
  UFFileRec* frameTemp = nullptr;  // the host's one-frame image of each movie frame
  if (!UEAborted()) {
    // The block is raw memory, and detail must be -1 before Count looks at it.
    for (std::int32_t i = 0; i < kCells; ++i) cells[i] = Cell{};
    Converter convert(cells, details, dither);
    FrameReader in(file);
    Frame first;
    // The histogram of every frame.
    if (in.Start(1, 2, &frames)) {
      StatusSetup(PS("Converting"), PS("Frame"), 1, frames, 1, std::uint32_t(frames), 0);
      for (std::int32_t i = 0; i < frames && !UEAborted(); ++i) {
        Frame f;
        if (!in.Next(&f, i ? &first : nullptr)) break;
        if (i == 0) {
          // The first frame sets the size that later frames must match and the background reserved
          // for the whole animation. SetPlaces has to precede the first count.
          first = f;
          convert.SetPlaces(f.background);
        }
        in.Pixels(f, [&](std::uint32_t c, std::int64_t at, std::int64_t n) {
          convert.CountRun(f, c, at, n, first.background);
        });
        StatusCheckpoint(std::uint32_t(i + 1), i + 1);
      }
    }
    ConvertPalette palette;
    if (!UEAborted()) convert.Choose(&palette);
    // The output: every frame again, as indexes, in a file written beside the
    // frame file that takes its name in one step.
    if (!UEAborted() && in.Start(9, 10, &frames)) {
      out = UFCopyFile(file);
      // A picture holds one frame.
      if (pict && frames != 1) UEInternalError(kConvertTag, kConvertPictFrames, frames, file);
      // The host's output goes to the staged sibling. For a picture the sibling is also opened for
      // writing here; a movie's is left to HostCompress.
      if (hostMovie || hostPict) {
        created = !UEAborted() && out && staged.Begin(out);
        if (created && hostPict) created = CreateOutFile(staged.file(), 0, 0);
      } else {
        created = !UEAborted() && out && CreateOutFile(out, 0, 0);
      }
      if (created && movie && !hostMovie) {
        // The codec switch of the job's flags: 'raw ' or 'rle '.
        const bool raw = ((gJob.header.flags >> 19) & 1) != 0;
        direct.Begin(out, palette, first.width, first.height, frames, raw, file);
      } else if (created && !pict && !hostMovie) {
        WriteInt(out, 5);
        WriteLong(out, frames);
      }
      if (created && !UEAborted()) {
        StatusSetup(PS("Converting"), PS("Frame"), 1, frames, 1, std::uint32_t(frames), 0);
        for (std::int32_t i = 0; i < frames && !UEAborted(); ++i) {
          Frame f;
          if (!in.Next(&f, &first)) break;
          std::int64_t lengthAt = 0;
          // Where this frame's bytes go.
          UFFileRec* sink = hostPict ? staged.file() : out;
          if (hostMovie) {
            // Each frame goes to the host as a file of its own, with version 5, one frame and time
            // 0. A break here leaves frameTemp to the clean-up after the loop.
            UFGetNameFile(file, "ConvertQT.temp", &frameTemp);
            if (!frameTemp || !CreateOutFile(frameTemp, 0, 0)) break;
            sink = frameTemp;
            WriteInt(sink, 5);
            WriteLong(sink, 1);
            Frame untimed = f;
            untimed.time = 0;
            WriteIndexedHeader(sink, untimed, palette, first.background, &lengthAt);
          } else if (movie) {
            direct.BeginFrame();
          } else if (pict) {
            WritePictHead(sink, f, palette);
          } else {
            WriteIndexedHeader(sink, f, palette, first.background, &lengthAt);
          }
          // Taken after the header, so the patched length covers just the rows.
          const std::int64_t start = GetOutFilePos(sink);
          PictRows rows(sink, f.width);
          auto put = [&](std::uint8_t index, std::int64_t at, std::int64_t n) {
            if (pict) {
              rows.Put(index, n);
              return;
            }
            // Runs stop at the end of each row.
            while (n > 0) {
              // With width 10, a run of 5 at pixel 8 is cut into 2 and 3; the first piece fills
              // its row and ends it.
              const std::int64_t left = f.width - at % f.width, take = std::min(n, left);
              if (movie && !hostMovie) {
                direct.Put(index, std::uint32_t(take));
                if (take == left) direct.EndRow();
              } else {
                RLEncode8Bit(sink, index, std::uint32_t(take));
                if (take == left) RLEncode8Bit(sink, 0, 0);
              }
              at += take;
              n -= take;
            }
          };
          in.Pixels(f, [&](std::uint32_t c, std::int64_t at, std::int64_t n) {
            if (!dither) {
              put(convert.IndexOf(c), at, n);
            } else {
              // Neighbouring pixels of a run can dither to different colours, so they are looked
              // up one by one. Black, white and the background go in unchanged to reach their
              // reserved entries.
              for (std::int64_t k = 0; k < n; ++k)
                put(convert.IndexOf(c == kBlack || c == kWhite || c == first.background
                                        ? c
                                        : convert.Dithered(c, PatternAt(f, at + k))),
                    at + k, 1);
            }
          });
          if (movie && !hostMovie) {
            direct.EndFrame();
          } else if (pict) {
            EndPict(sink);
          } else {
            InsertLong(sink, static_cast<std::int32_t>(GetOutFilePos(sink) - start), lengthAt);
          }
          if (hostMovie) {
            // The host adds the frame to the movie growing in the sibling.
            if (UEAborted()) {
              DeleteOutFile(frameTemp);
            } else {
              // Closed before the host is given it, and deleted afterwards whether or not the host
              // succeeded.
              CloseOutFile(frameTemp);
              if (!UEAborted()) HostCompress(frameTemp, staged.file());
              UFDelete(frameTemp);
            }
            UFReleaseFile(frameTemp);
            frameTemp = nullptr;
          }
          StatusCheckpoint(std::uint32_t(i + 1), i + 1);
        }
        if (movie && !hostMovie) direct.Finish();
      }
    }
  }
  // Reading ends before any output takes the frame file's name.
  CloseInFile(file);
  if (frameTemp) {
    DeleteOutFile(frameTemp);
    UFReleaseFile(frameTemp);
  }
  if (created && (hostMovie || hostPict)) {
    if (hostPict) {
      if (UEAborted()) {
        DeleteOutFile(staged.file());
      } else {
        CloseOutFile(staged.file());
        // Compressed before it takes the frame file's name: a failure keeps the frame file.
        if (!UEAborted()) HostCompress(staged.file(), nullptr);
      }
    }
    staged.End(!UEAborted());
  } else if (created) {
    if (UEAborted()) {
      DeleteOutFile(out);
    } else {
      CloseOutFile(out);
    }
  }
  // Stamped last, when the frame file's name already belongs to the finished output.
  if (created && !UEAborted()) StampCameraImage(out, std::uint32_t(frames), 4, 0);  // "256 Colors"
  UFReleaseFile(out);
  ReleaseMemoryBlock(details);
  ReleaseMemoryBlock(cells);
}
