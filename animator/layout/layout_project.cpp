/*
 * Saves the layout grid with a project as a "prol" form and brings it back when the project is
 * opened. Reading goes in stages: the panes are parsed into plain records, their counts and ids
 * are checked, and a new model is built that replaces the view's model only once it is complete.
 * Damage found on the way is thrown as BadGrid, which leaves the old model in place and the view's
 * flag at 0. That flag then decides, after the project is read, whether the read grid is upgraded
 * or the rows are rebuilt from the scene. A merge ignores the form and only adds rows for elements
 * that have none.
 */
#include "animator/layout/layout_project.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_resize.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "base/byte_order.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// The reader accepts this version and no other.
constexpr std::int32_t kFormVersion = 7;
// The fixed part of a row in the file: four 32-bit words, a rectangle of 8 bytes, two 16-bit words
// and a last 32-bit word, 32 bytes in all. A cell is five 32-bit words and a rectangle, 28 bytes,
// so a row of two cells takes 88. PutRows and ReadRows must agree with both sizes, since the count
// checks rest on them.
constexpr std::uint32_t kRowBytes = 32;
constexpr std::uint32_t kCellBytes = 28;

// A damaged grid: the read one is dropped and the rows are rebuilt.
struct BadGrid : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Cell types whose state goes into the file as it is. Others are written as 0, apart from sheet
// values, whose state is a bit set and gets a number of its own.
bool KeepsState(std::int32_t type) {
  return type == 2 || type == 5 || type == 6 || type == 9 || type == 12 || type == 1000;
}

// Cell types a file may contain. Another type costs a pane row its place in the grid, and in a
// header row it rejects the whole grid.
bool KnownType(std::int32_t type) {
  switch (type) {
    case 0: case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
    case 15: case 1000:
      return true;
    default:
      return false;
  }
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // The place is kept as an offset because resize may move the bytes.
  const std::size_t at = out.size();
  out.resize(at + 4);
  Atlas::StoreBE32(out.data() + at, v);
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  const std::size_t at = out.size();
  out.resize(at + 2);
  Atlas::StoreBE16(out.data() + at, v);
}
void PutRect(std::vector<std::uint8_t>& out, const FWRect& r) {
  // Reader::Rect takes the four sides in this same order.
  for (std::int16_t v : {r.top, r.left, r.bottom, r.right}) Put16(out, std::uint16_t(v));
}

