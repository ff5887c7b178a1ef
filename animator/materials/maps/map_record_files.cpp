#include "animator/materials/maps/map_record_files.h"

#include "animator/materials/maps/map_record_fields.h"

using VideoImage::Vid_FileLocator;

void MapRecordGetFileRefs(const TextureMapRecord& map, Vid_FileLocator* image, Vid_FileLocator* second) {
  if (image) *image = MapField::ImageFile(map);
  if (second) *second = MapField::AlphaFile(map);
}

void MapRecordSetFileRef(TextureMapRecord& map, const Vid_FileLocator& image) {
  if (&image != &MapField::ImageFile(map)) MapField::ImageFile(map) = image;
  MapField::SequenceTotal(map) = 0;
}

void MapRecordSetFileRef(TextureMapRecord& map, const Vid_FileLocator* image) {
  if (image) MapRecordSetFileRef(map, *image);
}

void MapRecordSetFiles(TextureMapRecord& map, const Vid_FileLocator* image, const Vid_FileLocator* second,
                       const FWRect* rect) {
  MapRecordSetFileRef(map, image);
  if (second) MapField::AlphaFile(map) = *second;
  if (rect) MapField::ImageRect(map) = MapField::CropRect(map) = *rect;
}

void MapRecordSetFilesClipped(TextureMapRecord& map, const Vid_FileLocator* image, const Vid_FileLocator* second,
                              const FWRect* rect) {
  const FWRect oldImage = MapField::ImageRect(map), oldCrop = MapField::CropRect(map);
  MapRecordSetFiles(map, image, second, rect);
  if (!rect || oldCrop == oldImage) return;
  // An overlap along an edge only would leave a line for the used part.
  FWRect overlap;
  if (oldCrop.Intersect(*rect, &overlap) && !overlap.IsEmpty()) MapField::CropRect(map) = overlap;
}
