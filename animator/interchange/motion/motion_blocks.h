#pragma once
// The flat motion formats (BVA segments, TWA objects): blocks of a name,
// frames, a frame time, a list of channel words, their units and one line
// of values per frame.  The formats differ in their words and in how a
// block's channel count and rotation order are given.
#include <cstdint>
#include <span>

class FWString;
class MotionReader;
struct MotionImportState;

struct MotionBlockWord {
  const char* word;
  std::int32_t id;
  std::int32_t component;
  std::int32_t axis;  // what the word adds to the rotation axis code, 0 nothing
  const char* unit;   // the unit word written after it
};

struct MotionBlockFormat {
  const char* blockWord;  // "Segment:", "Object:"
  std::span<const MotionBlockWord> words;
  std::int32_t fixedCount;  // channels of every block; 0: each block's "Channels:"
  std::int16_t fixedOrder;  // rotation order of every block; 0: from its list
  bool unitsRequired;       // the data may not end among the unit words
};

const MotionBlockWord* MotionBlocks_FindWord(const MotionBlockFormat& format, const FWString& word);
void MotionBlocks_Scan(MotionReader& reader, MotionImportState& state, const MotionBlockFormat& format);
bool MotionBlocks_Read(MotionReader& reader, MotionImportState& state, const MotionBlockFormat& format);
