/*
 * Keeps one static list of swatches for all panels and lets a panel choose, edit and store them.
 * Popup choices arrive in DoControl, which selects a swatch or runs a command; grid clicks arrive
 * in CSwatchDisplay, which edits the current swatch in place or sends a colour back through
 * SetColorFromRGB. The picker's current_, the display's swatch pointer and the remembered name
 * have to move together, which SelectSwatch and AddSwatch see to. Failures with the collection
 * file are queued as text while a panel is built or destroyed, and appear when ReportSaveFailure
 * runs.
 */
#include "framework/controls/swatch_picker.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/files/fs_file_types.h"
#include "base/files/fw_file_stream.h"
#include "framework/controls/color_ramps.h"
#include "framework/controls/popup.h"
#include "framework/controls/scroller.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/file_dialog_services.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/user_msg.h"
#include "framework/window.h"

namespace {

// Popup positions count from zero: six commands take 0 to 5, the separator is 6, and swatch i sits
// at 7 + i. RebuildMenu's command list and the cases in DoControl must change along with these two
// constants.
constexpr std::int32_t kFirstSwatchItem = 7;
constexpr std::int32_t kDeleteItem = 4;
const Atlas::FourCC kSwatchFileType = Atlas::MakeFourCC("SWCH");
const Atlas::FourCC kColorTableType = Atlas::MakeFourCC("8BCT");

// Messages for the user, kept until the picker is not in the way.
std::vector<std::string>& PendingMessages() {
  static std::vector<std::string> messages;
  return messages;
}

// Set once the collection file could be neither read nor put aside: writing
// over it would lose the user's swatches.
bool& CollectionLocked() {
  // The flag stays set for the rest of the run once LoadCollection raises it; LoadCollection and
  // the picker's destructor both test it before they write.
  static bool locked = false;
  return locked;
}

// Runs before each file dialog, because the dialog filters name these types. The checks make
// repeated calls harmless.
void EnsureFileTypes() {
  if (!Atlas::FS_IsKnownFileType(kSwatchFileType))
    Atlas::FS_RegisterFileType(kSwatchFileType, "swch", Atlas::MakeFourCC("FWSW"));
  if (!Atlas::FS_IsKnownFileType(kColorTableType))
    Atlas::FS_RegisterFileType(kColorTableType, "act", Atlas::MakeFourCC("FWCT"));
}

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void ShowError(const FWException& error) { FWAlert("%s", error.GetMessage()); }

SwatchRGB Rgb(int r, int g, int b) { return SwatchRGB{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)}; }

// The caller holds the new swatch until it appends it to a list. The 256 reserved places match
// what AppendBuiltIns puts in each of its swatches, so filling one does not reallocate.
CSwatch* NewBuiltIn(const char* name) {
  const FWStr<31> text(name);
  auto* swatch = new CSwatch(0, &text);
  swatch->Colors().reserve(256);
  return swatch;
}

}  // namespace

// --- The collection.

CSwatchList& SwatchPicker::Collection() {
  static CSwatchList collection;
  return collection;
}

FWStr<31>& SwatchPicker::RememberedName() {
  static FWStr<31> name;
  return name;
}

// Returns a path with exactly one slash added where the folder lacks one. An empty result is a
// normal answer that callers test for before they read or write.
std::string SwatchPicker::CollectionPath() {
  FWDynamicString folder;
  FWGetPreferencesFolderPath(folder);
  std::string path(folder.Data(), folder.Length());
  // A program without a preferences folder keeps its swatches for the run only.
  if (path.empty()) return path;
  if (path.back() != '/') path += '/';
  return path + "Color Swatches";
}

