#pragma once
// An element's deformer list in the project file: FORM 'dfrm' with 'vers',
// 'cntr' and one FORM 'drgn' per region, each holding one FORM 'dfrm' per
// deformer; the same body without the FORM header in undo records.  Older
// files carry the list as one 'dflt' chunk of a legacy image, read only.
// The lists are made and the kinds' own parameters transferred through the
// deformers' services (DeformerLists).
#include <cstdint>

#include "animator/deformers/deformer_records.h"

namespace Atlas {
class Strm_Stream;
}

// Nothing for a null list or one without regions.
void WriteDeformerList(Atlas::Strm_Stream& s, DeformerContext* list);
// The body alone; the bytes written (0, nothing written, for an empty list).
std::uint32_t WriteDeformerListBody(Atlas::Strm_Stream& s, DeformerContext* list);
// The body of any list, one without regions too: an undo record of the
// empty list gives the empty list back.
std::uint32_t WriteDeformerListRecord(Atlas::Strm_Stream& s, DeformerContext* list);
// A new list from a FORM 'dfrm' body; every read stays inside its chunk.
// An exception (a cancel, a body cut short) frees what was read and goes on.
DeformerContext* ReadDeformerList(Atlas::Strm_Stream& s, std::uint32_t size);
// A list from a 'dflt' chunk body, or null when it is not a list or any of
// its records does not fit the chunk.
DeformerContext* ReadLegacyDeformerList(Atlas::Strm_Stream& s, std::uint32_t size);

// One region's FORM 'drgn' (its deformers' FORMs inside) or one deformer's
// FORM 'dfrm', as a list holds them: the deformer clipboard's items.  The
// readers take the FORM's body into a region or deformer made for loading;
// every read stays inside the body.
void WriteDeformRegionForm(Atlas::Strm_Stream& s, DeformRegion& region);
void WriteDeformerForm(Atlas::Strm_Stream& s, DeformerRecord& record);
void ReadDeformRegionForm(Atlas::Strm_Stream& s, std::uint32_t size, DeformerContext* list, DeformRegion* region);
void ReadDeformerForm(Atlas::Strm_Stream& s, std::uint32_t size, DeformerContext* list, DeformRegion* region,
                      DeformerNode* node);
