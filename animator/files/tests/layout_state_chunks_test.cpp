// The layout window's state in its window record: what a 'pjww' body
// changes, what it leaves, and bodies the bytes cannot hold.
#include "animator/files/layout_state_chunks.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;

namespace {

// Six rows as the layout window has them; row 3 scrolls by time.
LayoutStateRecord WindowState() {
  // The state the tests start from. Reads change an existing record instead of building one, so a
  // test compares against these values to see what was left alone. Each column byte holds its own
  // index, which shows a shifted copy at once.
  LayoutStateRecord s;
  s.subViews = {18, 18, 3, 1};
  s.columnValue = 62;
  for (std::size_t i = 0; i < s.columnBytes.size(); ++i) s.columnBytes[i] = std::uint8_t(i);
  s.version = 201;
  for (std::int16_t id = 1; id <= 6; ++id) {
    LayoutStateRow row;
    row.id = id;
    row.flag = id <= 3;
    // Row n sits at rows[n - 1] and spans 100 units: row 3 is rows[2], from 200 to 300, with its
    // flag on.
    row.rect = FWRect(100 * (id - 1), 20, 100 * id, 300);
    row.model.real = id == 3;
    row.model.a = 0.5, row.model.b = 100, row.model.origin = 0, row.model.extent = 10;
    row.model.intA = id, row.model.intB = 2 * id, row.model.intWorld = 3 * id;
    s.rows.push_back(row);
  }
  return s;
}

// A body whose chunks the caller writes.
void Read(LayoutStateRecord& state, std::int16_t version, const std::function<void(Atlas::Strm_Stream&)>& body) {
  // The body is written to one stream and read through a second one over the same bytes, which
  // starts at position 0 and so needs no rewinding.
  Strm_MemoryStream m;
  body(m);
  Strm_MemoryStream in(const_cast<std::uint8_t*>(m.Data()), m.Size());
  ReadLayoutState(in, state, m.Size(), version);
}

// The body of a written FORM 'pjww'.
Strm_MemoryStream* Written(const LayoutStateRecord& state, Strm_MemoryStream& out) {
  // The stream receives the whole FORM, header included, which is why ReadForm steps over 12
  // bytes. The returned pointer is the caller's own stream.
  WriteLayoutState(out, state);
  return &out;
}

void ReadForm(Strm_MemoryStream& form, LayoutStateRecord& state, std::int16_t version) {
  // Past 'FORM', its size and 'pjww'.
  Strm_MemoryStream in(const_cast<std::uint8_t*>(form.Data()) + 12, form.Size() - 12);
  // The size drops by the same 12 bytes; otherwise the reader would be told of more data than the
  // stream holds.
  ReadLayoutState(in, state, form.Size() - 12, version);
}

TEST(LayoutStateChunks, AWrittenStateReadsBackButTheLastFourColumnBytes) {
  LayoutStateRecord saved = WindowState();
  saved.subViews = {20, 22, 4, 7};
  saved.columnValue = 80;
  saved.rows[2].model.a = 2.5, saved.rows[2].model.b = 40, saved.rows[2].model.origin = 1, saved.rows[2].model.extent = 6;
  saved.rows[4].flag = true, saved.rows[4].rect = FWRect(410, 20, 470, 290);
  Strm_MemoryStream form;
  Written(saved, form);
  LayoutStateRecord read = WindowState();
  // The saved column bytes run from 0 to 87, so 0xEE cannot be mistaken for one of them: a byte
  // that still holds it was not read.
  read.columnBytes.fill(0xEE);
  ReadForm(form, read, 4500);
  EXPECT_EQ(read.subViews, saved.subViews);
  EXPECT_EQ(read.columnValue, 80);
  for (std::size_t i = 0; i < 84; ++i) EXPECT_EQ(read.columnBytes[i], saved.columnBytes[i]) << i;
  for (std::size_t i = 84; i < 88; ++i) EXPECT_EQ(read.columnBytes[i], 0xEE) << i;
  EXPECT_EQ(read.version, 201);
  EXPECT_EQ(read.rows[2].model.a, 2.5);
  EXPECT_EQ(read.rows[2].model.extent, 6);
  EXPECT_TRUE(read.rows[4].flag);
  EXPECT_EQ(read.rows[4].rect.left, 410);
  EXPECT_EQ(read.rows[4].rect.right, 470);
  EXPECT_EQ(read.rows[4].rect.bottom, 290);
  // The read state writes the same bytes again.
  Strm_MemoryStream again;
  // The last four bytes still hold 0xEE after the read. The saved ones are put back first, so the
  // comparison turns on what the read is meant to restore.
  read.columnBytes = saved.columnBytes;
  Written(read, again);
  EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<std::uint8_t>(form.Data(), form.Data() + form.Size()));
}

