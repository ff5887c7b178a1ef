#pragma once
// Names of the extra output files of sub-frame strips: strip n of a file
// carries "_n" between its stem and its extension (beauty_3.psd).
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"

// "_" and the name's trailing digits from the first non-zero one
// (Frame0000012 gives "_12"), "_0" when they are all zeros, "" when the
// name does not end in a digit.
std::string StripSuffixOf(const std::string& name);
// The suffix before the last '.', or at the end without one.
std::string InsertStripSuffix(const std::string& name, const std::string& suffix);
// The name without its suffix (beauty_3.psd gives beauty.psd) and the strip
// number (0 without a '_' or a number after it).
std::string StripNameParts(const std::string& name, std::int64_t* number = nullptr);
// After a local render of a strip: moves the files of the job's local
// extra-outputs folder ("ExtraLoc" beside the output file) into its
// extra-outputs folder ("ExtraOut", made when missing) under names with the
// output file's strip suffix, replacing files of those names.
void MoveLocalExtraOutputs(const Atlas::FS_Locator& outputFile);
