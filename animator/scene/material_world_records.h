#pragma once
// The kind record of materials (kind 16), whose first part is the element.
// The world's record is animator/scene/world_record.h.
#include <cstdint>

#include "animator/scene/world_record.h"
#include "animator/scene/element.h"
#include "animator/scene/group_element.h"

struct SelectionSet;

// The nine direct surface fields in the layout of a group's own block, so
// that a group and a material are read and written alike: the option word
// `flgc`, values `flgo`, `flgr`, `ttpe`, `tmat`, `tpet`, `ltpe`, factors
// `rddo`, `rddl` (the block's scale and count are unused).  A new material
// clears the words (NewMaterialElement).
struct MaterialElement : Element {
  GroupMaterialBlock surface;
};
