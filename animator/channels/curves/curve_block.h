#pragma once
// A curve: a constant, or a time-ordered list of keys, with its per-frame
// value table.  Segment data and evaluation: curve_evaluate.h; bulk edits and
// queries: curve_edits.h.
#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

#include "animator/channels/curves/curve_key.h"

// A per-frame value that overrides the curve at a whole frame.
struct FrameEntry {
  std::uint32_t flags = 0;  // 0 in a table; in a frame cell bit 0 says a key falls on the frame
  std::int32_t frame = 0;   // 1-based project frame
  double value = 0;
};

// A curve's per-frame values: a counted array of entries sorted by frame, at
// most one entry per frame (base/key_array.h's frame arrays).  Growing it
// throws Atlas::AllocException and leaves it as it was.
class FrameTable {
 public:
  FrameTable() = default;
  // n entries {0, 0, 0}, filled by the caller.
  explicit FrameTable(std::size_t n);
  FrameTable(const FrameTable& other);
  FrameTable(FrameTable&& other) noexcept;
  FrameTable& operator=(FrameTable other) noexcept;
  ~FrameTable();

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  FrameEntry* data() { return entries_; }
  const FrameEntry* data() const { return entries_; }
  FrameEntry* begin() { return entries_; }
  FrameEntry* end() { return entries_ + size(); }
  const FrameEntry* begin() const { return entries_; }
  const FrameEntry* end() const { return entries_ + size(); }
  FrameEntry& operator[](std::size_t i) { return entries_[i]; }
  const FrameEntry& operator[](std::size_t i) const { return entries_[i]; }
  const FrameEntry& front() const { return entries_[0]; }
  const FrameEntry& back() const { return entries_[size() - 1]; }

  // The entry of the frame, or null.
  FrameEntry* Find(std::int32_t frame) const;
  // Replaces the entry of the entry's frame, or inserts it in order.
  void Set(const FrameEntry& entry);
  // Drops exactly the entries whose frame lies in first..last.
  void RemoveRange(std::int32_t first, std::int32_t last);

 private:
  FrameEntry* entries_ = nullptr;
};

// Extrapolation modes before the first and after the last key.
constexpr int ExtrapolateRepeat = 0;
constexpr int ExtrapolateOscillate = 1;
constexpr int ExtrapolateHold = 2;
constexpr int ExtrapolateFree = 3;  // and above

// Curve flag bits.
constexpr std::uint16_t CurveHermiteCurrentOnlyBit = 1u << 2;  // Hermite rebuilds touch only an end key
constexpr std::uint16_t CurveSelectedBit = 1u << 4;
constexpr std::uint16_t CurveSelected2Bit = 1u << 5;

struct CurveBlock {
  std::int16_t type = CurveLinear;
  // Value class for formatting: 1, 3 signed integer; 2, 4 unsigned integer;
  // 6 unsigned real; 7 Boolean; others real.
  std::int16_t unit = 0;
  std::uint16_t flags = 0;
  // Number of keys; 1 means no key list and the curve is its constant.
  std::int32_t count = 1;
  double constant = 0;
  CurveKey* firstKey = nullptr;
  CurveKey* currentKey = nullptr;   // the key selector 0 addresses
  CurveKey* segmentKey = nullptr;   // first key of the segment evaluation last used
  // The look-up of evaluation and the key searches: the keys in list (time)
  // order, made on the first search after an edit (Curve_KeyIndex), and the
  // position of segmentKey in it.  Dropped together with segmentKey by every
  // structural edit (Curve_ForgetSegment) but Curve_InsertKey, which keeps
  // it.  A cache: searches of a const curve make it too.
  mutable std::vector<CurveKey*> keyIndex;
  mutable std::int32_t segmentIndex = -1;
  std::unique_ptr<FrameTable> frameTable;
  // Earliest and latest key time; for a constant, the time of its implicit key.
  double startTime = 0;
  double endTime = 0;
  // Low 16 bits: extrapolation mode; high 16 bits: cycle-offset flag.
  std::uint32_t before = ExtrapolateHold;
  std::uint32_t after = ExtrapolateHold;

  CurveBlock() = default;
  ~CurveBlock();
  CurveBlock(CurveBlock&& other) noexcept;
  CurveBlock& operator=(CurveBlock&& other) noexcept;
  // Copies go through Curve_CopyFrom, which can fail on memory.
  CurveBlock(const CurveBlock&) = delete;
  CurveBlock& operator=(const CurveBlock&) = delete;
};

// Initialisation (existing keys and frame table are freed).
void Curve_Init(CurveBlock* curve, double constant, int type, int unit);
void Curve_InitEmpty(CurveBlock* curve);
void Curve_InitType(CurveBlock* curve, int type);

// Key fields by number: n <= 0 the current key; for the getters an n past the
// last key means the last key.
double Curve_KeyValue(const CurveBlock* curve, int n);
double Curve_KeyTime(const CurveBlock* curve, int n);
std::uint32_t Curve_KeyFlags(const CurveBlock* curve, int n);
float Curve_KeyTCB(const CurveBlock* curve, int k, int n);
double Curve_KeyTangent(const CurveBlock* curve, int k, int n);
float Curve_KeySpeedValue(const CurveBlock* curve, int k, int n);
CurveKey* Curve_CurrentKey(const CurveBlock* curve);
// Key n for n > 0, else the current key; null past the end or on a constant.
CurveKey* Curve_KeyAt(const CurveBlock* curve, int n);

