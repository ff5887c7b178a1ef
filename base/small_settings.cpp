/*
 * Keeps the region flag in memory and the minimum font size as two bytes in a preferences file,
 * and sorts key codes by their low byte. Loading and saving find the file through one locator, so
 * both use the same path. An Env_ExceptionX ends in the defaults on loading and is dropped on
 * saving.
 */
#include "base/small_settings.h"

#include "base/env_exception.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"

namespace {
std::int16_t japaneseRegion = 0;

constexpr const char* kMinimumFontSizeFile = "MinimumFontSize.prf";

bool MinimumFontSizeLocator(Atlas::FS_Locator& out) {
  Atlas::FS_ResolveFolder(Atlas::kFolderPreferences, out);
  if (out.IsEmpty()) return false;
  out.Append(kMinimumFontSizeFile);
  return true;
}
}  // namespace

void SetJapaneseRegion(std::int16_t value) { japaneseRegion = value; }
std::int16_t IsJapaneseRegion() { return japaneseRegion; }

void LoadMinimumFontSize(bool& flag, std::uint8_t& size) {
  // Set before anything can fail, so the early return without a preferences folder already leaves
  // the defaults.
  flag = true;
  size = 9;
  try {
    Atlas::FS_Locator file;
    if (!MinimumFontSizeLocator(file)) return;
    Atlas::Strm_FileStream in(file, Atlas::kStrmRead);
    std::uint8_t bytes[2];
    in.Read(bytes, 2);
    flag = bytes[0] == 1;
    size = bytes[1];
  } catch (const Atlas::Env_ExceptionX&) {
    flag = true;
    size = 9;
  }
}

void SaveMinimumFontSize(bool flag, std::uint8_t size) {
  try {
    Atlas::FS_Locator file;
    if (!MinimumFontSizeLocator(file)) return;
    Atlas::Strm_FileStream out(file, Atlas::kStrmReadWrite);
    const std::uint8_t bytes[2] = {std::uint8_t(flag ? 1 : 0), size};
    out.SetPosition(0);
    out.Write(bytes, 2);
    out.Flush();
  } catch (const Atlas::Env_ExceptionX&) {
  }
}

void ResetMinimumFontSize() { SaveMinimumFontSize(true, 9); }

bool IsArrowKey(std::uint16_t key) {
  // The high byte is dropped: 0x011C gives 28, an arrow.
  const std::uint8_t code = key & 0xFF;
  return code >= 28 && code <= 31;
}

bool IsNavigationKey(std::uint16_t key) {
  const std::uint8_t code = key & 0xFF;
  return IsArrowKey(code) || code == 1 || code == 4 || code == 11 || code == 12;
}
