/*
 * Sets up and moves curves, and reads or writes key fields by key number. A curve is either a
 * constant, with no key list and a count of 1, or a linked list of keys, and firstKey tells the
 * two apart. Getters and setters find their key by walking the list, but differ on numbers past
 * its end. Setting a key's value leaves the segment data as it was, so the caller rebuilds the
 * segments before evaluating. Extrapolation mode and cycle offset share one word per side, and
 * each setter preserves the other's half.
 */
#include "animator/channels/curves/curve_block.h"

#include <utility>

#include "animator/channels/curves/curve_evaluate.h"

CurveBlock::~CurveBlock() { Curve_FreeKeys(this); }

// The member defaults already make this an empty constant, so the assignment finds no keys of its
// own to free.
CurveBlock::CurveBlock(CurveBlock&& other) noexcept { *this = std::move(other); }

CurveBlock& CurveBlock::operator=(CurveBlock&& other) noexcept {
  if (this == &other) return *this;
  // The curve's own keys go first, because the pointers to them are overwritten below.
  Curve_FreeKeys(this);
  type = other.type;
  unit = other.unit;
  flags = other.flags;
  count = other.count;
  constant = other.constant;
  firstKey = std::exchange(other.firstKey, nullptr);
  currentKey = std::exchange(other.currentKey, nullptr);
  segmentKey = std::exchange(other.segmentKey, nullptr);
  keyIndex = std::move(other.keyIndex);
  // A moved-from vector is only guaranteed to be valid, not empty, and the source must not keep
  // pointers to keys it no longer owns.
  other.keyIndex.clear();
  segmentIndex = std::exchange(other.segmentIndex, -1);
  frameTable = std::move(other.frameTable);
  startTime = other.startTime;
  endTime = other.endTime;
  before = other.before;
  after = other.after;
  // The source has lost its key list, and a count of 1 is what marks a constant; it keeps its
  // constant, type and times.
  other.count = 1;
  return *this;
}

void Curve_Init(CurveBlock* curve, double constant, int type, int unit) {
  if (!curve) return;
  // Frees the existing keys and frame table before the fields are set, so the curve must already
  // be a constructed one.
  Curve_Reset(curve);
  curve->type = std::int16_t(type);
  curve->unit = std::int16_t(unit);
  curve->flags = 0;
  curve->count = 1;
  curve->constant = constant;
  curve->startTime = curve->endTime = 0;
  curve->before = curve->after = ExtrapolateHold;
}

void Curve_InitEmpty(CurveBlock* curve) { Curve_Init(curve, 0, CurveLinear, 0); }

void Curve_InitType(CurveBlock* curve, int type) { Curve_Init(curve, 0, type, 0); }

namespace {

// The key a getter reads: n <= 0 the current key, past the end the last key.
CurveKey* KeyForGet(const CurveBlock* curve, int n) {
  if (!curve || !curve->firstKey) return nullptr;
  if (n <= 0) return curve->currentKey;
  CurveKey* k = curve->firstKey;
  for (int i = 1; i < n && NextKey(k); ++i) k = NextKey(k);
  return k;
}

}  // namespace

// Unlike KeyForGet this runs off the end: with three keys, n = 3 follows two links to the last
// key, while n = 5 gives null and the setters then change nothing.
CurveKey* Curve_KeyAt(const CurveBlock* curve, int n) {
  if (!curve || !curve->firstKey) return nullptr;
  if (n <= 0) return curve->currentKey;
  CurveKey* k = curve->firstKey;
  for (int i = 1; k && i < n; ++i) k = NextKey(k);
  return k;
}

double Curve_KeyValue(const CurveBlock* curve, int n) {
  if (!curve) return 0;
  const CurveKey* k = KeyForGet(curve, n);
  return k ? k->value : curve->constant;
}

double Curve_KeyTime(const CurveBlock* curve, int n) {
  if (!curve) return 0;
  const CurveKey* k = KeyForGet(curve, n);
  // A constant keeps the time of its implicit key in startTime.
  return k ? k->time : curve->startTime;
}

std::uint32_t Curve_KeyFlags(const CurveBlock* curve, int n) {
  const CurveKey* k = KeyForGet(curve, n);
  return k ? k->flags : 0;
}

float Curve_KeyTCB(const CurveBlock* curve, int k, int n) {
  if (!curve || curve->type != CurveTCB) return 0;
  return Key_GetTCB(KeyForGet(curve, n), k);
}

double Curve_KeyTangent(const CurveBlock* curve, int k, int n) {
  if (!curve) return 0;
  return Key_GetTangent(KeyForGet(curve, n), curve->type, k);
}

float Curve_KeySpeedValue(const CurveBlock* curve, int k, int n) {
  if (!curve || curve->type != CurveSpeed) return 0;
  return Key_GetSpeedParam(KeyForGet(curve, n), k);
}

CurveKey* Curve_CurrentKey(const CurveBlock* curve) {
  return curve && curve->firstKey ? curve->currentKey : nullptr;
}

void Curve_SetKeyValue(CurveBlock* curve, int n, double x) {
  if (!curve) return;
  if (!curve->firstKey) {
    curve->constant = x;
    return;
  }
  // Here a negative n means every key; in the other setters it means the current key, as 0 does.
  if (n < 0) {
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->value = x;
    return;
  }
  if (CurveKey* k = Curve_KeyAt(curve, n)) k->value = x;
}

void Curve_SetKeyFlags(CurveBlock* curve, int n, std::uint32_t word) {
  if (CurveKey* k = Curve_KeyAt(curve, n)) k->flags = word;
}

