/*
 * Shows one surface owner, a group or a material, in a dialog with its values, map lists,
 * statistics and a preview swatch. Two function-local statics hold the dialog and the element on
 * show, and the free functions near the end work on that pair. UpdateControls is the main path: it
 * evaluates the element, reads its record into working_, and fills the controls from that record
 * and the element's map list. Opening, switching and closing first flush the control being edited,
 * while the old element is still set. Idle time renders the preview box in slices.
 */
#include "animator/materials/surfaces/material_dialog/material_dialog.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/files/material_clipboard.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_tables.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_fact_records.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/materials/surfaces/surface_value_helpers.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/view_element.h"
#include "base/string_lists.h"
#include "base/time_text.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/material_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/preview_controls.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view_containers.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kTitleList = 25500, kTitleItem = 6;
constexpr std::size_t kTitleLength = 30;
constexpr std::uint32_t kDialogMask = 0x7ffff0ff, kRedrawMask = 0x7fffff00;
constexpr std::int32_t kChangeSwatch = 14;
constexpr std::int32_t kMapOff = 1;  // `options` bit 0
constexpr std::uint32_t kKeepMark = 1u << 7;
constexpr std::int32_t kShaderProjection = 1000, kCubeProjection = 1001;
constexpr std::int32_t kIdleBudget = 90;
constexpr double kSwatchAmbientLight = 0.15;

// A row ties a list box to the role and map type of the maps it shows, its three buttons, the item
// that draws its selection frame, and its menu index. The lookups below scan this table by
// whichever id they are given.
const MaterialMapSlot kSlots[] = {
    {1, 92, 1092, 175, 176, 177, 1, 1, 3},         {93, 94, 1094, 178, 179, 180, 1, 2, 2},
    {95, 96, 1096, 182, 183, 184, 1, 5, 4},        {97, 98, 1098, 188, 189, 190, 1, 7, 6},
    {99, 100, 1100, 196, 197, 198, 1, 6, 5},       {101, 102, 1102, 201, 202, 203, 2, 11, 7},
    {103, 104, 1104, 204, 205, 206, 1, 12, 8},     {106, 107, 1107, 212, 213, 214, 1, 17, 9},
    {108, 109, 1109, 222, 223, 224, 1, 8, 10},     {110, 111, 1111, 225, 226, 227, 1, 10, 11},
    {115, 116, 1116, 240, 241, 242, 1, 24, 16},    {117, 118, 1118, 243, 244, 245, 1, 9, 12},
    {119, 120, 1120, 246, 247, 248, 1, 13, 13},    {122, 123, 1123, 256, 257, 258, 1, 14, 14},
    {124, 125, 1125, 259, 260, 261, 1, 15, 15},
};
// The order the constructor makes the lists in.
constexpr std::int32_t kListOrder[] = {1092, 1094, 1096, 1100, 1098, 1104, 1102, 1107,
                                       1109, 1111, 1116, 1118, 1120, 1123, 1125};
constexpr std::int32_t kResizeIds[] = {
    174,  131,  1092, 92,   1,   133, 1094, 94,   93,  135, 1096, 96,   95,  140,  1100, 100, 99,
    138,  1098, 98,   97,   143, 1104, 104, 103,  142, 1102, 102, 101,  152, 1109, 109, 108, 153,
    1111, 111,  110,  162,  1118, 118, 117, 163,  1120, 120, 119, 168,  1123, 123, 122, 169, 1125,
    125,  124,  1126, 126,  126, 200, 148, 1107, 107, 106, 221, 161,  1116, 116, 115, 221};

// Null before start-up has built the dialog, after teardown, and when construction failed, so the
// entry points test it.
DFWDialogMaterial*& TheDialog() {
  static DFWDialogMaterial* dialog = nullptr;
  return dialog;
}
// The address of this static is given to the drop handler and the map lists, so they see a change
// of element without being told. It has to stay one fixed variable.
Element*& TheElement() {
  static Element* element = nullptr;
  return element;
}