// Setters: n > 0 key n (nothing past the end), else the current key.
void Curve_SetKeyValue(CurveBlock* curve, int n, double x);  // n < 0: every key
void Curve_SetKeyFlags(CurveBlock* curve, int n, std::uint32_t word);
void Curve_SetKeyTangentFlags(CurveBlock* curve, int n, std::uint32_t word);
void Curve_SetKeyTCB(CurveBlock* curve, int n, int k, float x);
void Curve_SetKeyTangent(CurveBlock* curve, int n, int k, double x);
void Curve_SetKeySpeedParam(CurveBlock* curve, int n, int k, float x);
void Curve_SelectCurrentKey(CurveBlock* curve, int n);
void Curve_CopyKeyTimes(CurveBlock* curve, const CurveBlock* other);
void Curve_SetKeyTime(CurveBlock* curve, int n, double t);
void Curve_SetKeyTimeSorted(CurveBlock* curve, int n, double t);
bool Curve_IsAnimated(const CurveBlock* curve);
void Curve_SetType(CurveBlock* curve, int type);

// side 1 before the keys, 2 after.
int Curve_GetExtrapolation(const CurveBlock* curve, int side);
std::uint32_t Curve_SetExtrapolation(CurveBlock* curve, int side, int mode);
bool Curve_GetCycleOffset(const CurveBlock* curve, int side);
void Curve_SetCycleOffset(CurveBlock* curve, int side, bool on);
bool Curve_TestFlag(const CurveBlock* curve, int bit);
void Curve_SetFlag(CurveBlock* curve, int bit, bool on);

// Key list edits.  The caller updates the range and rebuilds the segments
// afterwards unless an operation says otherwise.
// Takes the key in time order (after keys at the same time) and makes it
// current; false, with the curve unchanged and the key still the caller's,
// when the constant's own key cannot be made.
bool Curve_InsertKey(CurveBlock* curve, CurveKey* key);
// Links the key after the last one (loaders and copies in time order).
void Curve_AppendKey(CurveBlock* curve, CurveKey* key);
void Curve_DeleteKeys(CurveBlock* curve, int selector, double time, double constant);
void Curve_FreeKeys(CurveBlock* curve);
// A curve left with one key becomes the constant of that key (value and
// time); true when it did.
bool Curve_SettleSingleKey(CurveBlock* curve);
// Drops the remembered segment and the key index: every edit that links,
// unlinks or reorders keys calls it.
void Curve_ForgetSegment(CurveBlock* curve);
// The keys in list order (empty for a constant), rebuilt when an edit
// dropped the index or it no longer matches the list (a list built by hand).
const std::vector<CurveKey*>& Curve_KeyIndex(const CurveBlock* curve);
void Curve_Reset(CurveBlock* curve);
void Curve_SortKeys(CurveBlock* curve);
// The range of the keys' times, whatever their order (a key's time set on
// its own leaves them out of order until they are sorted).
void Curve_UpdateTimeRange(CurveBlock* curve);
// The same for keys in time order, in constant time: from the first and the
// last key.
void Curve_UpdateOrderedTimeRange(CurveBlock* curve);
// Throws Atlas::AllocException when memory runs out, leaving the target unchanged.
void Curve_CopyFrom(CurveBlock* curve, const CurveBlock* source);
void Curve_CopySelection(const CurveBlock* from, CurveBlock* to);
void Curve_DuplicateSelected(CurveBlock* curve);
// Earlier time first; the comparison of the object list sort.
std::int16_t KeyTime_Compare(const Atlas::ObjectNode* a, const Atlas::ObjectNode* b);

// Frame table.  Growing it throws Atlas::AllocException when memory runs
// out, leaving the table as it was.
bool Curve_HasFrameTable(const CurveBlock* curve);
int Curve_FrameTableCount(const CurveBlock* curve);
// A new table of n zeroed entries for the caller to fill.
FrameTable* Curve_FrameTableAlloc(CurveBlock* curve, int n);
void Curve_FrameTableEnsure(CurveBlock* curve, int first, int last);
void Curve_FrameTableAdd(CurveBlock* curve, const FrameEntry& entry);
void Curve_FrameTablePut(CurveBlock* curve, int frame, double value);  // frame < 0: every entry
void Curve_FrameTableSet(CurveBlock* curve, int frame, double value);
bool Curve_FrameTableGet(const CurveBlock* curve, int frame, double* value);
int Curve_FrameTableIndex(const CurveBlock* curve, int frame);  // 1-based, 0 when absent
void Curve_FrameTableRemove(CurveBlock* curve, int frame);
void Curve_FrameTableRemoveRange(CurveBlock* curve, int first, int last);
int Curve_FrameTableFirst(const CurveBlock* curve);
int Curve_FrameTableLast(const CurveBlock* curve);
void Curve_FreeFrameTable(CurveBlock* curve);
int FrameEntry_Compare(const FrameEntry& a, const FrameEntry& b);
// The table with an entry for every frame first..last: existing entries kept,
// missing ones {0, frame, 0}, entries outside the range kept.
FrameTable FrameTable_FillRange(const FrameTable* table, int first, int last);
