#pragma once
// The default material attribute record every reader, writer and the
// software rasteriser start from.  The record itself is the FACT record of
// fact_records.h.
#include "animator/scene/fact_records.h"

// Gives every slot its default.
void InitMaterialAttributes(MaterialAttributes* record);
