#pragma once
// Trees of operation items behind the menu bar, popup and context menus:
// FWUserOp is one entry, FWOpItem a plain command, FWOpMenu an entry owning a
// chain of further entries.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/draw/fw_color.h"

class DiskImage;
class FWUserOp;
class FWOpMenu;

using FWOpCallback = std::int32_t (*)(FWUserOp* item);

// Flag bits of an operation item.
enum : std::uint32_t {
  kOpToggle = 0x0004,
  kOpSeparator = 0x0008,
  kOpDisabled = 0x0010,
  kOpHighlighted = 0x0020,
  kOpChecked = 0x0040,
  kOpSubMenu = 0x0080,
  kOpTextChanged = 0x1000,
  kOpIconless = 0x2000,
  kOpBorrowedIcons = 0x8000,
};

// Static item table record.  The text is a NUL-terminated string, or in the
// counted form a length byte followed by the characters.  A record with a
// sub-table and a count above 0 becomes a menu.
struct OpItemRecord {
  const void* text = nullptr;
  std::int32_t command = 0;
  std::uint32_t flags = 0;
  std::int32_t iconId = 0;
  std::int32_t iconId2 = 0;
  FWOpCallback updateCallback = nullptr;
  FWOpCallback executeCallback = nullptr;
  FWOpCallback thirdCallback = nullptr;
  std::uint8_t keyChar = 0;
  std::uint16_t modifiers = 0;
  const OpItemRecord* subTable = nullptr;
  std::int32_t count = 0;
};

class FWUserOp {
 public:
  FWUserOp(const char* text, std::int32_t command, std::uint32_t flags, std::int32_t iconId = 0,
           std::int32_t iconId2 = 0, std::uint8_t keyChar = 0, std::uint16_t modifiers = 0,
           FWOpCallback update = nullptr, FWOpCallback execute = nullptr, FWOpCallback third = nullptr);
  FWUserOp(const FWString& text, std::int32_t command, std::uint32_t flags, std::int32_t iconId = 0,
           std::int32_t iconId2 = 0, std::uint8_t keyChar = 0, std::uint16_t modifiers = 0,
           FWOpCallback update = nullptr, FWOpCallback execute = nullptr, FWOpCallback third = nullptr);
  FWUserOp(const FWUserOp&) = delete;
  FWUserOp& operator=(const FWUserOp&) = delete;
  virtual ~FWUserOp();

  virtual FWUserOp* FirstItem() const { return nullptr; }
  virtual std::int32_t CountItems() const { return 0; }
  virtual std::int32_t Update();
  virtual std::int32_t Execute();
  virtual std::int32_t CallThird();
  virtual void CopyFrom(const FWUserOp& other);

  void LoadIcons();
  void SetIcons(std::int32_t iconId, std::int32_t iconId2);
  void SetText(const FWString& text);
  void SetText(const char* text);
  void InsertAfter(FWUserOp* item);
  void Unlink();

  // Depth-first successor below root; depth (may be null) follows the level.
  FWUserOp* NextInTree(const FWUserOp* root, std::int32_t* depth) const;
  // The first item, this one included, in depth-first order; menuIndex (may
  // be null) receives the index of this item's child that holds the match.
  FWUserOp* FindByCommand(std::int32_t command, std::int32_t* menuIndex);
  FWUserOp* FindByKey(std::uint8_t keyChar, std::uint16_t modifiers, std::int32_t* menuIndex);
  // Colon-separated path of item texts.
  FWUserOp* FindByPath(const char* path, std::int32_t* menuIndex);

  const FWString& Text() const { return text; }

  FWDynamicString text;
  std::int32_t command = 0;
  std::uint32_t flags = 0;
  std::int32_t iconId = 0;
  DiskImage* icon = nullptr;
  std::int32_t iconId2 = 0;
  DiskImage* icon2 = nullptr;
  std::uint8_t keyChar = 0;
  std::uint16_t modifiers = 0;
  FWOpCallback updateCallback = nullptr;
  FWOpCallback executeCallback = nullptr;
  FWOpCallback thirdCallback = nullptr;
  FWColor color = kFWBlack;
  FWOpMenu* parent = nullptr;
  FWUserOp* next = nullptr;
  FWUserOp* prev = nullptr;
  FWRect rect;
  std::int32_t userValue = 0;
  std::uint16_t updateReason = 0;

 private:
  void Init(std::uint32_t flags_);
  void ReleaseIcons();
};

class FWOpItem : public FWUserOp {
 public:
  FWOpItem(const char* text, std::int32_t command, std::uint32_t flags, std::int32_t iconId = 0,
           std::int32_t iconId2 = 0, FWOpCallback update = nullptr, FWOpCallback execute = nullptr,
           FWOpCallback third = nullptr, std::uint8_t keyChar = 0, std::uint16_t modifiers = 0);
  FWOpItem(const FWString& text, std::int32_t command, std::uint32_t flags, std::int32_t iconId = 0,
           std::int32_t iconId2 = 0, FWOpCallback update = nullptr, FWOpCallback execute = nullptr,
           FWOpCallback third = nullptr, std::uint8_t keyChar = 0, std::uint16_t modifiers = 0);
  // From one counted-form record.
  explicit FWOpItem(const OpItemRecord& counted);

  void CopyFrom(const FWUserOp& other) override;
};

class FWOpMenu : public FWUserOp {
 public:
  // From one NUL-terminated-text record; its sub-table gives the items.
  explicit FWOpMenu(const OpItemRecord& record);
  // From one counted-form record.
  static FWOpMenu* FromCounted(const OpItemRecord& counted);
  FWOpMenu(const char* text, std::int32_t command, std::uint32_t flags, std::int32_t iconId = 0,
           std::int32_t iconId2 = 0, FWOpCallback update = nullptr, FWOpCallback execute = nullptr,
           FWOpCallback third = nullptr, const OpItemRecord* table = nullptr, std::int32_t count = 0);
  FWOpMenu(const FWString& text, std::int32_t command, std::uint32_t flags, std::int32_t iconId = 0,
           std::int32_t iconId2 = 0, FWOpCallback update = nullptr, FWOpCallback execute = nullptr,
           FWOpCallback third = nullptr, const OpItemRecord* table = nullptr, std::int32_t count = 0);
  // Empty text, command = the menu id, items from a counted table.
  FWOpMenu(std::int32_t menuId, const OpItemRecord* countedTable, std::int32_t count);
  ~FWOpMenu() override;

  FWUserOp* FirstItem() const override { return firstItem; }
  std::int32_t CountItems() const override;
  void CopyFrom(const FWUserOp& other) override;

  void AddItemsFromTable(const OpItemRecord* table, std::int32_t count);
  void AddItemsFromCountedTable(const OpItemRecord* table, std::int32_t count);
  // Returns the previous last item; null item: nothing, null.
  FWUserOp* AppendItem(FWUserOp* item);
  FWUserOp* GetItem(std::int32_t index) const;
  FWUserOp* SetItemEnabled(std::int32_t index, bool enable);
  FWUserOp* SetItemChecked(std::int32_t index, bool check);
  void DeleteItem(std::int32_t index);
  FWUserOp* FindCommand(std::int32_t command) const;
  void SetCommandEnabled(std::int32_t command, bool enable);
  void MarkIconless();

  FWUserOp* firstItem = nullptr;

 private:
  struct CountedTag {};
  FWOpMenu(CountedTag, const OpItemRecord& counted);
  void Finish(const OpItemRecord* table, std::int32_t count, bool counted);
};

// The text of a record in either form.
void OpRecordText(const OpItemRecord& record, bool counted, FWString& out);
