/*
 * Puts the camera dialog on a headless window system and answers its calls to three services with
 * doubles that record or imitate the work. SetUp installs the doubles before it creates the
 * dialog, and TearDown destroys the dialog before it removes them, so they cover its whole life.
 * The window passed to TextureListCreate is kept in a file-wide pointer, through which later calls
 * find a list by its control id and then its selected rows. The input helpers set a control's
 * value first and then deliver the notice by hand.
 */
#include "animator/elements/tests/camera_dialog_test_support.h"

#include <algorithm>

#include "animator/handoff/map_list_provider.h"
#include <cmath>

#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/media/vid_file_locator.h"
#include "animator/scene/element_access.h"
#include "base/files/fs_locator.h"
#include "framework/icon_cache.h"
#include "base/object_list.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/view_manager.h"

namespace camera_test {

namespace {

// Borrowed, not owned: set by TextureListCreate and cleared in TearDown once the dialog is
// destroyed. While it is null, List returns null and a walk over selected rows visits nothing.
FWWindow* gListWindow = nullptr;

Atlas::ObjectNode* MapOfRow(Element* element, const ListBoxItem* row) {
  return Atlas::ObjectNodeFindID(Element_GetTextureMaps(element), row->GetId());
}

// Calls f for the selected rows in list order. f must not remove its row, because the next link is
// read after f returns.
template <class F>
void ForSelectedRows(std::int32_t list, F f) {
  ActingList* box = MapListDouble::List(list);
  if (!box) return;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next)
    if (n->item->IsSelected()) f(n->item);
}

}  // namespace

bool NoFilmSize::AskForFilmSize(double*, double*, std::int16_t*) {
  ++asked;
  return false;
}

void AllOthers::ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t, Element* shown, std::int32_t item) {
  ++calls;
  for (Element* e = Element_FirstOfKind(Atlas::ObjectNodeKind(shown)); e; e = Element_NextOfKind(e))
    if (e != shown) copy(shown, e, item);
}

// Visits cameras, then lights, then groups, and no other kinds. The shown element is skipped so
// that it is not copied onto itself.
void AllOthers::ApplyToOthersAnyKind(CopySettingFunction copy, std::uint32_t, Element* shown, std::int32_t item) {
  ++anyKindCalls;
  for (std::int32_t kind : {kKindCamera, kKindLight, kKindGroup})
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
      if (e != shown) copy(shown, e, item);
}

ListBox* MapListDouble::TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup,
                                          CTextureDrop* dropTarget, ListBox*) {
  installed.push_back(setup);
  // Keeps the address of the dialog's element pointer, so a later read sees the element shown at
  // that time. With several lists the last call's values stand, while installed keeps every setup
  // in order.
  shown = element;
  drop = dropTarget;
  gListWindow = dialog;
  FWView* placeholder = dialog->ViewMngr().FindViewById(setup.placeholder);
  auto* list = new ActingList;
  list->Init(dialog, placeholder ? placeholder->GetFrame() : FWRect(0, 0, 100, 100));
  list->SetItemId(setup.list);
  dialog->ViewMngr().GetViewTree()->AddLastChild(list);
  return list;
}

void MapListDouble::TextureListRefreshItems(Element* element, FWWindow* dialog, std::int32_t list) {
  MapListProvider().TextureListRefreshItems(element, dialog, list);
}

ActingList* MapListDouble::List(std::int32_t id) {
  return gListWindow ? dynamic_cast<ActingList*>(gListWindow->ViewMngr().FindViewById(id)) : nullptr;
}

// Sets bit value 4 on the maps behind the selected rows and leaves the other bits alone. The
// result is false when no selected row leads to a map. MapRecordListClearMarks takes the same bit
// off the element's whole list.
bool MapListDouble::TextureListMarkSelected(Element* element, FWWindow*, std::int32_t list) {
  bool any = false;
  ForSelectedRows(list, [&](ListBoxItem* row) {
    if (auto* map = static_cast<MapRecord*>(MapOfRow(element, row))) {
      map->listMarks |= 1u << 2;
      any = true;
    }
  });
  return any;
}

void MapListDouble::MapRecordListClearMarks(Element* element) {
  for (Atlas::ObjectNode* m = Element_GetTextureMaps(element); m; m = Atlas::ObjectNodeNext(m))
    static_cast<MapRecord*>(m)->listMarks &= ~(1u << 2);
}

bool MapListDouble::TextureListDeleteSelected(Element*, FWWindow*, std::int32_t list) {
  deleted.push_back(list);
  return true;
}

Atlas::ObjectNode* MapListDouble::TextureListGetSelectedMap(Element* element, FWWindow*, std::int32_t list) {
  Atlas::ObjectNode* first = nullptr;
  ForSelectedRows(list, [&](ListBoxItem* row) {
    if (!first) first = MapOfRow(element, row);
  });
  return first;
}

Atlas::ObjectNode* MapListDouble::MapRecordAddFromChosenFile(Element*, std::int32_t code, std::int16_t type,
                                                        std::int32_t secondCode) {
  made.push_back({code, type, secondCode});
  return nullptr;  // the user cancelled the file choice
}

bool MapListDouble::MapRecordCopyFileRef(const Atlas::ObjectNode* map, VideoImage::Vid_FileLocator* out) {
  *out = static_cast<const MapRecord*>(map)->imageFile;
  return true;
}

