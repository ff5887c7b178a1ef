/*
 * Copies a map's image file, second file and rectangles into and out of its record. The setters
 * build on one another, so a new image resets the frame total in one place.
 */
#include "animator/materials/maps/map_record_files.h"

#include "animator/scene/map_record.h"

using VideoImage::Vid_FileLocator;

void MapRecordGetFileRefs(const MapRecord& map, Vid_FileLocator* image, Vid_FileLocator* second) {
  if (image) *image = map.imageFile;
  if (second) *second = map.alphaFile;
}

void MapRecordSetFileRef(MapRecord& map, const Vid_FileLocator& image) {
  if (&image != &map.imageFile) map.imageFile = image;
  map.sequence.words[2] = 0;
}

void MapRecordSetFileRef(MapRecord& map, const Vid_FileLocator* image) {
  if (image) MapRecordSetFileRef(map, *image);
}

void MapRecordSetFiles(MapRecord& map, const Vid_FileLocator* image, const Vid_FileLocator* second,
                       const FWRect* rect) {
  MapRecordSetFileRef(map, image);
  if (second) map.alphaFile = *second;
  if (rect) map.imageRect = map.cropRect = *rect;
}

void MapRecordSetFilesClipped(MapRecord& map, const Vid_FileLocator* image, const Vid_FileLocator* second,
                              const FWRect* rect) {
  // Taken first because MapRecordSetFiles overwrites both rectangles, and the clip below needs the
  // old crop.
  const FWRect oldImage = map.imageRect, oldCrop = map.cropRect;
  MapRecordSetFiles(map, image, second, rect);
  // A crop equal to its image rectangle cut nothing off, so the whole new rectangle stays in use.
  if (!rect || oldCrop == oldImage) return;
  // An overlap along an edge only would leave a line for the used part.
  FWRect overlap;
  if (oldCrop.Intersect(*rect, &overlap) && !overlap.IsEmpty()) map.cropRect = overlap;
}
