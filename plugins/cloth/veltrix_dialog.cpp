/*
 * Maps numbered dialog items onto fields of a cloth tag and keeps the controls in step with the
 * selected object. GetItemBinding picks the field behind an item, ItemHit stores a changed item
 * and then runs the refresh that depends on it, and the Refresh methods enable, relabel and
 * rewrite controls. The role, model and second model of the selected record decide which controls
 * are live. The data folder part reads file count and frame range from disk each time, and renames
 * or empties the folder named in the tag.
 */
#include "plugins/cloth/veltrix_dialog.h"

#include <cstring>

#include "plugins/cloth/baked_file.h"
#include "plugins/cloth/data_folder.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/ui/bindings.h"

namespace {

// Enabled by role (none, deflector, cloth, rigid); a role outside 1 to 4 is none.
struct EnableRow {
  std::int16_t item;
  bool on[4];
};
// Column() gives the index into each row. A deflector (role 2, column 1) leaves only item 22
// enabled, while cloth (role 3, column 2) enables all eight.
constexpr EnableRow kOptionsTable[] = {
    {18, {0, 0, 1, 1}}, {21, {0, 0, 1, 0}}, {22, {0, 1, 1, 1}}, {33, {0, 0, 1, 1}},
    {34, {0, 0, 1, 1}}, {35, {0, 0, 1, 1}}, {37, {0, 0, 1, 0}}, {36, {0, 0, 1, 0}},
};
// Same columns as the table above, for items 24 to 27; the next row serves items 29 to 31.
constexpr bool kModelRow[4] = {0, 0, 1, 1};
constexpr bool kSecondModelRow[4] = {0, 0, 1, 0};
// The position is the role minus one, so the order must follow the role numbers. Rigid has no
// entry and cannot be chosen from the popup.
constexpr const char* kRoleTexts[3] = {"None", "Deflector", "Cloth"};

int Column(const CVXItem* object) {
  return object && object->Role >= kRoleNone && object->Role <= kRoleRigid ? object->Role - 1 : 0;
}

// Points into the record itself, so a bound item edits the field of the current model. Null means
// the model has no value for that item: item 27 has one under model 2 only.
float* ModelValue(CVXItem& o, std::int16_t id) {
  switch (o.Model) {
    case 1: return id == 25 ? &o.Model1Stiffness : id == 26 ? &o.Model1Damping : nullptr;
    case 2: return id == 25 ? &o.Model2Stretch : id == 26 ? &o.Model2Shear : &o.Model2Damping;
    case 3: return id == 25 ? &o.Model3Stiffness : id == 26 ? &o.Model3Damping : nullptr;
    default: return nullptr;
  }
}

// Item 30 the pair's second value, item 31 its first.
float* SecondModelValue(CVXItem& o, std::int16_t id) {
  // Models 2 to 4 use pairs 0 to 2: model 3 with item 30 reaches SecondModelValues[1][1]. Any
  // other model has no pair, and the item stays unbound.
  if (o.SecondModel < 2 || o.SecondModel > 4) return nullptr;
  return &o.SecondModelValues[o.SecondModel - 2][id == 30 ? 1 : 0];
}

PStr255 Text(const char* chars) {
  PStr255 text;
  PStrAppend(text, chars);
  return text;
}

// The small rename window: item 3 holds the name.
class CRenameWindow : public CTWU_Window {
 public:
  CRenameWindow() : CTWU_Window(kRenameLayout, "Data Folder") {}
};

}  // namespace

