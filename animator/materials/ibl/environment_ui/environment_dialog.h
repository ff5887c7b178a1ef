#pragma once
// The environment dialog (layout 436): every environment map of one camera
// (backgrounds, foregrounds) and of the world, in the six image kinds, with
// their on and linked switches; the commands that add, delete, replace and
// edit them; the IBL light set; and the preset commands.  One dialog lives
// from start-up to shutdown, hidden until the Render menu opens it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animator/materials/ibl/environment_maps.h"
#include "animator/materials/texture_ui/keyed_list_box.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"
#include "framework/controls/list_box_item.h"

struct Channel;
struct Element;
struct MapRecord;
class DiskImage;
namespace Atlas {
struct ObjectNode;
}

constexpr std::int32_t kEnvironmentDialogId = 436;

// A row of the list: a category row (key -1 - kind) owns the map rows of
// its kind and keeps its open state in a byte of the dialog; a map row
// (key: the map's id) shows the two switches.
class CListBoxItem : public ListBoxItem {
 public:
  CListBoxItem(FWList<ListBoxItem>* owner, const FWString& text, std::int32_t key, ImageBuffer* icon,
               std::uint8_t* expanded);
  ~CListBoxItem() override;

  CListBoxItem* AddChild(const FWString& text, std::int32_t key, ImageBuffer* icon);
  FWViewableNode* GetFirstChild() const override;
  FWViewableNode* GetParent() const override { return parent_; }
  bool HasCheckMark() override { return !expanded_; }
  bool HasMark() override { return !expanded_; }
  bool IsExpanded() const override { return expanded_ ? *expanded_ != 0 : true; }
  void SetExpanded(bool on) override {
    if (expanded_) *expanded_ = on ? 1 : 0;
  }
  bool CanRename() override { return false; }
  bool CanDrag() override { return false; }
  bool IsCategory() const { return expanded_ != nullptr; }
  CListBoxItem* Parent() const { return parent_; }
  FWList<ListBoxItem>& Children() { return children_; }

 private:
  std::uint8_t* expanded_;
  FWList<ListBoxItem> children_;
  CListBoxItem* parent_ = nullptr;
};

// The dialog's list: keys are found among the maps of the dialog's camera
// and world; a context click on a switch or an expander acts on every row
// alike (see DoContextClick).
class CEnvListBox : public ListBoxPKey {
 public:
  CEnvListBox(Element* const* camera, Element* world);
  bool DoContextClick(FWEvent* event) override;
  // What a context click on a row part does; true when it was the
  // list's own (a switch of a map row, the expander of a category row).
  bool ContextClickRow(CListBoxItem* row, std::int32_t part);
  // Every row goes, children first forgotten by the view.
  void Clear();
  // Every map row, in list order.
  std::vector<CListBoxItem*> MapRows();
};

class DFWDialogEnvironment : public TWDialog, public ElementDialogNotices {
 public:
  enum Item : std::int32_t {
    kCameraPopup = 2, kLightSetPopup = 3, kEmptyPopup = 4, kListPlace = 5, kAddButton = 7, kDeleteButton = 8,
    kReplaceButton = 9, kLoadPreset = 10, kBrowse = 11, kPresetFolder = 12, kSavePreset = 13, kList = 1000,
  };

  DFWDialogEnvironment();
  ~DFWDialogEnvironment() override;

  bool DoControl(FWEventHandler* control) override;
  bool GetToolTip(FWPoint point, FWString& tip) override;
  void Notice_Refresh() override;

  void PickElements(Element* world, Element* camera);
  void Refresh();
  void FillCameraPopup();
  void RecollectMaps();
  void RebuildList();
  // The key of the first selected row, the category and owner in force
  // there; 0, -1 and null when nothing is selected.
  std::int32_t GetSelection(std::int32_t& category, Element*& owner);
  void UpdateButtons();
  void ActOnSelection(std::int32_t item);
  void ApplyOnSwitch();
  void ApplyLinkedSwitch();
  void OpenSelectedEditor();
  // Forgets the elements (a new scene).
  void Forget();

  Element* World() const { return world_; }
  Element* Camera() const { return camera_; }
  const std::vector<Element*>& Cameras() const { return cameras_; }
  const EnvironmentCategories& Categories() const { return categories_; }
  CEnvListBox* List() const { return list_; }
  std::uint8_t* ExpandedFlags() { return expanded_.data(); }
  // The category and owner of a row; -1 and null for none.
  std::int32_t CategoryOf(CListBoxItem* row) const;
  Element* OwnerOf(std::int32_t category) const;
  MapRecord* MapOfRow(const ListBoxItem* row) const;

 private:
  void SetCamera(Element* camera);
  void ApplySwitch(EnvironmentSwitch which);

  Element* world_ = nullptr;
  Element* camera_ = nullptr;
  CEnvListBox* list_ = nullptr;  // owned by the window's view tree
  EnvironmentCategories categories_;
  std::array<DiskImage*, kIBLImageKindCount> icons_{};
  std::array<std::uint8_t, kIBLImageKindCount> expanded_{1, 1, 1, 1, 1, 1};
  std::vector<Element*> cameras_;
};

// The program-wide entries; each does nothing without the dialog.
// Start-up: true always (a dialog that cannot be made stays none).
bool CreateEnvironmentDialog();
void DeleteEnvironmentDialog();
void ResetEnvironmentDialog();
DFWDialogEnvironment* EnvironmentDialog();
void OpenEnvironmentDialog(Element* world);
void EnvironmentDialogRefresh();
void RefreshEnvironmentDialogMaps();
std::int16_t EnvironmentDialogSelectedMapType();
void EnvironmentDialogCopySelected();
// Placed copies of dropped maps join the selected category's owner with
// its map type and role 2, in one undo step; a failure takes back what it
// added and shows the error.  True when maps were added.
bool EnvironmentDialogDrop(Atlas::ObjectNode* maps, Channel* channels);

// How dropped maps are placed on an owner (tests put a failing one in);
// null puts the materials' placement back.
using EnvironmentMapPlacer =
    std::function<void(Element* owner, Atlas::ObjectNode* maps, Channel* channels, std::int16_t mapType)>;
EnvironmentMapPlacer SetEnvironmentMapPlacer(EnvironmentMapPlacer placer);

// The start-up, new-project and shutdown lines and the slots the Render
// menu and the map lists reach the dialog by.
void EnvironmentDialog_Install();
