#include "tools/rsrc/registered_encoders.h"

#include <memory>

#include "animator/shell/presets/resolution_preset_encoder.h"
#include "base/error_message_encoders.h"
#include "base/string_list_encoders.h"
#include "framework/image_codec/disk_image_encoders.h"
#include "framework/window_layout_text.h"
#include "tools/rsrc/version_encoder.h"

void RegisterAllResourceEncoders(Atlas::ResourceEncoderRegistry& registry) {
  RegisterStringListEncoders(registry);
  RegisterErrorMessageEncoders(registry);
  RegisterVersionEncoder(registry);
  RegisterDiskImageEncoders(registry);
  RegisterResolutionPresetEncoder(registry);
  // Window layouts: one codec per view class, kept beside the class.
  auto layouts = std::make_shared<FWLayoutCodecs>();
  RegisterFrameworkLayoutCodecs(*layouts);
  registry.Register(FWMakeWindowLayoutEncoder(layouts));
}
