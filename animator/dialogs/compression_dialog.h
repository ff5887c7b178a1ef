#pragma once
// The movie compression settings: the codec the movie library writes
// (Animation, None, Photo - JPEG, PNG), its depth and quality, and for a
// sequence the frame rate and the key-frame rate, over a preview of the test
// image.  It fills the movie compressor's settings slot.
#include <cstdint>

class ImageBuffer;
namespace VideoImage {
class Vid_CompressorQTV;
}

// Shows the settings (only the image's for a still image), starting from
// `settings`, which change only on OK; false on Cancel or when the dialog
// cannot be built.
bool AskForCompressionSettings(bool stillImage, const ImageBuffer& testImage, VideoImage::Vid_CompressorQTV& settings);

void CompressionDialog_Install();
void CompressionDialog_Uninstall();
