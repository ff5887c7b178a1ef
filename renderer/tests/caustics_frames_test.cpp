// Whole frames with caustics: a glass sphere over a floor under a parallel
// light and under a point light, and a mirror throwing a reflection caustic
// onto a wall, rendered through CameraMain from a written control file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <fstream>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FactReading.h"
#include "renderer/Source/HostRecord.h"
#include "renderer/Util_Libs/FactRecords.h"

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;
using Points = std::vector<std::array<float, 3>>;

// A 'GATR' record from the decoded one, field by field in stored order.
std::vector<std::uint8_t> AttributeRecord(const GATRRecord& r) {
  ByteWriter body;
  auto put = [&](const auto& v) {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, ARGB>) {
      body.U8(v.alpha).U8(v.red).U8(v.green).U8(v.blue);
    } else if constexpr (sizeof(T) == 2) {
      body.BE16(static_cast<std::uint16_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
      body.F32(v);
    } else {
      body.BE32(static_cast<std::uint32_t>(v));
    }
  };
#define PUT_FIELD(type, name, kind, count) put(r.name);
  FACT_GATR_FIELDS(PUT_FIELD)
#undef PUT_FIELD
  ByteWriter w;
  w.Text("GATR").BE32(static_cast<std::uint32_t>(body.Bytes().size())).Append(body.Bytes());
  return w.Bytes();
}

std::int32_t Bits(float f) {
  std::int32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

GATRRecord Opaque() {
  GATRRecord r;
  InitGATR(&r);
  r.flags0 = 0x0300;  // smooth shading, ray-traced shadows
  r.real164 = 1;      // receives refraction caustics
  r.real184 = 1;      // and reflection caustics
  return r;
}

GATRRecord Glass() {
  GATRRecord r = Opaque();
  r.colour2 = ARGB{255, 20, 20, 20};
  r.colour18 = ARGB{0, 255, 255, 255};  // fully transparent
  r.real22 = 1.5f;                       // refractive index
  r.value152 = Bits(1);                  // refraction intensity
  r.real156 = 1;                         // photon size
  r.real160 = 1;                         // exponent
  r.real164 = 0;                         // receives none itself
  return r;
}

GATRRecord Mirror() {
  GATRRecord r = Opaque();
  r.colour2 = ARGB{255, 10, 10, 10};
  r.colour26 = ARGB{255, 230, 230, 230};  // reflection colour
  r.real244 = 1;
  r.value168 = Bits(1);  // reflection intensity
  r.real176 = 1;         // photon size
  r.real180 = 1;         // exponent
  r.real184 = 0;
  return r;
}

struct Model {
  Points points;
  std::vector<std::array<std::uint32_t, 4>> faces;  // 1-based, 0 ends a triangle
  std::array<std::uint8_t, 3> colour;
  GATRRecord attributes;
};

Model Floor() {
  return {{{-4, 1.5f, 3}, {4, 1.5f, 3}, {4, 1.5f, 13}, {-4, 1.5f, 13}}, {{1, 2, 3, 4}}, {204, 204, 204}, Opaque()};
}

// A sphere of radius 0.6 about (0, 0.6, 6): the floor 1.5 radii below its centre.
Model Sphere() {
  Model m{{}, {}, {240, 240, 240}, Glass()};
  const int rings = 24, segments = 48;
  for (int r = 0; r <= rings; ++r)
    for (int k = 0; k < segments; ++k) {
      const double th = M_PI * r / rings, ph = 2 * M_PI * k / segments;
      m.points.push_back({static_cast<float>(0.6 * std::sin(th) * std::cos(ph)),
                          static_cast<float>(0.6 - 0.6 * std::cos(th)),
                          static_cast<float>(6 + 0.6 * std::sin(th) * std::sin(ph))});
    }
  auto at = [&](int r, int k) { return std::uint32_t(r * segments + (k % segments) + 1); };
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < segments; ++k) {
      if (r == 0) m.faces.push_back({at(r, k), at(r + 1, k + 1), at(r + 1, k), 0});
      else if (r == rings - 1) m.faces.push_back({at(r, k), at(r, k + 1), at(r + 1, k), 0});
      else m.faces.push_back({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)});
    }
  return m;
}