void SwatchPicker::AppendBuiltIns(CSwatchList& list) {
  // Comes to 256 colours: a 6 x 6 x 6 cube without black gives 215, four ramps of ten give 40, and
  // black closes the list. The loops run downwards, so white is first.
  CSwatch* system = NewBuiltIn("System");
  for (int r = 5; r >= 0; --r)
    for (int g = 5; g >= 0; --g)
      for (int b = 5; b >= 0; --b)
        if (r || g || b) system->Colors().push_back(Rgb(51 * r, 51 * g, 51 * b));
  // The steps leave out the multiples of 3, since 17 * 3 = 51 is the cube's own step and those
  // shades are already there. For example 17 * 14 = 238 is new, while 17 * 12 = 204 equals 51 * 4.
  const int ramp[] = {14, 13, 11, 10, 8, 7, 5, 4, 2, 1};
  for (int n : ramp) system->Colors().push_back(Rgb(17 * n, 0, 0));
  for (int n : ramp) system->Colors().push_back(Rgb(0, 17 * n, 0));
  for (int n : ramp) system->Colors().push_back(Rgb(0, 0, 17 * n));
  for (int n : ramp) system->Colors().push_back(Rgb(17 * n, 17 * n, 17 * n));
  system->Colors().push_back(Rgb(0, 0, 0));
  list.Append(system);

  CSwatch* body = NewBuiltIn("Black Body");
  for (int j = 0; j < 256; ++j) {
    // Red, green and blue fill up one after the other, in 85 steps of 3 each. So j = 85 gives
    // (255, 0, 0), j = 86 gives (255, 3, 0), j = 170 gives (255, 255, 0) and j = 255 ends at
    // white; no component passes 255.
    if (j <= 85) body->Colors().push_back(Rgb(3 * j, 0, 0));
    else if (j <= 170) body->Colors().push_back(Rgb(255, 3 * (j - 85), 0));
    else body->Colors().push_back(Rgb(255, 255, 3 * (j - 170)));
  }
  list.Append(body);

  CSwatch* gray = NewBuiltIn("Gray Scale");
  for (int j = 0; j < 256; ++j) gray->Colors().push_back(Rgb(j, j, j));
  list.Append(gray);

  CSwatch* spectrum = NewBuiltIn("Spectrum");
  CSwatch* metals = NewBuiltIn("Metals");
  for (int j = 0; j < 256; ++j) {
    int r, g, b;
    // The multiplication comes before the integer division, which keeps the steps even: j = 0
    // gives hue 0 and j = 255 gives exactly 210, while 210 / 255 worked out first would be 0
    // throughout.
    HSVToRGBBytes(210 * j / 255, 255, 255, &r, &g, &b);
    spectrum->Colors().push_back(Rgb(r, g, b));
    // The hue stays at 150 while saturation falls from 180 to 53 and value climbs from 76 to 255,
    // so the row runs from dark and strong to light and pale.
    HSVToRGBBytes(150, 180 - 127 * j / 255, 76 + 179 * j / 255, &r, &g, &b);
    metals->Colors().push_back(Rgb(r, g, b));
  }
  list.Append(spectrum);
  list.Append(metals);
}

namespace {

// Moves a damaged collection to "<path>.damaged", or "<path>.damaged N" when
// an earlier one still lies there: a plain rename would replace that file.
// The link fails rather than overwrite, so no check can race with another
// program.  False when nothing could be moved; the file then stays.
bool SetAside(const std::string& path, std::string& aside) {
  // The move takes two steps, a second name for the same file and then removal of the first name.
  // With ".damaged" taken, n = 2 tries ".damaged 2", and so on up to 99.
  for (int n = 1; n <= 99; ++n) {
    aside = path + ".damaged" + (n == 1 ? std::string() : " " + std::to_string(n));
    std::error_code error;
    std::filesystem::create_hard_link(path, aside, error);
    // A taken name leads on to the next number. Another error would most likely come back for the
    // other names too, so the loop ends and the rename below gets its turn.
    if (error == std::errc::file_exists) continue;
    if (error) break;
    std::filesystem::remove(path, error);
    if (!error) return true;
    // The old name could not be removed, so the new one is withdrawn. Otherwise the file would
    // stand under both names although the caller is told that nothing was moved.
    std::filesystem::remove(aside, error);
    return false;
  }
  // Links unsupported (or 99 taken): a rename that will not replace a file.
  for (int n = 1; n <= 99; ++n) {
    aside = path + ".damaged" + (n == 1 ? std::string() : " " + std::to_string(n));
    std::error_code error;
    // A name whose state cannot be determined counts as taken and is passed over.
    if (std::filesystem::exists(aside, error) || error) continue;
    std::filesystem::rename(path, aside, error);
    return !error;
  }
  return false;
}

}  // namespace

