/*
 * Keeps one child object's settings and moves them between fields and a flat array of 32-bit
 * words. Loading mirrors storing, and copying is a store followed by a load, so a new field has to
 * be added to both sides. The scene links stay outside the words, and names are looked up on
 * demand.
 */
#include "plugins/cloth/vx_item.h"

#include <bit>
#include <cstring>

#include "plugins/cloth/project_scanner.h"
#include "plugins/kit/plugin_shell.h"

// The target keeps its own ObjectId and SceneObject; the selected bit is copied too, since it is
// part of Flags.
void CVXItem::CopySettings(const CVXItem& other) {
  std::uint32_t words[kStoredItemWords];
  other.StoredWords(words);
  SetStoredWords(words);
}

PStr255 CVXItem::GetName() const {
  PStr255 name;
  // Looked up by id: the scene table may have grown since the link was made.
  const std::int32_t at = SceneObject ? CProjectScanner::FindIndex(ObjectId) : -1;
  if (at < 0) return name;
  const PlugInCountedString& text = SharedProjectTable().records.At(at).name;
  const std::uint8_t n = text[0] > kPStrBuiltMax ? kPStrBuiltMax : text[0];
  std::memcpy(name.bytes + 1, text + 1, n);
  PStrSetLength(name, n);
  return name;
}

// A typed 1 gives 0 steps, 4 gives 3 and 6 gives 5; 0 and negatives give 0, and 7 or more stays at
// 5.
std::int32_t CVXItem::SubdivisionSteps() const {
  const std::int32_t value = GetHostKind() == kHostKindRenderer ? RenderSubdivision : ViewSubdivision;
  // The stored count is what the user typed, any whole number.
  return value < 1 ? 0 : value > 6 ? 5 : value - 1;
}

void CVXItem::StoredWords(std::uint32_t (&w)[kStoredItemWords]) const {
  const auto f = [](float x) { return std::bit_cast<std::uint32_t>(x); };
  const auto i = [](std::int32_t x) { return std::uint32_t(x); };
  const std::uint32_t words[kStoredItemWords] = {
      Flags,           i(Role),           i(FileNumber),        f(Param1),           f(Param2),
      f(Param3),       i(ViewSubdivision), i(RenderSubdivision), i(Model),            f(Model1Stiffness),
      f(Model1Damping), f(Model2Stretch), f(Model2Shear),        f(Model2Damping),    f(Model3Stiffness),
      f(Model3Damping), i(SecondModel),   f(SecondModelValues[0][0]), f(SecondModelValues[0][1]),
      f(SecondModelValues[1][0]), f(SecondModelValues[1][1]), f(SecondModelValues[2][0]),
      f(SecondModelValues[2][1])};
  std::memcpy(w, words, sizeof w);
}

// The indexes must follow the order of the list in StoredWords; floats come back bit for bit.
void CVXItem::SetStoredWords(const std::uint32_t (&w)[kStoredItemWords]) {
  const auto f = [](std::uint32_t x) { return std::bit_cast<float>(x); };
  const auto i = [](std::uint32_t x) { return std::int32_t(x); };
  Flags = w[0];
  Role = i(w[1]);
  FileNumber = i(w[2]);
  Param1 = f(w[3]);
  Param2 = f(w[4]);
  Param3 = f(w[5]);
  ViewSubdivision = i(w[6]);
  RenderSubdivision = i(w[7]);
  Model = i(w[8]);
  Model1Stiffness = f(w[9]);
  Model1Damping = f(w[10]);
  Model2Stretch = f(w[11]);
  Model2Shear = f(w[12]);
  Model2Damping = f(w[13]);
  Model3Stiffness = f(w[14]);
  Model3Damping = f(w[15]);
  SecondModel = i(w[16]);
  // Pair p sits in words 17 + 2p and 18 + 2p, so the last pair fills words 21 and 22.
  for (int p = 0; p < 3; ++p) {
    SecondModelValues[p][0] = f(w[17 + 2 * p]);
    SecondModelValues[p][1] = f(w[18 + 2 * p]);
  }
}

// An unlinked item is passed over even when its ObjectId, 0 by default, equals id.
std::int32_t FindByObjectId(const TVector<CVXItem>& items, PlugInObjectId id) {
  for (std::int32_t i = 0; i < items.Count(); ++i)
    if (items.At(i).SceneObject && items.At(i).ObjectId == id) return i;
  return -1;
}

// Items still holding the default number -1 match a search for -1; the first one is answered.
std::int32_t FindByFileNumber(const TVector<CVXItem>& items, std::int32_t number) {
  for (std::int32_t i = 0; i < items.Count(); ++i)
    if (items.At(i).FileNumber == number) return i;
  return -1;
}
