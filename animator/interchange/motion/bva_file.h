#pragma once
// BVA files: a flat list of segments, each with its frames, frame time, the
// nine fixed channels (position, rotation in order 3, scale), their units
// and one line of nine values per frame.
#include <cstdint>

class FWString;
class MotionReader;
class TokenFile;
struct MotionExportSettings;
struct MotionImportState;

// True once the words begin "Segment:", a name, "Frames:".
bool BvaFile_Probe(std::int32_t& state, const FWString& word);
void BvaFile_Scan(MotionReader& reader, MotionImportState& state);
bool BvaFile_Read(MotionReader& reader, MotionImportState& state);
void BvaFile_Write(TokenFile& writer, MotionExportSettings& settings);