// Leaves the collection with at least one swatch on every normal return, because the built-ins
// fill an empty one. Messages are queued rather than shown, since this runs inside the panel's
// constructor.
void SwatchPicker::LoadCollection() {
  CSwatchList& collection = Collection();
  const std::string path = CollectionPath();
  std::error_code error;
  if (!path.empty() && std::filesystem::exists(path, error)) {
    try {
      // The shared list is filled directly, so a failure part of the way through may leave some
      // swatches in it. The handler clears them, which also makes the count below zero and brings
      // in the built-ins.
      LoadSwatchCollection(path, collection);
    } catch (const FWException& failure) {
      // A damaged collection is put aside whole, never written over.
      collection.Clear();
      std::string aside;
      const bool setAside = SetAside(path, aside);
      if (!setAside) {
        // From here on nothing is written to the path during this run, so edits to the swatches
        // last only until the program ends.
        CollectionLocked() = true;
        PendingMessages().push_back(std::string("The color swatches could not be read (") + failure.GetMessage() +
                                    "). The built-in swatches are used for now; the file was left as it is.");
      } else {
        // Only the file name goes into the message, because SetAside may have had to add a number
        // to it.
        const std::string kept = std::filesystem::path(aside).filename().string();
        PendingMessages().push_back(std::string("The color swatches could not be read (") + failure.GetMessage() +
                                    "). The file was kept as \"" + kept + "\" and the built-in swatches are used.");
      }
    }
  }
  // This also covers a file that was read without error but held no swatches.
  if (collection.Count() > 0) return;
  AppendBuiltIns(collection);
  if (CollectionLocked() || path.empty()) return;
  try {
    // The error code is not looked at: if the folder cannot be made, the save on the next line is
    // what fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    SaveSwatchCollection(path, collection);
  } catch (const FWException& failure) {
    PendingMessages().push_back(std::string("The color swatches could not be saved: ") + failure.GetMessage());
  }
}

void SwatchPicker::ReportSaveFailure() {
  std::vector<std::string> messages;
  // The queue is emptied before the first alert appears. A message added while an alert is up then
  // waits for the next call, and the loop never walks a vector that is growing.
  messages.swap(PendingMessages());
  for (const std::string& m : messages) FWAlert("%s", m.c_str());
}

void SwatchPicker::ResetForTests() {
  Collection().Clear();
  RememberedName() = "";
  PendingMessages().clear();
  CollectionLocked() = false;
}

// --- The panel.

SwatchPicker::SwatchPicker(FWColorPickerManager* manager) : FWColorPicker(manager, kSwatchPickerId, 904) {
  // Only an empty collection triggers a load, so later panels share the swatches, edits included,
  // that earlier panels left in memory.
  if (Collection().Count() == 0) LoadCollection();
  CSwatchList& collection = Collection();
  if (!RememberedName().IsEmpty()) current_ = collection.FindByName(RememberedName());
  // The remembered name may belong to a swatch that has since gone. The first swatch then takes
  // over, and its name is remembered instead.
  if (!current_) {
    current_ = collection.GetAt(0);
    if (current_) RememberedName() = current_->Name();
  }
}

SwatchPicker::~SwatchPicker() {
  // The whole collection is written, not only the current swatch. Both handlers turn a failure
  // into a queued message, since an exception that leaves a destructor ends the program.
  const std::string path = CollectionPath();
  if (CollectionLocked() || path.empty()) return;
  try {
    SaveSwatchCollection(path, Collection());
  } catch (const FWException& failure) {
    PendingMessages().push_back(std::string("The color swatches could not be saved: ") + failure.GetMessage());
  } catch (const std::exception& failure) {
    PendingMessages().push_back(std::string("The color swatches could not be saved: ") + failure.what());
  }
}

void SwatchPicker::CreateControls(std::int16_t h, std::int16_t v) {
  display_ = new CSwatchDisplay(this);
  // The window is set before Create, which hands GetWindow() on to the scroller it makes. The 149
  // by 83 rectangle is the size that GetSize reports.
  display_->SetWindow(GetWindow());
  AddControl(display_);
  display_->Create(FWRect(h, v, std::int16_t(h + 149), std::int16_t(v + 83)), current_);
  popup_ = new Popup;
  // The popup lies above the grid, from 24 to 8 pixels over its top, and covers the right-hand 80
  // pixels of the width.
  popup_->Create(GetWindow(), FWRect(std::int16_t(h + 69), std::int16_t(v - 24), std::int16_t(h + 149), std::int16_t(v - 8)),
                 nullptr, 0, true);
  AddControl(popup_);
  // Comes last, because RebuildMenu does nothing until popup_ is set.
  RebuildMenu();
}

