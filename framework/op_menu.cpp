#include "framework/op_menu.h"

#include <cstring>
#include <vector>

#include "base/fourcc.h"
#include "base/platform_text.h"
#include "framework/draw/disk_image.h"

using Atlas::MakeFourCC;

namespace {

DiskImage* LoadIcon(std::int32_t id) {
  if (id == 0) return nullptr;
  if (DiskImage* image = DiskImage::Acquire(id, MakeFourCC("PICT"))) return image;
  return DiskImage::Acquire(id, MakeFourCC("cicn"));
}

// Another reference to an image a different item holds.
DiskImage* ShareIcon(DiskImage* image) {
  return image ? DiskImage::Acquire(image->GetId(), image->GetKind()) : nullptr;
}

}  // namespace

void OpRecordText(const OpItemRecord& record, bool counted, FWString& out) {
  out = "";
  if (!record.text) return;
  if (counted) {
    const auto* bytes = static_cast<const std::uint8_t*>(record.text);
    out.Set(bytes + 1, bytes[0]);
  } else {
    out.Set(static_cast<const char*>(record.text));
  }
}

// ---- FWUserOp

FWUserOp::FWUserOp(const char* text_, std::int32_t command_, std::uint32_t flags_, std::int32_t iconId_,
                   std::int32_t iconId2_, std::uint8_t keyChar_, std::uint16_t modifiers_, FWOpCallback update,
                   FWOpCallback execute, FWOpCallback third)
    : command(command_), iconId(iconId_), iconId2(iconId2_), keyChar(keyChar_), modifiers(modifiers_),
      updateCallback(update), executeCallback(execute), thirdCallback(third) {
  text.Set(text_);
  Init(flags_);
}

FWUserOp::FWUserOp(const FWString& text_, std::int32_t command_, std::uint32_t flags_, std::int32_t iconId_,
                   std::int32_t iconId2_, std::uint8_t keyChar_, std::uint16_t modifiers_, FWOpCallback update,
                   FWOpCallback execute, FWOpCallback third)
    : text(text_), command(command_), iconId(iconId_), iconId2(iconId2_), keyChar(keyChar_),
      modifiers(modifiers_), updateCallback(update), executeCallback(execute), thirdCallback(third) {
  Init(flags_);
}

void FWUserOp::Init(std::uint32_t flags_) {
  flags = flags_;
  if (flags & kOpSeparator) flags |= kOpDisabled;
  LoadIcons();
}

FWUserOp::~FWUserOp() {
  Unlink();
  ReleaseIcons();
}

// Every item holds its own references, borrowed ones included, so a copy
// outlives its source and the source its copy.
void FWUserOp::ReleaseIcons() {
  DiskImage::Release(icon);
  DiskImage::Release(icon2);
  icon = icon2 = nullptr;
}

std::int32_t FWUserOp::Update() { return updateCallback ? updateCallback(this) : 0; }
std::int32_t FWUserOp::Execute() { return executeCallback ? executeCallback(this) : 0; }
std::int32_t FWUserOp::CallThird() { return thirdCallback ? thirdCallback(this) : 0; }

void FWUserOp::CopyFrom(const FWUserOp& other) {
  if (&other == this) return;
  SetText(other.text);
  command = other.command;
  keyChar = other.keyChar;
  modifiers = other.modifiers;
  updateCallback = other.updateCallback;
  executeCallback = other.executeCallback;
  thirdCallback = other.thirdCallback;
  rect = other.rect;
  userValue = other.userValue;
  DiskImage* newIcon = ShareIcon(other.icon);
  DiskImage* newIcon2 = ShareIcon(other.icon2);
  ReleaseIcons();
  iconId = other.iconId;
  iconId2 = other.iconId2;
  icon = newIcon;
  icon2 = newIcon2;
  flags = other.flags | kOpBorrowedIcons;
  Unlink();
}

