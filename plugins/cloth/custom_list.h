#pragma once
// The owner-drawn list of the plug-in's dialogs: rows drawn by the row
// objects themselves over a frame, a vertical scroller whose value is the
// first row shown, and a hit record for the clicked row.  The rows ask the
// list (their server) for what they share.
#include <cstdint>

#include "plugins/cloth/list_data.h"
#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/scroller.h"

class CInterfaceServer {
 public:
  // A pointer to what code names for the asking row, or null.
  virtual void* Query(CCustomListItem* row, std::int32_t code, std::int32_t a, std::int32_t b);

 protected:
  ~CInterfaceServer() = default;
};

inline bool PtInListRect(std::int32_t h, std::int32_t v, const ListRect& r) {
  return r.left <= h && h < r.right && r.top <= v && v < r.bottom;
}

struct CustomListHit {
  CCustomListItem* item = nullptr;
  std::int32_t index = 0;
  ListRect row;
  ListRect part;  // filled by the row's hit test
  std::int32_t h = 0, v = 0;
};

class CTWU_CustomList : public CTWU_Item1, public CInterfaceServer, public CScrollerOwner {
 public:
  // rowHeight 0: the dialog font's line height plus 4.
  CTWU_CustomList(std::int32_t rowHeight, TW_Control control, CCustomListData* data);
  ~CTWU_CustomList() override;
  std::int32_t Draw() override;
  std::int32_t Click() override;
  void ScrollerChanged(CScroller& scroller, std::int32_t value) override;

  virtual void SetData(CCustomListData* data) { data_ = data; }
  virtual void ItemClicked(CustomListHit&) {}
  virtual void GetContentRect(ListRect& out);
  virtual void GetVScrollerRect(ListRect& out);
  virtual void GetHScrollerRect(ListRect& out);
  // Kept for owners that mark the list as the focus; the drawing ignores it.
  virtual void SetActive(bool active);
  virtual bool IsActive() const { return active_; }
  virtual void Hook1(std::int32_t) {}
  virtual void Hook2(std::int32_t) {}
  virtual void Hook3(std::int32_t) {}
  virtual void Hook4(std::int32_t) {}
  virtual bool HasVScroller() const;
  virtual bool HasHScroller() const;
  virtual std::int32_t Hook5() { return -1; }
  virtual void LayoutVScroller();
  virtual void LayoutHScroller();
  virtual void Redraw() { Draw(); }
  virtual void DrawFrame(ListRect* rect);
  virtual void DrawScrollers(ListRect& rect);
  virtual void DrawRows(const ListRect& content);
  virtual void InsetContent(ListRect& rect);
  virtual void ExcludeScrollers(ListRect& rect);

  std::int32_t RowHeight() const { return rowHeight_; }
  CScroller& VScroller() { return vScroller_; }
  CScroller& HScroller() { return hScroller_; }
  CCustomListData* Data() const { return data_; }

 protected:
  ListRect Bounds() const;

 private:
  bool active_ = false;
  std::int32_t rowHeight_ = 0;
  // 2 shows a scroller always, anything else only while its range is not
  // empty; before the scrollers, which are placed by them.
  std::int32_t vMode_ = 2, hMode_ = 0;
  CScroller vScroller_;
  CScroller hScroller_;
  CCustomListData* data_ = nullptr;
};