void SwatchPicker::ControlsRemoved() {
  // After this, methods that test display_ and popup_ skip the controls, so the swatch operations
  // still work on the collection alone.
  display_ = nullptr;
  popup_ = nullptr;
}

void SwatchPicker::RebuildMenu() {
  if (!popup_) return;
  const char* commands[] = {"New Swatch...",  "Load Swatch...",        "Save Swatch...", "Rename Swatch...",
                            "Delete Swatch...", "Import Color Table...", "-"};
  auto* menu = new FWOpMenu("", 0, kOpSubMenu);
  // The item ids start at 1 while positions start at 0: "New Swatch..." has id 1 at position 0,
  // and the first swatch has id 8 at position 7.
  std::int32_t command = 1;
  for (const char* text : commands) menu->AppendItem(new FWOpItem(text, command++, 0));
  CSwatchList& collection = Collection();
  for (std::int32_t i = 0; i < collection.Count(); ++i)
    menu->AppendItem(new FWOpItem(collection.GetAt(i)->Name(), command++, 0));
  // The last swatch cannot be deleted, so the command is greyed out; DeleteSwatch makes the same
  // test for calls that do not come from the menu.
  menu->SetItemEnabled(kDeleteItem, collection.Count() > 1);
  popup_->SetMenu(menu, true);
  SelectCurrentItem();
}

void SwatchPicker::SelectCurrentItem() {
  if (!popup_) return;
  // A current swatch that is not in the list, or none at all, gives a negative index; max turns
  // that into the first swatch, so the separator or a command is never marked.
  popup_->SelectItem(kFirstSwatchItem + std::max(0, Collection().IndexOf(current_)));
  popup_->Invalidate();
}

void SwatchPicker::SetColorFromRGB(const SwatchRGB& rgb, std::int32_t phase) {
  color_.red = rgb.red / 255.0f;
  color_.green = rgb.green / 255.0f;
  color_.blue = rgb.blue / 255.0f;
  ColorChanged(color_, phase);
}

void SwatchPicker::SelectSwatch(std::int32_t index) {
  CSwatch* swatch = Collection().GetAt(index);
  if (!swatch) return;
  // The display gets the new swatch before ResetRows, which counts that swatch's colours to work
  // out the rows. An index for which the list returns null changes nothing.
  current_ = swatch;
  RememberedName() = swatch->Name();
  if (display_) {
    display_->SetSwatch(swatch);
    display_->ResetRows();
  }
  SelectCurrentItem();
}

bool SwatchPicker::DoControl(FWEventHandler* control) {
  if (!popup_ || control != popup_) return false;
  const std::int32_t item = popup_->GetSelectedItem();
  switch (item) {
    case 0: NewSwatch(); break;
    case 1: LoadSwatch(); break;
    case 2: SaveSwatch(); break;
    case 3: RenameSwatch(); break;
    case 4: DeleteSwatch(); break;
    case 5: ImportColorTable(); break;
    default:
      if (item >= kFirstSwatchItem) {
        SelectSwatch(item - kFirstSwatchItem);
        return true;
      }
      break;
  }
  // The popup still shows the command that was picked, even when its dialog was cancelled, so the
  // mark goes back to the current swatch. The default branch returns earlier because SelectSwatch
  // has done this already.
  SelectCurrentItem();
  return true;
}

void SwatchPicker::AddSwatch(CSwatch* swatch) {
  // The list takes over the pointer, which is why callers release their unique_ptr only in the
  // call itself. RebuildMenu comes last so that the menu holds the new entry when it is selected.
  Collection().Append(swatch);
  current_ = swatch;
  RememberedName() = swatch->Name();
  if (display_) {
    display_->SetSwatch(swatch);
    display_->ResetRows();
  }
  RebuildMenu();
}