// The shift is done unsigned, so bit 31 reads as 1 and is not smeared by sign extension.
bool Bit(std::int32_t word, int bit) { return std::uint32_t(word) >> bit & 1u; }
// Reads two neighbouring bits as a three-way choice in which the lower bit wins. With bit 0, the
// word 1 gives 1, 2 gives 2, 3 gives 1 and 0 gives 0.
std::int32_t TriState(std::int32_t word, int bit) { return Bit(word, bit) ? 1 : Bit(word, bit + 1) ? 2 : 0; }
std::int32_t WordOf(const MaterialRecord& r, SwitchWord w) {
  return w == SwitchWord::Flgc ? r.flgc : w == SwitchWord::Flgo ? r.flgo : r.flgr;
}

void ShowColour(FWWindow* w, std::int32_t id, const MaterialColor& c) {
  std::uint8_t argb[4];
  SurfaceColourToBytes(c, argb);
  Dialog_SetColorButtonValue(w, id, argb);
}

void SelectBranch(FWWindow* w, std::int32_t id, std::int32_t n) {
  if (auto* g = FWFindControl<FWBranchingControl>(w, id)) g->SelectBranch(n);
}

ListBox* ListOf(FWWindow* w, std::int32_t id) { return FWFindControl<ListBox>(w, id); }
bool AnySelected(FWWindow* w, std::int32_t id) {
  ListBox* list = ListOf(w, id);
  return list && list->GetFirstSelectedIndex() >= 0;
}

MapRecord* Map(Atlas::ObjectNode* n) { return static_cast<MapRecord*>(n); }
// Role 2 maps with projection 4 or 5 get no row in the slot lists, yet the statistics still count
// them.
bool IsReflectionChoice(const MapRecord* m) { return m->role == 2 && (m->projection == 4 || m->projection == 5); }

// An empty or inverted crop counts as 0 pixels. The product is taken in 64 bits, so a large image
// does not overflow.
std::int64_t CropPixels(const MapRecord* m) {
  return std::int64_t(std::max(0, int(m->cropRect.Width()))) * std::max(0, int(m->cropRect.Height()));
}

bool SameImage(const MapRecord* a, const MapRecord* b) {
  return a->imageFile == b->imageFile && RectsEqual(a->cropRect, b->cropRect);
}

// An earlier map of the list, switched on, on the same image and crop.
bool SharesEarlierImage(Atlas::ObjectNode* first, const MapRecord* map) {
  // Stops at the map itself, so of several maps on one image the first finds no earlier one and is
  // charged, while the later ones are not.
  for (Atlas::ObjectNode* n = first; n && n != map; n = n->next) {
    const MapRecord* other = Map(n);
    if (!(other->options & kMapOff) && other->projection != kShaderProjection && SameImage(other, map)) return true;
  }
  return false;
}

bool HasImage(const MapRecord* m) { return MapRecordHasImageFile(m); }

}  // namespace

const MaterialMapSlot* MaterialSlotByList(std::int32_t list) {
  for (const MaterialMapSlot& s : kSlots)
    if (s.list == list) return &s;
  return nullptr;
}
const MaterialMapSlot* MaterialSlotByUserItem(std::int32_t item) {
  for (const MaterialMapSlot& s : kSlots)
    if (s.userItem == item) return &s;
  return nullptr;
}
// Any of the three buttons leads to the same slot; the caller has to compare the id again to learn
// which was pressed.
const MaterialMapSlot* MaterialSlotByButton(std::int32_t button) {
  for (const MaterialMapSlot& s : kSlots)
    if (s.add == button || s.remove == button || s.replace == button) return &s;
  return nullptr;
}

// The result is the branch shown by control 129: 1 for a group without a linked material, 3 for a
// group with one, 2 for a material, 0 for anything else.
std::int32_t MaterialDialogOwnerPanel(const Element* e) {
  if (!e) return 0;
  if (const GroupElement* g = Group_Record(e)) return g->linkedMaterial ? 3 : 1;
  return e->kind == kKindMaterial ? 2 : 0;
}

