#pragma once
// Views that hold other views: the plain container, the root of every
// window's tree, one page of sub-views, and the control that shows one of
// several pages at a time (tab pages, switchable option panels).

#include <cstdint>

#include "framework/view.h"

class DiskImage;

// The containers without a class name of their own have no factory: their
// subclasses (groups, picture boxes, tab controls) are what layouts name.
class FWGroupControl : public FWView {
 public:
  bool IsContainer() const override { return true; }
};

// The root of a window's view tree; made hidden, shown with its window.
class ParentWindow : public FWGroupControl {
 public:
  ParentWindow();
  ~ParentWindow() override;
  // Then tells every view of the tree, itself first.
  void SetFrame(const FWRect& frame) override;
  void GetClassName(FWString& name) const override { name = "ParentWindow"; }
  void PrintConstructionCode(std::string& out) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

 private:
  DiskImage* icon_ = nullptr;
};

// One page of an FWBranchingControl.  It takes no clicks itself: hit
// testing looks through it to the views on the page.
class BranchItem : public FWGroupControl {
 public:
  ~BranchItem() override;
  bool AcceptsClicks() const override { return false; }
  void GetClassName(FWString& name) const override { name = "BranchItem"; }
  void PrintConstructionCode(std::string& out) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

 private:
  DiskImage* icon_ = nullptr;
};

// Holds BranchItem pages as its children, each with the control's frame,
// and shows one of them: the current branch.
class FWBranchingControl : public FWView {
 public:
  // The n-th leading BranchItem child, counted from 0; null past the last.
  BranchItem* GetBranch(std::int32_t n) const;
  // The position among the leading BranchItem children; -1 when none.
  std::int32_t IndexOfBranch(const FWView* view) const;
  std::int32_t GetCurrentBranch() const { return currentIndex_; }
  std::int32_t GetBranchCount() const { return branchCount_; }
  // Hides the current page and shows page n; nothing for the current index
  // or a page that does not exist.  Nothing is invalidated.
  void SelectBranch(std::int32_t n);
  // Adds or deletes pages; the first page becomes current.
  void SetBranchCount(std::int32_t n);
  // Deletes page n with its views; another page becomes current first when
  // n is the current one.
  void RemoveBranch(std::int32_t n);
  // A page deleted by whatever means is no longer current nor counted.
  void BranchDeleted(BranchItem* branch);
  // Gives every page the control's frame and shows the current one only.
  void LayoutBranches();
  // Counts the pages among the children as they now stand, forgets a
  // current page that is not one of them, and lays them out (a reader that
  // rebuilt the tree calls it before it lets go of what found no place).
  void SettlePages();

  void SetVisible(bool visible) override;
  bool IsContainer() const override { return true; }
  bool IsBranching() const override { return true; }
  // The record: version, the view's record, then for version 1 the branch
  // count and the current branch (format 1: a reference; format 2: a
  // reference block, a version byte and the reference).  Written in format 2.
  void ReadFrom(SerialStream& stream) override;
  void ResolveReferences(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;

 private:
  std::int32_t branchCount_ = 0;
  std::int32_t currentIndex_ = -1;
  BranchItem* current_ = nullptr;
  std::uintptr_t storedCurrent_ = 0;
};