void SwatchPicker::NewSwatch() {
  FWDynamicString name;
  SwatchNameValidator validator(Collection());
  FWGetTextDlog ask("Enter a name for the new swatch:", name, &validator);
  if (!ask.RunModal()) return;
  auto* swatch = new CSwatch(0, &name);
  // A new swatch starts with white and black, so the grid has colours to pick and one of them can
  // be removed straight away.
  swatch->Colors() = {Rgb(255, 255, 255), Rgb(0, 0, 0)};
  AddSwatch(swatch);
}

void SwatchPicker::LoadSwatch() {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return;
  EnsureFileTypes();
  std::string path;
  std::int32_t filter = 0;
  if (!dialogs->RunOpenDialog("Load Swatch", {{"Swatch Files", {kSwatchFileType}}}, "", filter, path)) return;
  // The swatch is read outside the collection, so a file that fails leaves the list as it was, and
  // unique_ptr frees the partly filled object.
  auto swatch = std::make_unique<CSwatch>();
  try {
    LoadSwatchFile(path, *swatch);
  } catch (const FWException& failure) {
    ShowError(failure);
    return;
  }
  AddSwatch(swatch.release());
}

void SwatchPicker::SaveSwatch() {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs || !current_) return;
  EnsureFileTypes();
  std::string path;
  const std::string name(current_->Name().Data(), current_->Name().Length());
  if (!dialogs->RunSaveDialog("Save Swatch", name, {{"Swatch Files", {kSwatchFileType}}}, path)) return;
  try {
    SaveSwatchFile(path, *current_);
  } catch (const FWException& failure) {
    ShowError(failure);
  }
}

void SwatchPicker::RenameSwatch() {
  if (!current_) return;
  FWDynamicString name(current_->Name());
  SwatchNameValidator validator(Collection());
  FWGetTextDlog ask("Enter a new name for the swatch:", name, &validator);
  if (!ask.RunModal() || name.Compare(current_->Name())) return;
  current_->SetName(name);
  // The remembered name follows the rename, or the next panel would look for the old one. The menu
  // is rebuilt because its items were made from the names.
  RememberedName() = current_->Name();
  RebuildMenu();
}

void SwatchPicker::DeleteSwatch() {
  CSwatchList& collection = Collection();
  if (!current_ || collection.Count() <= 1) return;
  const std::string name(current_->Name().Data(), current_->Name().Length());
  FWUserMsg ask("Are you sure you want to delete swatch \"%s\"?", name.c_str());
  ask.SetOKText("Delete");
  ask.SetCancelText("Cancel");
  ask.RunModal();
  if (ask.GetAnswer() != 2) return;
  // The index is taken while the swatch is still in the list, since it decides the neighbour to
  // show afterwards.
  const std::int32_t index = collection.IndexOf(current_);
  collection.RemoveAt(index);
  // The picker and the display both let go of the removed swatch before the menu is rebuilt and
  // the grid can draw again.
  current_ = nullptr;
  if (display_) display_->SetSwatch(nullptr);
  // The swatch that moves up into the gap is chosen, or the new last one. With five swatches,
  // removing index 1 shows index 1 again, while removing index 4 gives min(4, 3) = 3.
  const std::int32_t next = std::min(index, collection.Count() - 1);
  current_ = collection.GetAt(next);
  RebuildMenu();
  SelectSwatch(next);
}

void ReadColorTable(const std::string& path, CSwatch& swatch) {
  FWFileStream stream(FWStream::kReadOnly, FWStream::kBigEndian, path.c_str());
  std::uint8_t bytes[768];
  stream.Read(bytes, sizeof bytes);
  // The colours are built in a separate vector and moved in at the end, so a read that throws
  // leaves the swatch unchanged. Entry 2, for example, comes from bytes 6, 7 and 8.
  std::vector<SwatchRGB> colors(256);
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  swatch.Colors() = std::move(colors);
}

