/*
 * Builds the rows of the layout grid and opens and closes them. The build functions stage rows in
 * a LayoutRowBatch: NextRow starts a grid row, AddRow adds its part in one pane with a fixed
 * number of cells, and CellWriter fills those cells in order. Opening a row reads the sub-code of
 * its triangle cell to choose the rows to stage and commits them below it; closing deletes the
 * deeper rows that follow. The element and number stored in each row's cells are what later
 * lookups go by, so the builders and the searches must agree on them.
 */
#include "animator/layout/layout_rows.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "base/fw_string.h"
#include "base/small_settings.h"
#include "base/string_lists.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fonts.h"

namespace {

constexpr std::int32_t kRowWidth = 16383;
// As a signed 16-bit value this is -32767. Edit slots use it for both top and bottom, which gives
// them an empty rectangle far above the row.
constexpr std::int16_t kHiddenEdge = std::int16_t(0x8001);

// Cells of these types are centred vertically in the row by their height; other types that have a
// size of their own, except spacers, start at the row's top.
bool IsFixedSize(std::int32_t type) {
  return type == 1 || type == 2 || type == 3 || type == 4 || type == 12 || type == 100 || type == 101;
}

// Places cells left to right in a staged row.
class CellWriter {
 public:
  CellWriter(LayoutRow* row, std::int32_t rowHeight) : row_(row), h_(rowHeight) {}
  // Takes the next cell of the row, so the calls must not outnumber the cell count given to
  // AddRow; at() throws when they do. With row height 16, an icon 12 high gets top 8 - 6 = 2 and
  // bottom 14, and the next cell starts at its right edge.
  LayoutCell& Add(std::int32_t type, std::int32_t sub, Element* object, std::int32_t value, std::int32_t state,
                  std::int32_t width, std::int32_t height = 12) {
    LayoutCell& cell = row_->cells.at(std::size_t(next_++));
    FWRect rect;
    if (type == kCellEditSlot || type == kCellNoEditSlot) {
      rect = FWRect(x_, kHiddenEdge, x_, kHiddenEdge);
    } else if (type == kCellTimeBar || type == kCellSheetValues || type == kCellSoundRange) {
      // These cells fill the row's full height, whatever height was passed, and leave x_ alone, so
      // an edit slot added afterwards gets the same left edge.
      rect = FWRect(x_, 0, x_ + width, h_);
    } else {
      const std::int32_t top = IsFixedSize(type) || type == kCellSpacer ? h_ / 2 - height / 2 : 0;
      rect = FWRect(x_, top, x_ + width, top + height);
      x_ += width;
    }
    LayoutCell_Set(cell, type, sub, object, object ? object->kind : 0, value, state, rect);
    return cell;
  }
  void MoveTo(std::int32_t x) { x_ = x; }

