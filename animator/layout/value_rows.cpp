/*
 * Writes one sheet row's values for a range of frames or keys into a ValueTable, as an item count
 * followed by that many typed items. The writers cover whole channel values, component curve
 * values with interpolation settings, and the same per key; they share one signature, and
 * ValueRows_Writer picks one by code. Each makes its refusals before the first append, so false
 * means that nothing was appended and true means a complete row, possibly with a count of 0.
 */
#include "animator/layout/value_rows.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/layout_grid.h"
#include "animator/channels/value_table.h"
#include "animator/scene/element_access.h"
#include "base/number_format.h"

namespace {

// Dividing and multiplying by 10 clears the last digit, which picks the component: part 43 belongs
// to channel 40, while ComponentCurveOf looks up 43 itself.
Channel* ChannelOf(const ValueRowSource& row) {
  if (!row.cell || !row.cell->object) return nullptr;
  return Channel_FindById(Element_GetChannels(row.cell->object), row.partId / 10 * 10);
}

CurveBlock* ComponentCurveOf(const ValueRowSource& row) {
  if (!row.cell || !row.cell->object) return nullptr;
  return Channel_FindComponentCurve(Element_GetChannels(row.cell->object), row.partId);
}

// The values of frames (or keys) f1..min(f2, last); none when the row ends
// before f1, whoever the caller.
std::int32_t ValueCount(std::int32_t f1, std::int32_t f2, std::int32_t last) {
  // Both ends are included: f1 = 5, f2 = 12 and last = 9 give 5 values. With f1 = 12 the sum is
  // -2, and max turns it into an empty row.
  return std::max(0, std::min(f2, last) - f1 + 1);
}

// Frames count from 1, so frame 1 falls on startTime; at 25 frames per second, frame 26 falls 1
// second later.
double FrameTime(std::int32_t frame) { return gProjectTime.startTime + (frame - 1) / gProjectTime.framesPerSecond; }

// The paste reads this bit back as its key flag and can then add a key where the copied row had
// one. The plain writers pass false and so write 0.
std::int16_t KeyFlag(const Channel* channel, std::int32_t frame, bool withFlags) {
  return withFlags && Channel_KeyAtFrame(channel, 1, frame) != 0 ? 1 : 0;
}

// Clamped before narrowing, so 40000 is stored as 32767 instead of wrapping to a negative number.
std::int16_t ToInt16(double v) { return std::int16_t(std::clamp(TruncToInt(v), -32768, 32767)); }

void AppendDouble(ValueTable& table, std::int16_t flag, double v) {
  ValueTable_AppendValue(table, kTableDouble, flag, &v);
}

// A curve's value in the type of the curve's value class.
void AppendByUnit(ValueTable& table, std::int16_t flag, double v, std::int16_t unit) {
  switch (unit) {
    case 1:
    case 2: {
      const std::int16_t i = ToInt16(v);
      return ValueTable_AppendValue(table, kTableInt16, flag, &i);
    }
    case 3:
    case 4: {
      const std::int32_t i = TruncToInt(v);
      return ValueTable_AppendValue(table, kTableInt32, flag, &i);
    }
    case 7: {
      // The cut lies at 0.5: an interpolated 0.49 is off and 0.5 is on.
      const std::int16_t on = v >= 0.5 ? 1 : 0;
      return ValueTable_AppendValue(table, kTableOnOff, flag, &on);
    }
    default: return AppendDouble(table, flag, v);
  }
}

// The channel's value for the request, shown to its handler, as a record.
void AppendChannelValue(ValueTable& table, Channel* channel, std::int32_t subCode, const ChannelTiming* timing,
                        std::int16_t flag) {
  switch (subCode) {
    case 1: {
      std::uint8_t argb[4] = {255, 255, 255, 255};
      Channel_Evaluate(channel, timing, ValueTypeColour, argb);
      // The handler gets a pointer to the value between evaluation and append, so the record holds
      // what the handler leaves there. The paste calls it with 2 instead of 1 before storing.
      Channel_CallHandler(channel, 1, ValueTypeColour, argb);
      return ValueTable_AppendValue(table, kTableColour, flag, argb);
    }
    case 2: {
      double v = 0;
      Channel_Evaluate(channel, timing, ValueTypeDouble, &v);
      Channel_CallHandler(channel, 1, ValueTypeDouble, &v);
      return AppendDouble(table, flag, v);
    }
    default: {
      double v[3] = {0, 0, 0};
      Channel_Evaluate(channel, timing, ValueTypeThree, v);
      Channel_CallHandler(channel, 1, ValueTypeThree, v);
      return ValueTable_AppendValue(table, kTableThree, flag, v);
    }
  }
}

bool WriteChannelValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                        std::int32_t last, ValueTable& table, bool withFlags) {
  if (subCode < 1 || subCode > 3) return false;
  Channel* channel = ChannelOf(row);
  if (!channel || channel->valueKind == ChannelFolder) return false;
  TimingCurve samples;
  Channel_GetRetimeSamples(channel, &samples);
  const std::int32_t count = ValueCount(f1, f2, last);
  // The count must equal the number of items appended below, since the paste steps through a row
  // by it.
  ValueTable_AppendInt(table, count);
  for (std::int32_t k = f1; k < f1 + count; ++k) {
    ChannelTiming timing;
    ChannelTiming_Init(&timing, 3, 1, k, Curve_SampleTime(&samples, k), 1 / gProjectTime.framesPerSecond);
    AppendChannelValue(table, channel, subCode, &timing, KeyFlag(channel, k, withFlags));
  }
  return true;
}

bool IsCurveSubCode(std::int32_t subCode) {
  return (subCode >= 1 && subCode <= 3) || (subCode >= 6 && subCode <= 10) || subCode == 15 || subCode == 16;
}

