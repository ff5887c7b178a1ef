/*
 * Puts the fixed exchange records into their starting state, mostly by assigning a fresh value and
 * then overwriting the fields that start differently. The map initialisers stack: the attribute
 * record takes the extra record's defaults first and adds its own after, an order that must stay
 * because the first step resets the whole record.
 */
#include "animator/scene/record_defaults.h"

#include <cstring>
#include <ctime>

void InitObjectHeaderRecord(GroupInfoRecord* record) {
  *record = GroupInfoRecord();
  // The record holds a 32-bit stamp: the low half of the time of day.
  record->modeWord = std::int32_t(std::uint32_t(std::uint64_t(std::time(nullptr)) & 0xFFFFFFFFu));
  record->modeValue = 0;
}

void InitMatrixRecord(MatrixRecord* record) { *record = MatrixRecord(); }

void InitUnitColorRecord(UnitColorRecord* record) { *record = UnitColorRecord(); }

void InitMaterialAttributesUnset(MaterialAttributes* record) {
  InitMaterialAttributes(record);
  // Set last, so the mark stands whatever the material defaults put in the word.
  record->flags1 = kMaterialAttributesUnset;
}

void InitObjectExtraRecord(MapRecordBody* record) {
  *record = MapRecordBody();
  record->value = 1.0;
  for (int block = 0; block < 5; ++block)
    for (int axis = 0; axis < 3; ++axis) {
      // Rows come in pairs, 0 then 1; block 4 fills rows 8 and 9.
      record->vectors628[2 * block][axis] = 0.0;
      record->vectors628[2 * block + 1][axis] = 1.0;
    }
  for (int axis = 0; axis < 3; ++axis) {
    record->centre[axis] = 0.0;
    record->scale[axis] = 1.0;
  }
}

void InitMapAttributeRecord(MapRecordBody* record) {
  InitObjectExtraRecord(record);
  record->frameIndex = 1;
  record->real618 = 0;
  record->minBlur = 1.0f;
}

void InitMapExtensionRecord(MapExtraRecord* record) {
  *record = MapExtraRecord();
  record->reals[0] = record->reals[1] = record->reals[2] = 1.0;
  record->reals[3] = 0.0;
}

void InitProjectionRecord(ProjectionRecord* record, std::int32_t projection) {
  std::memset(record->head, 0, sizeof record->head);
  double* p = record->parameters;
  // Parameters are not cleared first: a record going from spherical to cylindrical keeps 180 in
  // p[2].
  switch (projection) {
    case kProjectionCylindrical:
      p[0] = 1.0;
      p[1] = 360.0;
      p[3] = 1.0;
      break;
    case kProjectionSpherical:
      p[0] = 1.0;
      p[1] = 360.0;
      p[2] = 180.0;
      p[3] = 0.0;
      break;
    case 0:
    case 1:
    case 4:
    case 5:
      p[0] = p[1] = p[2] = 1.0;
      break;
    default:
      break;
  }
}
