// Shader material, vertex stage: eye-space position and normal for the
// per-pixel model, texture coordinates of every unit, the vertex colour.
#version 120
varying vec4 gl_TexCoord[8];
varying vec3 v_Position;
varying vec3 v_Normal;
varying float v_FogDepth;
void main() {
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  v_Position = eye.xyz;
  v_Normal = normalize(gl_NormalMatrix * gl_Normal);
  v_FogDepth = -eye.z;
  gl_FrontColor = gl_Color;
  gl_BackColor = gl_Color;
  gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
  gl_TexCoord[1] = gl_TextureMatrix[1] * gl_MultiTexCoord1;
  gl_TexCoord[2] = gl_TextureMatrix[2] * gl_MultiTexCoord2;
  gl_TexCoord[3] = gl_TextureMatrix[3] * gl_MultiTexCoord3;
  gl_TexCoord[4] = gl_TextureMatrix[4] * gl_MultiTexCoord4;
  gl_TexCoord[5] = gl_TextureMatrix[5] * gl_MultiTexCoord5;
  gl_TexCoord[6] = gl_TextureMatrix[6] * gl_MultiTexCoord6;
  gl_TexCoord[7] = gl_TextureMatrix[7] * gl_MultiTexCoord7;
  gl_Position = ftransform();
}
