/*
 * Keeps one program-wide record, built on the first call and changed through the returned
 * reference.
 */
#include "animator/scene/map_record_defaults.h"

MapRecordDefaults& MapRecord_Defaults() {
  static MapRecordDefaults defaults;
  return defaults;
}