FWDynamicString MaterialDialogTitleFor(const Element* e) {
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, kTitleItem);
  title.SubstituteParam(Element_NameString(e), 0);
  // The limit applies after the name has been put in, so the fixed words of the title use up part
  // of the 30 as well.
  std::string text = title.CString();
  if (text.size() > kTitleLength) text.resize(kTitleLength);
  return FWDynamicString(text.c_str());
}

// ---------------------------------------------------------------------------
// The dialog object

DFWDialogMaterial::DFWDialogMaterial() : TWDialog(kMaterialDialogId, 0) {
  MaterialInit(&working_);
  MaterialInit(&saved_);
  // InitMaterialDialog catches this and the program goes on without the dialog.
  if (!CreateFromLayout()) throw std::bad_alloc();
  // Both drop handlers must exist before the box and the lists below, which are given pointers to
  // them.
  slotDrop_ = std::make_unique<MaterialSlotDrop>(this, &TheElement());
  libraryDrop_ = std::make_unique<MaterialLibraryDrop>(this);
  box_ = CreateMaterialBoxIn(this, 128, kMaterialBoxItem);
  if (box_) {
    box_->SetDropHandler(libraryDrop_.get());
    box_->SetCommandTarget(this);
  }
  previews_[0] = MakeFunctionPreview(this, 105);
  previews_[1] = MakeFunctionPreview(this, 113);
  previews_[2] = MakeFunctionPreview(this, 121);
  // Without the service no slot lists are made. The filling code copes, because ListOf then
  // returns null.
  if (MapListServices* lists = MapLists::Get()) {
    for (std::int32_t id : kListOrder) {
      // Used without a null test, so each id in kListOrder needs its row in kSlots.
      const MaterialMapSlot* s = MaterialSlotByList(id);
      lists->TextureListCreate(this, &TheElement(), MapListSetup{s->list, s->placeholder, s->add, s->replace, s->remove},
                               slotDrop_.get());
    }
  }
  // This list takes the place of view 126: it is given that view's frame and becomes its last
  // child.
  if (FWView* frame = ViewMngr().FindViewById(126)) {
    auto* groups = new ListBox;
    groups->Init(this, frame->GetFrame());
    groups->SetItemId(kLinkedGroupList);
    groups->SetFlags(groups->GetFlags() | 0x21030);
    groups->SetCommandTarget(this);
    frame->AddLastChild(groups);
  }
  selectedSlot_ = 0;
  SaveBounds();
  // Set up after the lists, because kResizeIds includes list ids such as 1092 that do not exist
  // earlier.
  resize_ = std::make_unique<DialogResizeTable>(this);
  for (std::int32_t id : kResizeIds) resize_->AddControl(id, kResizeMove, kResizeVertical);
}

DFWDialogMaterial::~DFWDialogMaterial() {
  // The drop handlers are members and are destroyed right after this body, so the lists and the
  // box have to let go of them here.
  if (MapListServices* lists = MapLists::Get(); lists && slotDrop_)
    for (std::int32_t id : kListOrder)
      if (ListBox* list = ListOf(this, id)) list->SetDropHandler(nullptr);
  if (box_) box_->SetDropHandler(nullptr);
}

bool DFWDialogMaterial::Notice_IsCurrent(const Element* e) { return IsMaterialDialogElement(e); }
// An element that cannot own a surface is ignored, and the current one stays.
void DFWDialogMaterial::Notice_MakeCurrent(Element* e) {
  if (Surface_IsOwner(e)) SetMaterialDialogElement(e);
}
void DFWDialogMaterial::Notice_UpdateTitle() { SetMaterialDialogTitle(); }
void DFWDialogMaterial::Notice_Refresh() { UpdateControls(); }
void DFWDialogMaterial::Notice_Update() { UpdateControls(); }
void DFWDialogMaterial::Notice_RedrawPreview() { RefreshSwatch(); }