void SwatchPicker::ImportColorTable() {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return;
  EnsureFileTypes();
  std::string path;
  std::int32_t filter = 0;
  if (!dialogs->RunOpenDialog("Open Color Table File", {{"Photoshop CLUT Files", {kColorTableType}}}, "", filter, path))
    return;
  std::string file = std::filesystem::path(path).filename().string();
  FWStr<31> name;
  // The swatch is named after the file, extension included, and cut to the 31 characters that
  // FWStr<31> holds.
  name.Set(file.data(), std::uint32_t(std::min<std::size_t>(file.size(), 31)));
  auto swatch = std::make_unique<CSwatch>(0, &name);
  try {
    ReadColorTable(path, *swatch);
  } catch (const FWException& failure) {
    ShowError(failure);
    return;
  }
  AddSwatch(swatch.release());
}

bool SwatchNameValidator::IsValid(const FWString& text) {
  const std::string name(text.Data(), text.Length());
  // The tests go from cheap to costly and the first one that applies decides the message. No
  // refusal means the name is accepted, and then nothing is shown.
  const char* refusal = nullptr;
  if (text.IsEmpty()) refusal = "You must enter a valid name or cancel.";
  else if (text.Length() >= 32) refusal = "The name \"%s\" is too long.\r\rPlease enter a shorter swatch name.";
  else if (list_.FindByName(text)) refusal = "The name \"%s\" is already in use.\r\rPlease enter a unique swatch name.";
  if (!refusal) return true;
  char message[FWUserMsg::kTextSize];
  // The refusal serves as a format here, and the one without %s simply ignores the name. The
  // finished text is then passed through "%s", so a percent sign typed by the user is not read as
  // a format; snprintf cuts what does not fit.
  std::snprintf(message, sizeof message, refusal, name.c_str());
  FWUserMsg alert("%s", message);
  alert.SetBeep(true);
  alert.RunModal();
  return false;
}

// --- The grid.

CSwatchDisplay::CSwatchDisplay(SwatchPicker* picker) : picker_(picker) {
  // The order of kCursorIds gives the numbers that CursorAt returns: 0 picks, 1 adds, 2 deletes.
  for (int i = 0; i < 3; ++i) cursors_[i] = FWLoadColorCursor(kCursorIds[i]);
}

CSwatchDisplay::~CSwatchDisplay() {
  for (FWCursorHandle c : cursors_)
    if (c) FWDestroyIcon(c);
}

std::int32_t CSwatchDisplay::CursorAt(FWPoint point, bool deleteKey) const {
  const std::int32_t cell = HitTest(point);
  if (cell == kOutside) return -1;
  if (cell == kAfterLast) return 1;
  return deleteKey && Count() > 1 ? 2 : 0;
}

bool CSwatchDisplay::DoMouseWithin() {
  FWPoint mouse;
  if (!GetWindow()) return true;
  GetWindow()->GetMouse(mouse);
  const std::int32_t cursor = CursorAt(WindowToLocal(mouse), FWIsKeyDown(FWKey::kF1) != 0);
  if (cursor >= 0) FWSetCursorHandle(cursors_[cursor]);
  return true;
}

void CSwatchDisplay::Create(const FWRect& rect, CSwatch* swatch) {
  // The swatch and the scroller must both be in place before Place runs, because it ends in
  // ResetRows, which counts colours and sets the scroll range. Place also gives the scroller its
  // final frame, so the bar passed to Create is provisional.
  swatch_ = swatch;
  scroller_ = new Scroller;
  const FWRect bar(std::int16_t(rect.right - 7), rect.top, rect.right, rect.bottom);
  scroller_->Create(GetWindow(), &bar);
  picker_->AddControl(scroller_);
  // This view becomes the scroller's command target; DoControlTracking is where it picks up the
  // scroller's new value.
  scroller_->SetCommandTarget(this);
  Place(rect);
}

void CSwatchDisplay::Place(const FWRect& rect) {
  const std::int16_t l = rect.left, t = rect.top;
  // The grid is 141 by 81 pixels: 14 columns and 8 rows of 10, plus one pixel for the closing
  // line.
  FWView::SetFrame(FWRect(std::int16_t(l + 1), std::int16_t(t + 1), std::int16_t(l + 142), std::int16_t(t + 82)));
  if (scroller_) scroller_->SetFrame(FWRect(std::int16_t(l + 141), std::int16_t(t + 1), std::int16_t(l + 148), std::int16_t(t + 82)));
  ResetRows();
}

