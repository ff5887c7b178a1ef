/*
 * Checks that copying or assigning a material clones its textures, and that new materials and
 * textures start with fixed values. The copy test destroys its copies before it looks at the
 * original again, so a shared texture would show up there.
 */
#include <gtest/gtest.h>

#include "animator/translators/bab_material.h"

using BabelLib::Bab_Material;
using BabelLib::Bab_Texture;

namespace {

Bab_Texture* AddTexture(Bab_Material& material, const char* image) {
  auto texture = std::make_unique<Bab_Texture>();
  texture->imageName = image;
  texture->imageFolders = {"maps", "wood"};
  texture->shaderParameters.push_back({1, 2, 3, "grain", 0, {7}});
  // Taken before the move, which empties the unique_ptr; the material owns the texture from then
  // on.
  Bab_Texture* raw = texture.get();
  material.AddTexture(std::move(texture));
  return raw;
}

TEST(Material, ACopyOwnsClonesOfTheTextures) {
  Bab_Material original;
  original.name = "oak";
  AddTexture(original, "oak.png");
  AddTexture(original, "oak_bump.png");
  {
    Bab_Material copy(original);
    EXPECT_EQ(copy.name, "oak");
    ASSERT_EQ(copy.textures.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NE(copy.textures[i].get(), original.textures[i].get());
      // The cast yields null if cloning lost the derived texture type.
      auto* copied = dynamic_cast<Bab_Texture*>(copy.textures[i].get());
      auto* source = dynamic_cast<Bab_Texture*>(original.textures[i].get());
      ASSERT_NE(copied, nullptr);
      EXPECT_EQ(copied->imageName, source->imageName);
      EXPECT_EQ(copied->imageFolders, source->imageFolders);
      EXPECT_EQ(copied->shaderParameters[0].name, "grain");
      EXPECT_EQ(copied->shaderParameters[0].value[0], 7);
    }
    Bab_Material assigned;
    // Gives the target a texture of its own first: assignment must replace it, leaving two
    // textures and not three.
    AddTexture(assigned, "old.png");
    assigned = original;
    ASSERT_EQ(assigned.textures.size(), 2u);
    EXPECT_EQ(static_cast<Bab_Texture*>(assigned.LastTexture())->imageName, "oak_bump.png");
  }
  // The copies are gone; the first material's textures are untouched.
  ASSERT_EQ(original.textures.size(), 2u);
  EXPECT_EQ(static_cast<Bab_Texture*>(original.textures[0].get())->imageName, "oak.png");
  EXPECT_TRUE(original.HasTextures());
}

// The object file keeps size and axis, so a texture nobody set them on must
// not carry whatever memory held.
TEST(Material, Defaults) {
  Bab_Material material;
  EXPECT_FALSE(material.HasTextures());
  EXPECT_EQ(material.diffuseColor, (BabelLib::Bab_ColorARGB{0, 1, 1, 1}));
  EXPECT_EQ(material.specularSize, 200.0f);
  EXPECT_EQ(material.reflectionFlags, 8u);
  EXPECT_EQ(material.smoothing, 1);
  EXPECT_EQ(material.lwdhValue, 1.0f);
  alignas(Bab_Texture) unsigned char storage[sizeof(Bab_Texture)];
  // A non-zero fill exposes any member the constructor leaves unset. The new expression below has
  // no parentheses, so it does not zero the object first.
  std::fill(std::begin(storage), std::end(storage), 0xA5);
  auto* texture = new (storage) Bab_Texture;
  EXPECT_EQ(texture->flags, 0x3864u);
  EXPECT_EQ(texture->opacity, 1.0f);
  EXPECT_EQ(texture->sequenceMode, 2);
  for (double s : texture->size) EXPECT_EQ(s, 0.0);
  EXPECT_EQ(texture->axis, 0);
  // Placement new took no heap memory, so the destructor is called by hand and nothing is deleted.
  texture->~Bab_Texture();
}

}  // namespace