TEST(LayoutStateChunks, AStateWithoutAVersionReadsVersionZero) {
  LayoutStateRecord state = WindowState();
  Read(state, 4500, [](Atlas::Strm_Stream& s) {
    ChunkWriteHeader(s, MakeFourCC("dtvw"), 2);
    Atlas::Strm_Write16(s, 30);
  });
  // The state began with version 201, so the zero is set by the read and not left over.
  EXPECT_EQ(state.version, 0);
  EXPECT_EQ(state.subViews[0], 30);
}

TEST(LayoutStateChunks, APanelOfAMissingRowChangesRowOneAndItsTopStays) {
  LayoutStateRecord state = WindowState();
  Read(state, 4500, [](Atlas::Strm_Stream& s) {
    FormScope panels(s, MakeFourCC("pnls"));
    // The 11 bytes are the row id (2), the flag (1) and the rectangle (8). No row has id 42, so
    // the panel falls to row one, whose flag goes from on to off.
    ChunkWriteHeader(s, MakeFourCC("pnld"), 11);
    Atlas::Strm_Write16(s, 42);
    Atlas::Strm_Write8(s, 0);
    ChunkWriteRect(s, FWRect(5, 99, 55, 250));  // left, top, right, bottom
    panels.Complete();
  });
  EXPECT_FALSE(state.rows[0].flag);
  EXPECT_EQ(state.rows[0].rect.left, 5);
  EXPECT_EQ(state.rows[0].rect.right, 55);
  EXPECT_EQ(state.rows[0].rect.bottom, 250);
  // The panel says 99, yet the top keeps the 20 it had; only the other three edges are taken.
  EXPECT_EQ(state.rows[0].rect.top, 20);
  EXPECT_EQ(state.rows[1].rect.left, 100);
}

TEST(LayoutStateChunks, AnIntegerModelLeavesRowThreeAsItWas) {
  LayoutStateRecord state = WindowState();
  Read(state, 4500, [](Atlas::Strm_Stream& s) {
    FormScope model(s, MakeFourCC("pnl3"));
    // The model is marked as not real while row three's is real. None of it may be taken: intA
    // stays 3 and does not become 7.
    WriteLayoutPanelModel(s, LayoutPanelModel{false, 0, 0, 0, 0, 7, 8, 9});
    model.Complete();
  });
  const LayoutPanelModel& m = state.rows[2].model;
  EXPECT_TRUE(m.real);
  EXPECT_EQ(m.a, 0.5);
  EXPECT_EQ(m.b, 100);
  EXPECT_EQ(m.origin, 0);
  EXPECT_EQ(m.extent, 10);
  EXPECT_EQ(m.intA, 3);
}

TEST(LayoutStateChunks, ColumnBlocksByVersionAndBodiesTheBytesCannotHold) {
  {
    SCOPED_TRACE("an older block is not taken");
    LayoutStateRecord state = WindowState();
    Read(state, 280, [](Atlas::Strm_Stream& s) {
      ChunkWriteHeader(s, MakeFourCC("csvw"), 92);
      // The block has its full 92 bytes (23 words of 4), so version 280 is the only reason to pass
      // it over. With all bits set, any byte taken by mistake would show.
      for (int i = 0; i < 23; ++i) Atlas::Strm_Write32(s, 0xFFFFFFFFu);
    });
    EXPECT_EQ(state.columnValue, 62);
    EXPECT_EQ(state.columnBytes[5], 5);
  }
  const struct {
    const char* name;
    bool panel;  // inside 'pnls', else at the top
    // The full sizes used above are 92 for the column block and 11 for a panel; 40 and 6 fall
    // short of them.
    std::uint32_t size;
  } damaged[] = {{"a column block cut short", false, 40}, {"a panel cut short", true, 6}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    LayoutStateRecord state = WindowState();
    EXPECT_THROW(Read(state, 4500,
                      [&](Atlas::Strm_Stream& s) {
                        // An intact chunk comes first. Had the reader applied chunks as it met
                        // them, subViews[3] would be 99 after the error; it must still be 1, so
                        // the body has to be read whole before the state changes.
                        ChunkWriteHeader(s, MakeFourCC("tlvw"), 2);
                        Atlas::Strm_Write16(s, 99);
                        auto bytes = [&](Atlas::FourCC id) {
                          // The header states just the bytes written, so the fault lies in the
                          // chunk's own size and the stream does not run out.
                          ChunkWriteHeader(s, id, d.size);
                          for (std::uint32_t i = 0; i < d.size; ++i) Atlas::Strm_Write8(s, 1);
                        };
                        if (!d.panel) return bytes(MakeFourCC("csvw"));
                        FormScope panels(s, MakeFourCC("pnls"));
                        bytes(MakeFourCC("pnld"));
                        panels.Complete();
                      }),
                 Atlas::Strm_FormatErrorX);
    // Nothing of the body is taken, not even what came before the fault.
    EXPECT_EQ(state.subViews[3], 1);
  }
}

}  // namespace
