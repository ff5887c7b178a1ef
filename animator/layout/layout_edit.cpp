/*
 * Carries one in-place edit of a grid cell from opening the field to writing the model.
 * LayoutEditState names the cell by slot, row and index, and the cell is looked up again at each
 * step instead of being held. Opening a cell places the editor and loads its text; each key passes
 * a filter chosen by the cell's kind; committing checks the range, parses the text and writes it
 * inside an undo step. A cell's kind decides how its state is read: as a frame column, a key index
 * or a project time field. Times and values are formatted and parsed with the same settings, so
 * that an untouched text can be recognised.
 */
#include "animator/layout/layout_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/handoff/light_render_services.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_feedback.h"
#include "animator/layout/layout_keys.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/layout/value_sheet_walk.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/views_services.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "base/number_text.h"
#include "base/pstring.h"
#include "base/string_lists.h"
#include "base/ticks.h"
#include "base/time_text.h"
#include "framework/alerts.h"
#include "framework/controls/edit_text.h"
#include "framework/draw_context.h"

namespace {

constexpr std::int32_t kRangeLabels = 25105;
constexpr std::int32_t kNameLimit = 31;
constexpr std::int32_t kEventNameChanged = 20003;
// Equals -32767. It is written to both the left and right edges, which gives the rectangle no
// width; top and bottom stay, so the height survives for the next placement.
constexpr std::int16_t kHiddenEdge = std::int16_t(0x8001);
constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kStartAfterEndAlert = 136;

bool IsNameCell(const LayoutCell* cell) {
  return cell && (cell->Type() == kCellElementName || cell->Type() == 4) && (cell->SubCode() == 1 || cell->SubCode() == 2);
}
// Both sub-codes count as names for text, key filter and commit, but LayoutEdit_CanEdit opens only
// this one, sub-code 1.
bool IsElementName(const LayoutCell* cell) { return IsNameCell(cell) && cell->SubCode() == 1; }
bool IsEditSlot(const LayoutCell* cell) { return cell && cell->Type() == kCellEditSlot; }
std::int32_t KindOf(const LayoutCell* cell) { return IsEditSlot(cell) ? cell->SubCode() : 0; }

// A cell's value packs the channel id and the component in its last decimal digit: 2013 is channel
// 2010, component 3. The answer is null when the cell has no object, so callers test it.
Channel* ChannelOf(const LayoutCell* cell) {
  return cell && cell->object ? Channel_FindById(Element_GetChannels(cell->object), cell->value / 10 * 10) : nullptr;
}
std::int32_t ComponentOf(const LayoutCell* cell) { return cell->value % 10; }

// Sheet C's parameter rows show what sheet A's do.
std::int32_t Twin(std::int32_t kind) { return kind >= 2 && kind <= 8 ? kind + 9 : kind; }

// The sheet row kind behind a parameter edit kind.
std::int32_t RowKindOf(std::int32_t kind) {
  // Twin has already folded kinds 2 to 8 onto 11 to 17, so each case lists only the frame kind and
  // the key kind. Kind 4 becomes 13 and gives 6, as does key kind 23.
  switch (Twin(kind)) {
    case 11: case 26: return 9;
    case 12: case 27: return 10;
    case 13: case 23: return 6;
    case 14: case 24: return 7;
    case 15: case 25: return 8;
    case 16: case 28: return 15;
    case 17: case 29: return 16;
    default: return 0;
  }
}

// The channel layer's key field of a parameter edit kind.
std::int32_t FieldOf(std::int32_t kind) {
  // Must pair the kinds exactly as RowKindOf does: one picks the value that is shown, the other
  // the field that is written. A kind without a field gives 0, which the commit refuses.
  switch (Twin(kind)) {
    case 11: case 26: return KeyParamSpeed;
    case 12: case 27: return KeyParamAcceleration;
    case 13: case 23: return KeyParamTension;
    case 14: case 24: return KeyParamContinuity;
    case 15: case 25: return KeyParamBias;
    case 16: case 28: return KeyParamOutAngle;
    case 17: case 29: return KeyParamInAngle;
    default: return 0;
  }
}

std::int32_t ValueRowKind(const LayoutCell* cell) { return ComponentOf(cell) ? kRowComponent : kRowScalarOrFolder; }

// Kinds up to 17 read the cell's state as a frame, kinds from 21 up as a key index. On false the
// output must not be used.
bool CurrentValue(const LayoutCell* cell, SheetValue* out) {
  Channel* channel = ChannelOf(cell);
  const std::int32_t kind = KindOf(cell);
  if (!channel) return false;
  if (kind == 1 || kind == 10) return Sheet_FrameValue(channel, ComponentOf(cell), ValueRowKind(cell), cell->state, kind == 1, out);
  if (kind == 21) return Sheet_KeyValue(channel, ComponentOf(cell), ValueRowKind(cell), cell->state, out);
  // The time of a key belongs to the whole channel, so the component is 0 here and in the commit
  // of this kind.
  if (kind == 22) return Sheet_KeyValue(channel, 0, 5, cell->state, out);
  if ((kind >= 2 && kind <= 8) || (kind >= 11 && kind <= 17))
    return Sheet_FrameValue(channel, ComponentOf(cell), RowKindOf(kind), cell->state, false, out);
  if (kind >= 23 && kind <= 29) return Sheet_KeyValue(channel, ComponentOf(cell), RowKindOf(kind), cell->state, out);
  return false;
}

// Fields 1 to 3 can be edited. Fields 5 and 6 are frame numbers turned into times for display
// only, and any other field reads as 0.
double ProjectTimeOf(std::int32_t field) {
  const ProjectTime& t = gProjectTime;
  switch (field) {
    case 1: return t.startTime;
    case 2: return t.currentTime;
    case 3: return t.endTime;
    case 5: return Time_FrameToTime(t.rangeFirst);
    case 6: return Time_FrameToTime(t.rangeLast);
    default: return 0;
  }
}

// The output is a Pascal string and needs 256 bytes. It is emptied first, so a missing cell,
// object, channel or value leaves an empty text.
void CellTextOf(unsigned char* out, const LayoutCell* cell) {
  out[0] = 0;
  if (!cell) return;
  if (IsNameCell(cell)) {
    FWStr<255> name;
    if (cell->SubCode() == 1) {
      if (cell->object) Element_GetName(cell->object, name);
    } else if (Channel* channel = ChannelOf(cell)) {
      ChannelNameTable().Get(channel->nameIndex, name);
    }
    FWStringToPString(name, out, 255);
    return;
  }
  const std::int32_t kind = KindOf(cell);
  if (kind == 20) return LayoutEdit_FormatTime(out, ProjectTimeOf(cell->state));
  SheetValue v;
  if (!CurrentValue(cell, &v)) return;
  if (kind == 22) return LayoutEdit_FormatTime(out, v.value);
  Sheet_FormatValue(out, v);
}

bool Plain(const unsigned char* text) { return TextIsNumber(text[0], text + 1); }

// The text of an unchanged value that is not a plain number writes nothing.
bool Unchanged(const LayoutCell* cell, const unsigned char* text) {
  // A plain number is never taken as unchanged: typing 5 over a shown 5 is still written. Only
  // other texts, such as a frame text left as it was, are compared with what the cell shows now.
  if (Plain(text)) return false;
  unsigned char current[256];
  CellTextOf(current, cell);
  return PStringEqual(current, text);
}

// A value typed in display units, back in the channel's own.
double ToChannel(Channel* channel, double value) {
  // The handler gets the address of the local copy, so whatever it leaves there is the answer and
  // the caller's number is untouched.
  Channel_CallHandler(channel, 2, ValueTypeDouble, &value);
  return value;
}

void PostTimeChanges(bool range) {
  // Moving the start or end posts two more changes, ahead of the three that a new current time
  // posts as well.
  if (range) {
    Element_PostChange(40, nullptr, 0x7FFFFF00);
    Element_PostChange(30, nullptr, 0x4FFFFFF);
  }
  Element_PostChange(23, nullptr, 0x4FFFFF0);
  Element_PostChange(12, ChangeNumber(408), 0x7FFFF0FF);
  Element_PostChange(50, nullptr, 0x7FFFF000);
}

bool CommitTime(const LayoutCell* cell, const unsigned char* text) {
  // For a time cell the state is the field number of ProjectTimeOf, not a frame.
  const std::int32_t field = cell->state;
  if (field < 1 || field > 3) return false;
  // Seeded with the present time, because LayoutEdit_ParseTime compares the text with it and
  // passes it on to the parser.
  double t = ProjectTimeOf(field);
  if (!LayoutEdit_ParseTime(text, &t)) return false;
  ProjectTime& time = gProjectTime;
  // The comparison is strict: with the end at 2.0, a start of 2.0 passes and 2.5 raises the alert.
  // Nothing has been recorded or changed by then. A current time is not refused; it is clamped
  // after being stored.
  if ((field == 1 && t > time.endTime) || (field == 3 && t < time.startTime)) {
    // As the render dialog's timing: a project has at least one frame.
    if (UserFeedbackServices* feedback = UserFeedback::Get())
      feedback->ShowAlert(kAlertCaution, Layout_ListText(kAlertList, kStartAfterEndAlert));
    return false;
  }
  LayoutUndoStep step;
  // Recorded before any field is assigned, so that the undo step holds the old times.
  Undo_RecordTime();
  if (field == 2) {
    time.currentTime = t;
    Time_SyncCurrentFrame();
    Time_ClampCurrent();
    PostTimeChanges(false);
    return true;
  }
  (field == 1 ? time.startTime : time.endTime) = t;
  // The frame count and the clamp follow the new limit, so they come after the assignment and
  // before the changes are posted.
  time.frameCount = Time_FrameCount();
  Time_ClampCurrent();
  PostTimeChanges(true);
  return true;
}

bool CommitName(LayoutCell* cell, const unsigned char* text) {
  if (cell->SubCode() == 2) {
    Channel* channel = ChannelOf(cell);
    // Only a channel with a negative name index can be renamed. It is read with the index as it
    // stands but written under the negated one: -3 writes entry 3.
    if (!channel || channel->nameIndex >= 0) return false;
    FWStr<255> name, typed;
    ChannelNameTable().Get(channel->nameIndex, name);
    PStringToFWString(text, typed);
    if (name == typed) return false;
    ChannelNameTable().SetPString(-channel->nameIndex, text);
    return true;
  }
  Element* element = cell->object;
  if (!element) return false;
  FWStr<255> name, typed;
  Element_GetName(element, name);
  PStringToFWString(text, typed);
  if (name == typed) return false;
  {
    // The block closes the undo step before the plug-in host and the change queue hear of the new
    // name. The record is made first, while the element still has its old name.
    LayoutUndoStep step;
    Undo_RecordName(element);
    Element_SetNameRaw(element, text);
  }
  if (PluginHostServices* host = PluginHost::Get()) host->PluginHost_NotifyElement(element, nullptr, kEventNameChanged);
  Element_PostChange(15, ChangeNumber(element->kind), 0x7FFFF0FF);
  // An element that is also the one being viewed through needs a further change of its own.
  if (ViewsServices* views = Views::Get(); views && views->GetViewElement() == element)
    Element_PostChange(46, ChangeNumber(4), 0x7FFFFFFF);
  Element_PostChange(25, nullptr, 0x4FFFFF0);
  Element_PostChange(17, nullptr, 0x7FFFF0FF);
  return true;
}

// The checked channels' range: false when the channel is not checked.
struct Range {
  // Both limits are inclusive and, like the preset, in display units. The label is an index into
  // the string list of range labels.
  double low = 0, high = 0, preset = 0;
  std::int32_t label = 0;
};
bool RangeOf(const LayoutCell* cell, Channel* channel, Range* out) {
  const std::int32_t kind = cell->object ? cell->object->kind : 0;
  // Drops the component digit, so all components of a channel share one range.
  const std::int32_t id = cell->value / 10 * 10;
  const bool light = kind == kKindLight, stage = kind == kKindLightingStage;
  if (light && (id == 2000 || id == 2010)) {
    LightRenderServices* lights = LightRender::Get();
    // Without the render services the light counts as having no shadow map and gets the wider
    // limit of 360.
    const bool shadowMap = lights && lights->LightUsesShadowMap(cell->object);
    out->low = 0;
    out->high = shadowMap ? 179.99 : 360;
    // Channel 2000 always offers 30; channel 2010 offers 30 with a shadow map and 45 without.
    out->preset = id == 2000 || shadowMap ? 30 : 45;
    out->label = id == 2000 ? (shadowMap ? 5 : 7) : (shadowMap ? 6 : 8);
    return true;
  }
  if ((light || stage) && id == 4000) return *out = Range{0, 1, 1, 4}, true;
  if ((light || stage) && id == 4080) return *out = Range{1, 64, 5, 2}, true;
  // Comes after the special ids, because it takes every remaining channel of a lighting stage;
  // elsewhere it takes only colour channels.
  if (channel && (channel->valueKind == ChannelColour || stage)) return *out = Range{0, 255, 255, 9}, true;
  return false;
}

// The key filter's number class of a cell; 0 accepts every key, -1 refuses
// every key, -2 limits the length.
std::int32_t KeyClassOf(const LayoutCell* cell) {
  if (IsNameCell(cell)) return -2;
  if (!IsEditSlot(cell)) return -1;
  const std::int32_t kind = KindOf(cell);
  switch (kind) {
    case 1: case 10: case 21: {
      // Indexed by the channel's unit. A unit outside 0 to 7 gives class 0, so no key is refused.
      static constexpr std::int32_t kByFormat[8] = {0, 102, 101, 102, 101, 104, 103, 7};
      const std::int32_t format = Channel_GetUnit(ChannelOf(cell));
      return format >= 0 && format < 8 ? kByFormat[format] : 0;
    }
    case 2: case 11: case 26: return 103;
    case 9: case 18: case 19: return -1;
    case 20: {
      const std::int32_t mode = Layout_ModuleState().timeDisplayMode;
      // The class follows the display mode because the same field holds a plain time or a frame
      // text. A mode outside 0 to 2 refuses all keys, as LayoutEdit_ParseTime refuses all texts.
      if (mode == 2 && gProjectTime.fields) return 108;
      return mode >= 0 && mode <= 2 ? 104 : -1;
    }
    default: return 104;
  }
}

// A null model, a missing editor and an editor of another class all give null, so one test at the
// top of each caller covers them.
EditText* EditorOf(LayoutModel* model) { return model ? dynamic_cast<EditText*>(model->editor) : nullptr; }

void EditorText(EditText* editor, unsigned char* out) {
  FWStr<255> text;
  editor->GetText(text);
  FWStringToPString(text, out, 255);
}

void SetEditorText(EditText* editor, const unsigned char* text) {
  FWStr<255> s;
  PStringToFWString(text, s);
  editor->SetText(s);
}

// The editor's selection packed as the key grammar takes it: start in the
// high 16 bits.
std::uint32_t PackedSelection(EditText* editor) {
  // A selection from 3 to 7 becomes 0x00030007.
  return (std::uint32_t(editor->GetSelectionStart()) << 16) | std::uint32_t(editor->GetSelectionEnd() & 0xFFFF);
}

LayoutCell* CellAt(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell) {
  return model ? LayoutGrid_Cell(&model->grid, slot, row, cell) : nullptr;
}

// Moves a column row's edit slot over its column; false when it falls
// outside the grid.
bool PlaceColumnCell(LayoutModel* model, std::int32_t slot, LayoutCell* cell) {
  const std::int32_t kind = KindOf(cell);
  const bool column = (kind >= 1 && kind <= 6) || (kind >= 10 && kind <= 15) || (kind >= 22 && kind <= 27);
  LayoutPane* pane = model->grid.Pane(slot);
  // Cells that do not belong to a frame column keep their rectangle and count as placed, kind 22
  // among them.
  if (!column || !pane || kind == 22) return true;
  const std::int32_t w = pane->sheetColumnWidth;
  // The state counts columns from 1, while the first visible column counts from 0 and may be
  // fractional. State 5 with first 2 and width 62 gives (5 - 1 - 2) * 62 + 1 = 125, and a right
  // edge of 186. Floor keeps a half-scrolled column negative, so state 3 with first 2.5 gives -30
  // and is hidden.
  const std::int32_t left = std::int32_t(std::floor((cell->state - 1 - pane->scroller.first) * w)) + 1;
  // A column cut off at the left is hidden whole, while one that begins inside the frame stays
  // even if its right part runs past the edge.
  if (left < 0 || pane->rect.left + left > model->grid.frame.right) {
    cell->rect.left = cell->rect.right = kHiddenEdge;
    return false;
  }
  // Read before the rectangle is replaced; a cell taller than a normal row keeps its height.
  const std::int32_t height = cell->rect.bottom - cell->rect.top;
  cell->rect = FWRect(left, 2, left + w - 1, 2 + std::max(height, model->grid.rowHeight - 4));
  return true;
}

// The editor's frame over the edited cell at its row.
bool PlaceEditor(LayoutModel* model, FWDrawContext* context) {
  LayoutEditState& e = model->edit;
  LayoutCell* cell = CellAt(model, e.slot, e.row, e.cell);
  LayoutRow* row = LayoutGrid_Row(&model->grid, e.slot, e.row);
  EditText* editor = EditorOf(model);
  if (!cell || !row || !editor) return false;
  // Drawing sets the row's position words, which are used below for the offset. Without a context
  // the words of the last drawing are used.
  if (context) LayoutDraw_PaneRows(model, *context, e.slot, nullptr);
  // Runs even for a row that is scrolled out, so the cell's rectangle follows its column either
  // way.
  const bool placed = PlaceColumnCell(model, e.slot, cell);
  const bool shown = e.row >= model->grid.topRow && e.row <= LayoutGrid_LastVisibleRow(&model->grid);
  if (!placed || !shown) return false;
  FWRect r = cell->rect;
  // The cell's rectangle is relative to its row; words[1] is the row's horizontal position and
  // words[0] the vertical one.
  r.Offset(row->words[1], row->words[0]);
  editor->SetFrame(r);
  return true;
}

}  // namespace

