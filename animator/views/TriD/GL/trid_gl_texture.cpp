// The OpenGL data of engine textures: upload and per-unit binding.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>

#include "animator/views/TriD/GL/gl_context.h"
#include "animator/views/TriD/GL/glsl_state.h"
#include "animator/views/TriD/GL/trid_gl_engine.h"
#include "framework/draw/image_buffer.h"

namespace Engine3D {

namespace {

// Keeps one GL texture object per instance: the constructor makes the name, Load fills it with the
// texture's pixels, and Bind selects it for drawing and sets the matching fixed-function and
// shader values. The cached answer about texture sizes decides whether Load uploads an image at
// its own size or reduced to powers of two. Bind works on whichever unit is active, since its unit
// argument only picks the shader array entry.
int gNonPowerOfTwo = -1;  // -1 not asked yet

bool NonPowerOfTwo() {
  if (gNonPowerOfTwo < 0) gNonPowerOfTwo = ExtensionSupported("GL_ARB_texture_non_power_of_two") ? 1 : 0;
  return gNonPowerOfTwo == 1;
}

}  // namespace

// 1 means yes, any other value from 0 up means no, and a negative value makes the next call ask GL
// again.
void GL_ForceNonPowerOfTwo(int answer) { gNonPowerOfTwo = answer; }

TriD_GLTextureInfo::TriD_GLTextureInfo() {
  GLuint id = 0;
  glGenTextures(1, &id);
  name = id;
}

TriD_GLTextureInfo::~TriD_GLTextureInfo() {
  // Deleting needs a context; once the last one has gone, its textures have gone with it.
  if (name != 0 && GL_LiveContextCount() > 0) {
    const GLuint id = name;
    glDeleteTextures(1, &id);
  }
}

// The text lives in the object, so the pointer is good until the next call or the object's end.
const char* TriD_GLTextureInfo::Describe() const {
  std::snprintf(description_, sizeof description_, "GL_ID = %d", int(name));
  return description_;
}

void TriD_GLTextureInfo::Load(const TriD_Texture& texture) {
  if (imageKind == 0) return;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glPixelTransferf(GL_ALPHA_SCALE, texture.alphaScale);
  std::unique_ptr<TriD_PixelBlock> block;
  const ImageBuffer* image = texture.GetImage();
  if (!image) return;
  if (NonPowerOfTwo()) {
    block = texture.MakeTexelBlock(0, 0, 0, true, true);
  } else {
    const int w = LargestPowerOfTwo(image->Width()), h = LargestPowerOfTwo(image->Height());
    // Smooth scaling starts from a full-size block; if any part of it fails, the block made
    // directly at the reduced size is used instead.
    if (texture.smoothScaling) {
      auto full = texture.MakeTexelBlock(0, 0, 0, true, true);
      auto scaled = TriD_PixelBlock::Make(0, w, h);
      glPixelStorei(GL_PACK_ALIGNMENT, 1), glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      if (full && scaled &&
          gluScaleImage(GL_RGBA, full->width, full->height, GL_UNSIGNED_BYTE, full->pixels.get(), w, h,
                        GL_UNSIGNED_BYTE, scaled->pixels.get()) == 0)
        block = std::move(scaled);
      else
        block = texture.MakeTexelBlock(0, w, h, false, true);
    } else {
      block = texture.MakeTexelBlock(0, w, h, false, true);
    }
  }
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  if (!block) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // GL multiplies alpha during the upload. The scale is global state, so it returns to 1
  // afterwards, or later transfers would be scaled too.
  glPixelTransferf(GL_ALPHA_SCALE, texture.alphaScale);
  GLint internal = GL_RGBA8;
  GLenum format = GL_RGBA;
  // Kinds 1 and 4 keep GL_RGBA8 through the default case, and kind 7 drops alpha in storage
  // although the source pixels have it.
  switch (imageKind) {
    case 2: internal = GL_RGBA2; break;
    case 3: internal = GL_RGBA4; break;
    case 5: internal = GL_RGBA12; break;
    case 6: internal = GL_RGBA16; break;
    case 7: internal = GL_RGB; format = GL_RGBA; break;
    default: if (imageKind < 1 || imageKind > 7) return;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, internal, block->width, block->height, 0, format, GL_UNSIGNED_BYTE,
               block->pixels.get());
  glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
  uploadedWidth = block->width, uploadedHeight = block->height;
}

void TriD_GLTextureInfo::Bind(int unit, const TriD_Texture& texture) {
  // A generated name counts as a texture only after its first glBindTexture, which Load does, so
  // binding before that prints a message.
  if (!glIsTexture(name)) std::printf("%s\n", reinterpret_cast<const char*>(gluErrorString(glGetError())));
  glBindTexture(GL_TEXTURE_2D, name);
  if (texture.coordinateGeneration == 1) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S), glEnable(GL_TEXTURE_GEN_T);
  }
  ManagerGLSL::SetIntElement("u_TextureNegZ", unit, texture.negativeZMode);
  ManagerGLSL::SetIntElement("u_TextureMapType", unit, texture.mapType);
  ManagerGLSL::SetFloatElement("u_TextureNegZ_Mul", unit, texture.NegativeZMultiplier());
  // Modes other than 1 to 3 leave the environment and these uniforms as they were.
  if (texture.combineMode == 1) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    ManagerGLSL::IntVar("u_TextureShaded") = 0;
    ManagerGLSL::SetFloatElement("u_TextureBlend", unit, 0.0f);
  } else if (texture.combineMode == 2) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    ManagerGLSL::IntVar("u_TextureShaded") = 1;
    ManagerGLSL::SetFloatElement("u_TextureBlend", unit, float(texture.blendAmount));
  } else if (texture.combineMode == 3) {
    const float white[4] = {1, 1, 1, 1};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    ManagerGLSL::IntVar("u_TextureShaded") = 0;
    ManagerGLSL::SetFloatElement("u_TextureBlend", unit, 0.0f);
  }
  ManagerGLSL::SetIntElement("u_TextureClampX", unit, texture.wrapS == 0 ? 1 : 0);
  ManagerGLSL::SetIntElement("u_TextureClampY", unit, texture.wrapT == 0 ? 1 : 0);
  // Indexed by the wrap mode: 2 gives GL_REPEAT, and the clamp uniform is 1 only for mode 0, the
  // border. Values outside 0 to 3 leave the texture's setting unchanged.
  static const GLint kWraps[4] = {GL_CLAMP_TO_BORDER, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};
  if (texture.wrapS >= 0 && texture.wrapS <= 3) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kWraps[texture.wrapS]);
  if (texture.wrapT >= 0 && texture.wrapT <= 3) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kWraps[texture.wrapT]);
}

}  // namespace Engine3D
