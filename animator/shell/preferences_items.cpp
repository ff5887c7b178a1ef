/*
 * Ties the dialog's control ids to fields of PreferencesRecord through three constant tables, for
 * number fields, check boxes and popups. Each row carries a pair of small functions, one reading
 * the record into the form the control shows and one writing the control's value back. Code that
 * holds a record can therefore walk a table, or look up one id, without knowing the field behind
 * it. The setters write straight into the record they are given and check no range; limits are
 * only data in the number rows.
 */
#include "animator/shell/preferences_items.h"

#include <algorithm>
#include <type_traits>

#include "base/string_lists.h"

namespace {

using R = PreferencesRecord;

// A record field read and written as a number, a flag or a popup index.
#define FIELD(expr)                                                 \
  [](const R& r) -> double { return double(r.expr); },              \
  [](R& r, double v) { r.expr = std::remove_reference_t<decltype(r.expr)>(v); }
// For fields that convert directly to and from bool.
#define FLAG(expr) [](const R& r) { return bool(r.expr); }, [](R& r, bool on) { r.expr = on; }
// Only the value 1 shows as on. A stored 2 shows as off, and writing the box replaces it with 1 or
// 0, so any other code is lost.
#define IS_ONE(expr) [](const R& r) { return r.expr == 1; }, [](R& r, bool on) { r.expr = on ? 1 : 0; }
// Changes one bit and leaves the rest of the word alone, which matters because several controls
// share a word: boxes 73 to 77 and popup 79 all live in framework.flagWord. Turning bit 1 on in a
// word of 1 gives 3.
#define BIT(word, n)                                               \
  [](const R& r) { return ((r.word >> (n)) & 1u) != 0; },          \
  [](R& r, bool on) {                                              \
    if (on) r.word |= (1u << (n));                                 \
    else r.word &= ~(1u << (n));                                   \
  }
// The inverse of BIT: the box is on while the bit is clear, so a word of 0 shows these boxes
// ticked. Getter and setter must stay inverted together, or a box would flip each time it is read
// and written back.
#define CLEAR_BIT(word, n)                                         \
  [](const R& r) { return ((r.word >> (n)) & 1u) == 0; },          \
  [](R& r, bool on) {                                              \
    if (on) r.word &= ~(1u << (n));                                \
    else r.word |= (1u << (n));                                    \
  }
// A popup whose first entry shows the value `first`.
#define INDEX(expr, first)                                                      \
  [](const R& r) { return std::int32_t(r.expr) - (first); },                    \
  [](R& r, std::int32_t i) { r.expr = std::remove_reference_t<decltype(r.expr)>(i + (first)); }

// Fills the limit columns of rows that have no range. In this table, the flag just before the
// limits is true exactly in the rows with real limits.
constexpr double kAny = 1e300;

// Row 28 shows its value one higher than it is stored: a stored 4 reads as 5, and an entered 5 is
// written as 4. FIELD casts the number to the field's own type, so a field of an integer type
// drops the fraction. Its remove_reference_t is needed for array elements such as grid.centre[0],
// where decltype gives a reference type.
const PreferencesNumberField kNumbers[] = {
    {4, 1, false, true, 0, 100, 0, FIELD(keys.keyRealA)},
    {28, 3, true, false, -kAny, kAny, 0, [](const R& r) { return double(r.keys.keyInt1) + 1; },
     [](R& r, double v) { r.keys.keyInt1 = std::int32_t(v) - 1; }},
    {29, 4, false, true, 0, 86400, 0, FIELD(redraw.redrawLimit)},
    {30, 5, false, true, 0, 86400, 0, FIELD(redraw.noticeDelay)},
    {31, 6, false, true, 0, 86400, 0, FIELD(redraw.real3)},
    {32, 7, false, true, 0, 86400, 0, FIELD(redraw.interruptTime)},
    {33, 8, true, true, 0, 12, 0, FIELD(numbers.decimals)},
    {37, 20, false, false, -kAny, kAny, 0, FIELD(grid.centre[0])},
    {38, 20, false, false, -kAny, kAny, 0, FIELD(grid.centre[1])},
    {39, 20, false, false, -kAny, kAny, 0, FIELD(grid.centre[2])},
    {40, 20, false, false, -kAny, kAny, 1, FIELD(grid.spacing[0])},
    {41, 20, false, false, -kAny, kAny, 1, FIELD(grid.spacing[1])},
    {42, 20, false, false, -kAny, kAny, 1, FIELD(grid.spacing[2])},
    {43, 10, true, true, 1, 1024, 0, FIELD(grid.lineCount)},
    {44, 20, false, false, -kAny, kAny, 1, FIELD(grid.majorSpacing[0])},
    {45, 20, false, false, -kAny, kAny, 1, FIELD(grid.majorSpacing[1])},
    {46, 20, false, false, -kAny, kAny, 1, FIELD(grid.majorSpacing[2])},
    {50, 20, false, false, -kAny, kAny, 1, FIELD(grid.extent)},
    {51, 20, false, false, -kAny, kAny, 0, FIELD(grid.snapOrigin[0])},
    {52, 20, false, false, -kAny, kAny, 0, FIELD(grid.snapOrigin[1])},
    {53, 20, false, false, -kAny, kAny, 0, FIELD(grid.snapOrigin[2])},
    {54, 20, false, false, -kAny, kAny, 1, FIELD(grid.snapSpacing[0])},
    {55, 20, false, false, -kAny, kAny, 1, FIELD(grid.snapSpacing[1])},
    {56, 20, false, false, -kAny, kAny, 1, FIELD(grid.snapSpacing[2])},
    {63, 11, true, true, 1, 100, 0, FIELD(rulers.value1)},
    {64, 12, true, true, 1, 100, 0, FIELD(rulers.value2)},
    {67, 16, false, false, -kAny, kAny, 1, FIELD(viewDisplay.viewMinimum)},
    {78, 13, true, true, 0, 100, 0, FIELD(framework.sizeValue)},
    {91, 14, true, true, 0, 255, 0, FIELD(render.value)},
    {92, 22, false, false, -kAny, kAny, 0, FIELD(render.real)},
    {115, 17, false, false, -kAny, kAny, 1, FIELD(objects.hueStep)},
    {122, 25, false, false, -kAny, kAny, 0, FIELD(objects.real)},
    {125, 18, true, false, -kAny, kAny, 5, FIELD(sceneImport.count)},
    {127, 23, false, false, -kAny, kAny, 1, FIELD(skinning.tolerance)},
    {130, 19, true, false, -kAny, kAny, 0, FIELD(skinning.count)},
    {146, 15, true, true, 1, 256, 0, FIELD(project.undoDepth)},
    {147, 21, false, false, -kAny, kAny, 0, FIELD(ik.real1)},
    {148, 21, false, false, -kAny, kAny, 0, FIELD(ik.real2)},
    {149, 21, false, false, -kAny, kAny, 0, FIELD(ik.real3)},
    {150, 21, false, false, -kAny, kAny, 0, FIELD(ik.real4)},
    {1153, 24, true, false, -kAny, kAny, 0, FIELD(imageDisplay.level)},
};

// Ids are unique within the table, since a lookup stops at the first match. Some rows are
// inverted: box 8 is on when keyInt4 is 0, and boxes 106 to 108 are on while their bits are clear.
// A hierarchyBits of 5 therefore shows 106 and 108 off and 107 on. Box 126 differs from the IS_ONE
// rows in that any nonzero flag shows as on.
const PreferencesCheckBox kCheckBoxes[] = {
    {6, IS_ONE(keys.keyInt2), false},
    {7, IS_ONE(keys.keyInt3), false},
    {8, [](const R& r) { return r.keys.keyInt4 == 0; }, [](R& r, bool on) { r.keys.keyInt4 = on ? 0 : 1; }, false},
    {10, BIT(keys.keyOptionBits, 3), false},
    {11, FLAG(keys.pathKeysShown), false},
    {15, FLAG(viewDisplay.optionA), false},
    {18, FLAG(viewDisplay.optionB), true},
    {19, FLAG(viewDisplay.optionD), true},
    {21, FLAG(viewDisplay.optionG), false},
    {22, FLAG(viewDisplay.optionH), false},
    {23, IS_ONE(interfaceOptions.interfaceCode), false},
    {25, FLAG(interfaceOptions.flagC), false},
    {27, IS_ONE(redraw.interactiveRedraw), false},
    {66, FLAG(rulers.flag), false},
    {73, BIT(framework.flagWord, 0), false},
    {74, BIT(framework.flagWord, 1), false},
    {75, BIT(framework.flagWord, 4), false},
    {76, BIT(framework.flagWord, 2), false},
    {77, BIT(framework.flagWord, 3), false},
    {83, FLAG(preview.flag), false},
    {84, FLAG(preview.flag2), false},
    {85, BIT(render.optionBits, 0), false},
    {86, BIT(render.optionBits, 1), false},
    {87, BIT(render.optionBits, 2), false},
    {90, FLAG(render.flag), false},
    {106, CLEAR_BIT(hierarchyBits, 2), false},
    {107, CLEAR_BIT(hierarchyBits, 1), false},
    {108, CLEAR_BIT(hierarchyBits, 0), false},
    {109, BIT(hierarchyBits, 6), false},
    {110, BIT(hierarchyBits, 7), false},
    {111, FLAG(project.optionA), false},
    {112, FLAG(project.optionB), false},
    {113, FLAG(project.optionC), false},
    {114, FLAG(project.optionD), false},
    {118, FLAG(objects.flagB), false},
    {119, FLAG(objects.flagC), false},
    {123, FLAG(objects.flagA), false},
    {126, [](const R& r) { return r.sceneImport.flag != 0; }, [](R& r, bool on) { r.sceneImport.flag = on ? 1 : 0; },
     false},
    {129, IS_ONE(skinning.flag), false},
    {135, FLAG(imageDisplay.optionA), false},
    {137, FLAG(imageDisplay.optionB), false},
    {140, IS_ONE(paletteFolders.materials.flag), false},
    {141, FLAG(interfaceOptions.toolTips), false},
    {143, IS_ONE(paletteFolders.shaders.flag), false},
    {145, IS_ONE(paletteFolders.variants.flag), false},
};

// Popup indexes count from 0. INDEX(x, 1) suits a field counted from 1: a stored 1 shows entry 0,
// and choosing entry 2 stores 3. The key code row goes through a resource table whose positions
// are one higher than the popup's, hence the -1 and +1, which must stay paired. Row 151 shows
// entry 0 when optionE is true and entry 1 when it is false.
const PreferencesPopup kPopups[] = {
    {kItemKeyCode, [](const R& r) { return TableResourceIndex(r.keys.keyCode, kKeyCodeTable) - 1; },
     [](R& r, std::int32_t i) { r.keys.keyCode = TableResourceValue(i + 1, kKeyCodeTable); }, false},
    {12, INDEX(keys.keyChoice1, 1), false},
    {13, INDEX(keys.keyChoice2, 1), false},
    {kItemKeyChoice3, INDEX(keys.keyChoice3, 0), false},
    {16, INDEX(viewDisplay.displayMode, 1), true},
    {17, INDEX(viewDisplay.displayQuality, 1), true},
    {151, [](const R& r) { return r.viewDisplay.optionE ? 0 : 1; },
     [](R& r, std::int32_t i) { r.viewDisplay.optionE = i == 0; }, true},
    {65, INDEX(rulers.kind, 0), false},
    {79, [](const R& r) { return std::int32_t((std::uint32_t(r.framework.flagWord) >> 8) & 3u); },
     [](R& r, std::int32_t i) {
       // Replaces bits 8 and 9 only, so the check box bits in the same word survive. With a word
       // of 0x11F and entry 2, the mask leaves 0x01F and the result is 0x21F. The index is cut to
       // two bits, so a value outside 0 to 3 cannot spill into higher bits.
       r.framework.flagWord = std::int32_t((std::uint32_t(r.framework.flagWord) & ~0x300u) | (std::uint32_t(i & 3) << 8));
     },
     false},
    {80, INDEX(preview.sizeCode, 1), false},
    {81, INDEX(preview.kind, 0), false},
    {82, INDEX(preview.quality, 1), false},
    {117, INDEX(objects.choice3, 0), false},
    {120, INDEX(objects.choice1, 0), false},
    {121, INDEX(objects.choice2, 0), false},
    {124, INDEX(sceneImport.mode, 1), false},
    {128, INDEX(skinning.choice, 1), false},
    {134, INDEX(imageDisplay.mode, 1), false},
    {139, INDEX(paletteFolders.materials.choice, 0), false},
    {142, INDEX(paletteFolders.shaders.choice, 0), false},
    {144, INDEX(paletteFolders.variants.choice, 0), false},
};

// Works for any row type with an id member. The scan is linear and the first match wins.
template <class T>
const T* Find(std::span<const T> rows, std::int32_t id) {
  const auto found = std::find_if(rows.begin(), rows.end(), [id](const T& row) { return row.id == id; });
  // The end test comes first because the end iterator must not be dereferenced. The result points
  // into the table itself, not to a copy.
  return found == rows.end() ? nullptr : &*found;
}

}  // namespace

// The tables have static storage, so the spans and the row pointers from the lookups stay valid
// while the program runs.
std::span<const PreferencesNumberField> Preferences_NumberFields() { return kNumbers; }
std::span<const PreferencesCheckBox> Preferences_CheckBoxes() { return kCheckBoxes; }
std::span<const PreferencesPopup> Preferences_Popups() { return kPopups; }
// An id from another table gives null here and in the two lookups below, so the result must be
// tested before use. Id 6, for example, is found among the check boxes but not among the number
// fields.
const PreferencesNumberField* Preferences_NumberField(std::int32_t id) { return Find(Preferences_NumberFields(), id); }
const PreferencesCheckBox* Preferences_CheckBox(std::int32_t id) { return Find(Preferences_CheckBoxes(), id); }
const PreferencesPopup* Preferences_Popup(std::int32_t id) { return Find(Preferences_Popups(), id); }