// Returns a reference to the stored function pointer, so assigning through it replaces the alert
// for every later range check.
LayoutRangeAlert& LayoutEdit_RangeAlert() {
  static LayoutRangeAlert alert = &FWCheckRange;
  return alert;
}

// Style 1 marks a name, which takes keys only after Enter has armed it; style 0 takes them at
// once.
bool LayoutEdit_CanEdit(const LayoutCell* cell, std::int32_t* style) {
  if (style) *style = 0;
  if (IsElementName(cell)) {
    if (style) *style = 1;
    return true;
  }
  if (!IsEditSlot(cell)) return false;
  const std::int32_t kind = KindOf(cell);
  // Kinds 9, 18 and 19 are left out here and refuse every key in KeyClassOf; the two lists have to
  // agree.
  if ((kind >= 1 && kind <= 8) || (kind >= 10 && kind <= 17)) return true;
  if (kind == 20) return cell->state >= 1 && cell->state <= 3;
  // Key indices count up to the channel's key count: with three keys, state 3 can be edited and
  // state 4 cannot.
  if (kind >= 21 && kind <= 29) return cell->state <= Channel_MainKeyCount(ChannelOf(cell));
  return false;
}

void LayoutEdit_CellText(unsigned char* out, LayoutModel* model, const LayoutCell* cell) {
  (void)model;
  CellTextOf(out, cell);
}

