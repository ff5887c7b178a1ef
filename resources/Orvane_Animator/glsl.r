# The shader material's program texts (shading mode 3 of the OpenGL views):
# 128 the vertex shader, 129 the fragment shader, kept as written.

resource 'GLSL' 128 { file "glsl/shade.vert" }
resource 'GLSL' 129 { file "glsl/shade.frag" }
