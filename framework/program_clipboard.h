#pragma once
// The program's own kinds of data on the framework clipboard, by
// four-character type.  'TEXT' is the framework's text item; every other
// type travels as one byte block that never leaves the program.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fourcc.h"
#include "framework/clipboard.h"

class TWClipboardData : public FWClipboardData {
 public:
  TWClipboardData(Atlas::FourCC type, std::uint32_t length, const void* bytes);
  Atlas::FourCC GetType() const { return type_; }
  std::uint32_t GetLength() const { return std::uint32_t(bytes_.size()); }
  const std::uint8_t* GetBytes() const { return bytes_.data(); }

 private:
  Atlas::FourCC type_;
  std::vector<std::uint8_t> bytes_;
};

// A copy of the clipboard's bytes of one type: length 0 and no bytes when
// the clipboard holds none.
struct ClipboardSnapshot {
  Atlas::FourCC type = 0;
  std::uint32_t length = 0;
  std::unique_ptr<std::uint8_t[]> bytes;
};

inline constexpr Atlas::FourCC kClipboardTextType = Atlas::MakeFourCC("TEXT");
inline constexpr Atlas::FourCC kPickedColorType = Atlas::MakeFourCC("FRBE");
// Channel values copied from the layout window: a value table
// (animator/channels/value_table.h).
inline constexpr Atlas::FourCC kValueTableClipType = Atlas::MakeFourCC("TWSP");

// Replaces the clipboard's item of the same class (the text item for 'TEXT',
// else the one block of program data, whatever its type).
void PutClipboardData(Atlas::FourCC type, const void* bytes, std::uint32_t length);
bool ClipboardHasType(Atlas::FourCC type);
// Other types than 'TEXT': the length of the program data block, whatever
// its type (callers test the type first); 0 when there is none.
std::uint32_t ClipboardDataSize(Atlas::FourCC type);
ClipboardSnapshot ClipboardData(Atlas::FourCC type);
void ClearClipboard();
// A picked pixel, 0xAARRGGBB: the number 100 little-endian, then the pixel
// big-endian (alpha, red, green, blue).
void PutPickedColor(std::uint32_t pixel);

// Installs the clipboard services other libraries reach.
void FWInstallProgramClipboard();