void Chunk(Strm_Stream& s, const char (&id)[5], const std::vector<std::uint8_t>& body) {
  ChunkWriteHeader(s, MakeFourCC(id), std::uint32_t(body.size()));
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

// Bit sets are written numbered in the order their cells come (header
// first), so the same grid always gives the same bytes.
using SetNumbers = std::vector<std::int32_t>;  // pool handles by number - 1

// Numbers start at 1, which leaves 0 to mean no set: if the first handle met is 57, it is written
// as 1 and stands at index 0.
std::int32_t NumberOfSet(SetNumbers& numbers, std::int32_t handle) {
  numbers.push_back(handle);
  return std::int32_t(numbers.size());
}

void PutRows(std::vector<std::uint8_t>& out, const LayoutRowVector& rows, SetNumbers& numbers) {
  for (const auto& row : rows) {
    Put32(out, std::uint32_t(row->CellCount()));
    Put32(out, std::uint32_t(row->spare));
    Put32(out, row->flags);
    Put32(out, std::uint32_t(row->depth));
    PutRect(out, row->rect);
    Put16(out, std::uint16_t(row->words[0]));
    Put16(out, std::uint16_t(row->words[1]));
    Put32(out, std::uint32_t(row->value));
    for (const LayoutCell& cell : row->cells) {
      Put32(out, std::uint32_t(cell.code));
      // A pointer means nothing in a file, so an object is written as its index among the elements
      // of its kind, with the kind beside it; 0 stands for no object. Resolve turns the pair back
      // into an element.
      Put32(out, std::uint32_t(cell.object ? Element_IndexInKind(cell.object) : 0));
      Put32(out, std::uint32_t(cell.objectKind));
      Put32(out, std::uint32_t(cell.value));
      std::int32_t state = KeepsState(cell.Type()) ? cell.state : 0;
      // The pool handle is replaced by the number under which PutPool writes the set, so the rows
      // must be put before the pool.
      if (cell.Type() == kCellSheetValues) state = cell.state > 0 ? NumberOfSet(numbers, cell.state) : 0;
      Put32(out, std::uint32_t(state));
      PutRect(out, cell.rect);
    }
  }
}

// Writes the sets in the order PutRows numbered them. In a pool record, word 0 is the column
// count, word 1 the creation word, and the bits follow from word 2. The largest count goes first,
// and the reader refuses a set that exceeds it.
void PutPool(std::vector<std::uint8_t>& out, FrameMarkPool* pool, const SetNumbers& numbers) {
  std::int32_t largest = 0;
  for (std::int32_t h : numbers)
    if (auto* rec = static_cast<std::int32_t*>(Atlas::RecordPool_Record(pool, h))) largest = std::max(largest, rec[0]);
  Put32(out, std::uint32_t(numbers.size()));
  Put32(out, std::uint32_t(largest));
  for (std::size_t n = 0; n < numbers.size(); ++n) {
    auto* rec = static_cast<std::int32_t*>(Atlas::RecordPool_Record(pool, numbers[n]));
    // A handle without a record is written as a set of no columns, so the numbers after it still
    // match their cells. Its word count is 0, so nothing is read past these two entries.
    static const std::int32_t kEmpty[2] = {0, 1};
    if (!rec) rec = const_cast<std::int32_t*>(kEmpty);
    // Rounded up to whole words: 70 columns take (70 + 31) / 32 = 3.
    const std::int32_t words = (rec[0] + 31) / 32;
    Put32(out, std::uint32_t(n + 1));
    Put32(out, std::uint32_t(rec[0]));
    Put32(out, std::uint32_t(rec[1]));
    for (std::int32_t w = 0; w < words; ++w) Put32(out, std::uint32_t(rec[2 + w]));
  }
}

// A bounded reader over one chunk's bytes.
class Reader {
 public:
  explicit Reader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // The position moves only after Need has passed, so it never exceeds the size and the difference
  // cannot wrap.
  std::uint32_t Left() const { return std::uint32_t(bytes_.size() - at_); }
  std::uint32_t U32() {
    Need(4);
    const std::uint32_t v = Atlas::LoadBE32(bytes_.data() + at_);
    at_ += 4;
    return v;
  }
  std::int16_t S16() {
    Need(2);
    const auto v = std::int16_t(Atlas::LoadBE16(bytes_.data() + at_));
    at_ += 2;
    return v;
  }
  FWRect Rect() {
    FWRect r;
    // The comma operator fixes the order of the four reads, which must be that of PutRect.
    r.top = S16(), r.left = S16(), r.bottom = S16(), r.right = S16();
    return r;
  }
  // Throwing BadGrid here is what turns a truncated chunk into a rebuild of the rows and not a
  // failed open.
  void Need(std::uint32_t n) const {
    if (Left() < n) throw BadGrid("cut short");
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::vector<std::uint8_t> BodyBytes(Strm_Stream& body, std::uint32_t size) {
  // The chunk walker has checked that the body lies inside its container.
  std::vector<std::uint8_t> bytes(size);
  if (size) body.Read(bytes.data(), size);
  return bytes;
}

// A row read back, with its objects still numbers.
struct ReadCell {
  LayoutCell cell;
  std::int32_t number = 0;
};
struct ReadRow {
  LayoutRowPtr row;
  // Element numbers by cell, in step with row->cells. They stay apart until BuildModel resolves
  // them, because a cell itself has room only for the pointer.
  std::vector<std::int32_t> numbers;
};

std::vector<ReadRow> ReadRows(Reader& r, std::uint32_t count) {
  // Every row takes at least its own block: a count beyond the chunk is damage.
  if (std::uint64_t(count) * kRowBytes > r.Left()) throw BadGrid("row count beyond the chunk");
  std::vector<ReadRow> rows;
  // The count has been checked against the chunk, so the memory reserved stays in proportion to
  // the file.
  rows.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t cells = r.U32();
    // The product is taken in 64 bits: 0x40000000 cells of 28 bytes would come to 0 in 32 bits and
    // pass the check. It must come before the resize below.
    if (std::uint64_t(cells) * kCellBytes > r.Left()) throw BadGrid("cell count beyond the chunk");
    ReadRow read;
    read.row = std::make_unique<LayoutRow>();
    LayoutRow& row = *read.row;
    row.spare = std::int32_t(r.U32());
    row.flags = r.U32();
    row.depth = std::int32_t(r.U32());
    row.rect = r.Rect();
    row.words[0] = r.S16();
    row.words[1] = r.S16();
    row.value = std::int32_t(r.U32());
    row.cells.resize(cells);
    read.numbers.resize(cells);
    for (std::uint32_t c = 0; c < cells; ++c) {
      LayoutCell& cell = row.cells[c];
      cell.code = std::int32_t(r.U32());
      read.numbers[c] = std::int32_t(r.U32());
      cell.objectKind = std::int32_t(r.U32());
      cell.value = std::int32_t(r.U32());
      cell.state = std::int32_t(r.U32());
      cell.rect = r.Rect();
    }
    rows.push_back(std::move(read));
  }
  return rows;
}

struct ReadPane {
  // Stays at -1 until the pane's "hder" chunk is read, which is how rows that come too early are
  // noticed.
  std::int32_t rowCount = -1;
  std::int32_t sheetColumnWidth = 62, id = 0, shown = 1;
  LayoutSelection selection;
  std::vector<ReadRow> rows, header;
  // File handle -> (count, creation word, bits).
  std::map<std::int32_t, std::vector<std::uint32_t>> sets;
};

// The widest a bit set may usefully be in the open project. The 1 in the list keeps the result
// positive, so the cast to unsigned is sound.
std::uint32_t MaxColumns() {
  return std::uint32_t(std::max({Time_FrameCount(), Element_MaxSampleCountAll(), Element_CountKeyed(), 1}));
}

// Counts the cells that can own a bit set. The rows and header must already be read, so a "pool"
// form that comes before them with any sets in it is refused.
std::uint32_t SheetCells(const ReadPane& pane) {
  std::uint32_t cells = 0;
  for (const auto* rows : {&pane.rows, &pane.header})
    for (const ReadRow& read : *rows)
      for (const LayoutCell& cell : read.row->cells) cells += cell.Type() == kCellSheetValues;
  return cells;
}

ReadPane ReadPaneForm(Strm_Stream& s, std::uint32_t size) {
  ReadPane pane;
  bool sawHeader = false;
  WalkChunks(s, size, [&](const ProjectChunk& chunk, Strm_Stream& body) {
    if (chunk.IsForm(MakeFourCC("pool"))) {
      WalkChunks(body, chunk.size, [&](const ProjectChunk& bits, Strm_Stream& b) {
        if (bits.id != MakeFourCC("bits")) return;
        Reader r(BodyBytes(b, bits.size));
        const std::uint32_t records = r.U32();
        const std::uint32_t largest = r.U32();
        if (records > SheetCells(pane)) throw BadGrid("more bit sets than sheet cells");
        // A record takes at least 12 bytes: handle, column count and creation word.
        if (std::uint64_t(records) * 12 > r.Left()) throw BadGrid("pool count beyond the chunk");
        for (std::uint32_t i = 0; i < records; ++i) {
          const auto handle = std::int32_t(r.U32());
          const std::uint32_t count = r.U32();
          if (count > largest || handle <= 0 || pane.sets.count(handle)) throw BadGrid("bad bit set");
          // Adding 31 before the division could wrap for a count near the 32-bit limit, so the
          // remainder is tested on its own: 70 gives 2 + 1 = 3.
          const std::uint32_t words = count / 32 + (count % 32 != 0);
          r.Need(4 + 4 * words);
          // A set has a column per frame or key; columns beyond those are
          // dropped, or one wide set would make every set of the pool as wide.
          const std::uint32_t kept = std::min(count, MaxColumns());
          const std::uint32_t keptWords = kept / 32 + (kept % 32 != 0);
          std::vector<std::uint32_t> set{kept, r.U32()};
          // Words past the kept ones are still read, or the next record would start in the middle
          // of this one.
          for (std::uint32_t w = 0; w < words; ++w) {
            const std::uint32_t bits = r.U32();
            if (w < keptWords) set.push_back(bits);
          }
          // Clears the bits beyond the last kept column: with 70 kept, 70 % 32 = 6 and the mask is
          // 0x3F. A remainder also means that at least one word of bits was kept, so the last
          // entry is never the creation word.
          if (kept % 32) set.back() &= (1u << (kept % 32)) - 1;
          pane.sets[handle] = std::move(set);
        }
      });
      return;
    }
    if (chunk.IsForm()) return;
    Reader r(BodyBytes(body, chunk.size));
    if (chunk.id == MakeFourCC("hder")) {
      // These 13 words come in the order in which Layout_WriteGridForm puts them.
      pane.rowCount = std::int32_t(r.U32());
      pane.sheetColumnWidth = std::int32_t(r.U32());
      pane.id = std::int32_t(r.U32());
      pane.shown = std::int32_t(r.U32());
      LayoutSelection& sel = pane.selection;
      for (std::int32_t* f : {&sel.anchorRow, &sel.anchorCell, &sel.anchorColumn, &sel.endRow, &sel.endCell,
                              &sel.endColumn, &sel.currentRow, &sel.currentCell, &sel.currentColumn})
        *f = std::int32_t(r.U32());
      sawHeader = true;
    } else if (chunk.id == MakeFourCC("line")) {
      if (!sawHeader || pane.rowCount < 0) throw BadGrid("rows before the pane header");
      pane.rows = ReadRows(r, std::uint32_t(pane.rowCount));
    } else if (chunk.id == MakeFourCC("head")) {
      // The "head" chunk carries no count: it is either too short for a row or taken as one row.
      pane.header = ReadRows(r, r.Left() >= kRowBytes ? 1 : 0);
    }
  });
  // A pane of 0 rows passes without a "line" chunk; any other count needs its rows.
  if (!sawHeader || std::int32_t(pane.rows.size()) != pane.rowCount) throw BadGrid("pane incomplete");
  return pane;
}

// Resolves a cell's object; false when it names an element that is missing.
bool Resolve(LayoutCell& cell, std::int32_t number) {
  // Number 0 is a valid cell without an object and does not cost the row its place. Other numbers
  // are looked up in the scene, so the elements must be there before the grid is read.
  if (number == 0) {
    cell.object = nullptr;
    return true;
  }
  if (number < 0) return false;
  cell.object = Element_NthOfKind(cell.objectKind, number);
  return cell.object != nullptr;
}

// Heights come from the file: a row is at most one grid row high and a cell
// at most the three rows of a sound group, since drawing makes off-screen
// images as high as a sound cell.
void BoundHeights(LayoutRow& row, std::int32_t rowHeight) {
  // Only the bottom edges move, and a bottom above its top is brought down to the top. With a row
  // height of 20 and a top of 0, a cell whose bottom is 500 ends at 60 and a row at 20.
  row.rect.bottom = std::int16_t(std::clamp<std::int32_t>(row.rect.bottom, row.rect.top, row.rect.top + rowHeight));
  for (LayoutCell& cell : row.cells)
    cell.rect.bottom =
        std::int16_t(std::clamp<std::int32_t>(cell.rect.bottom, cell.rect.top, cell.rect.top + 3 * rowHeight));
}

// Builds the model from the read panes; rows that cannot be resolved are
// dropped from every pane.
LayoutModel* BuildModel(std::vector<ReadPane>& panes, std::int32_t topRow, std::int32_t rowHeight) {
  const std::int32_t rowCount = panes.front().rowCount;
  // One list serves all panes, because row i is the same grid row in each of them. One bad cell in
  // any pane drops the row everywhere and keeps the panes equally long.
  std::vector<bool> keep(std::size_t(rowCount), true);
  for (ReadPane& pane : panes)
    for (std::int32_t i = 0; i < rowCount; ++i) {
      ReadRow& read = pane.rows[std::size_t(i)];
      for (std::size_t c = 0; c < read.row->cells.size(); ++c) {
        LayoutCell& cell = read.row->cells[c];
        if (!KnownType(cell.Type()) || !Resolve(cell, read.numbers[c])) keep[std::size_t(i)] = false;
      }
    }
  // A header row cannot be left out as a grid row can, so a bad cell here rejects the grid. This
  // happens before the model is made and leaves nothing to free.
  for (ReadPane& pane : panes)
    for (ReadRow& read : pane.header)
      for (std::size_t c = 0; c < read.row->cells.size(); ++c)
        if (!KnownType(read.row->cells[c].Type()) || !Resolve(read.row->cells[c], read.numbers[c]))
          throw BadGrid("bad header row");
  LayoutModel* model = LayoutModel_New();
  if (!model) throw std::bad_alloc();
  // The model is a plain pointer, so a throw from here on must free it before passing on.
  try {
    LayoutGrid& grid = model->grid;
    // The heights the cell-size dialog gives the grid come back as they went.
    grid.rowHeight = rowHeight > 0 && rowHeight <= kLayoutMaxCellSize ? rowHeight : grid.rowHeight;
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
      ReadPane& read = panes[std::size_t(slot - 1)];
      LayoutPane& pane = grid.panes[slot];
      // The pane record of its id goes into this slot.
      const std::int32_t from = LayoutGrid_PaneIndexOf(&grid, read.id);
      // The ids are known to be distinct, so the wanted pane is in this slot or a later one and
      // the slots already filled are not disturbed. The reference above names the slot, so it sees
      // the pane that comes in.
      if (from != slot) LayoutGrid_SwapPanes(&grid, slot, from);
      if (read.sheetColumnWidth > 0 && read.sheetColumnWidth <= kLayoutMaxCellSize)
        pane.sheetColumnWidth = read.sheetColumnWidth;
      pane.shown = read.shown ? 1 : 0;
      // File handles already given out in this pane, with the pool handles they became.
      std::map<std::int32_t, std::int32_t> handles;
      auto attach = [&](LayoutCell& cell) {
        if (cell.Type() != kCellSheetValues) return;
        auto set = read.sets.find(cell.state);
        if (set == read.sets.end()) throw BadGrid("cell names no bit set");
        // Each cell owns its set. Two cells with one record would both change it and both release
        // it.
        if (handles.count(cell.state)) throw BadGrid("bit set shared");
        const std::int32_t handle = FrameMarks_Alloc(pane.frameMarks, std::int32_t(set->second[0]));
        auto* rec = static_cast<std::uint32_t*>(Atlas::RecordPool_Record(pane.frameMarks, handle));
        // The copy starts at the creation word and goes on through the bits; the column count in
        // word 0 is the one passed to FrameMarks_Alloc.
        std::copy(set->second.begin() + 1, set->second.end(), rec + 1);
        // The file's handle must be noted before the next line overwrites it with the new one.
        handles[cell.state] = handle;
        cell.state = handle;
      };
      // Without a header in the file, the one that LayoutModel_New made stays. Otherwise its frame
      // marks are released before the row goes, since the row holds their handles.
      if (!read.header.empty()) {
        for (auto& row : pane.header) LayoutRow_ReleaseFrameMarks(pane.frameMarks, row.get());
        pane.header.clear();
        for (LayoutCell& cell : read.header.front().row->cells) attach(cell);
        BoundHeights(*read.header.front().row, grid.rowHeight);
        pane.header.push_back(std::move(read.header.front().row));
      }
      for (std::int32_t i = 0; i < rowCount; ++i) {
        // A dropped row is skipped before its cells are attached, so its bit sets never enter the
        // pool.
        if (!keep[std::size_t(i)]) continue;
        LayoutRowPtr& row = read.rows[std::size_t(i)].row;
        for (LayoutCell& cell : row->cells) attach(cell);
        BoundHeights(*row, grid.rowHeight);
        row->flags |= kRowDirty;
        pane.rows.push_back(std::move(row));
      }
      // A selection past the rows kept is dropped.
      pane.selection = read.selection;
      const auto kept = std::int32_t(pane.rows.size());
      // With 10 rows read and 2 dropped, a selection that touches row 9 or 10 is cleared as a
      // whole.
      if (pane.selection.anchorRow > kept || pane.selection.endRow > kept || pane.selection.currentRow > kept)
        pane.selection = LayoutSelection{};
    }
    // Any pane would give the same count, since all of them dropped the same rows.
    grid.rowCount = std::int32_t(grid.panes[1].rows.size());
    grid.topRow = std::clamp(topRow, 1, std::max(grid.rowCount, 1));
  } catch (...) {
    LayoutModel_Free(model);
    throw;
  }
  return model;
}

}  // namespace

