#pragma once
// The rows of a value table copied from the layout window's sheets: one
// writer per sheet-row code (the high part of a sheet cell's sub-code), each
// appending a value count and that many values for frames (or keys) f1 to
// min(f2, lastFrame).  A writer that answers false has appended nothing; the
// caller then appends an empty row.
#include <cstdint>

class ValueTable;
struct LayoutCell;

// What a writer reads of a sheet row: its cell (the element and the
// channel id, last digit 0) and the row's part id (the channel id with its
// component digit), which names the component curve.
struct ValueRowSource {
  const LayoutCell* cell = nullptr;
  std::int32_t partId = 0;
};

enum ValueRowWriterCode : std::int32_t {
  kRowsChannelValues = 256,
  kRowsCurveValues = 512,
  kRowsKeyValues = 1024,
  kRowsChannelValuesPlain = 1280,
  kRowsCurveValuesPlain = 1536,
};

// Sub-codes 1 colour, 2 number, 3 three numbers: the channel's value at each
// frame, with the key flag (1 on a frame with a key) or without (0).
bool ValueRows_WriteChannelValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                                  std::int32_t lastFrame, ValueTable& table);
bool ValueRows_WriteChannelValuesPlain(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1,
                                       std::int32_t f2, std::int32_t lastFrame, ValueTable& table);
// Sub-codes 1-3 the component curve's value, 6-8 tension, continuity and
// bias, 9-10 speed and acceleration, 15-16 the out- and in-angle.
bool ValueRows_WriteCurveValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                                std::int32_t lastFrame, ValueTable& table);
bool ValueRows_WriteCurveValuesPlain(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1,
                                     std::int32_t f2, std::int32_t lastFrame, ValueTable& table);
// Per key number: sub-codes 1-3 the channel's value, 4 the component
// curve's key value, 6-8 the key's TCB, 9-10 its speed parameters, 15-16 its
// tangent; a key number past the channel's keys gives an empty value.
bool ValueRows_WriteKeyValues(const ValueRowSource& row, std::int32_t subCode, std::int32_t f1, std::int32_t f2,
                              std::int32_t lastFrame, ValueTable& table);

// The writer of a code, or null.
using ValueRowWriter = bool (*)(const ValueRowSource&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                ValueTable&);
ValueRowWriter ValueRows_Writer(std::int32_t writerCode);
