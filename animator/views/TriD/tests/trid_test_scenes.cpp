/*
 * Draws one of four fixed scenes through the abstract engine interface, so that the same calls can
 * be given to different engines. Each scene sets its camera and shading, opens the frame with
 * BeginSceneClear, sends geometry through the helpers or directly, and closes it with EndScene.
 * Lights, textures and images that the engine was handed by pointer end up in the caller's
 * resources, which therefore have to outlive the engine's use of them. Scene ambient is set
 * outside the engine and put back at the end, and the switches a scene turns on are mostly turned
 * off again within it.
 */
#include "trid_test_scenes.h"

#include <cmath>
#include <cstdint>

namespace trid_test {

using namespace Engine3D;

namespace {

// Both frustums have a 4:3 shape, 1.2 by 0.9 and 4 by 3, so a 160 x 120 target shows no
// stretching. With the eye at z = 6, the near and far values 0.5 and 20 cover z from 5.5 down to
// -14.
TriD_CameraRecord Camera(bool perspective) {
  TriD_CameraRecord c;
  c.position = {0, 0, 6};
  c.direction = {0, 0, -1};
  c.up = {0, 1, 0};
  c.perspective = perspective ? 1 : 0;
  if (perspective)
    c.SetFrustum(-0.6f, 0.6f, -0.45f, 0.45f, 0.5f, 20);
  else
    c.SetFrustum(-2, 2, -1.5f, 1.5f, 0.5f, 20);
  return c;
}

// A unit cube about the origin, faces clockwise seen from outside... from
// the viewer's side, as the engines' front faces are.
void Cube(TriD_Engine& e) {
  static const float v[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Corner order decides which side is the front, so a face can be rotated but not reversed. The
  // first one, 4, 7, 6, 5, runs (-1, -1), (-1, 1), (1, 1), (1, -1) at z = 1, which is clockwise
  // seen from +z.
  static const int faces[6][4] = {{4, 7, 6, 5}, {1, 2, 3, 0}, {0, 3, 7, 4}, {5, 6, 2, 1}, {3, 2, 6, 7}, {4, 5, 1, 0}};
  static const float colours[6][3] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.9f, 0.2f}, {0.2f, 0.3f, 0.9f},
                                      {0.9f, 0.9f, 0.2f}, {0.2f, 0.9f, 0.9f}, {0.9f, 0.3f, 0.9f}};
  // One primitive holds all 24 vertices, four to a face. The colour is set ahead of each group of
  // four, so every face has a single colour.
  e.BeginPrimitive(4);
  for (int f = 0; f < 6; ++f) {
    e.SetColor4(colours[f][0], colours[f][1], colours[f][2], 1);
    for (int i : faces[f]) e.Vertex3(v[i][0], v[i][1], v[i][2]);
  }
  e.EndPrimitive();
}

void SphereArrays(TriD_Engine& e, float radius) {
  constexpr int kAround = 24, kUp = 12;
  // Static storage keeps the arrays valid after the return, but the next call refills them, so
  // pointers from an earlier call must not be used beyond that. Two threads must not run this at
  // once.
  static std::vector<float> positions, normals;
  static std::vector<std::uint32_t> indices;
  positions.clear(), normals.clear(), indices.clear();
  // Both loops include their end value: 13 rows of 25 make 325 vertices. The last column repeats
  // the first at a full turn, so the indices need no wrapping at the seam.
  for (int j = 0; j <= kUp; ++j)
    for (int i = 0; i <= kAround; ++i) {
      const float a = float(i) * 2.0f * float(M_PI) / kAround, b = float(j) * float(M_PI) / kUp;
      // This vector has length 1, so it serves as the normal and, times the radius, as the
      // position. Row 0 is the bottom pole, y = -1.
      const float n[3] = {std::sin(b) * std::cos(a), -std::cos(b), -std::sin(b) * std::sin(a)};
      for (int k = 0; k < 3; ++k) normals.push_back(n[k]), positions.push_back(radius * n[k]);
    }
  int triangles = 0;
  for (int j = 0; j < kUp; ++j)
    for (int i = 0; i < kAround; ++i) {
      const std::uint32_t p = std::uint32_t(j * (kAround + 1) + i), q = p + kAround + 1;
      // p and p + 1 lie on the lower row, q and q + 1 above them, which makes both triangles
      // clockwise from outside, like the cube's faces. The highest index is 298 + 25 + 1 = 324,
      // the last vertex. At the poles one triangle of each pair shrinks to practically no area.
      for (std::uint32_t k : {p, q, p + 1, p + 1, q, q + 1}) indices.push_back(k);
      triangles += 2;
    }
  const int count = int(positions.size() / 3);
  e.ResetArrays();
  e.SetVertexArrayC(count, positions.data());
  e.SetNormalArrayC(count, normals.data());
  // The count is in triangles, 24 * 12 * 2 = 576, not in the 1728 indices.
  e.DrawArrayPrimitives(3, triangles, indices.data());
  e.EndArrays(0);
}

std::unique_ptr<ImageBuffer> Pattern(int width, int height, int kind) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t p;
      switch (kind) {
        case 0:  // a 4 x 4 texture, corners told apart
          // Fits only images up to 4 pixels a side: 3 * 80 = 240 still fits a byte, while 4 * 80 =
          // 320 would spill into the next channel.
          p = 0xFF000000u | std::uint32_t(x * 80) << 16 | std::uint32_t(y * 80) << 8 | ((x + y) & 1 ? 0xC0 : 0x20);
          break;
        case 1:  // background gradient
          p = 0xFF000000u | std::uint32_t(x * 255 / width) << 16 | std::uint32_t(40) << 8 |
              std::uint32_t(y * 255 / height);
          break;
        default:  // an overlay with graded alpha
          // Alpha rises from 0 at the left to 59 * 255 / 60 = 250 at a width of 60. The colour is
          // not multiplied by it.
          p = std::uint32_t(x * 255 / width) << 24 | 0x00F0F0F0u;
          break;
      }
      image->Row32(y)[x] = p;
    }
  return image;
}

