#include "tools/rsrc/registered_encoders.h"

#include "animator/shell/presets/resolution_preset_encoder.h"
#include "base/error_message_encoders.h"
#include "base/string_list_encoders.h"
#include "framework/image_codec/disk_image_encoders.h"
#include "tools/rsrc/version_encoder.h"

void RegisterAllResourceEncoders(Atlas::ResourceEncoderRegistry& registry) {
  RegisterStringListEncoders(registry);
  RegisterErrorMessageEncoders(registry);
  RegisterVersionEncoder(registry);
  RegisterDiskImageEncoders(registry);
  RegisterResolutionPresetEncoder(registry);
}