// True means the key is refused. The test is made on the text as it would be after the key
// replaced the selection, not on the key alone.
bool LayoutEdit_FilterKey(const LayoutCell* cell, EditText* editor, std::uint8_t key) {
  const std::int32_t keyClass = KeyClassOf(cell);
  if (keyClass == -1) return true;
  if (keyClass == 0 || !editor) return false;
  unsigned char text[256], typed[2] = {1, key};
  EditorText(editor, text);
  const std::uint32_t selection = PackedSelection(editor);
  if (keyClass == -2) return !FieldTextFitsAfterKey(kNameLimit, text, typed, selection);
  return !FieldTextAfterKey(keyClass, text, typed, selection);
}

bool LayoutEdit_CheckRange(unsigned char* out, const LayoutCell* cell, const unsigned char* text) {
  // The output starts as the typed text, so cells without a range pass it through unaltered.
  CopyPString(text, out);
  const std::int32_t kind = KindOf(cell);
  if (kind != 1 && kind != 10 && kind != 21) return true;
  Channel* channel = ChannelOf(cell);
  Range range;
  SheetValue current;
  if (!channel || !RangeOf(cell, channel, &range) || !CurrentValue(cell, &current)) return true;
  // Compared in display units, before the commit converts the number to the channel's own.
  double value = ParseByFormat(text, current.value, current.format);
  if (value >= range.low && value <= range.high) return true;
  FWStr<255> label;
  GetIndStringToFWString(label, kRangeLabels, range.label);
  if (!LayoutEdit_RangeAlert()(label, range.low, range.high, range.preset, current.value, current.format, value))
    return false;
  // Once the alert is accepted, the output is rewritten from value, and the commit parses this
  // text instead of the typed one.
  FormatByFormat(out, value, current.format);
  return true;
}