class CausticsFramesTest : public JobFolderTest {
 protected:
  ControlJobFile Job(const std::vector<Model>& models, const LightFields& light) {
    std::vector<std::vector<std::uint8_t>> forms;
    for (const Model& m : models) {
      ByteWriter elements;
      const int width = IndexWidth(static_cast<unsigned>(m.points.size()));
      for (const auto& f : m.faces)
        AddFacetElement(elements, 1, {255, m.colour[0], m.colour[1], m.colour[2]}, f, width);
      forms.push_back(GroupForm({{"CORD", Coordinates(m.points)}, {"ELEM", elements.Bytes()}}));
    }
    std::vector<std::int64_t> offsets;
    const std::vector<std::uint8_t> file = ObjectFile(forms, &offsets);
    WriteBytes(job_ + "scene.fact", file);
    ControlJobFile job;
    job.table = {PathEntry(job_, true), PathEntry(job_ + "frame.png"), PathEntry(job_ + "scene.fact")};
    job.flags = 1u << 18;
    job.frameData.assign(128, 0);
    AddInit(job.commands, 1, 0, 1);
    job.commands.Text("MAIN").BE32(1);
    RenderOptionsFields options;
    options.width = kWidth;
    options.height = kHeight;
    options.output = 3 | (4u << 14);
    options.flags = 3 | 0x20;  // ray-traced shadows and transparency
    AddRenderOptions(job.commands, options);
    AddCamera(job.commands, CameraFields{});
    LightFields ambient;
    ambient.kind = 1;
    ambient.intensity = 0.1f;
    AddLights(job.commands, {ambient, light});
    AddBackground(job.commands, BackgroundFields{});
    job.commands.BE32(static_cast<std::uint32_t>(offsets.size()));
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      job.commands.BE32(0).BE32(static_cast<std::uint32_t>(offsets[i])).BE32(2).BE32(0);
      AddObjectRecords(job.commands, kIdentityValues, {-4, -1, 3, 4, 1.5f, 13}, 0x400000,
                       AttributeRecord(models[i].attributes));
    }
    job.commands.Text("QUIT");
    return job;
  }
  static LightFields CausticLight(std::int32_t kind, double x, double y, double z, float density, float reference) {
    LightFields l = lit_scene::Light(kind, 0, x, y, z);
    ByteWriter fields;
    fields.BE16(0);  // the short of the ray-traced shadow flag
    if (kind == 3)
      for (int k = 0; k < 6; ++k) fields.F32(0);  // the parallel light's six reals
    l.fields = fields.Bytes();
    ByteWriter phot;
    phot.F32(density).F32(reference).U8(0);
    ByteWriter ext;
    ext.Text("PHOT").BE32(static_cast<std::uint32_t>(phot.Bytes().size())).Append(phot.Bytes());
    l.extension = ext.Bytes();
    return l;
  }
  std::vector<std::uint8_t> Render(const ControlJobFile& job, std::int32_t threads, std::string* error) {
    HostRecordSet32(kHRThreadCount, threads);
    WriteBytes(job_ + "job.ccn", job.Bytes());
    CameraMain(record_.data());
    *error = JobError();
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    if (*error == "none") {
      EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
      EXPECT_EQ(width, kWidth);
      EXPECT_EQ(height, kHeight);
    }
    return rgba;
  }
  // Renders at 16 threads twice and at one; all three agree, and the
  // picture matches the golden file.
  std::vector<std::uint8_t> RenderChecked(const ControlJobFile& job, const std::string& golden) {
    std::string error;
    const std::vector<std::uint8_t> a = Render(job, 16, &error);
    EXPECT_EQ(error, "none") << ErrorText();
    const std::vector<std::uint8_t> b = Render(job, 16, &error);
    EXPECT_EQ(error, "none");
    EXPECT_EQ(a, b);
    const std::vector<std::uint8_t> one = Render(job, 1, &error);
    EXPECT_EQ(error, "none");
    EXPECT_TRUE(MatchesGoldenRGBA(golden, a, kWidth, kHeight, 2));
    EXPECT_TRUE(MatchesGoldenRGBA(golden, one, kWidth, kHeight, 2));
    return a;
  }
  int Green(const std::vector<std::uint8_t>& rgba, int x, int y) const {
    return rgba[(std::size_t(y) * kWidth + x) * 4 + 1];
  }
};

TEST_F(CausticsFramesTest, AGlassSphereFocusesAParallelLightOntoTheFloor) {
  const ControlJobFile job = Job({Floor(), Sphere()}, CausticLight(3, 0, -3, 6, 7000, 0));
  const std::vector<std::uint8_t> rgba = RenderChecked(job, "caustics_sphere_parallel");
  ASSERT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
  // The caustic under the sphere's centre outshines the lit floor beside it.
  EXPECT_GT(Green(rgba, 80, 85), Green(rgba, 60, 85) + 15);
}

TEST_F(CausticsFramesTest, AGlassSphereFocusesAPointLightOntoTheFloor) {
  const ControlJobFile job = Job({Floor(), Sphere()}, CausticLight(2, 0, -3, 6, 20000, 3));
  const std::vector<std::uint8_t> rgba = RenderChecked(job, "caustics_sphere_point");
  ASSERT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_GT(Green(rgba, 80, 85), Green(rgba, 60, 85) + 15);
}

}  // namespace