void FWUserOp::LoadIcons() {
  if (iconId) icon = LoadIcon(iconId);
  if (iconId2) icon2 = LoadIcon(iconId2);
}

void FWUserOp::SetIcons(std::int32_t id, std::int32_t id2) {
  ReleaseIcons();
  flags &= ~kOpBorrowedIcons;
  iconId = id;
  iconId2 = id2;
  LoadIcons();
}

void FWUserOp::SetText(const FWString& newText) {
  if (FWCollate(text.Data(), text.Length(), newText.Data(), newText.Length()) == 0) return;
  flags |= kOpTextChanged;
  text = newText;
}

void FWUserOp::SetText(const char* newText) { SetText(FWDynamicString(newText ? newText : "")); }

void FWUserOp::InsertAfter(FWUserOp* item) {
  if (!item || item == this) return;
  Unlink();
  parent = item->parent;
  prev = item;
  next = item->next;
  if (next) next->prev = this;
  item->next = this;
}

void FWUserOp::Unlink() {
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  if (parent && parent->firstItem == this) parent->firstItem = next;
  parent = nullptr;
  next = prev = nullptr;
}

FWUserOp* FWUserOp::NextInTree(const FWUserOp* root, std::int32_t* depth) const {
  if (FWUserOp* first = FirstItem()) {
    if (depth) ++*depth;
    return first;
  }
  const FWUserOp* item = this;
  while (item && item != root) {
    if (item->next) return item->next;
    item = item->parent;
    if (depth) --*depth;
  }
  return nullptr;
}

namespace {

template <class Match>
FWUserOp* FindInTree(FWUserOp* root, std::int32_t* menuIndex, Match match) {
  std::int32_t index = -1;
  std::int32_t depth = 0;
  FWUserOp* item = root;
  while (item) {
    if (depth == 1) ++index;
    if (match(item)) break;
    item = item->NextInTree(root, &depth);
  }
  if (menuIndex) *menuIndex = index;
  return item;
}

}  // namespace

FWUserOp* FWUserOp::FindByCommand(std::int32_t command_, std::int32_t* menuIndex) {
  return FindInTree(this, menuIndex, [&](FWUserOp* item) { return item->command == command_; });
}

FWUserOp* FWUserOp::FindByKey(std::uint8_t key, std::uint16_t modifiers_, std::int32_t* menuIndex) {
  // The stored key is read as a signed byte: 128 to 255, and 255 for "none",
  // never match.
  return FindInTree(this, menuIndex, [&](FWUserOp* item) {
    return std::int32_t(std::int8_t(item->keyChar)) == std::int32_t(key) &&
           item->modifiers == (modifiers_ & 0x1F00);
  });
}

FWUserOp* FWUserOp::FindByPath(const char* path, std::int32_t* menuIndex) {
  if (menuIndex) *menuIndex = -1;
  if (!path || !*path) return nullptr;
  const std::size_t length = strnlen(path, 511);
  std::vector<std::string> names;
  std::string name;
  for (std::size_t i = 0; i < length; ++i) {
    if (path[i] == ':') {
      names.push_back(name);
      name.clear();
    } else {
      name += path[i];
    }
  }
  names.push_back(name);

  std::vector<FWUserOp*> stack;
  FWUserOp* current = this;
  FWUserOp* found = nullptr;
  for (const std::string& wanted : names) {
    auto matches = [&](FWUserOp* item) {
      return FWCompareStrings(item->text.Data(), item->text.Length(), wanted.data(), std::uint32_t(wanted.size()));
    };
    // A later name is compared with the item found last first; that item
    // stays on the stack, so the walk goes on past its subtree.
    if (found) {
      if (matches(found)) continue;
      current = found->FirstItem();
      found = nullptr;
    }
    while (!found) {
      if (current) {
        if (stack.size() == 1 && menuIndex) ++*menuIndex;
        stack.push_back(current);
        if (matches(current))
          found = current;
        else
          current = current->FirstItem();
      } else {
        if (stack.empty()) return nullptr;
        FWUserOp* popped = stack.back();
        stack.pop_back();
        if (popped == this) return nullptr;
        current = popped->next;
      }
    }
  }
  return found;
}

