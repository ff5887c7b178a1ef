#pragma once
// Copying the selected block of the layout window's value sheet (the third
// column's pane): one value-table row per selected grid row, the frames (or
// keys) of the selection as its columns, put on the clipboard as the
// program's own table (kValueTableClipType, 'TWSP') and as tab-separated
// text for other programs.
#include <cstdint>

// The system clipboard's private target of the table, for the copies of
// this program that paste it.
inline constexpr const char* kValueTableSystemTarget = "TWSP";

class ValueTable;
struct LayoutModel;

// The copy command, behind a status entry, the busy cursor and a progress
// phase; true when the table went onto the clipboard.  Nothing selected
// copies nothing.  A cancel ends it quietly; another failure is alerted.
// Either way the clipboard keeps what it had.
bool Layout_CopyValues(LayoutModel* model);

// A block of the value sheet is selected: the copy has something to copy.
bool Layout_HasValueSelection(LayoutModel* model);

// 'TWSP' with the table's bytes, then 'TEXT' with its text, the text offered
// to other programs and the table under its private target; a failure leaves the clipboard as it was and is not
// reported (true when the table went on).
bool Layout_PutValueTableOnClipboard(const ValueTable& table);