bool LayoutEdit_CommitText(LayoutCell* cell, const unsigned char* text) {
  // Tested before anything is parsed, so leaving an untouched cell makes no undo step. True from
  // this method tells the caller that the row needs redrawing.
  if (!cell || Unchanged(cell, text)) return false;
  if (IsNameCell(cell)) return CommitName(cell, text);
  // A text pasted into the field never passed the key filter.
  const std::int32_t keyClass = KeyClassOf(cell);
  if (keyClass > 0 && !IsValidFieldText(keyClass, text)) return false;
  const std::int32_t kind = KindOf(cell);
  if (kind == 20) return CommitTime(cell, text);
  Channel* channel = ChannelOf(cell);
  SheetValue current;
  if (!channel || !CurrentValue(cell, &current)) return false;
  if (kind == 1 || kind == 10 || kind == 21) {
    // Parsed and converted before the undo step is opened. The current value goes to the parser
    // along with the text.
    const double value = ToChannel(channel, ParseByFormat(text, current.value, current.format));
    LayoutUndoStep step;
    // The state is a key index for kind 21 and a frame for kinds 1 and 10, hence the two calls.
    if (kind == 21) {
      Channel_EditKey(channel, ComponentOf(cell), KeyParamValue, cell->state, value);
    } else {
      Channel_EditComponentAtFrame(channel, ComponentOf(cell), cell->state, value);
    }
    return true;
  }
  if (kind == 22) {
    double t = current.value;
    if (!LayoutEdit_ParseTime(text, &t)) return false;
    {
      // The step ends with this block, before the key move is finished, and the finishing call
      // decides the result.
      LayoutUndoStep step;
      Channel_EditKey(channel, 0, KeyParamTime, cell->state, t);
    }
    // A key typed onto another's time goes back, as one a drag drops there.
    return TimeBar_FinishKeyMove({channel});
  }
  const std::int32_t field = FieldOf(kind);
  if (!field) return false;
  const std::int32_t twin = Twin(kind);
  // Acceleration and both angles parse with format 4; speed, tension, continuity and bias with 3.
  // Twin covers kinds up to 17, so the key kinds 27 to 29 are tested directly.
  const bool signedValue = twin == 12 || twin == 16 || twin == 17 || kind >= 27;
  const double value = ParsePStringNumber(text, current.value, signedValue ? 4 : 3);
  // Key parameters are kept in single precision.
  if (!SheetValue_Storable(value, true)) return false;
  LayoutUndoStep step;
  // Kinds from 23 up address a key by index and component; the lower ones name the frame and pass
  // no component.
  if (kind >= 23) {
    Channel_EditKey(channel, ComponentOf(cell), field, cell->state, value);
  } else {
    Channel_EditKeyAtFrame(channel, field, cell->state, value);
  }
  return true;
}