void CSwatchDisplay::SetScrollRange() {
  if (!scroller_) return;
  scroller_->SetRange(kVisibleRows, Count() / kColumns + 1);
  // The limit is held at zero or above because std::clamp requires a lower bound that does not
  // exceed the upper one.
  scroller_->value = std::clamp(firstRow_, 0, std::max(0, scroller_->maximum));
  scroller_->RecomputeThumb();
  scroller_->Invalidate();
}

void CSwatchDisplay::ResetRows() {
  // The extra row guarantees a free place to click for adding a colour. With 28 colours, 28 / 14 +
  // 1 = 3 rows, the third of them empty.
  const std::int32_t rows = Count() / kColumns + 1;
  firstRow_ = 0;
  visibleRows_ = std::min(rows, kVisibleRows);
  SetScrollRange();
  Invalidate();
}

void CSwatchDisplay::Draw(FWDrawContext* c) {
  if (!swatch_) return;
  FWBackColorSaver back(c);
  c->SetBackColor(FWGetStandardColor(0));
  for (std::int32_t r = firstRow_; r < firstRow_ + visibleRows_; ++r) DrawRow(c, r);
  const FWRect f = GetFrame();
  if (visibleRows_ < kVisibleRows) {
    // Clears what a longer swatch may have left below the last row; the bottom grid line of that
    // row is kept.
    const FWRect rest(f.left, std::int16_t(f.top + 10 * visibleRows_ + 1), std::int16_t(f.right - 1), f.bottom);
    c->EraseRect(&rest);
  }
  // The frame surrounds grid and scroller together. One pixel outwards on three sides and seven on
  // the right give back the panel rectangle that Place was handed.
  c->DrawSunkenFrame(FWRect(std::int16_t(f.left - 1), std::int16_t(f.top - 1), std::int16_t(f.right + 7),
                            std::int16_t(f.bottom + 1)),
                     false);
}

void CSwatchDisplay::DrawRow(FWDrawContext* c, std::int32_t r) {
  const std::int32_t count = Count();
  // Full rows hold 14 and the last one holds the remainder: with 30 colours, row 1 gives 14 and
  // row 2 gives 2. The row must not lie beyond Count() / kColumns, since the remainder would then
  // be used for colours that do not exist.
  const std::int32_t n = count - kColumns * r > kColumns - 1 ? kColumns : count % kColumns;
  const FWRect f = GetFrame();
  const int x = f.left, y = f.top + 10 * (r - firstRow_);
  FWForeColorSaver fore(c);
  c->SetForeColor(kFWBlack);
  if (n > 0) {
    c->MoveTo(x, y);
    c->LineTo(x + 10 * n, y);
    c->MoveTo(x, y + 10);
    c->LineTo(x + 10 * n, y + 10);
    c->MoveTo(x, y);
    c->LineTo(x, y + 10);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const SwatchRGB& rgb = swatch_->Colors()[std::size_t(kColumns * r + i)];
    // Cells are 10 pixels apart and share their border lines, which leaves 9 by 9 pixels of
    // colour.
    FWRect cell(std::int16_t(x + 10 * i + 1), std::int16_t(y + 1), std::int16_t(x + 10 * i + 10), std::int16_t(y + 10));
    c->PaintRectWithColor(&cell, FWColor::RGB(rgb.red, rgb.green, rgb.blue, 255));
    c->MoveTo(x + 10 * (i + 1), y);
    c->LineTo(x + 10 * (i + 1), y + 10);
  }
  if (n < kColumns) {
    // Below the first visible row the erasing starts one pixel lower, so that it spares the bottom
    // line of the row above.
    const FWRect rest(std::int16_t(x + 10 * n + 1), std::int16_t(r == firstRow_ ? y : y + 1), std::int16_t(x + 140),
                      std::int16_t(y + 11));
    c->EraseRect(&rest);
  }
}

