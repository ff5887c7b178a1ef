#pragma once
// In-place editing of the layout grid: the model's one edit text placed over
// an element name, a sheet value, a key field or a project time, filtered
// key by key, and on Return or Enter parsed, range-checked and written to
// the scene in one undo step.  Texts are counted strings (a length byte and
// up to 255 characters).
#include <cstdint>

class EditText;
class FWDrawContext;
class FWString;
struct LayoutCell;
struct LayoutModel;

// Key codes the editor tells apart: keypad Enter and Return.
constexpr std::uint8_t kLayoutKeyEnter = 3;
constexpr std::uint8_t kLayoutKeyReturn = 13;

// The out-of-range alert: true with `value` in range (as given or as the
// user corrected it); tests install their own.
using LayoutRangeAlert = bool (*)(const FWString& label, double low, double high, double preset, double proposed,
                                  std::int32_t kind, double& value);
LayoutRangeAlert& LayoutEdit_RangeAlert();

// Edit test: true when the cell can be edited, with its style (1 element
// names, armed before typing; 0 the others).
bool LayoutEdit_CanEdit(const LayoutCell* cell, std::int32_t* style);
// The cell's current text; empty for a missing channel.
void LayoutEdit_CellText(unsigned char* out, LayoutModel* model, const LayoutCell* cell);
// True when the key must be refused: it would make the text invalid for
// the cell's class.
bool LayoutEdit_FilterKey(const LayoutCell* cell, EditText* editor, std::uint8_t key);
// The text after the range check of value edits of the checked channels:
// a value outside the range goes through the alert.  False when the alert
// was cancelled: nothing is to be written.
bool LayoutEdit_CheckRange(unsigned char* out, const LayoutCell* cell, const unsigned char* text);
// Writes the text to the scene; true when something was written.
bool LayoutEdit_CommitText(LayoutCell* cell, const unsigned char* text);

// Project times as the layout shows them: seconds (display modes 0 and 1) or
// frame numbers (mode 2); nothing in other modes.
void LayoutEdit_FormatTime(unsigned char* out, double time);
// False for no change: an unchanged text that is not a plain number, or a
// mode that takes no times.
bool LayoutEdit_ParseTime(const unsigned char* text, double* time);

// Starts or moves the edit to a cell (a column of 0 or more becomes the
// cell's state); commits an edit of another cell first.
void LayoutEdit_Begin(LayoutModel* model, FWDrawContext* context, std::int32_t slot, std::int32_t row,
                      std::int32_t cell, std::int32_t column);
void LayoutEdit_BeginCell(LayoutModel* model, FWDrawContext* context, std::int32_t slot, std::int32_t row,
                          std::int32_t cell, std::int32_t column);
// Return: parses, checks and writes the text.
void LayoutEdit_Commit(LayoutModel* model, FWDrawContext* context);
// Enter: commits, or arms an element-name edit.
void LayoutEdit_Enter(LayoutModel* model, FWDrawContext* context);
// Ends the edit without writing.
void LayoutEdit_End(LayoutModel* model, FWDrawContext* context);
// Re-places the editor on its cell after scrolling (edit mode 2) and marks
// the edited rows when the editor came into or went out of view.
void LayoutEdit_Refresh(LayoutModel* model);
bool LayoutEdit_AcceptsKeys(LayoutModel* model);
// Refills the editor with the cell's current text, all selected.
void LayoutEdit_ReloadText(LayoutModel* model, FWDrawContext* context);
void LayoutEdit_MarkEditedRow(LayoutModel* model);
// A key typed while editing: Return commits, Enter commits or arms, other
// keys go to the editor unless the filter refuses them.  True when taken.
bool LayoutEdit_Key(LayoutModel* model, FWDrawContext* context, std::uint8_t key, std::uint16_t modifiers);

// The edited cell, or null.
LayoutCell* LayoutEdit_Cell(LayoutModel* model);
EditText* LayoutEdit_Editor(LayoutModel* model);