void LayoutEdit_FormatTime(unsigned char* out, double time) {
  const std::int32_t mode = Layout_ModuleState().timeDisplayMode;
  const ProjectTime& t = gProjectTime;
  if (mode == 0 || mode == 1) return FormatNumberPString(out, time);
  // The time is taken from the project start, and with fields the rate doubles, 30 becoming 60.
  // LayoutEdit_ParseTime has to pass the same rate, field flag and first number, or a shown text
  // would read back as another time.
  if (mode == 2)
    return FormatFramePString(out, time - t.startTime, t.framesPerSecond * (t.fields ? 2 : 1), t.fields,
                              t.frameNumberOffset + 1);
  out[0] = 0;
}

// The time goes in as the present value and comes out as the new one. It may already be
// overwritten when the answer is false, so callers pass a local copy.
bool LayoutEdit_ParseTime(const unsigned char* text, double* time) {
  const std::int32_t mode = Layout_ModuleState().timeDisplayMode;
  if (mode < 0 || mode > 2 || !text || !time) return false;
  unsigned char current[256];
  LayoutEdit_FormatTime(current, *time);
  // A frame text equal to the one shown counts as no change; a plain number always goes on to be
  // parsed.
  if (!Plain(text) && PStringEqual(current, text)) return false;
  const ProjectTime& t = gProjectTime;
  if (mode == 2) {
    *time = t.startTime + ParseFramePString(text, *time - t.startTime, t.framesPerSecond * (t.fields ? 2 : 1),
                                            t.fields, t.frameNumberOffset + 1);
  } else {
    *time = ParsePStringNumber(text, *time, 4);
  }
  return std::isfinite(*time);
}

