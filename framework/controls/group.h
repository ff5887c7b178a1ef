#pragma once
// Group boxes: a framed, optionally titled area that is also a branching
// container (it can show one of several pages of sub-views); picture boxes,
// which show a picture of the resource file; and dividers, etched lines.
#include <cstdint>

#include "base/fourcc.h"
#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/view_containers.h"

class DiskImage;

class Group : public FWBranchingControl {
 public:
  // 0 top left, 1 top centre, 2 top right, 3 bottom left, 4 bottom centre,
  // 5 bottom right.
  enum LabelPosition : std::int32_t { kTopLeft, kTopCentre, kTopRight, kBottomLeft, kBottomCentre, kBottomRight };
  // 0 raised, 1 sunken, 2 etched with title, 3 embossed with title, 4 sunken
  // with a black outline, 5 drawn by the window.
  enum Style : std::int32_t { kRaised, kSunken, kEtched, kEmbossed, kSunkenOutlined, kUserDrawn };

  Group() = default;
  ~Group() override = default;

  // Tells the command target (through the hit notice when asked); true.
  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  // At least 10 wide and high (else 60); places box, title and content.
  void SetFrame(const FWRect& frame) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "Group"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, const FWRect& rect, const FWString* title, std::int32_t labelPosition,
                      std::int32_t style);

  void SetTitle(const FWString& title);
  // The title itself, not a copy.
  FWString& GetTitle() { return title_; }
  std::int32_t GetCurrentBranch() const { return FWBranchingControl::GetCurrentBranch(); }
  void SelectBranch(std::int32_t n) { FWBranchingControl::SelectBranch(n); }

  std::int32_t GetLabelPosition() const { return labelPosition_; }
  std::int32_t GetStyle() const { return style_; }
  const FWRect& GetContentRect() const { return content_; }
  const FWRect& GetTitleRect() const { return titleRect_; }
  const FWRect& GetBoxRect() const { return box_; }
  FWPoint GetTitleOrigin() const { return titleOrigin_; }
  void SetHitNotify(bool on) { hitNotify_ = on; }

 private:
  // The box, the title's place and the content area from the frame.
  void PlaceBox();

  std::int32_t labelPosition_ = 0;
  std::int32_t style_ = 0;
  FWRect content_;
  FWRect titleRect_;
  FWRect box_;
  FWPoint titleOrigin_;
  FWDynamicString title_;
  bool skipBranchLayout_ = true;
  bool hitNotify_ = false;
  FWRowIcon icon_;
};

// What a picture box is made from outside a layout.
struct PictureBoxRecord {
  std::int32_t pictureId = 0;
  Atlas::FourCC kind = Atlas::MakeFourCC("argb");
};

class PictureBox : public FWGroupControl {
 public:
  PictureBox() = default;
  ~PictureBox() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  // With a picture the frame takes its size plus a one-pixel border.
  void SetFrame(const FWRect& frame) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "PictureBox"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  std::int32_t GetControlKind(std::int32_t) const override { return 9; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void CreateFromRecord(FWWindow* window, const PictureBoxRecord& record);
  virtual void Create(FWWindow* window, const FWRect& rect, std::int32_t pictureId, Atlas::FourCC kind);

  // An id of 0 or less leaves no picture.
  void SetPicture(std::int32_t id);
  std::int32_t GetPictureId() const { return pictureId_; }
  DiskImage* GetPicture() const { return picture_.Get(); }
  const FWRect& GetPictureRect() const { return pictureRect_; }

 private:
  void Lookup(bool withPict);

  std::int32_t pictureId_ = 0;
  Atlas::FourCC kind_ = Atlas::MakeFourCC("argb");
  FWRect pictureRect_;
  FWControlPicture picture_;
  FWRowIcon icon_;
};

class Divider : public FWView {
 public:
  Divider() = default;
  ~Divider() override = default;

  FWView* Duplicate(FWPoint offset) override;
  // Lower than wide: horizontal, 2 high and at least 10 wide; else
  // vertical, 2 wide and at least 10 high.
  void SetFrame(const FWRect& frame) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "Divider"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  std::int32_t GetControlKind(std::int32_t n) const override;
  // A divider takes no clicks of its own.
  bool AcceptsClicks() const override { return false; }
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, const FWRect& rect);
  // Inside the frame grown by one pixel across the line.
  virtual bool HitTest(FWPoint point);

  bool IsHorizontal() const { return horizontal_; }

 private:
  bool horizontal_ = false;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kGroupRecordVersion = 1;
inline constexpr std::uint8_t kPictureBoxRecordVersion = 1;
inline constexpr std::uint8_t kDividerRecordVersion = 1;

// Puts the control in the group's place (its item id, its place among its
// siblings; the control keeps its own frame) and deletes the group.  Dialogs
// lay out a plain group where a plug-in's gradient or graph control goes.
void ReplaceGroupWith(Group* group, FWView* control);