 private:
  LayoutRow* row_;
  std::int32_t h_;
  std::int32_t x_ = 0;
  std::int32_t next_ = 0;
};

// Width of the blank before a name: 16 at depth 0, 48 at depth 2.
std::int32_t Depth16(std::int32_t depth) { return depth * 16 + 16; }

std::int32_t KeyColumns(const LayoutRowBatch& batch) { return batch.keyColumnCount; }

// The column count of a sheet pane's rows.
std::int32_t SheetColumns(const LayoutRowBatch& batch, std::int32_t paneId) {
  // Sheet B has as many columns as the batch's key column count, which therefore has to be set
  // before any row is staged, as OpenRow does right after Begin. The other sheets have one column
  // per project frame.
  return paneId == kPaneSheetB ? KeyColumns(batch) : Time_FrameCount();
}

void AddSheetCell(LayoutRowBatch& batch, CellWriter& writer, std::int32_t paneId, std::int32_t code,
                  Element* element, std::int32_t value) {
  LayoutCell& cell = writer.Add(kCellSheetValues, code, element, value, 0, kRowWidth);
  batch.AttachFrameMarks(paneId, cell, SheetColumns(batch, paneId));
}

// A channel without a key list still answers one key, its constant.
bool HasKeys(const Channel* channel) { return Channel_MainKeyCount(channel) > 1; }

// The index may be negative; AddNameCell then fetches the text through the table itself and makes
// an element-name cell instead of a channel-name cell.
std::int32_t ChannelName(const Channel* channel) { return channel->nameIndex; }

// What sets the rows of one channel kind apart. The arrays follow the order of kSheets, and the
// triangle number becomes the sub-code by which OpenRow decides what to add.
struct KindRowShape {
  std::int32_t headState, triangle;
  bool keyIcon;  // icon 4 besides icon 5
  std::int32_t sheet[3];
  std::int32_t edit[3];  // 0: none
};

// Any kind not named in the switch gets the folder's shape, whose triangle number 6 opens child
// channels rather than component rows.
const KindRowShape& ShapeOf(std::int16_t valueKind) {
  static const KindRowShape kFolder{2, 6, false, {0x102, 0x302, 0x502}, {0, 0, 0}};
  static const KindRowShape kScalar{2, 2, true, {0x202, 0x402, 0x602}, {10, 21, 1}};
  static const KindRowShape kThree{3, 1, true, {0x103, 0x303, 0x503}, {0, 0, 0}};
  static const KindRowShape kColour{1, 3, false, {0x101, 0x301, 0x501}, {0, 0, 0}};
  switch (valueKind) {
    case ChannelScalar: return kScalar;
    case ChannelThree: return kThree;
    case ChannelColour: return kColour;
    default: return kFolder;
  }
}

constexpr std::int32_t kSheets[3] = {kPaneSheetA, kPaneSheetB, kPaneSheetC};

// A name cell: the channel-name entry when the number is not negative, else
// the channel's own name.
void AddNameCell(CellWriter& writer, Element* element, std::int32_t nameNumber, std::int32_t value, std::int32_t state,
                 const Channel* channel) {
  if (nameNumber >= 0) {
    writer.Add(kCellChannelName, nameNumber, element, value, state, Layout_MeasureName(nameNumber) + 2);
  } else {
    FWStr<255> text;
    if (channel) ChannelNameTable().Get(nameNumber, text);
    const FWFontSpec font = Layout_Font(false);
    // Sub-code 2 keeps this cell out of LayoutPane_RemeasureNames, which handles sub-code 1 only
    // and would otherwise size the cell for the element's name.
    writer.Add(kCellElementName, 2, element, value, state, FWGetTextWidth(font, text.Data(), std::int32_t(text.Length())) + 2);
  }
}

// One sub-row of a channel: a component, interpolation or key-parameter row.
void AddSubRow(LayoutRowBatch& batch, Element* element, std::int32_t partId, std::int32_t nameNumber,
               std::int32_t rowKind, std::int32_t componentCode, std::int32_t depth) {
  const std::int32_t h = batch.RowHeight();
  batch.NextRow();
  // Row kinds 6 to 11, 15 and 16 get an icon row without cells; the others get one spacer. The
  // cell count passed to AddRow depends on the same flag as the writing below, so the two stay in
  // step.
  const bool spacer = rowKind < 6 || (rowKind >= 12 && rowKind <= 14) || rowKind > 16;
  {
    LayoutRow* row = batch.AddRow(kPaneIcons, spacer ? 1 : 0, depth);
    CellWriter w(row, h);
    if (spacer) {
      w.MoveTo(33);
      w.Add(kCellSpacer, 0, element, partId, 0, 15, 12);
    }
  }
  {
    CellWriter w(batch.AddRow(kPaneNames, 4, depth), h);
    // The head takes no space but identifies the row: LayoutModel_FindChannelRow compares a head's
    // object and value, and the state holds the row kind.
    w.Add(kCellRowHead, nameNumber, element, partId, rowKind, 0, 0);
    w.Add(kCellIndent, 0, element, 0, 0, 0, 0);
    w.Add(kCellSpacer, 0, element, 0, 0, Depth16(depth), 12);
    AddNameCell(w, element, nameNumber, partId, 0, nullptr);
  }
  {
    CellWriter w(batch.AddRow(kPaneTimeBar, 2, depth), h);
    w.Add(kCellTimeBar, 1, element, partId, 0, kRowWidth);
    w.Add(kCellEditSlot, 22, element, partId, 0, 0);
  }
  // A kind's position in kKinds is its column in kEdits, and the sheet is the line. Kind 8 is at
  // position 2, so it gets slots 15, 25 and 6 in sheets A, B and C. Kinds not in the list take
  // kEditDefault. Both tables must be extended together.
  static constexpr std::int32_t kKinds[7] = {6, 7, 8, 9, 10, 15, 16};
  static constexpr std::int32_t kEdits[3][7] = {{13, 14, 15, 11, 12, 16, 17}, {23, 24, 25, 26, 27, 28, 29}, {4, 5, 6, 2, 3, 7, 8}};
  static constexpr std::int32_t kEditDefault[3] = {10, 21, 1};
  const std::int32_t* found = std::find(kKinds, kKinds + 7, rowKind);
  // Component rows put the component code into the codes of sheets A and C, while sheet B takes
  // the row kind. For kind 7 the codes are 0x207, 0x407 and 0x607; a component of code 3 gives
  // 0x203 and 0x603 in A and C.
  const std::int32_t k = rowKind == kRowComponent ? componentCode : rowKind;
  const std::int32_t codes[3] = {0x200 + k, 0x400 + rowKind, 0x600 + k};
  for (int s = 0; s < 3; ++s) {
    const std::uint32_t flags = s == 2 && rowKind != kRowComponent ? (kRowDirty | kRowGrey) : kRowDirty;
    CellWriter w(batch.AddRow(kSheets[s], 2, depth, flags), h);
    // Rounding down to a multiple of ten turns a part's number back into its channel's id, so part
    // 1012 points its sheet cell at channel 1010. The edit slot keeps the part's own number.
    AddSheetCell(batch, w, kSheets[s], codes[s], element, partId / 10 * 10);
    w.Add(kCellEditSlot, found != kKinds + 7 ? kEdits[s][found - kKinds] : kEditDefault[s], element, partId, 0, 0);
  }
}

// The head and name carry the channel id plus 1, so that a search for the channel id does not stop
// here. The triangle keeps the plain id, because TriangleChannel looks the channel up by it.
void AddInterpolationHeadRow(LayoutRowBatch& batch, Channel* channel, std::int32_t depth, std::int32_t openState) {
  Element* element = channel->element;
  const std::int32_t c = channel->id;
  const std::int32_t h = batch.RowHeight();
  const std::int32_t curve = Channel_GetInterpolation(channel);
  batch.NextRow();
  CellWriter(batch.AddRow(kPaneIcons, 1, depth), h).Add(kCellSpacer, 0, element, c, 0, 12, 12);
  {
    CellWriter w(batch.AddRow(kPaneNames, 5, depth), h);
    w.Add(kCellRowHead, 83, element, c + 1, kRowInterpolationHead, 0, 0);
    w.Add(kCellIndent, 0, element, 0, 0, 0, 0);
    w.Add(kCellSpacer, 0, element, 0, 0, Depth16(depth), 12);
    // Only curves 2 and 5 have rows to open. For the others the state is 0, which
    // LayoutModel_ToggleRow treats as neither open nor closed, so the row cannot be toggled.
    w.Add(kCellTriangle, 5, element, c, curve == 2 || curve == 5 ? openState : 0, 12, 12);
    AddNameCell(w, element, 83, c + 1, 0, nullptr);
  }
  {
    CellWriter w(batch.AddRow(kPaneTimeBar, 2, depth), h);
    w.Add(kCellTimeBar, 1, element, c, 0, kRowWidth);
    w.Add(kCellEditSlot, 22, element, c, 0, 0);
  }
  const std::int32_t codes[3] = {0x20B, 0x40B, 0x60B};
  for (int s = 0; s < 3; ++s) {
    CellWriter w(batch.AddRow(kSheets[s], 1, depth), h);
    AddSheetCell(batch, w, kSheets[s], codes[s], element, c);
  }
}

// Ids that LayoutModel_AddElementChannels places by the element's option bits. Its closing loop
// skips them all, so a transform channel the bits do not select gets no row there. An id added to
// the groups must be added here too, or it can be listed twice.
bool IsTransformId(std::int32_t id) {
  static constexpr std::int32_t kIds[] = {1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1100, 1120,
                                          1130, 1140, 1200, 1210, 1220, 1230, 1240, 1250, 1260};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// These get their rows at a fixed place ahead of the remaining channels, and the closing loop
// skips them so that they do not appear twice.
bool IsListedFolder(std::int32_t id) { return id == 30000 || id == 40000 || id == 1000000; }

}  // namespace

FWFontSpec Layout_Font(bool elementName) {
  FWFontSpec font;
  if (!IsJapaneseRegion()) font.family = -1, font.size = 10;
  if (elementName && Layout_ModuleState().nameStyle == 1) font.style = kFWBoldStyle;
  return font;
}

// Clearing first means that a lookup which writes nothing leaves an empty text and not the
// caller's old one.
void NameIds_GetText(FWString& out, std::int32_t nameNumber) {
  out = "";
  ChannelNameTable().Get(nameNumber, out);
}

std::int32_t Layout_MeasureName(std::int32_t nameNumber) {
  FWStr<255> text;
  NameIds_GetText(text, nameNumber);
  // The width of this name allows for two more digits than its bare text.
  if (nameNumber == 73) text += "99";
  return FWGetTextWidth(Layout_Font(false), text.Data(), std::int32_t(text.Length()));
}

// Gives the bare text width in the element font. LayoutModel_BuildElementRows and
// LayoutPane_RemeasureNames both add 3 to it; the margins have to stay equal, or names change
// width after an upgrade.
std::int32_t Layout_MeasureElementName(const Element* element) {
  FWStr<255> name;
  Element_GetName(element, name);
  return FWGetTextWidth(Layout_Font(true), name.Data(), std::int32_t(name.Length()));
}

// Full kinds share time bar sub-code 3 with the light kinds in LayoutModel_BuildElementRows. The
// choice of transform channels asks Element_IsFull instead.
bool LayoutKind_IsFull(std::int32_t kind) {
  for (std::int32_t k : {1, 4, 5, 6, 10, 21, 22, 30})
    if (k == kind) return true;
  return false;
}

bool LayoutKind_IsLight(std::int32_t kind) { return kind == 3 || kind == 13 || kind == 16; }

// Stages the element's single top row at depth 0, with its triangle closed; its channels come only
// when the row is opened. The head's value is 0, so LayoutModel_FindChannelRow finds this row with
// id 0.
void LayoutModel_BuildElementRows(LayoutRowBatch& batch, Element* element) {
  const std::int32_t kind = element->kind;
  const bool full = LayoutKind_IsFull(kind), light = LayoutKind_IsLight(kind), sound = kind == kKindSound;
  const std::int32_t h = batch.RowHeight();
  batch.NextRow();
  {
    // The count must match the icons written below: light kinds have icon 5 alone, sounds have 1
    // and 2, and the rest have all three.
    const std::int32_t icons = light ? 1 : sound ? 2 : 3;
    CellWriter w(batch.AddRow(kPaneIcons, icons, 0), h);
    w.MoveTo(1);
    if (light) {
      w.Add(kCellIcon, 5, element, 4, 0, 12, 12);
    } else {
      w.Add(kCellIcon, 1, element, 2, 0, 12, 12);
      w.Add(kCellIcon, 2, element, 3, 0, 12, 12);
      if (!sound) w.Add(kCellIcon, 5, element, 4, 0, 12, 12);
    }
  }
  {
    CellWriter w(batch.AddRow(kPaneNames, 5, 0), h);
    // Unlike in channel rows, the head has a width here. From x 1 it ends at 17, the triangle at
    // 29 and the icon at 45, where the name begins.
    w.MoveTo(1);
    w.Add(kCellRowHead, 0, element, 0, kRowElement, 16, 16);
    w.Add(kCellIndent, 0, element, 0, 0, 0, 0);
    w.Add(kCellTriangle, 0, element, 0, 1, 12, 12);
    w.Add(kCellIcon, 3, element, 1, 0, 16, 16);
    w.Add(kCellElementName, 1, element, 1, 0, Layout_MeasureElementName(element) + 3);
  }
  {
    CellWriter w(batch.AddRow(kPaneTimeBar, 1, 0), h);
    if (sound) {
      w.Add(kCellTimeBar, 4, element, -1, 0, kRowWidth);
    } else {
      w.Add(kCellTimeBar, full || light ? 3 : 0, element, 0, 0, kRowWidth);
    }
  }
  const std::int32_t codes[3] = {270, 1038, 1294};
  for (int s = 0; s < 3; ++s) {
    CellWriter w(batch.AddRow(kSheets[s], 2, 0), h);
    if (sound) {
      if (kSheets[s] == kPaneSheetB) {
        // A sound has no key columns to show, so sheet B gets a spacer here, as it does in
        // LayoutModel_AddSoundRows.
        w.Add(kCellSpacer, 0, element, 0, 0, 12, 12);
      } else {
        w.Add(kCellSoundRange, 0x1000, element, -1, 0, kRowWidth);
      }
    } else {
      AddSheetCell(batch, w, kSheets[s], codes[s], element, 0);
    }
    w.Add(kCellNoEditSlot, 10, element, 0, 0, 0);
  }
}

// Stages the channel's own row without its parts. The openState goes into the triangle, where 1
// means closed and 2 open; passing 2 does not add the rows below, which remains the caller's task.
void LayoutModel_AddChannelRow(LayoutRowBatch& batch, Channel* channel, std::int32_t depth, std::int32_t openState) {
  Element* element = channel->element;
  const KindRowShape& shape = ShapeOf(channel->valueKind);
  const std::int32_t c = channel->id;
  const std::int32_t h = batch.RowHeight();
  batch.NextRow();
  {
    CellWriter w(batch.AddRow(kPaneIcons, 3, depth), h);
    w.Add(kCellSpacer, 0, element, c, 0, 12, 12);
    if (shape.keyIcon) {
      w.Add(kCellIcon, 4, element, c, 0, 12, 12);
    } else {
      // The blank takes the place of icon 4, so icon 5 starts at x 24 in every channel row.
      w.Add(kCellSpacer, 0, element, c, 0, 12, 12);
    }
    w.Add(kCellIcon, 5, element, c, 0, 12, 12);
  }
  {
    CellWriter w(batch.AddRow(kPaneNames, 5, depth), h);
    w.Add(kCellRowHead, ChannelName(channel), element, c, shape.headState, 0, 0);
    w.Add(kCellIndent, 0, element, 0, 0, 0, 0);
    w.Add(kCellSpacer, 0, element, 0, 0, Depth16(depth), 12);
    w.Add(kCellTriangle, shape.triangle, element, c, openState, 12, 12);
    // State 1 marks a name that follows the channel's nameIndex; LayoutPane_UpgradeNames relies on
    // it to look the number up again. Sub-rows use 0, as their names are fixed numbers.
    AddNameCell(w, element, ChannelName(channel), c, 1, channel);
  }
  {
    CellWriter w(batch.AddRow(kPaneTimeBar, 2, depth), h);
    w.Add(kCellTimeBar, 1, element, c, 0, kRowWidth);
    w.Add(kCellEditSlot, 22, element, c, 0, 0);
  }
  for (int s = 0; s < 3; ++s) {
    CellWriter w(batch.AddRow(kSheets[s], shape.edit[s] ? 2 : 1, depth), h);
    AddSheetCell(batch, w, kSheets[s], shape.sheet[s], element, c / 10 * 10);
    if (shape.edit[s]) w.Add(kCellEditSlot, shape.edit[s], element, c, 0, 0);
  }
}

void LayoutModel_AddInterpolationRows(LayoutRowBatch& batch, Channel* channel, std::int32_t depth) {
  const std::int32_t curve = Channel_GetInterpolation(channel);
  // Rows of a three-part channel carry the id plus 2, the number its first component has as well.
  // Rounding to tens still leads their sheet cells to the channel. Curves other than 2 and 5 add
  // no rows.
  const std::int32_t id = channel->valueKind == ChannelThree ? channel->id + 2 : channel->id;
  if (curve == 2) {
    AddSubRow(batch, channel->element, id, 42, kRowInterpolationA, 0, depth);
    AddSubRow(batch, channel->element, id, 43, kRowInterpolationB, 0, depth);
    AddSubRow(batch, channel->element, id, 44, kRowInterpolationC, 0, depth);
  } else if (curve == 5) {
    AddSubRow(batch, channel->element, id, 195, kRowCurve5A, 0, depth);
    AddSubRow(batch, channel->element, id, 196, kRowCurve5B, 0, depth);
  }
}

void LayoutModel_AddKeyParameterRows(LayoutRowBatch& batch, Channel* channel, std::int32_t depth) {
  AddSubRow(batch, channel->element, channel->id + 1, 40, kRowKeyParameterA, 0, depth);
  AddSubRow(batch, channel->element, channel->id + 1, 84, kRowKeyParameterB, 0, depth);
}

// Only a folder gets its own row here. For the other kinds that row already exists, and the parts
// are staged to go below it: interpolation head, its rows if open, key parameters, then
// components. Colours have no interpolation or key rows.
void LayoutModel_AddChannelWithParts(LayoutRowBatch& batch, Channel* channel, std::int32_t depth,
                                     std::int32_t openState) {
  const std::int16_t kind = channel->valueKind;
  if (kind == ChannelFolder) {
    LayoutModel_AddChannelRow(batch, channel, depth, openState);
    return;
  }
  Element* element = channel->element;
  const std::int32_t c = channel->id;
  if (kind == ChannelScalar || kind == ChannelThree) {
    AddInterpolationHeadRow(batch, channel, depth, openState);
    if (openState == 2) LayoutModel_AddInterpolationRows(batch, channel, depth + 1);
    if (HasKeys(channel)) LayoutModel_AddKeyParameterRows(batch, channel, depth);
  }
  if (kind == ChannelThree) {
    // For channel 1010 this gives parts 1012, 1013 and 1014 with names 9, 10 and 11.
    for (int i = 0; i < 3; ++i) AddSubRow(batch, element, c + 2 + i, 9 + i, kRowComponent, 3, depth);
  } else if (kind == ChannelColour) {
    for (int i = 0; i < 3; ++i) AddSubRow(batch, element, c + 3 + i, 37 + i, kRowComponent, 1, depth);
    // Alpha has the lowest part number but the last row: for colour channel 2050 the components
    // are 2053 to 2055 and alpha is 2052. Three channels of group elements give it a name of their
    // own.
    if (Channel_HasAlpha(channel)) {
      std::int32_t name = 36;
      if (element && element->kind == kKindGroup && (c == 2050 || c == 2080)) name = 106;
      if (element && element->kind == kKindGroup && c == 2070) name = 105;
      AddSubRow(batch, element, c + 2, name, kRowComponent, 1, depth);
    }
  }
}

// Each entry of the sound's layout takes three grid rows, so layout 2 gives six. Without the sound
// services, or with a layout outside 1 to 5, nothing is staged.
void LayoutModel_AddSoundRows(LayoutRowBatch& batch, Element* sound, std::int32_t depth) {
  struct Group {
    std::int32_t name, value;
  };
  static const std::vector<Group> kLayouts[6] = {
      {},
      {{93, -1}},
      {{94, 0}, {95, 1}},
      {{94, 0}, {95, 1}, {96, 2}},
      {{94, 0}, {95, 1}, {97, 3}, {98, 4}},
      {{94, 0}, {95, 1}, {97, 3}, {98, 4}, {99, 5}},
  };
  SoundElementServices* sounds = SoundElements::Get();
  const std::int32_t layout = sounds ? sounds->SoundElement_ChannelLayout(sound) : 0;
  if (layout < 1 || layout > 5) return;
  const std::int32_t h = batch.RowHeight();
  // Height of a cell drawn across all three rows, less 2: 46 for a row height of 16.
  const std::int32_t tall = 3 * h - 2;
  for (const Group& g : kLayouts[layout]) {
    for (int part = 0; part < 3; ++part) {
      batch.NextRow();
      // The lower two rows answer for the first (row values -1 and -2).
      const std::int32_t rowValue = -part;
      const std::uint32_t flags = part == 0 ? (kRowDirty | kRowSoundFirst) : (kRowDirty | kRowSoundRest);
      CellWriter(batch.AddRow(kPaneIcons, 1, depth, kRowDirty, rowValue), h).Add(kCellSpacer, 0, sound, 0, 0, 12, 12);
      if (part == 0) {
        CellWriter w(batch.AddRow(kPaneNames, 4, depth), h);
        w.Add(kCellRowHead, g.name, sound, g.value, 0, 0, 0);
        w.Add(kCellIndent, 0, sound, 0, 0, 0, 0);
        w.Add(kCellSpacer, 0, sound, 0, 0, Depth16(depth), 12);
        AddNameCell(w, sound, g.name, g.value, 0, nullptr);
      } else {
        CellWriter(batch.AddRow(kPaneNames, 1, depth, kRowDirty, rowValue), h).Add(kCellSpacer, 0, sound, 0, 0, 12, 12);
      }
      for (std::int32_t id : {kPaneTimeBar, kPaneSheetA, kPaneSheetC}) {
        LayoutRow* row = batch.AddRow(id, 1, depth, flags, rowValue);
        if (part == 0) {
          const std::int32_t type = id == kPaneTimeBar ? kCellTimeBar : kCellSoundRange;
          // The cell is set directly because CellWriter would cut this type down to the height of
          // one row.
          LayoutCell_Set(row->cells[0], type, id == kPaneTimeBar ? 5 : 0x1100, sound, sound->kind, g.value, 0,
                         FWRect(-1, 0, kRowWidth, tall));
        } else {
          LayoutCell_Set(row->cells[0], kCellRowHead, 0, sound, sound->kind, 0, 0, FWRect(0, 0, 12, 12));
        }
      }
      LayoutRow* b = batch.AddRow(kPaneSheetB, 1, depth, part == 0 ? (kRowDirty | kRowSoundFirst) : kRowDirty, rowValue);
      LayoutCell_Set(b->cells[0], part == 0 ? kCellSpacer : kCellRowHead, 0, sound, sound->kind, 0, 0, FWRect(0, 0, 12, 12));
    }
  }
}

// Stages rows for top-level channels in a fixed order: transforms, the three listed folders, then
// the rest in list order. Sounds go to LayoutModel_AddSoundRows instead.
void LayoutModel_AddElementChannels(LayoutRowBatch& batch, Element* element, std::int32_t depth) {
  if (element->kind == kKindSound) {
    LayoutModel_AddSoundRows(batch, element, depth);
    return;
  }
  Channel* head = Element_GetChannels(element);
  if (!head) return;
  const std::uint32_t bits = Element_GetOptionBits(element);
  auto add = [&](std::int32_t id) {
    if (Channel* c = Channel_FindById(head, id)) LayoutModel_AddChannelRow(batch, c, depth, 1);
  };
  auto group = [&](std::uint32_t field, std::initializer_list<std::int32_t> one,
                   std::initializer_list<std::int32_t> two, std::initializer_list<std::int32_t> three) {
    for (std::int32_t id : field == 1 ? one : field == 2 ? two : field == 3 ? three : std::initializer_list<std::int32_t>{})
      add(id);
  };
  // Each four-bit field picks one list, and values without a list add nothing. Bits 0x21 give 1010
  // from the lowest field and 1240, 1250 and 1260 from the next. The order of these calls, not of
  // the fields, sets the order of the rows.
  if (Element_IsFull(element)) {
    group(bits & 0xF, {1010}, {1030, 1040, 1050}, {});
    group((bits >> 8) & 0xF, {1020}, {1060, 1070, 1080}, {});
    group((bits >> 4) & 0xF, {1100}, {1240, 1250, 1260}, {1120, 1130, 1140});
    group((bits >> 12) & 0xF, {1230}, {1200, 1210, 1220}, {});
  }
  for (std::int32_t id : {30000, 40000, 1000000}) add(id);
  for (Channel* c = head; c; c = Channel_Next(c)) {
    // Channels with a parent are left out, since they get their rows when their folder is opened.
    if (c->parent || IsTransformId(c->id) || IsListedFolder(c->id)) continue;
    LayoutModel_AddChannelRow(batch, c, depth, 1);
  }
}

namespace {

// The channel a name-pane row's triangle stands for.
Channel* TriangleChannel(const LayoutCell* triangle) {
  if (!triangle || !triangle->object) return nullptr;
  return Channel_FindById(Element_GetChannels(triangle->object), triangle->value);
}

// Expects a closed triangle, which LayoutModel_ToggleRow has checked. The new rows go directly
// below the row, one level deeper, and start closed themselves.
bool OpenRow(LayoutModel* model, std::int32_t row, LayoutCell* triangle, LayoutRow* nameRow) {
  const std::int32_t depth = nameRow->depth + 1;
  LayoutRowBatch batch;
  if (!batch.Begin(model, 8, row + 1)) return false;
  batch.keyColumnCount = model->keyColumnCount;
  Channel* channel = TriangleChannel(triangle);
  switch (triangle->SubCode()) {
    case 0:
      LayoutModel_AddElementChannels(batch, triangle->object, depth);
      break;
    case 1:
    case 2:
    case 3:
      if (channel) LayoutModel_AddChannelWithParts(batch, channel, depth, 1);
      break;
    case 5:
      if (channel) LayoutModel_AddInterpolationRows(batch, channel, depth);
      break;
    case 6:
      // The walk ends at the first channel that is not a descendant, so it counts on descendants
      // directly following their folder in the list. Only direct children get rows; deeper ones
      // wait until their own folder is opened.
      if (channel)
        for (Channel* c = Channel_Next(channel); c && Channel_HasAncestor(c, channel); c = Channel_Next(c))
          if (c->parent == channel) LayoutModel_AddChannelRow(batch, c, depth, 1);
      break;
    default:
      return false;
  }
  batch.Commit();
  // Only once the rows are in: a failed opening leaves the row closed.
  triangle->state = 2;
  nameRow->flags |= kRowDirty;
  return true;
}

// Deletes the row below again and again, as the rest move up each time, until one is no deeper
// than this row. At depth 1, following depths of 2, 3, 2 and 1 lose three rows. The open state of
// nested rows goes with them.
bool CloseRow(LayoutModel* model, std::int32_t row, LayoutCell* triangle, LayoutRow* nameRow) {
  triangle->state = 1;
  nameRow->flags |= kRowDirty;
  const std::int32_t depth = nameRow->depth;
  while (LayoutRow* next = LayoutGrid_Row(&model->grid, 2, row + 1)) {
    if (next->depth <= depth) break;
    LayoutModel_DeleteRow(model, row + 1);
  }
  return true;
}

}  // namespace

// Mode 1 only closes, mode 2 only opens, and any other value switches. The result is false when
// nothing changed, which includes a row without a triangle and one already in the wanted state.
bool LayoutModel_ToggleRow(LayoutModel* model, std::int32_t row, std::int32_t mode) {
  LayoutRow* nameRow = model ? LayoutGrid_Row(&model->grid, 2, row) : nullptr;
  if (!nameRow || row < 1) return false;
  LayoutCell* triangle = LayoutRow_FindCell(nameRow, kCellTriangle);
  if (!triangle) return false;
  if (triangle->state == 1 && mode != 1) return OpenRow(model, row, triangle, nameRow);
  if (triangle->state == 2 && mode != 2) return CloseRow(model, row, triangle, nameRow);
  return false;
}

bool LayoutModel_OpenRows(LayoutModel* model, std::int32_t row) { return LayoutModel_ToggleRow(model, row, 2); }
bool LayoutModel_CloseRows(LayoutModel* model, std::int32_t row) { return LayoutModel_ToggleRow(model, row, 1); }

// Searches only rows now in the grid, so a channel under a closed row is not found and gives 0.
// The outputs are written only on success.
std::int32_t LayoutModel_FindChannelRow(LayoutModel* model, Element* element, std::int32_t id, std::int32_t start,
                                        std::int32_t* last, std::int32_t* triangle) {
  if (!model) return 0;
  for (std::int32_t r = std::max(start, 1); r <= model->grid.rowCount; ++r) {
    LayoutCell* head = LayoutModel_RowHead(model, r);
    if (!head || head->object != element || head->value != id) continue;
    if (last) *last = LayoutModel_SubtreeEnd(model, r);
    if (triangle) {
      // The triangle is the fourth cell in channel and interpolation head rows. In an element's
      // row it is the third, so such a row reports -1, as do rows without a triangle.
      LayoutCell* fourth = LayoutGrid_Cell(&model->grid, 2, r, 4);
      *triangle = fourth && fourth->Type() == kCellTriangle ? fourth->SubCode() : -1;
    }
    return r;
  }
  return 0;
}
