#pragma once
// Pasting a block of values into the layout window's value sheet: the
// system clipboard's value table ('TWSP', preferred) or its text (cells
// apart by tabs, rows by line ends), read through a cursor that checks every
// row and item against the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/fourcc.h"

struct LayoutModel;

struct ValuePasteSource {
  Atlas::FourCC type = 0;  // 'TWSP' or 'TEXT'
  std::vector<std::uint8_t> bytes;
  std::int32_t version = 0;  // the table's item header form
  std::int32_t rows = 0, columns = 0;
  // The last row and column looked up, so that a row walked column by
  // column costs a step each: the row's position (text: its first byte) and
  // the item's (text: the cell's first byte and its end).
  std::int32_t lastRow = 0, lastColumn = 0;
  std::size_t rowAt = 0, itemAt = 0, itemEnd = 0;
};

// Seek answers besides 0 (found).
enum ValuePasteSeek : std::int32_t {
  kPasteColumnOutside = -1,
  kPasteRowOutside = -2,
  // A row or item of the table runs past its bytes: nothing after it can be read.
  kPasteDamaged = -3,
  kPasteNoItem = 0xFFFF,
};

// False when a table's header cannot be read or a text is empty.
bool ValuePaste_Open(ValuePasteSource* source, Atlas::FourCC type, std::vector<std::uint8_t> bytes);
// Item (row, column), both 1-based; with a single value in the source every
// seek finds it.
std::int32_t ValuePaste_Seek(ValuePasteSource* source, std::int32_t column, std::int32_t row);
// The current item's value type (text: 8 for a number, else 0), its flags
// (text: 0), and its value into `out` (room for three doubles; text: a
// double); the bytes written.
std::int16_t ValuePaste_ItemType(const ValuePasteSource& source);
std::int16_t ValuePaste_ItemFlags(const ValuePasteSource& source);
std::int32_t ValuePaste_ReadValue(const ValuePasteSource& source, void* out);

// The clipboard pasted into the selected block of the model's sheet, in one
// undo step; true when a cell was written.  A damaged table, a cancel or a
// failure ends it quietly with the rows written so far kept.
bool Layout_PasteValues(LayoutModel* model);