// ---- FWOpItem

FWOpItem::FWOpItem(const char* text_, std::int32_t command_, std::uint32_t flags_, std::int32_t iconId_,
                   std::int32_t iconId2_, FWOpCallback update, FWOpCallback execute, FWOpCallback third,
                   std::uint8_t key, std::uint16_t mods)
    : FWUserOp(text_, command_, flags_, iconId_, iconId2_, key, mods, update, execute, third) {}

FWOpItem::FWOpItem(const FWString& text_, std::int32_t command_, std::uint32_t flags_, std::int32_t iconId_,
                   std::int32_t iconId2_, FWOpCallback update, FWOpCallback execute, FWOpCallback third,
                   std::uint8_t key, std::uint16_t mods)
    : FWUserOp(text_, command_, flags_, iconId_, iconId2_, key, mods, update, execute, third) {}

namespace {
FWDynamicString CountedText(const OpItemRecord& record) {
  FWDynamicString text;
  OpRecordText(record, true, text);
  return text;
}
FWDynamicString PlainText(const OpItemRecord& record) {
  FWDynamicString text;
  OpRecordText(record, false, text);
  return text;
}
}  // namespace

FWOpItem::FWOpItem(const OpItemRecord& r)
    : FWUserOp(CountedText(r), r.command, r.flags, r.iconId, r.iconId2, r.keyChar, r.modifiers, r.updateCallback,
               r.executeCallback, r.thirdCallback) {}

void FWOpItem::CopyFrom(const FWUserOp& other) {
  FWUserOp::CopyFrom(other);
  flags &= ~kOpSubMenu;
}

// ---- FWOpMenu

FWOpMenu::FWOpMenu(const OpItemRecord& r)
    : FWUserOp(PlainText(r), r.command, r.flags | kOpSubMenu, r.iconId, r.iconId2, r.keyChar, r.modifiers,
               r.updateCallback, r.executeCallback, r.thirdCallback) {
  Finish(r.subTable, r.count, false);
}

FWOpMenu::FWOpMenu(CountedTag, const OpItemRecord& r)
    : FWUserOp(CountedText(r), r.command, r.flags | kOpSubMenu, r.iconId, r.iconId2, r.keyChar, r.modifiers,
               r.updateCallback, r.executeCallback, r.thirdCallback) {
  Finish(r.subTable, r.count, true);
}

FWOpMenu* FWOpMenu::FromCounted(const OpItemRecord& counted) { return new FWOpMenu(CountedTag{}, counted); }

FWOpMenu::FWOpMenu(const char* text_, std::int32_t command_, std::uint32_t flags_, std::int32_t iconId_,
                   std::int32_t iconId2_, FWOpCallback update, FWOpCallback execute, FWOpCallback third,
                   const OpItemRecord* table, std::int32_t count)
    : FWUserOp(text_, command_, flags_ | kOpSubMenu, iconId_, iconId2_, 0, 0, update, execute, third) {
  Finish(table, count, false);
}

FWOpMenu::FWOpMenu(const FWString& text_, std::int32_t command_, std::uint32_t flags_, std::int32_t iconId_,
                   std::int32_t iconId2_, FWOpCallback update, FWOpCallback execute, FWOpCallback third,
                   const OpItemRecord* table, std::int32_t count)
    : FWUserOp(text_, command_, flags_ | kOpSubMenu, iconId_, iconId2_, 0, 0, update, execute, third) {
  Finish(table, count, false);
}

FWOpMenu::FWOpMenu(std::int32_t menuId, const OpItemRecord* countedTable, std::int32_t count)
    : FWUserOp("", menuId, kOpSubMenu) {
  Finish(countedTable, count, true);
}