// Writes nothing when there is no model. The order matters to the reader: version and grid header
// come before the panes, and in each pane its header comes before the rows and the rows before the
// pool.
void Layout_WriteGridForm(Strm_Stream& s) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  const LayoutGrid& grid = model->grid;
  FormScope form(s, MakeFourCC("prol"));
  std::vector<std::uint8_t> b;
  // The reader passes over this chunk.
  Put32(b, 0);
  Chunk(s, "pfrm", b);
  b.clear();
  Put32(b, kFormVersion);
  Chunk(s, "vrsn", b);
  b.clear();
  for (std::int32_t v : {grid.rowCount, grid.topRow, grid.rowHeight}) Put32(b, std::uint32_t(v));
  Chunk(s, "hder", b);
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
    const LayoutPane& pane = grid.panes[slot];
    FormScope panel(s, MakeFourCC("panl"));
    b.clear();
    Put32(b, std::uint32_t(pane.rows.size()));
    const LayoutSelection& sel = pane.selection;
    for (std::int32_t v : {pane.sheetColumnWidth, pane.id, pane.shown, sel.anchorRow, sel.anchorCell, sel.anchorColumn,
                           sel.endRow, sel.endCell, sel.endColumn, sel.currentRow, sel.currentCell, sel.currentColumn})
      Put32(b, std::uint32_t(v));
    Chunk(s, "hder", b);
    SetNumbers numbers;
    std::vector<std::uint8_t> header;
    // The header takes the first set numbers although its chunk is written after the rows. Both
    // calls share one list, so a number is unique within the pane.
    PutRows(header, pane.header, numbers);
    b.clear();
    PutRows(b, pane.rows, numbers);
    Chunk(s, "line", b);
    Chunk(s, "head", header);
    {
      FormScope pool(s, MakeFourCC("pool"));
      b.clear();
      PutPool(b, pane.frameMarks, numbers);
      Chunk(s, "bits", b);
      pool.Complete();
    }
    panel.Complete();
  }
  form.Complete();
}

