/*
 * Builds a complete one-frame render job out of small hand-made models. Job turns each model's
 * points and faces into a FACT form and passes the forms to StartJob, which writes the object file
 * and begins the control file; Job then appends options, camera, lights and the records of each
 * object. The byte offsets from StartJob tie those records to the forms, so models, forms and
 * offsets must keep one order. Attributes go into the control file through AttributeRecord, not
 * into the object file.
 */
#include "caustics_scene.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <type_traits>

#include "lit_scene.h"
#include "renderer/Source/FactReading.h"

namespace caustics_scene {

// A 'GATR' record from the decoded one, field by field in stored order.
std::vector<std::uint8_t> AttributeRecord(const GATRRecord& r) {
  ByteWriter body;
  // Picks the encoding from the field's C++ type, so a type changed in GATRRecord changes the
  // bytes written. Whatever is not a colour, two bytes wide or a float goes out as a 32-bit
  // integer.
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
// Only the name is used; the order of FACT_GATR_FIELDS alone decides the order of the stored
// bytes.
#define PUT_FIELD(type, name, kind, count) put(r.name);
  FACT_GATR_FIELDS(PUT_FIELD)
#undef PUT_FIELD
  ByteWriter w;
  w.Text("GATR").BE32(static_cast<std::uint32_t>(body.Bytes().size())).Append(body.Bytes());
  return w.Bytes();
}

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;

// Some integer fields hold the bit pattern of a float. Bits(1) is 0x3F800000, which put writes as
// the same four bytes as F32(1); assigning a plain 1 would store a tiny denormal instead.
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
  // Starting from Opaque keeps the shading flags and leaves the sphere receiving reflection
  // caustics; only its refraction factor is cleared below.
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

}  // namespace

Model Floor() {
  return {{{-4, 1.5f, 3}, {4, 1.5f, 3}, {4, 1.5f, 13}, {-4, 1.5f, 13}}, {{1, 2, 3, 4}}, {204, 204, 204}, Opaque()};
}

// A sphere of radius 0.6 about (0, 0.6, 6): the floor 1.5 radii below its centre.
Model Sphere() {
  Model m{{}, {}, {240, 240, 240}, Glass()};
  const int rings = 24, segments = 48;
  // Both poles are full rings of 48 coincident points, which keeps the index formula uniform: 25 x
  // 48 = 1200 points. Since y grows downwards, ring 0 is the top at y = 0 and ring 24 the bottom
  // at y = 1.2.
  for (int r = 0; r <= rings; ++r)
    for (int k = 0; k < segments; ++k) {
      const double th = M_PI * r / rings, ph = 2 * M_PI * k / segments;
      m.points.push_back({static_cast<float>(0.6 * std::sin(th) * std::cos(ph)),
                          static_cast<float>(0.6 - 0.6 * std::cos(th)),
                          static_cast<float>(6 + 0.6 * std::sin(th) * std::sin(ph))});
    }
  // Indices are 1-based and k wraps round, so at(0, 48) is 1, the same as at(0, 0), and the last
  // segment closes on the first.
  auto at = [&](int r, int k) { return std::uint32_t(r * segments + (k % segments) + 1); };
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < segments; ++k) {
      // At a pole two corners of the quad coincide, so one is dropped and a triangle ended by 0 is
      // stored. The remaining corners keep the quad's order, so the facets all wind the same way.
      if (r == 0) m.faces.push_back({at(r, k), at(r + 1, k + 1), at(r + 1, k), 0});
      else if (r == rings - 1) m.faces.push_back({at(r, k), at(r, k + 1), at(r + 1, k), 0});
      else m.faces.push_back({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)});
    }
  return m;
}


Model MirrorQuad() {
  // With the normal (1, -1) / sqrt 2, light going (0, 1) in x and y leaves as (0, 1) + (1, -1) =
  // (1, 0). It keeps its height and depth, so it lands on the wall at y 0 to 1 and z 5.5 to 6.5.
  return {{{-0.5f, 0, 5.5f}, {0.5f, 1, 5.5f}, {0.5f, 1, 6.5f}, {-0.5f, 0, 6.5f}}, {{1, 2, 3, 4}}, {30, 30, 30}, Mirror()};
}

Model Wall() {
  return {{{2, -1, 3}, {2, 1.5f, 3}, {2, 1.5f, 9}, {2, -1, 9}}, {{1, 2, 3, 4}}, {204, 204, 204}, Opaque()};
}

ControlJobFile StartJob(const std::string& folder, const std::vector<std::vector<std::uint8_t>>& forms,
                        std::vector<std::int64_t>* offsets) {
  const std::vector<std::uint8_t> file = ObjectFile(forms, offsets);
  // Names are joined without a separator, so the folder must end in one. The stream is flushed and
  // closed when the function returns, before the caller can start the render.
  std::ofstream out(folder + "scene.fact", std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  ControlJobFile job;
  job.table = {PathEntry(folder, true), PathEntry(folder + "frame.png"), PathEntry(folder + "scene.fact")};
  job.flags = 1u << 18;
  job.frameData.assign(128, 0);
  AddInit(job.commands, 1, 0, 1);
  job.commands.Text("MAIN").BE32(1);
  return job;
}

ControlJobFile Job(const std::string& folder, const std::vector<Model>& models, const LightFields& light) {
  std::vector<std::vector<std::uint8_t>> forms;
  for (const Model& m : models) {
    ByteWriter elements;
    // Taken from the model's own point count, since the sphere has 1200 points to index and a quad
    // only 4.
    const int width = IndexWidth(static_cast<unsigned>(m.points.size()));
    for (const auto& f : m.faces)
      AddFacetElement(elements, 1, {255, m.colour[0], m.colour[1], m.colour[2]}, f, width);
    forms.push_back(GroupForm({{"CORD", Coordinates(m.points)}, {"ELEM", elements.Bytes()}}));
  }
  std::vector<std::int64_t> offsets;
  // The offsets are known only once all the forms are laid out, so the object records have to come
  // after this call.
  ControlJobFile job = StartJob(folder, forms, &offsets);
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
    // These fixed extents span the floor, sphere, mirror and wall together, and are the same for
    // every object; they are not worked out from the model's points.
    AddObjectRecords(job.commands, kIdentityValues, {-4, -1, 3, 4, 1.5f, 13}, 0x400000,
                     AttributeRecord(models[i].attributes));
  }
  job.commands.Text("QUIT");
  return job;
}
LightFields CausticLight(std::int32_t kind, double x, double y, double z, float density, float reference) {
  LightFields l = lit_scene::Light(kind, 0, x, y, z);
  ByteWriter fields;
  fields.BE16(0);  // the short of the ray-traced shadow flag
  // Only a parallel light carries the reals, so its fields take 2 + 6 x 4 = 26 bytes against 2 for
  // a point light.
  if (kind == 3)
    for (int k = 0; k < 6; ++k) fields.F32(0);  // the parallel light's six reals
  l.fields = fields.Bytes();
  ByteWriter phot;
  phot.F32(density).F32(reference).U8(0);
  ByteWriter ext;
  // The length counts the body alone, here 4 + 4 + 1 = 9 bytes, without the tag and the length
  // itself.
  ext.Text("PHOT").BE32(static_cast<std::uint32_t>(phot.Bytes().size())).Append(phot.Bytes());
  l.extension = ext.Bytes();
  return l;
}

}  // namespace caustics_scene