bool DFWDialogMaterial::Resized() {
  if (resize_) resize_->Apply(GetContentRect());
  InvalidateRect(nullptr);
  return false;
}

// The same layout pass as Resized, but without the repaint.
void DFWDialogMaterial::Relayout() {
  if (resize_) resize_->Apply(GetContentRect());
}

void DFWDialogMaterial::DoIdle() {
  TWDialog::DoIdle();
  // A hidden dialog spends no idle time on the preview. The budget keeps one call short, so a full
  // picture may take several.
  if (box_ && IsVisible()) box_->RenderSlice(kIdleBudget);
}

// Losing focus altogether passes id 0, which matches no list and clears the selection.
void DFWDialogMaterial::FocusChanged(FWView* view) {
  SelectSlotForControl(view ? view->GetItemId() : 0);
}

// Turns a focused control into the slot item that carries the frame. Anything other than a slot
// list or the material box deselects.
void DFWDialogMaterial::SelectSlotForControl(std::int32_t id) {
  std::int32_t slot = 0;
  if (const MaterialMapSlot* s = MaterialSlotByList(id)) slot = s->userItem;
  else if (id == kMaterialBoxItem) slot = kMaterialBoxSlot;
  if (slot == selectedSlot_) return;
  // The old item is invalidated before the new value is stored, so its frame is erased;
  // DrawUserView draws only for the item equal to selectedSlot_.
  if (selectedSlot_) Dialog_InvalidateControl(this, selectedSlot_);
  selectedSlot_ = slot;
  if (slot) Dialog_InvalidateControl(this, slot);
}

// The selected slot's frame: three nested one-pixel rectangles in black.
void DFWDialogMaterial::DrawUserView(FWDrawContext* context, FWView* view) {
  if (!context || !view || !selectedSlot_ || view->GetItemId() != selectedSlot_) return;
  FWForeColorSaver saver(context);
  context->SetForeColorRGB(0, 0, 0);
  FWRect r = view->GetFrame();
  for (int i = 0; i < 3; ++i) {
    context->FrameRect(r);
    r.Inflate(-1);
  }
}

// Removing and replacing need a selected row. The add button is left alone, as it works on an
// empty list too.
void DFWDialogMaterial::DimSlotButtons(const MaterialMapSlot& s) {
  const bool selected = AnySelected(this, s.list);
  Dialog_SetControlActive(this, s.remove, selected);
  Dialog_SetControlActive(this, s.replace, selected);
}

void DFWDialogMaterial::FillSlotList(std::int32_t id) {
  ListBox* list = ListOf(this, id);
  if (!list) return;
  // These apply to a list id that has no row in kSlots.
  std::int16_t role = 1, type = 0;
  if (const MaterialMapSlot* s = MaterialSlotByList(id)) role = s->role, type = s->mapType;
  list->RemoveAllItems();
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(TheElement()); n; n = n->next) {
    MapRecord* m = Map(n);
    // A map must match both role and type, since two slots may differ in only one of them. The
    // reflection choices are left out here.
    if (m->role != role || m->mapType != type || (role == 2 && IsReflectionChoice(m))) continue;
    // Rows carry the object id and an empty name; the refresh below supplies what is displayed.
    list->AddItem(FWDynamicString(), Atlas::ObjectNodeID(m), nullptr);
  }
  // What each row shows (name, icon, checks) is the lists' own.
  if (MapListServices* lists = MapLists::Get()) lists->TextureListRefreshItems(TheElement(), this, id);
  list->Invalidate();
}

void DFWDialogMaterial::FillAllSlotLists() {
  for (const MaterialMapSlot& s : kSlots) {
    FillSlotList(s.list);
    // Done after the refill, because the buttons depend on the selection the new list ends up
    // with.
    DimSlotButtons(s);
  }
}