namespace {

// The grid form brings the rows; the window's state (the shown panes, their
// widths, the scrolling and the time bar's zoom) is the window record's, read
// before it: the new grid is laid out as the window stood.
void KeepWindowState(const LayoutModel& from, LayoutModel& to) {
  // Both grids must hold the same pane in each slot for this to fit, as the copy goes slot by
  // slot.
  const LayoutGrid& a = from.grid;
  LayoutGrid& b = to.grid;
  b.visiblePaneCount = a.visiblePaneCount;
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
    b.panes[slot].rect = a.panes[slot].rect;
    b.panes[slot].offsets[1] = a.panes[slot].offsets[1];
    b.panes[slot].scroller = a.panes[slot].scroller;
  }
  const FWRect view(a.frame.left, a.frame.top, a.frame.right + kLayoutScrollBarWidth,
                    a.frame.bottom + kLayoutScrollBarWidth);
  // A window that has not been laid out yet has no width, and the new grid then keeps its own
  // layout.
  if (view.Width() > 0) Layout_Resize(&to, view);
}

}  // namespace

void Layout_ReadGridForm(Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
  LayoutViewState* view = Layout_ViewState();
  if (!view || context.merge) return;  // a merge keeps the open grid
  // Cleared before anything is read, so that each way out through an error leaves the mark for a
  // rebuild.
  view->flag = 0;
  std::int32_t version = -1, rowCount = -1, topRow = 1, rowHeight = 0;
  std::vector<ReadPane> panes;
  try {
    WalkChunks(s, size, [&](const ProjectChunk& chunk, Strm_Stream& body) {
      if (chunk.IsForm(MakeFourCC("panl"))) {
        // ReadPaneForm is reached only after a version that matches and a row count, whatever
        // order the file has its chunks in.
        if (version != kFormVersion || rowCount < 0) throw BadGrid("pane before the header");
        panes.push_back(ReadPaneForm(body, chunk.size));
        return;
      }
      if (chunk.IsForm()) return;
      Reader r(BodyBytes(body, chunk.size));
      if (chunk.id == MakeFourCC("vrsn")) {
        version = std::int32_t(r.U32());
        if (version != kFormVersion) throw BadGrid("unknown version");
      } else if (chunk.id == MakeFourCC("hder")) {
        rowCount = std::int32_t(r.U32());
        topRow = std::int32_t(r.U32());
        rowHeight = std::int32_t(r.U32());
      }
    });
    if (panes.size() != std::size_t(kLayoutPaneCount)) throw BadGrid("pane count");
    std::vector<bool> seen(kLayoutPaneCount + 1, false);
    for (const ReadPane& pane : panes) {
      // BuildModel finds each pane by its id, so the ids must be 1 to 6 with none repeated.
      if (pane.id < 1 || pane.id > kLayoutPaneCount || seen[std::size_t(pane.id)]) throw BadGrid("pane id");
      seen[std::size_t(pane.id)] = true;
      // BuildModel indexes every pane by the row count of the first.
      if (pane.rowCount != rowCount) throw BadGrid("row counts differ");
    }
    // The old model is touched only after this succeeds. Its window state is copied over before it
    // is freed, and the flag is set last.
    LayoutModel* model = BuildModel(panes, topRow, rowHeight);
    if (view->model) KeepWindowState(*view->model, *model);
    LayoutModel_Free(view->model);
    view->model = model;
    view->flag = 1;
  } catch (const BadGrid&) {
    // Rebuilt after the open; the rest of the project is read as usual.
  } catch (const Atlas::Env_ExceptionX&) {
    // A chunk cut short inside the FORM: the same.
  }
}

