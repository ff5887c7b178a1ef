/*
 * Fills the registry in which the resource compiler looks up an encoder by type code, by calling
 * one registration function after another. Window layouts come last and take two steps, since a
 * single encoder serves the view classes through a table of codecs. A type left out here can still
 * be compiled from raw bytes, and a dump shows it as hex.
 */
#include "tools/rsrc/registered_encoders.h"

#include <memory>

#include "animator/plugin_host/api/encoder/gl_view_layout_codec.h"
#include "animator/channels/layout_settings_encoder/layout_settings_encoder.h"
#include "animator/handoff/film_formats/cine_encoder.h"
#include "animator/materials/shade_tables/shade_tables_encoder.h"
#include "animator/shell/cursor_resources/animated_cursor_encoder.h"
#include "animator/shell/presets/resolution_preset_encoder.h"
#include "animator/views/TriD/GL/encoder/glsl_source_encoder.h"
#include "base/error_message_encoders.h"
#include "base/string_list_encoders.h"
#include "framework/color_cursor_encoder.h"
#include "framework/image_codec/disk_image_encoders.h"
#include "framework/menu_resource_text.h"
#include "framework/window_layout_text.h"
#include "tools/rsrc/version_encoder.h"

void RegisterAllResourceEncoders(Atlas::ResourceEncoderRegistry& registry) {
  RegisterStringListEncoders(registry);
  RegisterErrorMessageEncoders(registry);
  RegisterVersionEncoder(registry);
  RegisterDiskImageEncoders(registry);
  RegisterColorCursorEncoder(registry);
  RegisterResolutionPresetEncoder(registry);
  RegisterAnimatedCursorEncoder(registry);
  RegisterMenuResourceEncoder(registry);
  RegisterGLSLSourceEncoder(registry);
  RegisterCineEncoder(registry);
  RegisterLayoutSettingsEncoder(registry);
  RegisterShadeTableEncoders(registry);
  // Window layouts: one codec per view class, kept beside the class.
  auto layouts = std::make_shared<FWLayoutCodecs>();
  RegisterFrameworkLayoutCodecs(*layouts);
  RegisterGLViewLayoutCodec(*layouts);
  // The table is filled before it is handed over, and shared ownership lets it outlive this
  // function.
  registry.Register(FWMakeWindowLayoutEncoder(layouts));
}
