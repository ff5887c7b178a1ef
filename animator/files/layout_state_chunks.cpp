/*
 * Writes the layout window's state and reads it back over a copy of the present one. The writer
 * puts out the sub-view values and the column block, then, if there are rows, the version, the
 * time bar's model and the row table. The reader hands each chunk to its helper, all working on
 * the copy, and assigns that to the caller's record after the walk, so a format error leaves the
 * record unchanged. Reading alters existing rows but adds none, and the file version selects
 * between older and newer layouts.
 */
#include "animator/files/layout_state_chunks.h"

#include "animator/files/chunk_body.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// In the index order of subViews; writer and reader both pair them by position.
constexpr FourCC kSubViewIds[4] = {MakeFourCC("dtvw"), MakeFourCC("kyvw"), MakeFourCC("vwvw"), MakeFourCC("tlvw")};
// 4 + 88 = 92 bytes, the same as the 23 words of the old block, so the size cannot tell the two
// apart and the reader goes by version.
constexpr std::uint32_t kColumnChunkSize = 4 + kLayoutColumnBytes;
// The last four bytes of the block are never taken back.
constexpr std::uint32_t kColumnBytesRestored = 84;
constexpr std::int16_t kFirstCurrentColumnBlock = 281;
constexpr std::int16_t kFirstDoubleReals = 210;
// Two bytes of id, one of flag and eight of rectangle.
constexpr std::uint32_t kPanelChunkSize = 11;
constexpr std::int16_t kTimeBarRow = 3;

void WriteReals(Strm_Stream& s, FourCC id, double x, double y) {
  ChunkWriteHeader(s, id, 16);
  Atlas::Strm_WriteDouble(s, x);
  Atlas::Strm_WriteDouble(s, y);
}

// Null only for an empty table: an id that no row has yields the first row, as LayoutRows_IndexOf
// falls back to 1.
LayoutStateRow* RowOf(LayoutStateRecord& state, std::int16_t id) {
  const std::size_t index = LayoutRows_IndexOf(state, id);
  return index ? &state.rows[index - 1] : nullptr;
}

// Older files kept the channel row switches there: the present block stays
// and the words go to the window.  A block too short to hold them all is
// not taken for switches (a word missing would hide its rows).
void ReadColumnBlock(Strm_Stream& b, LayoutStateRecord& state, std::uint32_t size, std::int16_t version) {
  // Version 280 still takes this branch, 281 the one below.
  if (version < kFirstCurrentColumnBlock) {
    if (size < 4 * kLayoutOldRowWords) return;
    std::array<std::uint32_t, kLayoutOldRowWords> words{};
    for (std::uint32_t& w : words) w = Atlas::Strm_Read32(b);
    state.oldRowSwitches = words;
    return;
  }
  // The value and the restored bytes need 4 + 84 = 88 bytes, though the writer puts out 92.
  // Checking first means a short block throws before anything is changed.
  if (size < 4 + kColumnBytesRestored) throw Atlas::Strm_FormatErrorX();
  state.columnValue = std::int32_t(Atlas::Strm_Read32(b));
  b.Read(state.columnBytes.data(), kColumnBytesRestored);
}

void ReadPanels(Strm_Stream& s, LayoutStateRecord& state, std::uint32_t size) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id != MakeFourCC("pnld")) return;
    // Checked before the reads, so all three stay inside the chunk; a longer chunk is accepted.
    if (c.size < kPanelChunkSize) throw Atlas::Strm_FormatErrorX();
    const std::int16_t id = std::int16_t(Atlas::Strm_Read16(b));
    const bool flag = ChunkReadFlag(b, 1);
    const FWRect rect = ChunkReadRect(b);
    LayoutStateRow* row = RowOf(state, id);
    if (!row) return;
    // The top stays as the window lays its rows out.
    row->flag = flag;
    row->rect.left = rect.left, row->rect.bottom = rect.bottom, row->rect.right = rect.right;
  });
}

}  // namespace

std::size_t LayoutRows_IndexOf(const LayoutStateRecord& state, std::int16_t id) {
  for (std::size_t i = 0; i < state.rows.size(); ++i)
    if (state.rows[i].id == id) return i + 1;
  // With rows 1, 2 and 3 an id of 9 gives 1, so a non-zero answer does not prove that the id
  // exists.
  return state.rows.empty() ? 0 : 1;
}

