#pragma once
// Menus stored as 'FMNU' resources: each lists its entries in order, and an
// entry may name another 'FMNU' as its sub-menu.  The menu bar is the tree
// of 'FMNU' 0, whose first entry lists the menu-bar titles.
//
// Layout (big-endian): 4 bytes not used, the entry count, then per entry the
// command (0: menu id x 65536 + entry number), the entry's flags (bit 0:
// shown disabled until its update enables it), the kind and its payload.  Texts are counted strings of at most 63 characters.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "base/fourcc.h"
#include "framework/op_menu.h"

class FWString;

namespace fmnu {
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kEntryHeaderSize = 12;
inline constexpr std::size_t kMaxText = 63;
inline constexpr std::uint32_t kEntryDisabled = 1;
// Limits of one tree: menus nested in each other, entries in all.
inline constexpr std::size_t kMaxDepth = 32;
inline constexpr std::size_t kMaxEntries = 65536;
// Bytes after an entry's text for its kind; -1: the kind has no text.
int PayloadAfterText(Atlas::FourCC kind);
}  // namespace fmnu

// What the item tables of one read point into: the record blocks and the
// 64-byte text slots (a length byte and the characters).  The tables live as
// long as this does.
struct FWMenuResourceTable {
  std::vector<std::unique_ptr<OpItemRecord[]>> blocks;
  std::deque<std::array<std::uint8_t, 64>> texts;
};

// Reads 'FMNU' menuId and, through its 'subm' entries, the sub-menus, as
// counted-form records; every entry gets the two callbacks and the flags
// 0x0006 when checkable.  Null for a missing resource, a count of 0 or
// less, a damaged resource, a tree in which a menu names itself or a menu
// it lies in, and a tree past the limits above (the resource file may come
// from a plug-in).
const OpItemRecord* FWReadMenuResource(std::int32_t menuId, FWMenuResourceTable& table, std::int32_t& count,
                                       FWOpCallback update, FWOpCallback execute, bool checkable);

// Reads the tree and makes the menu manager's root of its first record;
// false when the tree could not be read.
bool FWLoadMenuBar(std::int32_t menuId, FWOpCallback update, FWOpCallback execute);

// The text of entry `entry` (1-based) of 'FMNU' menuId; false when there is
// no such entry.
bool FWGetMenuResourceText(std::int32_t menuId, std::int32_t entry, FWString& text);