// Lists the groups that use the material on show. For a group the list is hidden, as nothing links
// to it in this way.
void DFWDialogMaterial::FillLinkedGroupList() {
  Element* e = TheElement();
  if (!e || e->kind != kKindMaterial) {
    Dialog_SetControlVisible(this, kLinkedGroupList, false);
    return;
  }
  ListBox* list = ListOf(this, kLinkedGroupList);
  if (!list) return;
  list->RemoveAllItems();
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (Group_Record(g)->linkedMaterial == e) list->AddItem(Element_NameString(g), Atlas::ObjectNodeID(g), nullptr);
  Dialog_SetControlVisible(this, kLinkedGroupList, true);
  list->Invalidate();
}

// Counts the maps that are switched on and estimates their image memory at 4 bytes a pixel.
// Shaders are counted apart and add no memory.
void DFWDialogMaterial::UpdateStatistics(FWDrawContext* context) {
  Element* e = TheElement();
  if (!e) return;
  ImageOutputSpec output;
  // Needed for projection 5, whose cost follows the output size and not a crop.
  GetDefaultImageOutputSpec(&output);
  std::int32_t count = 0, shaders = 0;
  std::int64_t memory = 0;
  Atlas::ObjectNode* first = Element_GetTextureMaps(e);
  for (Atlas::ObjectNode* n = first; n; n = n->next) {
    const MapRecord* m = Map(n);
    if (m->options & kMapOff) continue;
    if (m->projection == kShaderProjection) {
      if (m->role == 1 || m->role == 2) ++shaders;
      continue;
    }
    if (m->role == 1) {
      if (!HasImage(m)) continue;
      ++count;
      // A 256 x 256 crop adds 262144 bytes. A second map on the same file and crop raises the
      // count but adds nothing here.
      if (!SharesEarlierImage(first, m)) memory += 4 * CropPixels(m);
    } else if (m->role == 2) {
      // Projections 4 and 5 are counted without asking for an image file and without the sharing
      // test.
      if (m->projection == 4) {
        ++count;
        memory += 4 * CropPixels(m);
      } else if (m->projection == 5) {
        ++count;
        memory += 4 * std::int64_t(output.width) * output.height;
      } else if (HasImage(m)) {
        ++count;
        // A cube map costs six times as much, 24 bytes for each crop pixel: 256 x 256 gives
        // 1572864.
        if (!SharesEarlierImage(first, m)) memory += (m->projection == kCubeProjection ? 24 : 4) * CropPixels(m);
      }
    }
  }
  FWDynamicString text;
  text.Set(std::to_string(count).c_str());
  Dialog_SetControlText(this, 333, text, context);
  text.Set(std::to_string(shaders).c_str());
  Dialog_SetControlText(this, 335, text, context);
  FormatByteSize(text, memory);
  Dialog_SetControlText(this, 334, text, context);
  Dialog_SetControlText(this, 337, text, context);
  FormatByteSize(text, 0);
  Dialog_SetControlText(this, 336, text, context);
}

// Converts a record to the box's shading. Colours come mostly from the attribute record, divided
// by 255, and the amounts come from the material record.
FWSwatchShading MaterialSwatchShading(const MaterialRecord& record) {
  MaterialAttributes a;
  MaterialRecordToFactRecords(record, &a, nullptr);
  auto set = [](float out[3], const Atlas::ColorARGB& c) {
    out[0] = c.red / 255.0f, out[1] = c.green / 255.0f, out[2] = c.blue / 255.0f;
  };
  FWSwatchShading s;
  // The attribute record's base colour with the record's own factors: the
  // swatch shows what the renderer is given.
  set(s.diffuse, a.colour1);
  s.diffuseAmount = float(record.refm);
  // The ambient colour filters the base colour under a dim ambient light,
  // as the renderer's default scene lights it.
  set(s.ambient, a.colour2);
  // Relies on diffuse having been set above. An ambient component of 0.8 over a diffuse one of 0.5
  // gives 0.4.
  for (int i = 0; i < 3; ++i) s.ambient[i] *= s.diffuse[i];
  s.ambientAmount = float(record.ambm * kSwatchAmbientLight);
  set(s.specular, a.colour3);
  s.specularAmount = float(record.spcm);
  // Exponents below 1 are raised to 1.
  s.shininess = float(std::max(1.0, record.spcs));
  // Luminance bypasses the attribute record, so its components are copied without the division by
  // 255.
  s.luminance[0] = record.lumc.red, s.luminance[1] = record.lumc.green, s.luminance[2] = record.lumc.blue;
  s.luminanceAmount = float(record.lumm);
  // `trpo` is the opacity: 1, the default, hides the background.
  s.transparency = float(1 - std::clamp(record.trpo, 0.0, 1.0));
  return s;
}

