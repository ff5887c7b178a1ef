#pragma once
// Tab-separated tables as spreadsheets export them: cells separated by tabs,
// rows ended by carriage returns.  Cells are read one at a time into counted
// strings (a length byte and up to 255 characters).
#include <cstdint>

enum TabCellStatus { kTabCell = 0, kTabRowEnd = -1, kTabTextEnd = -2 };

// The next cell from `position` (0-based, advanced past what was read).  A
// cell ends at a tab, before a carriage return, at 255 characters or at the
// end of the text; a carriage return met on an empty cell is a row end.
void ReadTabCell(unsigned char* result, const char* buffer, std::int32_t length, std::int32_t& position,
                 int& status);
// Where row n (1-based) starts; 0 for n below 2 or no buffer.
std::int32_t TabRowPosition(const char* buffer, std::int32_t length, std::int32_t row);
// Cells of the first row, and the rows: the row ends plus one.
void CountTabTable(const char* buffer, std::int32_t length, std::int32_t& columns, std::int32_t& rows);
