#pragma once
// FORM 'rndr': the output settings of renders (ImageOutputSpec) as the
// project keeps them at its top level and object files keep them for their
// camera, with the conversions of settings older versions stored.  The
// network rendering switch and name and the render layer sets are the
// hand-off's, which stands above the files: it installs RenderSettingsOwner.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

struct ImageOutputSpec;
namespace VideoImage {
class Vid_FileLocator;
}

class RenderSettingsOwnerServices {
 public:
  virtual ~RenderSettingsOwnerServices() = default;
  virtual bool NetworkRendering() = 0;
  virtual void NetworkName(FWString& out) = 0;
  // Applied only once the whole FORM has been read.
  virtual void SetNetworkSettings(bool on, const FWString& name) = 0;
  virtual void WriteLayerSets(Atlas::Strm_Stream& s) = 0;
  // Reads a FORM 'layr' body aside; the answer puts it in place.
  virtual std::function<void()> ReadLayerSets(Atlas::Strm_Stream& s, std::uint32_t size) = 0;
  // The shader libraries the layer sets name, each once, in set order
  // (Collect Files copies them).
  virtual std::vector<Atlas::FS_Locator> LayerShaderFiles() = 0;
};

using RenderSettingsOwner = ServiceSlot<RenderSettingsOwnerServices>;

void WriteRenderSettings(Atlas::Strm_Stream& s, const ImageOutputSpec& spec, Atlas::FourCC formType);
// Reads a body of `size` bytes into `spec`, which the caller presets (the
// current defaults); chunks the body lacks keep their values and unknown ones
// are skipped.  `version` is the project's.  A FORM 'bimg' goes to
// `background` when given.  Damage raises the stream's error and changes
// nothing: neither the record nor the project time, the network settings or
// the layer sets.
void ReadRenderSettings(Atlas::Strm_Stream& s, ImageOutputSpec& spec, VideoImage::Vid_FileLocator* background,
                        std::uint32_t size, std::int16_t version);

// The project's top-level 'rndr': the default output settings.
void RenderSettingsChunks_Register();
