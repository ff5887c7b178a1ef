#pragma once
// The shader settings dialog for callers that hold a shader's parameters
// (the render dialog's layer shaders) or a shader map's values.  Reached
// through a slot: its dialog machinery is the plug-in host API's, which a
// caller's own test programs need not link.
#include <cstdint>
#include <memory>

#include "animator/plugin_host/shader_parameters.h"
#include "animator/scene/map_record.h"
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class ShadePreviewInterface;

// What the map form reaches of a shader map's owner: the channels of its
// animated values.  Words are the value list's: colours alpha, red, green,
// blue from the high byte, 'REAL' and 'UREL' float bits, the others 32-bit
// integers.
class ShaderMapChannels {
 public:
  virtual ~ShaderMapChannels() = default;
  // The value's channel at time 0 as a word; false when it names none.
  virtual bool ChannelWord(const ShaderValue& entry, std::uint32_t& word) const = 0;
  // Sets the word into the value's channel in the program's current key mode.
  virtual void SetChannelWord(const ShaderValue& entry, std::uint32_t word) = 0;
  // Called once on OK, before the first value is committed (the caller
  // records what an undo needs).
  virtual void BeforeCommit() {}
};

class ShaderDialogServices {
 public:
  virtual ~ShaderDialogServices() = default;
  // Runs the dialog of the shader library (layout 21000 of its resource
  // file, open while the dialog runs) on `edited`; a set of another layout
  // than the template's is edited from the template's defaults.  True on
  // OK, with the values in `edited` (in the template's layout); false, changing
  // nothing, on Cancel or when the library has no template or no dialog.
  virtual bool EditShaderParameters(const Atlas::FS_Locator& shaderFile, ShaderParameterSet& edited) = 0;
  // Runs the dialog of layout 21000 of the current resource file on a
  // shader map's values, with the preview over them; the dialog's result,
  // or -1 when the file holds no such layout.
  virtual std::int32_t EditShaderMapValues(ShaderValueSet& values, ShaderMapChannels& channels,
                                           std::unique_ptr<ShadePreviewInterface> preview) = 0;
};

using ShaderDialogs = ServiceSlot<ShaderDialogServices>;