// Shades working_ as it stands and does not read the element again, so a caller must have brought
// the record up to date.
void DFWDialogMaterial::RefreshSwatch() {
  if (box_) box_->SetSwatch(MaterialSwatchShading(working_), GetWorldBackgroundColor().Word());
  Element_PostChange(kChangeSwatch, ChangeNumber(5), kRedrawMask);
}

void DFWDialogMaterial::ShowPreviews() {
  if (previews_[0]) previews_[0]->SetValue(float(working_.rflo));
  if (previews_[2]) previews_[2]->SetValue(float(working_.trmo));
  // One signed number carries both type and amount: tpef 2 is sent as -2 when tpet is 1, as 2 when
  // tpet is 2, and any other type counts as 0, which is replaced by 1e-10 below.
  const double signedValue = working_.tpet == 1 ? -working_.tpef : working_.tpet == 2 ? working_.tpef : 0;
  if (previews_[1]) previews_[1]->SetValue(float(signedValue == 0 ? 1e-10 : signedValue));
  Dialog_SetControlVisible(this, 114, working_.ttpe == 2);
}

// Copies working_ into the controls by way of the control tables. A new plain value, colour or
// switch needs a table row; the radio sets at the end are written out one by one.
void DFWDialogMaterial::ShowValues() {
  for (const MaterialValueControl& v : MaterialValueControls()) {
    double value = 0;
    // Two fields have no channel lookup and are read straight from the record. For the rest a real
    // is tried first, then an integer; if neither is found the field shows 0.
    if (v.read == FieldRead::Direct) {
      value = v.field == 17 ? working_.rddo : working_.rddl;
    } else if (const double* real = MaterialRecordReal(working_, v.channel)) {
      value = *real;
    } else if (const std::int32_t* integer = MaterialRecordInteger(working_, v.channel)) {
      FWSetEditTextLong(this, v.field, *integer, nullptr);
      // Integers skip the slider code below.
      continue;
    }
    FWSetEditTextFloat(this, v.field, value, nullptr);
    if (!v.slider) continue;
    // Slider 207 stretches to fit its value: 3 gives a maximum of 3, while 0.4 keeps it at 1. The
    // other sliders use the fixed maximum of their row.
    const double maximum = v.slider == 207 ? std::max(1.0, value) : v.sliderMax;
    Dialog_SetSliderRange(this, v.slider, value, v.sliderMin, maximum, false);
  }
  for (const MaterialColourControl& c : MaterialColourControls())
    if (const MaterialColor* slot = MaterialRecordColour(working_, c.channel)) ShowColour(this, c.button, *slot);
  // A switch is a three-way popup, the popup 87, or a check box. An inverted check box is ticked
  // when its bit is clear.
  for (const MaterialSwitchControl& s : MaterialSwitchControls()) {
    const std::int32_t word = WordOf(working_, s.word);
    if (s.triState) FWSetPopupValue(this, s.control, TriState(word, s.bit), nullptr);
    else if (s.control == 87) FWSetPopupValue(this, 87, Bit(word, 12), nullptr);
    else FWSetCheckBoxValue(this, s.control, Bit(word, s.bit) != s.inverted, nullptr);
  }
  FWSetRadioButtonSetValue(this, 229, working_.tmat, nullptr);
  // Sets 230 and 231 both show bit 29, so they have to be updated together.
  FWSetRadioButtonSetValue(this, 230, Bit(working_.flgc, 29), nullptr);
  FWSetRadioButtonSetValue(this, 231, Bit(working_.flgc, 29), nullptr);
  FWSetRadioButtonSetValue(this, 232, working_.ttpe, nullptr);
  SelectBranch(this, 112, working_.ttpe);
  FWSetRadioButtonSetValue(this, 234, working_.tpet, nullptr);
  FWSetRadioButtonSetValue(this, 250, working_.ltpe, nullptr);
  Dialog_SetControlVisible(this, 74, working_.ltpe == 0);
  Dialog_SetControlVisible(this, 75, working_.ltpe == 0);
  FWSetRadioButtonSetValue(this, 252, Bit(working_.flgc, 28), nullptr);
}

