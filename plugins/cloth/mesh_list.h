#pragma once
// The settings dialog's object list: one row per child object, each drawn by
// its settings record as a role icon and the object's name; and the plain
// text list behind a popup menu.
#include <cstdint>

#include "plugins/cloth/custom_list.h"
#include "plugins/kit/tvector.h"
#include "plugins/kit/ui/images.h"
#include "plugins/kit/ui/items.h"

// What CMeshList answers its rows for these codes.
inline constexpr std::int32_t kQueryRowLayout = 1001, kQueryRoleIcon = 1002;
// The notification the list sends its window when a row's icon is clicked.
inline constexpr std::int32_t kRoleCellHit = 0x1009;
inline constexpr std::int16_t kRoleIcons[4] = {3301, 3302, 3303, 3304};

struct RowLayout {
  std::int32_t leftMargin = 4;
  std::int32_t iconWidth = 0, iconHeight = 0;
  std::int32_t gap = 4;
};

class CMeshList : public CTWU_CustomList {
 public:
  CMeshList(TW_Control control, CCustomListData* data);
  ~CMeshList() override;
  void ItemClicked(CustomListHit& hit) override;
  void* Query(CCustomListItem* row, std::int32_t code, std::int32_t a, std::int32_t b) override;
  // The same answers for the list's own callers.
  virtual void* Ask(CCustomListItem* row, std::int32_t code);
  // The row whose icon was clicked last: a notification carries only 32-bit
  // words, so the window reads the record here (the word is its index).
  const CustomListHit& LastHit() const { return lastHit_; }

 private:
  RowLayout layout_;
  CustomListHit lastHit_;
  CTWU_ImgArr icons_;
};

struct CPopItem {
  std::uint32_t flags = 0;  // kPopChecked, kPopDisabled
  const char* text = nullptr;
};
inline constexpr std::uint32_t kPopChecked = 0x1, kPopDisabled = 0x2;

class CPopText : public CTextBase, public TVector<CPopItem> {
 public:
  explicit CPopText(std::int32_t mode = 0) : CTextBase(mode) {}
  PStr255 GetText(std::int32_t index) const override;
  bool IsChecked(std::int32_t index) const override;
  bool IsEnabled(std::int32_t index) const override;
  void SetEnabled(std::int32_t index, bool on) override;
  void SetChecked(std::int32_t index, bool on) override;
  std::int32_t Count() const override { return TVector<CPopItem>::Count(); }

  // A new row of no text; null when the host has no memory for it.
  CPopItem* Append() { return ElemNew(); }
  void ClearFlags(std::uint32_t mask);
  // The first row having every bit of mask, or -1.
  std::int32_t FirstWith(std::uint32_t mask) const;

 private:
  const CPopItem* Row(std::int32_t index) const { return index >= 0 && index < Count() ? &At(index) : nullptr; }
  CPopItem* Row(std::int32_t index) { return index >= 0 && index < Count() ? &At(index) : nullptr; }
};