void Curve_SetKeyTangentFlags(CurveBlock* curve, int n, std::uint32_t word) {
  if (!curve) return;
  if (curve->type != CurveTCB && curve->type != CurveBezier && curve->type != CurveWeightedBezier) return;
  if (CurveKey* k = Curve_KeyAt(curve, n)) k->tangentFlags = word;
}

void Curve_SetKeyTCB(CurveBlock* curve, int n, int k, float x) {
  if (!curve || curve->type != CurveTCB) return;
  Key_SetTCB(Curve_KeyAt(curve, n), k, x);
}

void Curve_SetKeyTangent(CurveBlock* curve, int n, int k, double x) {
  if (!curve || (curve->type != CurveHermite && curve->type != CurveBezier)) return;
  Key_SetComponentValue(Curve_KeyAt(curve, n), k, x);
}

void Curve_SetKeySpeedParam(CurveBlock* curve, int n, int k, float x) {
  if (!curve || curve->type != CurveSpeed) return;
  Key_SetSpeedParam(Curve_KeyAt(curve, n), k, x);
}

void Curve_SelectCurrentKey(CurveBlock* curve, int n) {
  if (!curve || !curve->firstKey) return;
  CurveKey* k = curve->firstKey;
  // Stops on the last key when n is too large. Values of 1 and below select the first key, so 0
  // does not mean the current key here.
  for (int i = 1; i < n && NextKey(k); ++i) k = NextKey(k);
  curve->currentKey = k;
}

void Curve_CopyKeyTimes(CurveBlock* curve, const CurveBlock* other) {
  // Times are paired by position, so curves with different key counts are left untouched. The
  // range is copied along with them rather than computed again.
  if (!curve || !other || curve->count != other->count) return;
  const CurveKey* from = other->firstKey;
  for (CurveKey* to = curve->firstKey; to && from; to = NextKey(to), from = NextKey(from)) to->time = from->time;
  curve->startTime = other->startTime;
  curve->endTime = other->endTime;
}

void Curve_SetKeyTime(CurveBlock* curve, int n, double t) {
  if (!curve) return;
  if (!curve->firstKey) {
    curve->startTime = curve->endTime = t;
    return;
  }
  if (CurveKey* k = Curve_KeyAt(curve, n)) k->time = t;
  // The moved key may now be out of order, so the range has to come from all keys: moving the
  // middle of keys at 0, 1 and 2 to 5 makes the end time 5, although the last key still says 2.
  Curve_UpdateTimeRange(curve);
}

// n is the key's number before sorting. Setting key 1 of keys at 0, 1 and 2 to 1.5 leaves it as
// key 2, so the caller cannot go on using the old number.
void Curve_SetKeyTimeSorted(CurveBlock* curve, int n, double t) {
  Curve_SetKeyTime(curve, n, t);
  Curve_SortKeys(curve);
}

bool Curve_IsAnimated(const CurveBlock* curve) { return curve && curve->count > 1; }

// Setting the type a curve already has does nothing, so its tangents are not converted again. The
// segments are left for the caller to rebuild, as ColourValue_SetType does.
void Curve_SetType(CurveBlock* curve, int type) {
  if (!curve || curve->type == type) return;
  curve->type = std::int16_t(type);
  if (type == CurveBezier || type == CurveWeightedBezier) Curve_TangentsToAngles(curve);
}

int Curve_GetExtrapolation(const CurveBlock* curve, int side) {
  if (!curve) return ExtrapolateHold;
  if (side == 1) return int(curve->before & 0xffff);
  if (side == 2) return int(curve->after & 0xffff);
  return ExtrapolateHold;
}

std::uint32_t Curve_SetExtrapolation(CurveBlock* curve, int side, int mode) {
  if (!curve || (side != 1 && side != 2)) return 0;
  std::uint32_t& word = side == 1 ? curve->before : curve->after;
  std::uint32_t old = word;
  // Only the low half changes, so the cycle offset survives. Setting mode 0 on 0x10002 stores
  // 0x10000 and returns the whole old word 0x10002, not just its mode.
  word = (word & 0xffff0000u) | (std::uint32_t(mode) & 0xffffu);
  return old;
}

bool Curve_GetCycleOffset(const CurveBlock* curve, int side) {
  if (!curve) return false;
  if (side == 1) return (curve->before >> 16) != 0;
  if (side == 2) return (curve->after >> 16) != 0;
  return false;
}

void Curve_SetCycleOffset(CurveBlock* curve, int side, bool on) {
  if (!curve || (side != 1 && side != 2)) return;
  std::uint32_t& word = side == 1 ? curve->before : curve->after;
  // The reverse mask: the mode stays and the high half becomes 1 or 0, so 0x2 turned on reads
  // 0x10002.
  word = (word & 0xffffu) | (on ? 0x10000u : 0u);
}

// bit is a position from 0 to 15, not a mask: CurveSelectedBit is tested with 4. Positions outside
// the 16-bit word read as false and are ignored by Curve_SetFlag.
bool Curve_TestFlag(const CurveBlock* curve, int bit) {
  if (!curve || bit < 0 || bit > 15) return false;
  return (curve->flags >> bit) & 1u;
}

void Curve_SetFlag(CurveBlock* curve, int bit, bool on) {
  if (!curve || bit < 0 || bit > 15) return;
  if (on) curve->flags |= std::uint16_t(1u << bit);
  else curve->flags &= std::uint16_t(~(1u << bit));
}