void WriteLayoutPanelModel(Strm_Stream& s, const LayoutPanelModel& m) {
  if (m.real) {
    WriteReals(s, MakeFourCC("rwin"), m.a, m.b);
    WriteReals(s, MakeFourCC("rwor"), m.origin, m.extent);
    return;
  }
  ChunkWriteHeader(s, MakeFourCC("iwin"), 8);
  Atlas::Strm_Write32(s, std::uint32_t(m.intA));
  Atlas::Strm_Write32(s, std::uint32_t(m.intB));
  ChunkWriteHeader(s, MakeFourCC("iwor"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(m.intWorld));
}

void WriteLayoutState(Strm_Stream& s, const LayoutStateRecord& state) {
  FormScope form(s, MakeFourCC("pjww"));
  for (int i = 0; i < 4; ++i) {
    ChunkWriteHeader(s, kSubViewIds[i], 2);
    Atlas::Strm_Write16(s, std::uint16_t(state.subViews[std::size_t(i)]));
  }
  ChunkWriteHeader(s, MakeFourCC("csvw"), kColumnChunkSize);
  Atlas::Strm_Write32(s, std::uint32_t(state.columnValue));
  s.Write(state.columnBytes.data(), kLayoutColumnBytes);
  // Without rows 'lver' is left out too, and such a state reads back as version 0.
  if (!state.rows.empty()) {
    ChunkWriteHeader(s, MakeFourCC("lver"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(state.version));
    {
      // The inner braces end this form before 'pnls' opens, making the two siblings instead of
      // nesting one in the other.
      FormScope model(s, MakeFourCC("pnl3"));
      // There is at least one row here, so the index is 1 or more and the subtraction below cannot
      // wrap. Without a row 3 the first row's model is written.
      const std::size_t index = LayoutRows_IndexOf(state, kTimeBarRow);
      WriteLayoutPanelModel(s, state.rows[index - 1].model);
      model.Complete();
    }
    FormScope panels(s, MakeFourCC("pnls"));
    for (const LayoutStateRow& row : state.rows) {
      ChunkWriteHeader(s, MakeFourCC("pnld"), kPanelChunkSize);
      Atlas::Strm_Write16(s, std::uint16_t(row.id));
      Atlas::Strm_Write8(s, row.flag ? 1 : 0);
      ChunkWriteRect(s, row.rect);
    }
    panels.Complete();
  }
  form.Complete();
}

void ReadLayoutPanelModel(Strm_Stream& s, LayoutStateRecord& state, std::uint32_t size, std::int16_t version) {
  // Before version 210 a real took ten bytes, so a pair needs 20; from 210 on two doubles need 16.
  const bool oldReals = version < kFirstDoubleReals;
  const std::uint32_t pair = oldReals ? 20 : 16;
  double a = 0, b = 0, origin = 0, extent = 0;
  // The flags record which pair came: with 'rwin' alone the row keeps its origin and extent.
  bool window = false, world = false;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& body) {
    // An integer model is not taken back: the row keeps its own.
    if (c.id != MakeFourCC("rwin") && c.id != MakeFourCC("rwor")) return;
    if (c.size < pair) throw Atlas::Strm_FormatErrorX();
    const double x = ChunkReadReal(body, oldReals), y = ChunkReadReal(body, oldReals);
    if (c.id == MakeFourCC("rwin")) a = x, b = y, window = true;
    else origin = x, extent = y, world = true;
  });
  LayoutStateRow* row = RowOf(state, kTimeBarRow);
  // A row whose present model is integer stays as it is, even when the file holds reals.
  if (!row || !row->model.real) return;
  if (window) row->model.a = a, row->model.b = b;
  if (world) row->model.origin = origin, row->model.extent = extent;
}

void ReadLayoutState(Strm_Stream& s, LayoutStateRecord& state, std::uint32_t size, std::int16_t version) {
  LayoutStateRecord read = state;
  // Reset because the copy would otherwise carry over the window's present version.
  read.version = 0;  // a state without 'lver'
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("pnl3"))) return ReadLayoutPanelModel(b, read, c.size, version);
    if (c.IsForm(MakeFourCC("pnls"))) return ReadPanels(b, read, c.size);
    if (c.IsForm()) return;
    for (int i = 0; i < 4; ++i)
      if (c.id == kSubViewIds[i]) {
        read.subViews[std::size_t(i)] = std::int16_t(Atlas::Strm_Read16(b));
        return;
      }
    if (c.id == MakeFourCC("lver")) read.version = std::int32_t(Atlas::Strm_Read32(b));
    else if (c.id == MakeFourCC("csvw")) ReadColumnBlock(b, read, c.size, version);
  });
  state = std::move(read);
}