// The size is half a side. Each coordinate has to come before its own vertex, and a repeat above 1
// runs past the texture's edge, so the wrap mode shows.
void TexturedQuad(TriD_Engine& e, float x, float y, float size, float repeat) {
  e.BeginPrimitive(4);
  e.TexCoord3(0, 0, 0), e.Vertex3(x - size, y - size, 0);
  e.TexCoord3(0, repeat, 0), e.Vertex3(x - size, y + size, 0);
  e.TexCoord3(repeat, repeat, 0), e.Vertex3(x + size, y + size, 0);
  e.TexCoord3(repeat, 0, 0), e.Vertex3(x + size, y - size, 0);
  e.EndPrimitive();
}

}  // namespace

void DrawTestScene(TriD_Engine& e, TestScene scene, TestSceneResources& r) {
  SetSceneAmbient({0.15f, 0.15f, 0.2f, -1});
  e.SetClearColor({0.1f, 0.12f, 0.16f, 1});
  // Keeps lights left on the engine by an earlier scene out of this one.
  e.SetAllLightsEnabled(false);
  switch (scene) {
    case TestScene::kCubeUnlitOrthographic: {
      e.SetCamera(Camera(false));
      e.SetShadingMode(0);
      e.BeginSceneClear();
      e.BeginLightPasses();
      // The body runs at least once and has to send the whole geometry again on each pass, matrix
      // included; NextLightPass returns true when no pass is left.
      do {
        Fmat44 m;
        m.SetAxisRotation(0.6f, 0.8f, 0.0f, 0.7f);
        e.SetModelMatrixAuto(m);
        Cube(e);
      } while (!e.NextLightPass());
      e.EndScene();
      break;
    }
    case TestScene::kSphereThreeLights: {
      TriD_CameraRecord c = Camera(true);
      c.verticalShift = 0.08f, c.horizontalShift = -0.1f;
      e.SetCamera(c);
      e.SetShadingMode(2);
      auto directional = std::make_unique<TriD_LightRecord>();
      directional->type = 1, directional->direction = {1, 1, -1}, directional->position = {-3, -3, 3};
      // From (-3, -3, 3), three steps of (1, 1, -1) reach the origin; the spot's position and
      // direction also add up to it, so both aim at the sphere's centre.
      directional->intensity = 0.5f;
      auto point = std::make_unique<TriD_LightRecord>();
      point->type = 2, point->position = {2, 2, 2};
      point->SetColour(1, 0.6f, 0.3f, 1);
      // The light is about 3.46 from the centre and 2.36 from the nearest point of the sphere, so
      // the lit side begins well inside this distance.
      point->falloffDistance = 4;
      auto spot = std::make_unique<TriD_LightRecord>();
      spot->type = 3, spot->position = {-1.5f, 2, 3}, spot->direction = {1.5f, -2, -3};
      spot->SetColour(0.3f, 0.5f, 1, 1);
      spot->innerCone = 8, spot->outerCone = 14, spot->spotExponent = 1;
      spot->falloffDistance = 10, spot->falloffKind = 1, spot->falloff[0] = 3;
      for (auto* l : {directional.get(), point.get(), spot.get()}) e.AddLight(l);
      TriD_MaterialRecord material(Fcolor{0.8f, 0.8f, 0.75f, 1});
      material.specular[0] = material.specular[1] = material.specular[2] = 0.6f;
      material.specularPower = 8;
      material.ambientFilter = {1, 1, 1, 1};
      e.SetMaterialEnabled(true);
      e.SetMaterial(material);
      e.BeginSceneClear();
      e.BeginLightPasses();
      do {
        e.SetAllLightsEnabled(true);
        e.SetModelMatrixAuto(Fmat44());
        SphereArrays(e, 1.1f);
      } while (!e.NextLightPass());
      e.EndScene();
      e.SetMaterialEnabled(false);
      // Moving a unique_ptr leaves the record at its address, so the pointers given to AddLight
      // hold for as long as r keeps them.
      r.lights.push_back(std::move(directional));
      r.lights.push_back(std::move(point));
      r.lights.push_back(std::move(spot));
      break;
    }
    case TestScene::kTexturesLinesPoints: {
      e.SetCamera(Camera(false));
      e.SetShadingMode(0);
      e.BeginSceneClear();
      // Must come before the binds below: the z-buffer engine ignores BindTextureUnit while
      // texturing is off.
      e.SetTexturingEnabled(true);
      const float xs[3] = {-1.35f, 0, 1.35f};
      for (int mode = 1; mode <= 3; ++mode) {
        for (int wrap = 0; wrap < 2; ++wrap) {
          auto t = std::make_unique<TriD_Texture>();
          t->SetImage(TriD_ImageSource(), Pattern(4, 4, 0));
          t->combineMode = mode;
          t->wrapS = t->wrapT = wrap ? 3 : 2;
          e.CreateTexture(t.get());
          e.BindTextureUnit(0, t.get());
          e.SetColor({0.9f, 0.5f, 0.2f, 1});
          // Quads of one mode sit 0.6 apart and are 0.56 wide, which leaves a gap of 0.04. The
          // outermost edge is at -1.35 - 0.3 - 0.28 = -1.93, just inside the camera's -2.
          TexturedQuad(e, xs[mode - 1] + (wrap ? 0.3f : -0.3f), 0.75f, 0.28f, 2.0f);
          r.textures.push_back(std::move(t));
        }
      }
      e.SetTexturingEnabled(false);
      e.ClearTextures();
      // Outlines three pixels wide.
      e.SetPolygonMode(1);
      e.SetLineWidth(3);
      e.SetColor({0.3f, 1, 0.4f, 1});
      e.BeginPrimitive(3);
      e.Vertex3(-1.7f, -1.2f, 0), e.Vertex3(-1.2f, -0.1f, 0), e.Vertex3(-0.5f, -1.2f, 0);
      e.EndPrimitive();
      e.SetPolygonMode(0);
      e.SetLineWidth(1);
      e.SetColor({1, 1, 0.3f, 1});
      e.BeginPrimitive(6);
      e.Vertex3(-0.3f, -1.2f, 0), e.Vertex3(0.1f, -0.3f, 0), e.Vertex3(0.5f, -1.1f, 0);
      e.EndPrimitive();
      // Points of size 1 and 5.
      for (int size : {1, 5}) {
        e.SetPointSize(float(size));
        e.SetColor({size == 1 ? 1.0f : 0.4f, 0.6f, 1, 1});
        e.BeginPrimitive(1);
        // A step of 0.25 is 10 pixels when 160 pixels span the 4 units, so even the points of size
        // 5 stay apart.
        for (int i = 0; i < 4; ++i) e.Vertex3(0.9f + 0.25f * float(i), size == 1 ? -0.4f : -0.9f, 0);
        e.EndPrimitive();
      }
      e.SetPointSize(1);
      e.EndScene();
      break;
    }
    case TestScene::kImagesAndFog: {
      e.SetCamera(Camera(true));
      e.SetShadingMode(0);
      auto background = Pattern(160, 120, 1);
      auto overlay = Pattern(60, 30, 2);
      auto small = Pattern(4, 4, 0);
      TriD_ImageRecord b;
      b.SetFromImage(0, background.get());
      e.SetBackgroundImage(b);
      e.SetBackgroundImageEnabled(true);
      TriD_ImageRecord f;
      f.SetFromImage(2, overlay.get());
      // Exactly the overlay's own 60 x 30, so it is placed without scaling; the 4 x 4 image
      // further down is treated alike.
      f.destination = FWRect(90, 80, 150, 110);
      e.SetForegroundImage(f);
      e.SetForegroundImageEnabled(true);
      TriD_FogRecord fog;
      fog.mode = 1, fog.firstNear = 5, fog.firstFar = 9, fog.secondNear = 0, fog.secondFar = 1;
      fog.colour = {0.7f, 0.7f, 0.75f, 1};
      e.SetFog(fog);
      e.SetFogEnabled(true);
      e.BeginSceneClear();
      for (int i = 0; i < 3; ++i) {
        // The quads stand 6, 7.5 and 9 from the eye, spread over the fog's 5 to 9 with the last at
        // its far end.
        const float z = -float(i) * 1.5f, x = -0.9f + 0.9f * float(i);
        e.SetColor({0.9f, 0.3f + 0.2f * float(i), 0.2f, 1});
        e.BeginPrimitive(4);
        e.Vertex3(x - 0.5f, -0.5f, z), e.Vertex3(x - 0.5f, 0.5f, z), e.Vertex3(x + 0.5f, 0.5f, z),
            e.Vertex3(x + 0.5f, -0.5f, z);
        e.EndPrimitive();
      }
      TriD_ImageRecord added;
      added.SetFromImage(1, small.get());
      added.destination = FWRect(4, 4, 8, 8);
      e.DrawImageRecord(added);
      e.EndScene();
      e.SetFogEnabled(false);
      e.SetBackgroundImageEnabled(false);
      e.SetForegroundImageEnabled(false);
      r.images.push_back(std::move(background));
      r.images.push_back(std::move(overlay));
      r.images.push_back(std::move(small));
      break;
    }
  }
  SetSceneAmbient({0, 0, 0, 1});
}

}  // namespace trid_test
