#pragma once
// The shader settings dialog for callers that hold a shader's parameters
// (the render dialog's layer shaders).  Reached through a slot: its
// dialog machinery is the plug-in host API's, which a caller's own test
// programs need not link.
#include "animator/plugin_host/shader_parameters.h"
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class ShaderDialogServices {
 public:
  virtual ~ShaderDialogServices() = default;
  // Runs the dialog of the shader library (layout 21000 of its resource
  // file, open while the dialog runs) on `edited`, whose layout must be the
  // template's.  True on OK, with the values in `edited`; false, changing
  // nothing, on Cancel or when the library has no template or no dialog.
  virtual bool EditShaderParameters(const Atlas::FS_Locator& shaderFile, ShaderParameterSet& edited) = 0;
};

using ShaderDialogs = ServiceSlot<ShaderDialogServices>;