// The dialog keeps a pointer to the tag and the list gets the tag's own Meshes, so the tag must
// outlive the dialog.
CVeltrixDialog::CVeltrixDialog(CVeltrixTag& tag)
    : CTWU_Window(kSettingsLayout, "Veltrix 1.0"),
      tag_(&tag),
      list_(FindControl(3), &tag.Meshes),
      popup_(FindControl(4)),
      roles_(1) {
  // Without its dialog the window is inert, as every kit window.
  if (!Dialog()) return;
  for (const char* text : kRoleTexts)
    if (CPopItem* row = roles_.Append()) row->text = text;
  popup_.SetList(&roles_);
  RefreshOptions();
  // The popup's control stays hidden in the layout; ShowRolePopup opens it over a list cell
  // instead.
  TW_SetControlVisible(FindControl(4), 0);
  RefreshDataFolder();
  if (const TW_Control tabs = FindControl(7)) TW_SetCurrentTabPanel(tabs, tag.CurrentPanel);
}

CVeltrixDialog::~CVeltrixDialog() = default;

bool CVeltrixDialog::Run() {
  const bool ok = CTWU_Window::Run();
  // The open panel is remembered however the run ended, Cancel included.
  if (const TW_Control tabs = FindControl(7)) tag_->CurrentPanel = TW_GetCurrentTabPanel(tabs);
  return ok;
}

CVXItem* CVeltrixDialog::Selected() const { return CurrentClothObjectInfo(tag_->Meshes); }

// World items come first because they need no selection. The object items are resolved against the
// selection and its model at each call, so the same id can mean another field later; false means
// there is nothing to bind.
bool CVeltrixDialog::GetItemBinding(std::int16_t id, ItemBinding& b) {
  CVeltrixTag& t = *tag_;
  switch (id) {
    case 10: b.BindLong(&t.SubSteps, kNoLimit, kNoLimit); return true;
    case 11: b.BindFloat(&t.Gravity, kNoLimit, kNoLimit); return true;
    case 12: b.BindFloat(&t.WorldValue1, kNoLimit, kNoLimit); return true;
    case 13: b.BindLong(&t.WorldCount1, kNoLimit, kNoLimit); return true;
    case 14: b.BindLong(&t.WorldCount2, kNoLimit, kNoLimit); return true;
    case 15: b.BindFloat(&t.WorldValue2, kNoLimit, kNoLimit); return true;
    case 51: b.BindLong(&t.DataMode, kNoLimit, kNoLimit); return true;
    default: break;
  }
  CVXItem* o = Selected();
  if (!o) return false;
  switch (id) {
    case 18: b.BindFloat(&o->Param1, kNoLimit, kNoLimit); return true;
    case 19: b.BindLong(&o->Role, kNoLimit, kNoLimit); return true;
    case 21: b.BindFlag(&o->Flags, kOptionFlag); return true;
    case 22: b.BindFloat(&o->Param2, kNoLimit, kNoLimit); return true;
    case 24: b.BindLong(&o->Model, kNoLimit, kNoLimit); return true;
    case 25:
    case 26:
    case 27:
      if (float* value = ModelValue(*o, id)) {
        b.BindFloat(value, kNoLimit, kNoLimit);
        return true;
      }
      return false;
    case 29: b.BindLong(&o->SecondModel, kNoLimit, kNoLimit); return true;
    case 30:
    case 31:
      if (float* value = SecondModelValue(*o, id)) {
        b.BindFloat(value, kNoLimit, kNoLimit);
        return true;
      }
      return false;
    case 33: b.BindLong(&o->ViewSubdivision, kNoLimit, kNoLimit); return true;
    case 34: b.BindLong(&o->RenderSubdivision, kNoLimit, kNoLimit); return true;
    case 35: b.BindFloat(&o->Param3, kNoLimit, kNoLimit); return true;
    case 36: b.BindFlag(&o->Flags, kUseWeightMap1); return true;
    case 37: b.BindFlag(&o->Flags, kUseWeightMap2); return true;
    default: return false;
  }
}

