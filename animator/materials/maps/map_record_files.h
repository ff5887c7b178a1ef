#pragma once
// A map's image files and rectangles, set and read the one way every
// command and reader does: the image and second (alpha) file, and the image
// rectangle with the used part of it.
#include "animator/scene/map_record.h"

// Each reference given gets a copy of its file.
void MapRecordGetFileRefs(const MapRecord& map, VideoImage::Vid_FileLocator* image,
                          VideoImage::Vid_FileLocator* second);
// The image file; a new image has its own frame count, taken when next asked.
void MapRecordSetFileRef(MapRecord& map, const VideoImage::Vid_FileLocator& image);
// The same, nothing without a file.
void MapRecordSetFileRef(MapRecord& map, const VideoImage::Vid_FileLocator* image);
// Each of the image file, the second file and the rectangle that is given;
// the rectangle becomes the image rectangle and the used one.
void MapRecordSetFiles(MapRecord& map, const VideoImage::Vid_FileLocator* image,
                       const VideoImage::Vid_FileLocator* second, const FWRect* rect);
// As MapRecordSetFiles, but a used rectangle that differed from the image
// rectangle is clipped to the new one: their overlap when it has an area,
// else the new rectangle.
void MapRecordSetFilesClipped(MapRecord& map, const VideoImage::Vid_FileLocator* image,
                              const VideoImage::Vid_FileLocator* second, const FWRect* rect);
