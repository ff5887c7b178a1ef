#include "later_stage_doubles.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/errors/UError.h"