// OK and Cancel end the host's modal run by themselves.
void CVeltrixDialog::ItemHit(std::int16_t id) {
  if (id == 1 || id == 2) return;
  // The new value must be in the record before the refreshes below, which choose labels, bindings
  // and enabled states from it.
  ReadItem(id);
  switch (id) {
    case 3: RefreshOptions(); break;
    case 19:
      list_.Redraw();
      RefreshOptions();
      break;
    case 24: RefreshModel(); break;
    case 29: RefreshSecondModel(); break;
    case 45: RenameFolder(); break;
    case 44: DeleteDataFiles(); break;
    default: break;
  }
}

std::int32_t CVeltrixDialog::ButtonHit(std::int16_t, std::int32_t code, std::int32_t) {
  if (code == kRoleCellHit) ShowRolePopup(list_.LastHit());
  return 1;
}

void CVeltrixDialog::Enable(std::int16_t id, bool on) {
  const TW_Control control = FindControl(id);
  if (control && ControlIsEnabled(control) != on) TW_SetControlEnable(control, on ? 1 : 0);
}

void CVeltrixDialog::RefreshOptions() {
  CVXItem* o = Selected();
  Enable(19, o != nullptr);
  PStr255 title;
  if (o) PStrPrintf(title, "%s Options", PStrChars(o->GetName()));
  ControlSetText(FindControl(17), title);
  const int column = Column(o);
  // With no selection the column is 0, which is off in every row, so all these items go grey.
  for (const EnableRow& row : kOptionsTable) Enable(row.item, row.on[column]);
  WriteAllItems();
  // Runs after the general write because these two settle the controls whose meaning depends on a
  // model.
  RefreshModel();
  RefreshSecondModel();
}

void CVeltrixDialog::RefreshModel() {
  CVXItem* o = Selected();
  const bool on = o && kModelRow[Column(o)];
  for (std::int16_t id : {24, 25, 26, 27}) Enable(id, on);
  if (!o) return;
  if (o->Model == 1 || o->Model == 3) {
    ControlSetTitleIfChanged(FindControl(25), "Stiffness:");
    ControlSetTitleIfChanged(FindControl(26), "Damping:");
    TW_SetControlVisible(FindControl(27), 0);
  } else if (o->Model == 2) {
    ControlSetTitleIfChanged(FindControl(25), "Stretch:");
    ControlSetTitleIfChanged(FindControl(26), "Shear:");
    ControlSetTitleIfChanged(FindControl(27), "Damping:");
    TW_SetControlVisible(FindControl(27), 1);
  }
  // The labels may have changed meaning, so the numbers must follow: going from model 1 to 2 turns
  // item 26 from Model1Damping into Model2Shear.
  for (std::int16_t id : {25, 26, 27}) WriteItem(id);
}

void CVeltrixDialog::RefreshSecondModel() {
  CVXItem* o = Selected();
  const bool on = o && kSecondModelRow[Column(o)];
  Enable(29, on);
  // Second model 1 has no value pair, so only the choice itself, item 29, stays enabled.
  Enable(30, on && o->SecondModel != 1);
  Enable(31, on && o->SecondModel != 1);
  if (!o) return;
  WriteItem(30);
  WriteItem(31);
}

void CVeltrixDialog::ShowRolePopup(const CustomListHit& hit) {
  auto* row = static_cast<CVXItem*>(hit.item);
  if (!row) return;
  // One row at most may be checked on entry, since the first checked row is read back as the
  // choice afterwards.
  roles_.ClearFlags(kPopChecked);
  roles_.SetChecked(row->Role - 1, true);
  const Rect16 anchor{Clamp16(hit.part.top), Clamp16(hit.part.left), Clamp16(hit.part.bottom), Clamp16(hit.part.right)};
  popup_.Open(list_.Control(), 7, &anchor);
  const std::int32_t chosen = roles_.FirstWith(kPopChecked);
  // Row index plus one is the role: choosing row 2 stores role 3, cloth. No checked row, or the
  // same role, changes nothing.
  if (chosen < 0 || chosen + 1 == row->Role) return;
  row->Role = chosen + 1;
  list_.Redraw();
  // The clicked cell may belong to an object that is not selected; the options shown then need no
  // refresh.
  if (row == Selected()) RefreshOptions();
}