LayoutCell* LayoutEdit_Cell(LayoutModel* model) {
  return model ? CellAt(model, model->edit.slot, model->edit.row, model->edit.cell) : nullptr;
}

EditText* LayoutEdit_Editor(LayoutModel* model) { return EditorOf(model); }

void LayoutEdit_BeginCell(LayoutModel* model, FWDrawContext* context, std::int32_t slot, std::int32_t row,
                          std::int32_t cellIndex, std::int32_t column) {
  EditText* editor = EditorOf(model);
  if (!editor || !model->grid.Pane(slot)) return;
  LayoutCell* cell = CellAt(model, slot, row, cellIndex);
  if (!cell) return;
  // Stored before the test below, since that test, the text and the commit all read the column
  // from the cell's state. A negative column leaves the state as it is.
  if (column >= 0) cell->state = column;
  std::int32_t style = 0;
  // A cell that cannot be edited also ends the edit that was running.
  if (!LayoutEdit_CanEdit(cell, &style)) return LayoutEdit_End(model, context);
  LayoutEditState& e = model->edit;
  e.style = style;
  e.slot = slot, e.row = row, e.cell = cellIndex, e.column = column;
  e.active = true;
  e.typed = e.armed = false;
  e.ticks = FWTickCount();
  // Placing reads the slot, row and cell from the edit state, so they are set above. Only mode 2
  // puts the editor over the cell; mode 1 uses a fixed frame inside the panes' area.
  e.placed = e.mode == 2 ? PlaceEditor(model, context) : true;
  if (e.mode == 1) {
    const FWRect& strip = model->grid.panesArea;
    editor->SetFrame(FWRect(strip.left + 1, strip.top + 1, strip.right - 1, strip.bottom - 1));
  }
  // Does nothing unless the edit is already active. It selects the whole text, so the selection of
  // a name is collapsed only afterwards.
  LayoutEdit_ReloadText(model, context);
  if (style == 1) editor->SetSelection(0, 0);
  editor->SetVisible(true);
  editor->SetFocused(true);
  if (context) LayoutDraw_EditText(model, *context, nullptr);
}

