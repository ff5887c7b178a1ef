#pragma once
// TWA files, the suite's own motion format: "MOTION SECTION", then one block
// per object with its name, frames, frame time, a channel list chosen per
// object (position, scale, Euler angles in any order or an aim point with
// roll, a camera's field of view), its unit words and one line of values
// per frame.
#include <cstdint>
#include <string>

class FWString;
class MotionReader;
class TokenFile;
struct Element;
struct MotionExportSettings;
struct MotionImportState;

// True once the words begin "MOTION" "SECTION" "Object:".
bool TwaFile_Probe(std::int32_t& state, const FWString& word);
void TwaFile_Scan(MotionReader& reader, MotionImportState& state);
bool TwaFile_Read(MotionReader& reader, MotionImportState& state);
void TwaFile_Write(TokenFile& writer, MotionExportSettings& settings);
// The element's name as its "Object:" line quotes it: a name ends at the
// next double quote, so one inside the name is written as a single quote.
std::string TwaFile_WrittenName(Element* element);
void TwaFile_WriteRotationNames(std::int16_t order, TokenFile& writer);
