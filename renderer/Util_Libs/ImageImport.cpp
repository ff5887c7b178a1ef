/*
 * Tests a picture's size by division, so that width times height cannot overflow.
 */
#include "renderer/Util_Libs/ImageImport.h"

bool ImportSizeAllowed(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImportPixels / height;
}