void MapListDouble::AddMapsToElement(Element*, Atlas::ObjectNode*, Channel*, std::int16_t type,
                                     std::int16_t mode, std::int32_t fitting) {
  added.push_back({type, mode, fitting});
}

std::uint32_t ChannelColourWord(Element* e, std::int32_t id) {
  std::uint8_t argb[4] = {0, 0, 0, 0};
  Channel* channel = Channel_FindById(Element_GetChannels(e), id);
  Channel_ReevaluateForTimeMode(channel);
  Channel_GetColor(channel, argb);
  // The casts come before the shifts because a plain byte is promoted to int, where 255 << 24 does
  // not fit. Bytes 255, 40, 0, 0 give 0xFF280000.
  return std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 | std::uint32_t(argb[2]) << 8 | argb[3];
}

// Scripts the whole drag before the mouse down is sent and ends the script when that call returns.
// degrees must not be negative, because the release repeats the last scripted place and needs one
// to exist. 30 gives places at 0, 15 and 30 degrees; 20 rounds to one step and ends at 15.
void DragHorizon(FWHeadlessWindowSystem* ws, FWWindow* dialog, std::int32_t id, double degrees) {
  FWView* horizon = dialog->ViewMngr().FindViewById(id);
  ASSERT_NE(horizon, nullptr);
  const FWRect f = horizon->GetFrame();
  const int ch = (f.left + f.right) / 2, cv = (f.top + f.bottom) / 2, r = std::min(f.Width(), f.Height()) / 3;
  std::vector<FWPointerState> states;
  const int steps = int(std::lround(degrees / 15));
  for (int i = 0; i <= steps; ++i) {
    const double a = i * 15 * M_PI / 180;
    FWPoint p(std::int16_t(cv - std::lround(std::cos(a) * r)), std::int16_t(ch + std::lround(std::sin(a) * r)));
    dialog->LocalToGlobal(p);
    states.push_back({{p.h, p.v}, true});
  }
  states.push_back({states.back().screen, false});
  ws->ScriptPointer(states);
  FWEvent press(kMouseDownEvent, dialog, 0);
  press.where = FWPoint(std::int16_t(cv - r), std::int16_t(ch));
  horizon->DoMouseDown(&press);
  ws->EndPointerScript();
}

CameraDialogTest::CameraDialogTest() = default;
CameraDialogTest::~CameraDialogTest() = default;

void CameraDialogTest::SetUp() {
  CameraTest::SetUp();
  FreeMapsWithTheirElements();
  app_ = new FWApp;
  FilmSizeDialog::Install(&filmSizes_);
  ApplyToOthers::Install(&others_);
  MapLists::Install(&mapLists_);
  // The icon number MapListDouble gives for its maps, so the cache must hold it before the dialog
  // opens.
  ASSERT_TRUE(AddCachedIcon(753));
  ASSERT_TRUE(CreateCameraDialog());
  ASSERT_NE(CameraDialog(), nullptr);
}

// The order matters: the dialog goes while the doubles and the icons still exist, and deferred
// deletes are flushed before the application is deleted.
void CameraDialogTest::TearDown() {
  DestroyCameraDialog();
  gListWindow = nullptr;
  MapLists::Install(nullptr);
  FreeIconCache();
  FilmSizeDialog::Install(nullptr);
  ApplyToOthers::Install(nullptr);
  FWFlushDeferredDeletes();
  if (FWHasApp()) FWDeleteApp();
  CameraTest::TearDown();
}

CameraElement* CameraDialogTest::Shown() {
  CameraElement* c = NewCamera();
  OpenCameraDialogFor(c);
  // Drops the messages posted by making and opening the camera, so a test's next Drain returns
  // what came after.
  Drain();
  return c;
}

void CameraDialogTest::Type(std::int32_t id, const char* text) {
  DFWDialogCamera* d = CameraDialog();
  FWSetEditTextString(d, id, FWStr<63>(text), nullptr);
  d->HandleControl(d->ViewMngr().FindViewById(id));
}

// Hands the control straight to the dialog without looking whether it is disabled, so a test can
// check that the dialog itself refuses.
void CameraDialogTest::Click(std::int32_t id) {
  DFWDialogCamera* d = CameraDialog();
  d->DoControl(d->ViewMngr().FindViewById(id));
}

void CameraDialogTest::Choose(std::int32_t id, std::int32_t entry) {
  FWSetPopupValue(CameraDialog(), id, entry, nullptr);
  Click(id);
}

double CameraDialogTest::FieldValue(std::int32_t id) { return FWGetEditTextFloat(CameraDialog(), id); }

MapRecord* CameraDialogTest::AddMap(Element* camera, std::int16_t type, const char* file) {
  return AddTextureMap(camera, type, file);
}

MapRecord* AddTextureMap(Element* camera, std::int16_t type, const char* file) {
  auto* map = new MapRecord;
  Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
  Atlas::ObjectNodeNewID(map);
  map->mapType = type;
  // As the camera's lists make them: background maps of role 2, the others
  // of role 1, flat.
  map->owner = camera;
  map->role = type == 21 || type == 22 ? 2 : 1;
  map->projection = 1;
  if (file) map->imageFile = VideoImage::Vid_FileLocator(Atlas::FS_Locator(file));
  // Appends, so the maps stand in the order of the calls; the first one becomes the head of the
  // list.
  if (Atlas::ObjectNode* head = Element_GetTextureMaps(camera))
    Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
  else
    Element_SetTextureMaps(camera, map);
  return map;
}

}  // namespace camera_test