void LayoutEdit_Begin(LayoutModel* model, FWDrawContext* context, std::int32_t slot, std::int32_t row,
                      std::int32_t cell, std::int32_t column) {
  if (!model || !model->edit.mode || !EditorOf(model)) return;
  LayoutEditState& e = model->edit;
  // A negative column matches whichever column is being edited, so a second call on the same cell
  // keeps the typed text.
  const bool same = e.active && e.slot == slot && e.row == row && e.cell == cell && (column < 0 || e.column == column);
  if (same) return;
  // Only typed text is committed before moving on; the commit needs the old cell, which the next
  // call replaces.
  if (e.active && e.typed) LayoutEdit_Commit(model, context);
  LayoutEdit_BeginCell(model, context, slot, row, cell, column);
}

void LayoutEdit_MarkEditedRow(LayoutModel* model) {
  LayoutCell* cell = LayoutEdit_Cell(model);
  if (!cell) return;
  if (IsNameCell(cell)) {
    if (LayoutRow* row = LayoutGrid_Row(&model->grid, model->edit.slot, model->edit.row)) row->flags |= kRowDirty;
    Element_PostChange(28, ChangeNumber(2), 0x7FFFF000);
    return;
  }
  // A channel may appear in more places than this row, so the update goes through the channel; a
  // cell without one, such as a project time, marks just its row.
  if (Channel* channel = ChannelOf(cell)) {
    Layout_UpdateElement(channel, false);
  } else if (LayoutRow* row = LayoutGrid_Row(&model->grid, model->edit.slot, model->edit.row)) {
    row->flags |= kRowDirty;
  }
}

void LayoutEdit_Commit(LayoutModel* model, FWDrawContext* context) {
  EditText* editor = EditorOf(model);
  if (!editor || !model->edit.active) return;
  LayoutEditState& e = model->edit;
  // A name that was not armed has taken no keys, so there is nothing to write.
  if (e.style == 1 && !e.armed) return;
  LayoutCell* cell = LayoutEdit_Cell(model);
  if (!cell) return;
  // A pasted text longer than a field holds, cut, would be another number
  // or expression: the cell keeps its value and shows it again.
  if (!IsNameCell(cell) && editor->TextBytes().size() > 255) return LayoutEdit_ReloadText(model, context);
  unsigned char text[256], checked[256];
  EditorText(editor, text);
  if (!LayoutEdit_CheckRange(checked, cell, text)) {
    // The alert was cancelled: the cell keeps its value and shows it again.
    LayoutEdit_ReloadText(model, context);
    return;
  }
  // Shows the number the range alert settled on, which may differ from the typed one.
  SetEditorText(editor, checked);
  // Taken before the commit, because fitting the names can change the cell's rectangle; the
  // further change is posted only if the width differs.
  const std::int32_t widthBefore = cell->rect.right - cell->rect.left;
  if (LayoutEdit_CommitText(cell, checked)) {
    LayoutEdit_MarkEditedRow(model);
    if (IsElementName(cell)) {
      Layout_FitNames(cell->object);
      if (cell->rect.right - cell->rect.left != widthBefore) Element_PostChange(29, nullptr, 0x4FFFFFF);
    }
  }
  // Reads a number back from the model in the cell's own format, even when the commit wrote
  // nothing. Other texts stay as typed.
  if (Plain(checked)) LayoutEdit_ReloadText(model, context);
  if (e.style == 1) {
    e.armed = false;
    editor->SetSelection(0, 0);
  } else {
    editor->SelectAll();
  }
  editor->SetFocused(true);
  if (context) LayoutDraw_EditText(model, *context, nullptr);
}

