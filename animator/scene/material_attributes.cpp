/*
 * Resets a whole attribute record by assigning a freshly constructed one.
 */
#include "animator/scene/material_attributes.h"

void InitMaterialAttributes(MaterialAttributes* record) { *record = MaterialAttributes(); }
