#pragma once
// The list-data and row interfaces of the plug-in's owner-drawn list: the
// data answers rows, the rows draw themselves and say whether they are
// selected.
#include <cstdint>

class CInterfaceServer;
struct CustomListHit;
struct ListRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CCustomListItem {
 public:
  virtual bool IsSelected() const { return false; }
  virtual void SetSelected(bool) {}
  virtual void Draw(CInterfaceServer*, const ListRect&) {}
  virtual std::int32_t HitTest(CInterfaceServer*, CustomListHit&) { return 0; }

 protected:
  ~CCustomListItem() = default;
};

class CCustomListData {
 public:
  virtual std::int32_t Count() const { return 0; }
  virtual std::int32_t FirstSelected();
  virtual std::int32_t CountSelected();
  // Fills indices with the selected rows in order; answers their number.
  virtual std::int32_t GetSelected(std::int32_t* indices, std::int32_t room);
  virtual void Unused2(std::int32_t, std::int32_t) {}
  virtual CCustomListItem* GetItem(std::int32_t) { return nullptr; }
  virtual void Unused1(std::int32_t) {}
  virtual void SetSelected(std::int32_t index, bool selected);
  virtual void SelectOnly(std::int32_t index);
  virtual CCustomListItem* GetItemForSelection(std::int32_t) { return nullptr; }

 protected:
  ~CCustomListData() = default;
};
