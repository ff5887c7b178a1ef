/*
 * Reads trees of 'FMNU' resources into record tables from which menus are built. MenuReader::Read
 * opens one resource and checks the limits; ReadEntries fills one record per entry and calls Read
 * again for a sub-menu. Records and texts are stored in the caller's FWMenuResourceTable, so the
 * returned pointer is good only while that table lives. FWLoadMenuBar makes the menu root from the
 * first record, while FWGetMenuResourceText walks one resource without building records.
 */
#include "framework/menu_resources.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "framework/menu_manager.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;

// The sizes must match what ReadEntries consumes: 4 for a key or a sub-menu id, 8 for an icon
// number with its 4 skipped bytes, 12 for key and icon together.
int fmnu::PayloadAfterText(FourCC kind) {
  if (kind == MakeFourCC("stnd")) return 0;
  if (kind == MakeFourCC("icon")) return 8;
  if (kind == MakeFourCC("scut") || kind == MakeFourCC("subm")) return 4;
  if (kind == MakeFourCC("scon")) return 12;
  return -1;
}

namespace {

const FourCC kMenuType = MakeFourCC("FMNU");

// A resource's bytes, released when the reader is done with them.
class MenuBytes {
 public:
  explicit MenuBytes(std::int32_t id) : handle_(GetResource(kMenuType, int(id))) {}
  ~MenuBytes() {
    if (handle_) ReleaseResource(handle_);
  }
  // A copy would release the same handle twice.
  MenuBytes(const MenuBytes&) = delete;
  MenuBytes& operator=(const MenuBytes&) = delete;
  bool Found() const { return handle_ != nullptr; }
  // The span points into the resource, so it must not outlive this object. A missing resource
  // gives an empty span.
  std::span<const std::uint8_t> Data() const {
    return handle_ ? std::span<const std::uint8_t>(handle_->data, handle_->size) : std::span<const std::uint8_t>();
  }

