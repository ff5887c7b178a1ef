#include "renderer/Source/Layers/LayerOutput.h"

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Util_Libs/BufferedFile.h"
#include "renderer/Util_Libs/UError.h"

void ReadLayers() {
  constexpr std::uint32_t kLayr = Atlas::MakeFourCC("layr");
  if (UEAborted() || NextLong(gControlFile) != kLayr) return;
  // The layer sets and their shaders come with the layer output itself.
  UEInternalError(Atlas::MakeFourCC("CTRL"), 51, static_cast<std::int32_t>(kLayr), gControlFile);
}