std::int32_t CSwatchDisplay::HitTest(FWPoint p) const {
  FWRect inside = GetFrame();
  inside.Inflate(-1);
  // The strict comparisons keep the divisions below within columns 0 to 13 and visible rows 0 to
  // 7, so a point on the rim cannot spill into a neighbouring row.
  if (!(p.h > inside.left && p.h < inside.right && p.v > inside.top && p.v < inside.bottom)) return kOutside;
  const FWRect f = GetFrame();
  // A point 25 right and 12 down from the frame's corner, with firstRow_ at 2, gives column 24 /
  // 10 = 2 and row 11 / 10 + 2 = 3, so index 3 * 14 + 2 = 44.
  const std::int32_t index = (p.h - (f.left + 1)) / 10 + ((p.v - (f.top + 1)) / 10 + firstRow_) * kColumns;
  return index < Count() ? index : kAfterLast;
}

void CSwatchDisplay::AddCurrentColor() {
  if (!swatch_ || Count() >= kMaxSwatchColors) return;
  const FWPickerColor& c = picker_->PanelColor();
  // Clamping comes first because converting a float outside the byte range is undefined. The
  // conversion cuts off the fraction: 0.5 gives 127.
  auto byte = [](float f) { return std::uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
  swatch_->Colors().push_back(SwatchRGB{byte(c.red), byte(c.green), byte(c.blue)});
  visibleRows_ = std::min(Count() / kColumns + 1, kVisibleRows);
  SetScrollRange();
  Invalidate();
}

void CSwatchDisplay::RemoveColor(std::int32_t index) {
  if (!swatch_ || index < 0 || index >= Count()) return;
  swatch_->Colors().erase(swatch_->Colors().begin() + index);
  const std::int32_t rows = Count() / kColumns + 1;
  // When everything fits, the view returns to the top. Otherwise it moves up only if a blank row
  // would show: going from 126 to 125 colours with firstRow_ at 2 leaves 9 rows, and 9 < 2 + 8
  // sets firstRow_ to 1.
  if (rows <= kVisibleRows) {
    visibleRows_ = rows;
    firstRow_ = 0;
  } else {
    visibleRows_ = kVisibleRows;
    if (firstRow_ > 0 && rows < firstRow_ + kVisibleRows) firstRow_ = rows - kVisibleRows;
  }
  // Runs after firstRow_ is settled, since the scroller's value is taken from it.
  SetScrollRange();
  Invalidate();
}

bool CSwatchDisplay::DoMouseDown(FWEvent* event) {
  if (!swatch_) return true;
  const std::int32_t cell = HitTest(event->where);
  // Tested before the context click, so either kind of click behind the last colour adds one.
  if (cell == kAfterLast) {
    AddCurrentColor();
    return true;
  }
  if (cell == kOutside) return true;
  if (event->IsContextClick()) {
    if (Count() > 1) RemoveColor(cell);
    return true;
  }
  std::int32_t last = cell;
  // A drag reports its colours in phases: First on the press, More for each new cell, End on
  // release. The listener may open dialogs meanwhile, so indices are compared with the current
  // count and not with a stored one.
  picker_->SetColorFromRGB(swatch_->Colors()[std::size_t(cell)], kColorPhaseFirst);
  std::int16_t h = event->where.h, v = event->where.v;
  FWResetMouseWait();
  while (FWWaitMouseMove(GetWindow(), h, v)) {
    const std::int32_t over = HitTest(FWPoint(v, h));
    // Both special answers of HitTest are negative, so leaving the colours keeps the last one.
    // Staying in the same cell sends nothing.
    if (over < 0 || over == last) continue;
    last = over;
    picker_->SetColorFromRGB(swatch_->Colors()[std::size_t(last)], kColorPhaseMore);
  }
  // The swatch may have changed under a nested dialog: the index is checked again.
  if (last < Count()) picker_->SetColorFromRGB(swatch_->Colors()[std::size_t(last)], kColorPhaseEnd);
  return true;
}

bool CSwatchDisplay::DoContextClick(FWEvent* event) {
  if (!swatch_ || Count() <= 1) return true;
  const std::int32_t cell = HitTest(event->where);
  if (cell == kAfterLast) AddCurrentColor();
  else if (cell >= 0) RemoveColor(cell);
  return true;
}

bool CSwatchDisplay::DoControlTracking(FWEventHandler* control, FWEvent*) {
  if (control != scroller_ || !scroller_) return false;
  // Repaints only when the first row really changes, as tracking can report the same value
  // repeatedly.
  if (scroller_->value != firstRow_) {
    firstRow_ = scroller_->value;
    Invalidate();
  }
  return true;
}
