#pragma once
// Source form of the shader program texts ('GLSL') for the resource
// compiler; the text is kept byte for byte:
//
//   resource 'GLSL' 128 { file "glsl/shade.vert" }   # a file beside the source
//   resource 'GLSL' 128 { text "void main() { ... }" }
#include "base/files/resource_source.h"

void RegisterGLSLSourceEncoder(Atlas::ResourceEncoderRegistry& registry);
