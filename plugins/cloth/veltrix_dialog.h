#pragma once
// The cloth settings dialog: the tag's world values, the list of child
// objects with their roles and the selected object's settings, and the data
// folder with its frame files.  It works on the tag and the objects'
// settings records directly: a hit item is read back at once, and Cancel
// restores nothing.
#include <cstdint>

#include "plugins/cloth/mesh_list.h"
#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/window.h"

class CVeltrixTag;
class CVXItem;

inline constexpr std::int16_t kSettingsLayout = 4000, kRenameLayout = 21002;

class CVeltrixDialog : public CTWU_Window {
 public:
  explicit CVeltrixDialog(CVeltrixTag& tag);
  ~CVeltrixDialog() override;
  bool Run() override;
  bool GetItemBinding(std::int16_t id, ItemBinding& b) override;
  void ItemHit(std::int16_t id) override;
  std::int32_t ButtonHit(std::int16_t id, std::int32_t code, std::int32_t parameter) override;

  void RefreshOptions();
  void RefreshModel();
  void RefreshSecondModel();
  void RefreshDataFolder();
  void ShowRolePopup(const CustomListHit& hit);
  void RenameFolder();
  void DeleteDataFiles();

  CMeshList& List() { return list_; }

 private:
  CVXItem* Selected() const;
  void Enable(std::int16_t id, bool on);

  CVeltrixTag* tag_;
  CMeshList list_;
  CTWU_Popup popup_;
  CPopText roles_;
};