 private:
  Handle handle_;
};

// Bounds-checked reading of one resource.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The position never passes the size, so the subtraction cannot wrap, even for a huge n.
  bool Has(std::size_t n) const { return bytes_.size() - pos_ >= n; }
  bool U8(std::uint8_t& v) {
    if (!Has(1)) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (!Has(4)) return false;
    v = Atlas::LoadBE32(bytes_.data() + pos_);
    pos_ += 4;
    return true;
  }
  bool Skip(std::size_t n) {
    if (!Has(n)) return false;
    pos_ += n;
    return true;
  }
  // A counted string; the characters beyond the slot's 63 are skipped.
  bool Text(std::array<std::uint8_t, 64>& slot) {
    std::uint8_t length = 0;
    if (!U8(length) || !Has(length)) return false;
    // A length of 200 keeps 63 characters and stores 63 in slot[0], but the position still moves
    // on by 200 to reach the payload.
    const std::size_t kept = std::min<std::size_t>(length, fmnu::kMaxText);
    slot.fill(0);
    slot[0] = std::uint8_t(kept);
    std::memcpy(slot.data() + 1, bytes_.data() + pos_, kept);
    pos_ += length;
    return true;
  }
  std::size_t Left() const { return bytes_.size() - pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// For a sub-menu, kEmpty leaves the entry without items, while kFailed gives up the whole tree. At
// the top both end as null.
enum class ReadResult { kTable, kEmpty, kFailed };

struct MenuReader {
  FWMenuResourceTable& table;
  FWOpCallback update;
  FWOpCallback execute;
  std::uint32_t baseFlags;
  std::set<std::int32_t> reading;  // the menus on the way down to this one
  std::size_t entriesRead = 0;     // in the whole tree

  const std::uint8_t* AddText(Reader& in, bool& ok) {
    std::array<std::uint8_t, 64> slot{};
    ok = in.Text(slot);
    // The slot is stored even when reading failed. Adding at the end of a deque leaves earlier
    // elements in place, so pointers in the records stay valid; a growing vector would move them.
    table.texts.push_back(slot);
    return table.texts.back().data();
  }

  ReadResult Read(std::int32_t id, const OpItemRecord*& records, std::int32_t& count) {
    records = nullptr;
    count = 0;
    // A menu that names itself or one it lies in would be read for ever.
    if (reading.count(id)) return ReadResult::kFailed;
    // Distinct menus nested without end would overflow the stack.
    if (reading.size() >= fmnu::kMaxDepth) return ReadResult::kFailed;
    MenuBytes bytes(id);
    if (!bytes.Found()) return ReadResult::kEmpty;
    Reader in(bytes.Data());
    std::uint32_t unused = 0, n = 0;
    if (!in.U32(unused) || !in.U32(n)) return ReadResult::kFailed;
    const std::int32_t entries = std::int32_t(n);
    // The count is taken as signed, so FFFFFFFF is -1 and counts as empty.
    if (entries <= 0) return ReadResult::kEmpty;
    // Every entry takes at least its header: a larger count is damage, and
    // is not allocated for.
    if (std::size_t(entries) > in.Left() / fmnu::kEntryHeaderSize) return ReadResult::kFailed;
    // A menu named by many entries is read for each: small resources naming
    // each other many times over would make a tree beyond any memory.
    if (std::size_t(entries) > fmnu::kMaxEntries - entriesRead) return ReadResult::kFailed;
    // Added before the entries are read, so nested menus are measured against what is left. The
    // total never passes kMaxEntries, which keeps the subtraction above from wrapping.
    entriesRead += std::size_t(entries);
    auto block = std::make_unique<OpItemRecord[]>(std::size_t(entries));
    OpItemRecord* out = block.get();
    // Moving the unique_ptr leaves the array where it is, so out stays valid.
    table.blocks.push_back(std::move(block));
    // The set holds just the menus now being read: two sibling entries may name the same menu, but
    // a menu cannot lie within itself.
    reading.insert(id);
    const ReadResult result = ReadEntries(id, in, out, entries);
    reading.erase(id);
    if (result != ReadResult::kTable) return result;
    records = out;
    count = entries;
    return ReadResult::kTable;
  }

  ReadResult ReadEntries(std::int32_t id, Reader& in, OpItemRecord* out, std::int32_t entries) {
    for (std::int32_t i = 0; i < entries; ++i) {
      OpItemRecord& r = out[i];
      std::uint32_t command = 0, entryFlags = 0, kind = 0;
      if (!in.U32(command) || !in.U32(entryFlags) || !in.U32(kind)) return ReadResult::kFailed;
      // A command of 0 is replaced by one made from menu and position: the first entry of menu 128
      // gets 128 x 65536 + 1 = 8388609. Unsigned arithmetic lets a negative id wrap.
      r.command = command ? std::int32_t(command) : std::int32_t((std::uint32_t(id) << 16) + std::uint32_t(i) + 1);
      r.flags = baseFlags | ((entryFlags & fmnu::kEntryDisabled) ? kOpDisabled : 0u);
      r.updateCallback = update;
      r.executeCallback = execute;
      bool ok = true;
      std::uint8_t key = 0, flag = 0;
      std::uint32_t value = 0;
      if (kind == MakeFourCC("stnd")) {
        r.text = AddText(in, ok);
      } else if (kind == MakeFourCC("icon")) {
        r.text = AddText(in, ok);
        ok = ok && in.U32(value) && in.Skip(4);
        r.iconId = std::int32_t(value);
      } else if (kind == MakeFourCC("scut") || kind == MakeFourCC("scon")) {
        r.text = AddText(in, ok);
        ok = ok && in.U8(key) && in.U8(flag) && in.Skip(2);
        r.keyChar = key;
        // A nonzero flag byte adds Shift: 0x0300 is 0x0100 with 0x0200, the bits FWMenuItemText
        // tests.
        r.modifiers = flag == 0 ? 0x0100 : 0x0300;
        if (ok && kind == MakeFourCC("scon")) {
          ok = in.U32(value) && in.Skip(4);
          r.iconId = std::int32_t(value);
        }
      } else if (kind == MakeFourCC("subm")) {
        r.text = AddText(in, ok);
        ok = ok && in.U32(value);
        r.flags |= kOpSubMenu;
        if (ok && Read(std::int32_t(value), r.subTable, r.count) == ReadResult::kFailed) return ReadResult::kFailed;
      } else if (kind == MakeFourCC("sept")) {
        static const std::uint8_t kDash[] = {1, '-'};
        r.text = kDash;
        r.flags |= kOpSeparator;
        r.updateCallback = r.executeCallback = nullptr;
      }
      // Other kinds: a plain item without text.
      if (!ok) return ReadResult::kFailed;
    }
    return ReadResult::kTable;
  }
};

}  // namespace

const OpItemRecord* FWReadMenuResource(std::int32_t menuId, FWMenuResourceTable& table, std::int32_t& count,
                                       FWOpCallback update, FWOpCallback execute, bool checkable) {
  MenuReader reader{table, update, execute, checkable ? 0x0006u : 0u, {}, 0};
  const OpItemRecord* records = nullptr;
  count = 0;
  if (reader.Read(menuId, records, count) != ReadResult::kTable) {
    count = 0;
    return nullptr;
  }
  return records;
}

bool FWLoadMenuBar(std::int32_t menuId, FWOpCallback update, FWOpCallback execute) {
  FWMenuResourceTable table;
  std::int32_t count = 0;
  const OpItemRecord* records = FWReadMenuResource(menuId, table, count, update, execute, false);
  // On failure the current root and its bar are left alone.
  if (!records) return false;
  FWGetMenuMgr()->SetRoot(FWOpMenu::FromCounted(records[0]));
  return true;
}

bool FWGetMenuResourceText(std::int32_t menuId, std::int32_t entry, FWString& text) {
  MenuBytes bytes(menuId);
  if (!bytes.Found() || entry < 1) return false;
  Reader in(bytes.Data());
  std::uint32_t unused = 0, n = 0;
  if (!in.U32(unused) || !in.U32(n) || std::int32_t(n) < entry) return false;
  // No upper bound is needed: entry is at most the count, so the loop ends there or at a failed
  // read.
  for (std::int32_t i = 1;; ++i) {
    std::uint32_t command = 0, kind = 0;
    if (!in.U32(command) || !in.U32(unused) || !in.U32(kind)) return false;
    const int after = fmnu::PayloadAfterText(kind);
    if (i == entry) {
      if (after < 0) {
        text = "";
        return true;
      }
      std::array<std::uint8_t, 64> slot{};
      if (!in.Text(slot)) return false;
      text.Set(slot.data() + 1, slot[0]);
      return true;
    }
    // Entries vary in length, so earlier ones are stepped over: nothing after the header for a
    // kind without text, otherwise length byte, text and payload, which is 1 + 4 + 4 = 9 bytes for
    // a scut "Save".
    if (after < 0) continue;
    std::uint8_t length = 0;
    if (!in.U8(length) || !in.Skip(std::size_t(length) + std::size_t(after))) return false;
  }
}
