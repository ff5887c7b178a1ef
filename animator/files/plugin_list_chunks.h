#pragma once
// The live plug-in instances of a project: FORM 'pinl' with one FORM 'pgin'
// per instance in list order.  Read instances are appended to the live list
// holding their owner as kind code (elementKind) and 1-based index within
// the kind (element, project_references.h); the program binds them to their
// lights and groups once the whole project is read.
#include <cstdint>
#include <vector>

namespace Atlas {
class Strm_Stream;
}
struct PlugInInstance;

// The instances the live list holds: the FORM's progress steps.
std::int32_t PlugInListCount();
// Nothing while there is no live instance.
void WritePlugInList(Atlas::Strm_Stream& s);
void WritePlugInInstance(Atlas::Strm_Stream& s, const PlugInInstance& instance);
// A damaged 'pgin' raises Strm_FormatErrorX or FS_EndOfDataX; the instances
// before it stay in the live list, the damaged one is freed.
void ReadPlugInList(Atlas::Strm_Stream& s, std::uint32_t size);
void ReadPlugInInstance(Atlas::Strm_Stream& s, PlugInInstance& instance, std::uint32_t size);

// The instances read since the last call, in file order, still holding
// their owner as kind and number; a merge's list also holds the open
// project's instances, which are bound already.
std::vector<PlugInInstance*> PlugInList_TakeRead();
std::int32_t PlugInList_ReadCount();

// Registers the FORM with the project's reader and writer, and one progress
// step per instance written.
void PlugInListChunks_Register();