void Layout_AfterProjectRead() {
  LayoutViewState* view = Layout_ViewState();
  if (!view || !view->model) return;
  // The flag is left set here; Layout_KeepReadGrid is what clears it.
  if (view->flag) {
    Layout_UpgradeReadGrid();
    return;
  }
  Layout_RebuildFromScene();
}

void Layout_RebuildFromScene() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  // The old rows go first, or each element would end up with two sets of them.
  Layout_DeleteAllRows();
  Layout_RebuildAll();
  // Elements are added to the scene without notices: the rows are in list
  // order until the reordering, which runs once the hierarchy is numbered.
  Element_PostChange(25, nullptr, 0x4fffff0);
}

// Answers whether the grid read with the project stands in place of newly built rows, which it
// does once for each read.
bool Layout_KeepReadGrid() {
  LayoutViewState* view = Layout_ViewState();
  if (!view || !view->model || !view->flag) return false;
  // The mark holds for this refresh only: a later one builds the rows.
  view->flag = 0;
  // A grid saved without some of the elements (an empty one among them)
  // gets their rows with the reordering; a whole one stays as it was read.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    std::int32_t first = -1, last = -1;
    Layout_FindElementRows(view->model, e, &first, &last);
    // One element without rows is enough: the reordering adds rows for all that lack them, so the
    // search ends here.
    if (first < 0) {
      Element_PostChange(25, nullptr, 0x4fffff0);
      break;
    }
  }
  return true;
}

void Layout_AfterProjectMerge() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  // The reader adds the merged elements without notices.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    std::int32_t first = -1, last = -1;
    Layout_FindElementRows(model, e, &first, &last);
    // Elements that already have rows are passed over, so running this over the whole scene adds
    // none twice.
    if (first < 0) Layout_AddElement(e);
  }
}

void Layout_RegisterProjectForm() {
  // The reader gets the form while the project is still being read; the resolver below does the
  // work that needs the outcome, on the flag that the reader left.
  ProjectForms_Register(MakeFourCC("prol"), [](Strm_Stream& s) { Layout_WriteGridForm(s); },
                        [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
                          Layout_ReadGridForm(s, size, context);
                        });
  // A merge keeps the open grid; the merged elements got their rows as they
  // were added.
  ProjectResolvers_Register(kResolveLayoutWindow, [] {
    if (Project_State().merging) Layout_AfterProjectMerge();
    else Layout_AfterProjectRead();
  });
}