// Rebuilds the whole dialog from the element. Without an element it does nothing, so the controls
// keep their last contents.
void DFWDialogMaterial::UpdateControls() {
  Element* e = TheElement();
  if (!e) return;
  // Must come before the read, so that the record holds the values of the current frame.
  // Everything below depends on working_ or on the element being current.
  EvaluateElementsAtCurrentFrame(e);
  Surface_ReadRecord(&working_, e, gProjectTime.currentTime);
  SelectBranch(this, 129, MaterialDialogOwnerPanel(e));
  ShowValues();
  FillAllSlotLists();
  UpdateGlossyButton();
  UpdateReflectionBlurControls(0);
  UpdateReflectionMapChoice(0);
  UpdateTransparencyRayControls();
  UpdateTranslucencyControls();
  ShowPreviews();
  FillLinkedGroupList();
  UpdateStatistics(nullptr);
  RefreshSwatch();
  InvalidateRect(nullptr);
}

// ---------------------------------------------------------------------------
// Entry points

namespace {

class MaterialDialogEntry final : public MaterialDialogServices {
 public:
  // The leading :: matters: the bare name would find this method, which takes the same argument,
  // and call itself forever.
  void OpenMaterialDialogFor(Element* element) override { ::OpenMaterialDialogFor(element); }
};

}  // namespace

// Reports success even if the dialog could not be built. TheDialog() is then null and the entry
// points do nothing.
bool InitMaterialDialog() {
  TheElement() = nullptr;
  try {
    TheDialog() = new DFWDialogMaterial;
  } catch (...) {
    TheDialog() = nullptr;
  }
  // The edit target is installed only when there is a dialog for it to serve.
  if (TheDialog()) ElementDialogEdit_Install(&MaterialDialogEditTarget());
  return true;
}

void DestroyMaterialDialog() {
  // Taken out first, so that no edit can reach the dialog while it is being deleted.
  ElementDialogEdit_Remove(&MaterialDialogEditTarget());
  delete TheDialog();
  TheDialog() = nullptr;
  TheElement() = nullptr;
}

DFWDialogMaterial* MaterialDialog() { return TheDialog(); }
Element* MaterialDialogElement() { return TheElement(); }

// Switches to the element, shows the dialog and posts the change. Null is expected to fail the
// ownership test like any other element that owns no surface.
void OpenMaterialDialogFor(Element* element) {
  DFWDialogMaterial* d = TheDialog();
  if (!d || !Surface_IsOwner(element)) return;
  // Before the switch, so an unfinished edit goes to the element it was typed for and not to the
  // new one.
  d->FlushPendingControl();
  TheElement() = element;
  // A dialog already in view is refreshed here only when the posted change is suppressed;
  // otherwise the change below is left to bring it up to date.
  if (!d->IsVisible() || Element_IsChangeSuppressed(kChangeShowInEditor)) {
    SetMaterialDialogTitle();
    d->UpdateControls();
  }
  d->Show();
  d->BringToFront();
  Element_PostChange(kChangeShowInEditor, element, kDialogMask);
}

