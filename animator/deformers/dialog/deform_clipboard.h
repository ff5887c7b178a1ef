#pragma once
// Regions and deformers copied to the program's clipboard and pasted into
// the same or another element: 'TWDR' holds regions (each FORM 'drgn' with
// its deformers inside), 'TWDM' deformers (FORM 'dfrm'), each item followed
// by FORM 'Ich1' with its channel folder.  A copy is built whole before it
// is put; a paste that fails part way takes back what it added.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/deformers/deformer_records.h"
#include "base/fourcc.h"

inline constexpr Atlas::FourCC kDeformRegionsClipType = Atlas::MakeFourCC("TWDR");
inline constexpr Atlas::FourCC kDeformersClipType = Atlas::MakeFourCC("TWDM");

// The payload of the items of the element's context; false, with nothing
// put on the clipboard, when any item or its folder cannot be written or
// there is nothing to write.
bool DeformClipboardCopyRegions(Element* owner, const std::vector<DeformRegion*>& regions);
bool DeformClipboardCopyInstances(Element* owner, const std::vector<DeformerNode*>& instances);

// The name a pasted region takes: " copy" after its own, then " copy 2",
// " copy 3", ..., the first that no listed name equals; its own when the
// candidate grows past 31 characters.
std::string DeformRegionCopyName(const std::string& name, const std::vector<std::string>& listed);

// Pastes inside one undo step (opened here unless one is open): regions
// after `after` (first when null), named against `listed`; deformers into
// the region after `after`.  True when every item came in whole (a payload
// without items too); else the items added and their folders are gone and
// the step cannot be undone.  `pasted` receives the first item added.
bool DeformClipboardPasteRegions(DeformerContext* context, const std::uint8_t* bytes, std::uint32_t length,
                                 DeformRegion* after, const std::vector<std::string>& listed,
                                 DeformRegion** pasted = nullptr);
bool DeformClipboardPasteInstances(DeformerContext* context, DeformRegion* region, DeformerNode* after,
                                   const std::uint8_t* bytes, std::uint32_t length, DeformerNode** pasted = nullptr);
