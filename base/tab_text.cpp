/*
 * Cuts a character buffer into cells with one reader that moves the caller's position and reports
 * a status; the two table functions call it in a loop and count its row ends.
 */
#include "base/tab_text.h"

void ReadTabCell(unsigned char* result, const char* buffer, std::int32_t length, std::int32_t& position,
                 int& status) {
  result[0] = 0;
  if (buffer == nullptr || position >= length) {
    status = kTabTextEnd;
    return;
  }
  status = kTabCell;
  while (position < length) {
    const char c = buffer[position];
    if (c == '\t') {
      ++position;
      return;
    }
    if (c == '\r') {
      // The row end is reported by the next call, on an empty cell.
      if (result[0] == 0) {
        status = kTabRowEnd;
        ++position;
      }
      return;
    }
    // A 256th character is left unread, so the rest of a long cell comes back as the next cell.
    if (result[0] == 255) return;
    result[++result[0]] = static_cast<unsigned char>(c);
    ++position;
  }
}

std::int32_t TabRowPosition(const char* buffer, std::int32_t length, std::int32_t row) {
  if (row < 2 || buffer == nullptr) return 0;
  unsigned char cell[256];
  std::int32_t position = 0;
  int status = kTabCell;
  for (std::int32_t rowEnds = 0; rowEnds < row - 1;) {
    ReadTabCell(cell, buffer, length, position, status);
    if (status == kTabTextEnd) break;
    if (status == kTabRowEnd) ++rowEnds;
  }
  return position;
}

void CountTabTable(const char* buffer, std::int32_t length, std::int32_t& columns, std::int32_t& rows) {
  unsigned char cell[256];
  std::int32_t position = 0;
  int status = kTabCell;
  std::int32_t rowEnds = 0;
  columns = 0;
  for (;;) {
    ReadTabCell(cell, buffer, length, position, status);
    if (status == kTabTextEnd) break;
    if (status == kTabRowEnd) {
      ++rowEnds;
    } else if (rowEnds == 0) {
      ++columns;
    }
  }
  // For "a\tb\rc" the calls give a, b, a row end, c and the text end: 2 columns, 2 rows. A final
  // carriage return also adds a row, and an empty buffer gives 0 and 1.
  rows = rowEnds + 1;
}