void CVeltrixDialog::RefreshDataFolder() {
  ControlSetText(FindControl(48), tag_->FolderName);
  const TW_DirectoryRef folder = GetDataFolder(*tag_);
  TVector<PStr255> names;
  // From here on, valid means that a frame range can be shown. It needs a folder, at least one
  // listed file and, below, a first file whose range reads without error.
  bool valid = folder && ListFolder(folder, "*.gnm", names) && names.Count() > 0;
  PStr255 text;
  PStrPrintf(text, "%ld", long(names.Count()));
  ControlSetText(FindControl(42), text);
  std::int32_t first = 0, last = 0;
  if (valid) {
    const TW_FileRef file = TW_MakeFileRef(folder, PStrChars(names.At(0)), FourCharCode("????"), "gnm");
    const TW_Stream stream = file ? TW_OpenFileStream(file, 0) : nullptr;
    valid = stream && GetBakedFrameRange(stream, first, last) == 0;
    if (file) TW_DestroyFileRef(file);
  }
  if (valid)
    PStrPrintf(text, "%ld - %ld", long(first), long(last));
  else
    PStrPrintf(text, "n/a");
  ControlSetText(FindControl(43), text);
  Enable(44, valid);
  if (folder) TW_DestroyDirectoryRef(folder);
}

void CVeltrixDialog::RenameFolder() {
  PStr255 name;
  {
    CRenameWindow window;
    ControlSetText(window.FindControl(3), tag_->FolderName);
    if (!window.Run()) return;
    PStr255 typed;
    ControlGetText(window.FindControl(3), typed);
    name = typed;
    PStrTrimLeft(name, " \t");
    PStrTrimRight(name, " \t");
  }
  // Bytes are compared, so a change of letter case alone counts as a new name.
  if (name.Length() == tag_->FolderName.Length() &&
      std::memcmp(PStrChars(name), PStrChars(tag_->FolderName), std::size_t(name.Length())) == 0)
    return;
  // A name that is a path of its own would move the folder out of the
  // data folders, and the next run would empty wherever it reached.
  if (!IsSafeFolderName(name)) {
    ShowAlert(Text("The specified name is invalid"), PStr255{});
    return;
  }
  const TW_DirectoryRef target = DataFolderNamed(name);
  if (!target) {
    ShowAlert(Text("Error renaming folder"), PStr255{});
    return;
  }
  // An existing folder is refused before the move. Every path from here on must release target,
  // and current too once it is obtained.
  if (FolderExists(target)) {
    TW_DestroyDirectoryRef(target);
    ShowAlert(Text("The folder already exists"), PStr255{});
    return;
  }
  const TW_DirectoryRef current = GetDataFolder(*tag_);
  const bool moved = current && MoveDataFolder(current, target);
  if (current) TW_DestroyDirectoryRef(current);
  TW_DestroyDirectoryRef(target);
  if (!moved) {
    ShowAlert(Text("Error renaming folder"), PStr255{});
    return;
  }
  // The tag takes the new name only after the move succeeded; set earlier, a failed move would
  // leave it naming a folder without its frames.
  tag_->FolderName = name;
  RefreshDataFolder();
}

void CVeltrixDialog::DeleteDataFiles() {
  if (AskQuestion(Text("Ok to delete files ?"), PStr255{}) != 1) return;
  if (const TW_DirectoryRef folder = GetDataFolder(*tag_)) {
    DeleteFolder(folder);
    TW_DestroyDirectoryRef(folder);
  }
  RefreshDataFolder();
  // Back to the mode a new tag starts with, even if no folder was found; item 51 is rewritten
  // because the field changed behind its control.
  tag_->DataMode = 1;
  WriteItem(51);
}
