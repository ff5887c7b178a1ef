#pragma once
// The layout window's state inside its window record: FORM 'pjww' with four
// sub-view values, the column settings block, the state's version and its
// row table (each row a pane of the grid with its rectangle; row 3, the time
// bar, with its scroll and zoom).  The layout window owns the state and
// hands it over through LayoutStateOwner.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/fw_rect.h"
#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}

// A row's scroll and zoom: real (window values, world origin and extent) or
// integer (window values and one world value).
struct LayoutPanelModel {
  bool real = true;
  double a = 0, b = 0, origin = 0, extent = 0;
  std::int32_t intA = 0, intB = 0, intWorld = 0;
};

struct LayoutStateRow {
  std::int16_t id = 0;
  bool flag = false;
  FWRect rect;
  LayoutPanelModel model;
};

// The most rows a state holds: the grid's pane slots.
inline constexpr std::size_t kLayoutStateMaxRows = 10;
inline constexpr std::size_t kLayoutColumnBytes = 88;
// Projects up to version 280 kept the layout window's per-kind channel row
// switches in the column block: its 32-bit value and 88 bytes as 23 words.
inline constexpr std::size_t kLayoutOldRowWords = 23;

struct LayoutStateRecord {
  std::array<std::int16_t, 4> subViews{};  // 'dtvw', 'kyvw', 'vwvw', 'tlvw'
  std::int32_t columnValue = 0;            // 'csvw'
  std::array<std::uint8_t, kLayoutColumnBytes> columnBytes{};
  std::int32_t version = 0;        // 'lver'
  std::vector<LayoutStateRow> rows;  // none: no row table is written
  // The old column block as read, for the window to turn into its switches.
  std::optional<std::array<std::uint32_t, kLayoutOldRowWords>> oldRowSwitches;
};

// The row of that id, 1-based; row 1 when no row has it (0 without rows).
std::size_t LayoutRows_IndexOf(const LayoutStateRecord& state, std::int16_t id);

// One FORM 'pjww'.
void WriteLayoutState(Atlas::Strm_Stream& s, const LayoutStateRecord& state);
// A FORM 'pjww' body read over `state` (the window's present state): the
// chunks present change it.  Raises the stream's format error for a block
// or a row the bytes cannot hold.
void ReadLayoutState(Atlas::Strm_Stream& s, LayoutStateRecord& state, std::uint32_t size, std::int16_t version);
// The chunks of a row's model: 'rwin'/'rwor' or 'iwin'/'iwor'.
void WriteLayoutPanelModel(Atlas::Strm_Stream& s, const LayoutPanelModel& model);
// A FORM 'pnl3' body into row 3's model: only a real model is read.
void ReadLayoutPanelModel(Atlas::Strm_Stream& s, LayoutStateRecord& state, std::uint32_t size, std::int16_t version);

// The layout window's side: while it is open it gives and takes its state.
class LayoutStateServices {
 public:
  virtual ~LayoutStateServices() = default;
  virtual bool LayoutWindowOpen() = 0;
  virtual LayoutStateRecord GatherLayoutState() = 0;
  virtual void ApplyLayoutState(const LayoutStateRecord& state) = 0;
};
using LayoutStateOwner = ServiceSlot<LayoutStateServices>;
