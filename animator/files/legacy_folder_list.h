#pragma once
// The channel folder list FORM 'fllt' of older lights: one FORM 'flel' per
// folder with its channel id ('flch') and name ('flnm': a length byte and
// the characters).  The folders gathered the light's plug-in channels (ids
// above 30000, by their thousands); they go under folder 3010 now.
#include <cstdint>
#include <string>
#include <vector>

namespace Atlas {
class Strm_Stream;
}
struct Element;

struct LegacyChannelFolder {
  std::int32_t id = 0;
  std::string name;
};

// Appends the folders of a body of `size` bytes in file order.  A name
// longer than what its chunk holds raises Atlas::Strm_FormatErrorX.
void ReadLegacyFolderList(Atlas::Strm_Stream& s, std::uint32_t size, std::vector<LegacyChannelFolder>& out);
// Makes folder 3010 when missing (before the first channel of id 30000 or
// more) and under it, in order, each folder with the channels above 30000
// of its thousand; a folder that gathers none is dropped.  Every run stays
// unbroken: a folder and its channels follow the end of 3010's run.
void PlaceLegacyFolders(Element* light, const std::vector<LegacyChannelFolder>& folders);