void LayoutEdit_Enter(LayoutModel* model, FWDrawContext* context) {
  EditText* editor = EditorOf(model);
  if (!editor || !model->edit.active) return;
  LayoutEditState& e = model->edit;
  // The first Enter on a name arms it and selects its text, the second commits it. Other cells
  // commit at once.
  if (e.style == 0 || e.armed) return LayoutEdit_Commit(model, context);
  e.armed = true;
  editor->SetFocused(true);
  editor->SelectAll();
  if (context) LayoutDraw_EditText(model, *context, nullptr);
}

void LayoutEdit_End(LayoutModel* model, FWDrawContext* context) {
  if (!model) return;
  EditText* editor = EditorOf(model);
  LayoutEditState& e = model->edit;
  if (editor) {
    editor->SetSelection(0, 0);
    if (e.mode == 1) editor->SetVisible(false);
    editor->SetFocused(false);
  }
  // The cell is found through the edit state, so this must come before the reset below. Element
  // name cells of the other type keep their rectangle.
  if (e.mode == 2)
    if (LayoutCell* cell = LayoutEdit_Cell(model); cell && (cell->Type() == 4 || cell->Type() == kCellEditSlot))
      cell->rect.left = cell->rect.right = kHiddenEdge;
  (void)context;
  // The mode is a setting of the model and not of one edit, so it outlives the reset.
  const std::int32_t mode = e.mode;
  e = LayoutEditState{};
  e.mode = mode;
  e.ticks = FWTickCount();
}

void LayoutEdit_Refresh(LayoutModel* model) {
  if (!model || model->edit.mode != 2 || !model->edit.active || !EditorOf(model)) return;
  LayoutEditState& e = model->edit;
  const bool shown = e.row >= model->grid.topRow && e.row <= LayoutGrid_LastVisibleRow(&model->grid);
  // The null context means nothing is drawn: the editor goes by the row positions of the last
  // drawing.
  const bool placed = shown && PlaceEditor(model, nullptr);
  // The row is marked only when the editor appears or disappears. Scrolling it out marks the row
  // once, and further calls while it is out mark nothing.
  if ((placed && !e.placed) || (!placed && e.placed)) LayoutEdit_MarkEditedRow(model);
  e.placed = placed;
}

bool LayoutEdit_AcceptsKeys(LayoutModel* model) {
  return model && EditorOf(model) && model->edit.active && (model->edit.style == 0 || model->edit.armed);
}

void LayoutEdit_ReloadText(LayoutModel* model, FWDrawContext* context) {
  EditText* editor = EditorOf(model);
  if (!editor || !model->edit.active) return;
  unsigned char text[256];
  // A cell that no longer exists gives an empty text.
  CellTextOf(text, LayoutEdit_Cell(model));
  SetEditorText(editor, text);
  editor->SelectAll();
  if (context) LayoutDraw_EditText(model, *context, nullptr);
}

// False only when no edit is active. A refused key still answers true, so it is consumed and not
// handled elsewhere.
bool LayoutEdit_Key(LayoutModel* model, FWDrawContext* context, std::uint8_t key, std::uint16_t modifiers) {
  EditText* editor = EditorOf(model);
  if (!editor || !model->edit.active) return false;
  // Return and Enter are tested before the filter, as a name that is not yet armed refuses every
  // other key.
  if (key == kLayoutKeyReturn) return LayoutEdit_Commit(model, context), true;
  if (key == kLayoutKeyEnter) return LayoutEdit_Enter(model, context), true;
  if (!LayoutEdit_AcceptsKeys(model) || LayoutEdit_FilterKey(LayoutEdit_Cell(model), editor, key)) return true;
  editor->TypeKey(key, modifiers);
  model->edit.typed = true;
  model->edit.ticks = FWTickCount() + 60;
  return true;
}
