#pragma once
// The row builders of the layout grid: an element's row, the rows of its
// channels and their parts, and opening and closing rows.  Builders stage
// their rows in a batch (layout_batch.h).
#include <cstdint>

#include "animator/layout/layout_batch.h"

struct Channel;
struct Element;
struct FWFontSpec;
class FWString;

// The layout font: font 1 at size 9, or the interface font at size 10 in
// the US region; bold when asked and the name style is 1.
FWFontSpec Layout_Font(bool elementName);
// The text of a number of the channel-name string list.
void NameIds_GetText(FWString& out, std::int32_t nameNumber);
// The width of a name's text in the layout font (name 73 with "99" appended).
std::int32_t Layout_MeasureName(std::int32_t nameNumber);
std::int32_t Layout_MeasureElementName(const Element* element);

// Full elements (kinds 1, 4, 5, 6, 10, 21, 22, 30), light-weight ones (3,
// 13, 16) and sounds (8).
bool LayoutKind_IsFull(std::int32_t kind);
bool LayoutKind_IsLight(std::int32_t kind);

// One row per pane for the element, closed.
void LayoutModel_BuildElementRows(LayoutRowBatch& batch, Element* element);
// The single row of a channel (its triangle opens the parts).
void LayoutModel_AddChannelRow(LayoutRowBatch& batch, Channel* channel, std::int32_t depth, std::int32_t openState);
// A folder's own row, or the parts of another channel.
void LayoutModel_AddChannelWithParts(LayoutRowBatch& batch, Channel* channel, std::int32_t depth,
                                     std::int32_t openState);
// The two key-parameter rows of a keyed scalar or three-component channel.
void LayoutModel_AddKeyParameterRows(LayoutRowBatch& batch, Channel* channel, std::int32_t depth);
// The interpolation rows of a channel of curve type 2 or 5.
void LayoutModel_AddInterpolationRows(LayoutRowBatch& batch, Channel* channel, std::int32_t depth);
// A sound's rows: three grid rows per sound channel, by its channel layout.
void LayoutModel_AddSoundRows(LayoutRowBatch& batch, Element* sound, std::int32_t depth);
// The channel rows of an element by its kind and option bits.
void LayoutModel_AddElementChannels(LayoutRowBatch& batch, Element* element, std::int32_t depth);

// Opens or closes the row by its triangle (mode 0 toggles, 1 only closes,
// 2 only opens); true when the row changed.  An opening that cannot be built
// leaves the grid as it was and passes std::bad_alloc on.
bool LayoutModel_ToggleRow(LayoutModel* model, std::int32_t row, std::int32_t mode);
bool LayoutModel_OpenRows(LayoutModel* model, std::int32_t row);
bool LayoutModel_CloseRows(LayoutModel* model, std::int32_t row);

// The first name-pane row from `start` whose row head holds the element and
// channel id (0: the element's own row); 0 when none.  `last` gets the end
// of its subtree and `triangle` the sub-code of its triangle (-1 when none).
std::int32_t LayoutModel_FindChannelRow(LayoutModel* model, Element* element, std::int32_t id, std::int32_t start,
                                        std::int32_t* last = nullptr, std::int32_t* triangle = nullptr);