bool WriteCurveValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                      std::int32_t last, ValueTable& table, bool withFlags) {
  if (!IsCurveSubCode(subCode)) return false;
  Channel* channel = ChannelOf(row);
  CurveBlock* curve = subCode <= 3 ? ComponentCurveOf(row) : nullptr;
  // Codes 1 to 3 read one component's curve and cannot do without it; the others are asked of the
  // channel, so a missing curve does not refuse them.
  if (!channel || (subCode <= 3 && !curve)) return false;
  TimingCurve samples;
  if (subCode <= 3) Channel_GetRetimeSamples(channel, &samples);
  const std::int32_t count = ValueCount(f1, f2, last);
  ValueTable_AppendInt(table, count);
  for (std::int32_t k = f1; k < f1 + count; ++k) {
    const std::int16_t flag = KeyFlag(channel, k, withFlags);
    const double t = FrameTime(k);
    if (subCode <= 3) {
      double v = Curve_ValueAtFrame(curve, k, t, Curve_SampleTime(&samples, k), 0);
      if (subCode == 1) {
        // Code 1 bypasses the handler and the curve's value class and rounds down: -2.5 becomes
        // -3, where truncation would give -2.
        const std::int16_t floored = ToInt16(std::floor(v));
        ValueTable_AppendValue(table, kTableInt16, flag, &floored);
        continue;
      }
      Channel_CallHandler(channel, 1, ValueTypeDouble, &v);
      AppendByUnit(table, flag, v, curve->unit);
    } else if (subCode <= 8) {
      // The subtractions turn row codes into the index each function takes: 6 to 8 give 1 to 3, 9
      // and 10 give 1 and 2, and 15 and 16 give 3 and 4.
      AppendDouble(table, flag, Channel_TCBAt(channel, subCode - 5, t));
    } else if (subCode <= 10) {
      AppendDouble(table, flag, Channel_SpeedAt(channel, subCode - 8, t));
    } else {
      AppendDouble(table, flag, Channel_AngleAt(channel, subCode - 12, t));
    }
  }
  return true;
}

bool IsKeySubCode(std::int32_t subCode) {
  return subCode >= 1 && subCode <= 16 && subCode != 5 && (subCode < 11 || subCode > 14);
}

}  // namespace

bool ValueRows_WriteChannelValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                                  std::int32_t lastFrame, ValueTable& table) {
  return WriteChannelValues(row, subCode, f1, f2, lastFrame, table, true);
}

bool ValueRows_WriteChannelValuesPlain(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1,
                                       std::int32_t f2, std::int32_t lastFrame, ValueTable& table) {
  return WriteChannelValues(row, subCode, f1, f2, lastFrame, table, false);
}

bool ValueRows_WriteCurveValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                                std::int32_t lastFrame, ValueTable& table) {
  return WriteCurveValues(row, subCode, f1, f2, lastFrame, table, true);
}

bool ValueRows_WriteCurveValuesPlain(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1,
                                     std::int32_t f2, std::int32_t lastFrame, ValueTable& table) {
  return WriteCurveValues(row, subCode, f1, f2, lastFrame, table, false);
}

bool ValueRows_WriteKeyValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                              std::int32_t lastFrame, ValueTable& table) {
  if (!IsKeySubCode(subCode)) return false;
  Channel* channel = ChannelOf(row);
  if (!channel || channel->valueKind == ChannelFolder) return false;
  CurveBlock* curve = subCode == 4 ? ComponentCurveOf(row) : nullptr;
  if (subCode == 4 && !curve) return false;
  const std::int32_t keys = Channel_MainKeyCount(channel);
  const std::int32_t count = ValueCount(f1, f2, lastFrame);
  ValueTable_AppendInt(table, count);
  for (std::int32_t k = f1; k < f1 + count; ++k) {
    // Past the last key an empty item of type 0 keeps the count true and the columns in line. With
    // 3 keys and k from 2 to 5, the third and fourth items are empty; the paste skips such items.
    if (k > keys) {
      ValueTable_AppendValue(table, 0, 0, nullptr);
      continue;
    }
    if (subCode <= 3) {
      ChannelTiming timing;
      // The timing is made from the key number k with no time, where the frame writers pass a
      // frame and its retimed time.
      ChannelTiming_Init(&timing, 1, 1, k, 0, 0);
      AppendChannelValue(table, channel, subCode, &timing, 0);
    } else if (subCode == 4) {
      double v = Curve_KeyValue(curve, k);
      Channel_CallHandler(channel, 1, ValueTypeDouble, &v);
      AppendByUnit(table, 0, v, curve->unit);
    } else if (subCode <= 8) {
      AppendDouble(table, 0, Channel_KeyTCB(channel, subCode - 5, k));
    } else if (subCode <= 10) {
      AppendDouble(table, 0, Channel_SpeedKeyParam(channel, subCode - 8, k));
    } else {
      AppendDouble(table, 0, Channel_KeyTangent(channel, subCode - 12, k));
    }
  }
  return true;
}

// An unknown code gives null, so the result must be tested before it is called.
ValueRowWriter ValueRows_Writer(std::int32_t writerCode) {
  switch (writerCode) {
    case kRowsChannelValues: return ValueRows_WriteChannelValues;
    case kRowsCurveValues: return ValueRows_WriteCurveValues;
    case kRowsKeyValues: return ValueRows_WriteKeyValues;
    case kRowsChannelValuesPlain: return ValueRows_WriteChannelValuesPlain;
    case kRowsCurveValuesPlain: return ValueRows_WriteCurveValuesPlain;
    default: return nullptr;
  }
}