void SetMaterialDialogTitle() {
  DFWDialogMaterial* d = TheDialog();
  if (!d || !TheElement()) return;
  d->SetTitle(MaterialDialogTitleFor(TheElement()), true);
}

// The element is cleared last, because flushing a pending edit still needs it. The dialog object
// is kept for the next opening.
void CloseMaterialDialog() {
  DFWDialogMaterial* d = TheDialog();
  if (!d) return;
  d->Hide();
  d->FlushPendingControl();
  TheElement() = nullptr;
}

// The first test keeps null from matching when no element is on show.
bool IsMaterialDialogElement(const Element* element) { return element && element == TheElement(); }

// Changes the element only. Title and controls keep showing the old one until the caller updates
// them.
void SetMaterialDialogElement(Element* element) {
  if (DFWDialogMaterial* d = TheDialog()) d->FlushPendingControl();
  TheElement() = element;
}

// Unlike SetMaterialDialogElement with null, this does not flush a pending edit.
void ClearMaterialDialogElement() { TheElement() = nullptr; }

void UpdateMaterialDialog() {
  if (DFWDialogMaterial* d = TheDialog()) d->UpdateControls();
}

void UpdateMaterialDialogSwatch() {
  if (DFWDialogMaterial* d = TheDialog(); d && TheElement()) d->RefreshSwatch();
}

// A hidden dialog is passed over, since OpenMaterialDialogFor rebuilds the controls when it shows
// it again.
void MaterialDialogWorldChanged() {
  if (DFWDialogMaterial* d = TheDialog(); d && d->IsVisible() && TheElement()) d->UpdateTransparencyRayControls();
}

// 0 means no dialog or no selection, 1 the material box, and otherwise the menu index of the
// selected slot.
std::int32_t MaterialDialogSelectedSlotIndex() {
  DFWDialogMaterial* d = TheDialog();
  if (!d) return 0;
  if (d->SelectedSlot() == kMaterialBoxSlot) return 1;
  const MaterialMapSlot* s = MaterialSlotByUserItem(d->SelectedSlot());
  return s ? s->menuIndex : 0;
}

std::int32_t MaterialDialogSlotHasMaps(bool* hasMaps) {
  const std::int32_t index = MaterialDialogSelectedSlotIndex();
  // With a pointer the answer is true at once for the material box. For a slot it is true as soon
  // as one map of the element has the slot's type; the role is not compared.
  if (!hasMaps) return index;
  *hasMaps = index == 1;
  if (const MaterialMapSlot* s = TheDialog() ? MaterialSlotByUserItem(TheDialog()->SelectedSlot()) : nullptr)
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(TheElement()); n && !*hasMaps; n = n->next)
      *hasMaps = Map(n)->mapType == s->mapType;
  return index;
}

void CopyMaterialFromDialog() {
  DFWDialogMaterial* d = TheDialog();
  Element* e = TheElement();
  if (!d || !d->IsVisible() || !e) return;
  // The record is the dialog's working copy as last read, while the channels and maps are taken
  // from the element now.
  MaterialCopyToClipboard(d->Working(), Element_GetChannels(e), Element_GetTextureMaps(e));
}

void CopySlotMapsFromDialog() {
  DFWDialogMaterial* d = TheDialog();
  MapListServices* lists = MapLists::Get();
  if (!d || !d->IsVisible() || !lists || !TheElement()) return;
  // The material box has no row in the table, so with it selected nothing is copied.
  if (const MaterialMapSlot* s = MaterialSlotByUserItem(d->SelectedSlot()))
    lists->TextureListCopySelected(TheElement(), d, s->list);
}

void MaterialDialog_Install() {
  // Static because its address is handed to Install and has to outlive this call.
  static MaterialDialogEntry entry;
  MaterialDialogs::Install(&entry);
  App_AddStartUpWork(11, InitMaterialDialog);
  // A reset only closes the dialog and forgets the element; teardown deletes it.
  App_AddResetWork(CloseMaterialDialog);
  App_AddTeardownWork(DestroyMaterialDialog);
}