void FWOpMenu::Finish(const OpItemRecord* table, std::int32_t count, bool counted) {
  if (table && count > 0) {
    if (counted)
      AddItemsFromCountedTable(table, count);
    else
      AddItemsFromTable(table, count);
  }
  if (!(flags & kOpIconless)) MarkIconless();
}

FWOpMenu::~FWOpMenu() {
  while (firstItem) {
    FWUserOp* last = firstItem;
    while (last->next) last = last->next;
    delete last;  // unlinks itself
  }
}

std::int32_t FWOpMenu::CountItems() const {
  std::int32_t n = 0;
  for (FWUserOp* item = firstItem; item; item = item->next) ++n;
  return n;
}

void FWOpMenu::CopyFrom(const FWUserOp& other) {
  FWUserOp::CopyFrom(other);
  // The chain is not copied; the old items stay this menu's own.
  while (firstItem) delete firstItem;
}

void FWOpMenu::AddItemsFromTable(const OpItemRecord* table, std::int32_t count) {
  for (std::int32_t i = 0; table && i < count; ++i) {
    const OpItemRecord& r = table[i];
    if (r.subTable && r.count > 0)
      AppendItem(new FWOpMenu(r));
    else
      AppendItem(new FWOpItem(PlainText(r), r.command, r.flags, r.iconId, r.iconId2, r.updateCallback,
                              r.executeCallback, r.thirdCallback, r.keyChar, r.modifiers));
  }
}

void FWOpMenu::AddItemsFromCountedTable(const OpItemRecord* table, std::int32_t count) {
  for (std::int32_t i = 0; table && i < count; ++i) {
    const OpItemRecord& r = table[i];
    if (r.subTable && r.count > 0)
      AppendItem(FromCounted(r));
    else
      AppendItem(new FWOpItem(r));
  }
}

FWUserOp* FWOpMenu::AppendItem(FWUserOp* item) {
  if (!item) return nullptr;
  item->Unlink();
  FWUserOp* last = firstItem;
  while (last && last->next) last = last->next;
  item->parent = this;
  item->next = nullptr;
  item->prev = last;
  if (last)
    last->next = item;
  else
    firstItem = item;
  return last;
}

FWUserOp* FWOpMenu::GetItem(std::int32_t index) const {
  if (index < 0) return nullptr;
  FWUserOp* item = firstItem;
  while (item && index-- > 0) item = item->next;
  return item;
}

FWUserOp* FWOpMenu::SetItemEnabled(std::int32_t index, bool enable) {
  FWUserOp* item = GetItem(index);
  if (item) item->flags = enable ? item->flags & ~kOpDisabled : item->flags | kOpDisabled;
  return item;
}

FWUserOp* FWOpMenu::SetItemChecked(std::int32_t index, bool check) {
  FWUserOp* item = GetItem(index);
  if (item) item->flags = check ? item->flags | kOpChecked : item->flags & ~kOpChecked;
  return item;
}

void FWOpMenu::DeleteItem(std::int32_t index) { delete GetItem(index); }

namespace {

// Depth-first from the first item; the climb does not stop at the menu.
FWUserOp* NextForCommand(FWUserOp* item) {
  if (FWUserOp* first = item->FirstItem()) return first;
  while (item) {
    if (item->next) return item->next;
    item = item->parent;
  }
  return nullptr;
}

}  // namespace

FWUserOp* FWOpMenu::FindCommand(std::int32_t command_) const {
  for (FWUserOp* item = firstItem; item; item = NextForCommand(item))
    if (item->command == command_) return item;
  return nullptr;
}

void FWOpMenu::SetCommandEnabled(std::int32_t command_, bool enable) {
  if (FWUserOp* item = FindCommand(command_))
    item->flags = enable ? item->flags & ~kOpDisabled : item->flags | kOpDisabled;
}

void FWOpMenu::MarkIconless() {
  for (FWUserOp* item = firstItem; item; item = item->next)
    if (item->icon) return;
  flags |= kOpIconless;
}
