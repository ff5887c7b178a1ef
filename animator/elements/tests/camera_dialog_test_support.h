#pragma once
// The camera dialog made on the headless window system over a started
// scene, with doubles for the custom film size dialog, the apply-to-others
// menu and the materials' map lists.
#include <cstdint>
#include <vector>

#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/film_size_services.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/materials/map_list_services.h"
#include "animator/scene/map_record.h"
#include "framework/controls/list_box.h"

class FWApp;

namespace camera_test {

class NoFilmSize : public FilmSizeServices {
 public:
  bool AskForFilmSize(double*, double*, std::int16_t*) override;
  int asked = 0;
};

// Applies the setting to every other element of the shown one's kind.
class AllOthers : public ApplyToOthersServices {
 public:
  void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t, Element* shown, std::int32_t item) override;
  // Every other element, whatever its kind.
  void ApplyToOthersAnyKind(CopySettingFunction copy, std::uint32_t, Element* shown, std::int32_t item) override;
  // The camera and light dialogs never copy with data.
  void ApplyToOthersWithData(CopyDataFunction, std::uint32_t, Element*, void*) override {}
  int calls = 0;
  int anyKindCalls = 0;
};

// A map list whose notices a test sends as the user's actions would.
class ActingList : public ListBox {
 public:
  void Act(std::int32_t kind) { Notify(kind, nullptr); }
};

// The materials' map lists: plain list boxes in the placeholders' frames,
// rows found again by the maps' ids, and every other call counted.
class MapListDouble : public MapListServices {
 public:
  ListBox* TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup,
                             CTextureDrop* drop, ListBox* existing) override;
  void TextureListCreatePlain(FWWindow*, std::int32_t, std::int32_t) override {}
  // The rows show their maps as the program's lists show them.
  void TextureListRefreshItems(Element* element, FWWindow* dialog, std::int32_t list) override;
  void TextureListApplyOnChecks(Element*, FWWindow*, std::int32_t list) override { applied.push_back({1, list}); }
  void TextureListApplyFlagChecks(Element*, FWWindow*, std::int32_t list) override { applied.push_back({2, list}); }
  void TextureListApplyOrder(Element*, FWWindow*, std::int32_t list) override { applied.push_back({5, list}); }
  bool TextureListMarkSelected(Element* element, FWWindow* dialog, std::int32_t list) override;
  void MapRecordListClearMarks(Element* element) override;
  void TextureListCopySelected(Element*, FWWindow*, std::int32_t list) override { copied.push_back(list); }
  bool TextureListDeleteSelected(Element*, FWWindow*, std::int32_t list) override;
  bool TextureListReplaceSelectedImages(Element*, FWWindow*, std::int32_t) override { return false; }
  Atlas::ObjectNode* TextureListGetSelectedMap(Element* element, FWWindow* dialog, std::int32_t list) override;
  Atlas::ObjectNode* MapRecordAddFromChosenFile(Element*, std::int32_t code, std::int16_t type,
                                           std::int32_t secondCode) override;
  MapRecord* MapRecordAddFromFile(const VideoImage::Vid_FileLocator&, Element*, std::int16_t, std::int16_t,
                                  std::int16_t) override {
    return nullptr;
  }
  bool MapRecordCopyFileRef(const Atlas::ObjectNode* map, VideoImage::Vid_FileLocator* out) override;
  // An icon the program's cache holds while the dialog is open.
  std::int16_t MapRecordGetIconID(const Atlas::ObjectNode*) override { return 753; }
  void TextureDialog_OpenForMap(Atlas::ObjectNode* map) override { opened.push_back(map); }
  void AddMapsToElement(Element*, Atlas::ObjectNode*, Channel*, std::int16_t type, std::int16_t mode,
                        std::int32_t fitting) override;
  bool TextureDropCanAccept(FWDragBundle*) override { return false; }
  bool TextureDropReceive(CTextureDrop&, FWDragBundle*, ListBox*) override { return false; }
  bool TextureDropBeginDrag(CTextureDrop&, FWEvent*, ListBox*) override { return false; }

  static ActingList* List(std::int32_t id);
  struct Call {
    std::int32_t what, list;
    bool operator==(const Call&) const = default;
  };
  std::vector<MapListSetup> installed;
  std::vector<Call> applied;
  std::vector<std::int32_t> copied, deleted;
  std::vector<Atlas::ObjectNode*> opened;
  std::vector<std::vector<std::int32_t>> made;   // code, type, second code
  std::vector<std::vector<std::int32_t>> added;  // type, mode, fitting
  Element* const* shown = nullptr;
  CTextureDrop* drop = nullptr;  // the dialog's, given with its lists
};

// A colour channel's value at the current time as A, R, G, B in one word,
// evaluated again (an undo restores the keys, not the cached value).
std::uint32_t ChannelColourWord(Element* element, std::int32_t id);

// Drags the horizon with the id clockwise by `degrees` from straight above
// its centre, in steps of 15 degrees, and releases it.
void DragHorizon(FWHeadlessWindowSystem* ws, FWWindow* dialog, std::int32_t id, double degrees);

// A texture map of the type (and image file) appended to the element's maps.
MapRecord* AddTextureMap(Element* element, std::int16_t type, const char* file = nullptr);

class CameraDialogTest : public CameraTest {
 protected:
  CameraDialogTest();
  ~CameraDialogTest() override;
  void SetUp() override;
  void TearDown() override;

  CameraElement* Shown();
  // Types the text into the field and delivers its notice.
  void Type(std::int32_t id, const char* text);
  void Click(std::int32_t id);
  void Choose(std::int32_t id, std::int32_t entry);
  double FieldValue(std::int32_t id);
  static MapRecord* AddMap(Element* camera, std::int16_t type, const char* file = nullptr);

  FWApp* app_ = nullptr;
  NoFilmSize filmSizes_;
  AllOthers others_;
  MapListDouble mapLists_;
};

}  // namespace camera_test
