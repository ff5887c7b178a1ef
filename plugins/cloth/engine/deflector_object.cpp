// The deflector: host positions per frame, straight lines inside it.
#include "plugins/cloth/engine/deflector_object.h"

#include "plugins/cloth/collision/collision_mesh.h"
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/veltrix_tag.h"

// The answer does not depend on the vertex. kImmovable is the one bit here that
// RigidObject::VertexFlags leaves out.
std::int32_t DeflectorObject::VertexFlags(std::int32_t) {
  return std::int32_t(CollisionFlags::kCollides | CollisionFlags::kIntersectionCheck | CollisionFlags::kImmovable);
}

// All four position fields start at the same point and the velocities at zero, so the first
// ReadFrame has a valid next to shift into previous.
void DeflectorObject::LoadGeometry(CMeshTW* entry, const Matrix34* m) {
  const TVector<MeshVertex>& host = entry->mesh.vertices;
  vertices_.assign(std::size_t(host.Count()), Vertex{});
  for (std::int32_t i = 0; i < host.Count(); ++i) {
    Vertex& v = vertices_[std::size_t(i)];
    v.position = v.previous = v.next = v.latest = m->Apply(HostPosition(host.At(i)));
  }
}

void DeflectorObject::ReadFrame(CMeshTW* entry, const Matrix34*) {
  // Without an owner the rate is 0, so the frame's velocities come out zero while positions still
  // advance.
  const float fps = Owner() ? TruncatedFrameRate(Owner()->timeInfo.framesPerSecond) : 0.0f;
  const TVector<MeshVertex>& host = entry->mesh.vertices;
  // The smaller count bounds the loop: a host mesh that grew or shrank since LoadGeometry is never
  // read or written out of range.
  const std::int32_t n = host.Count() < std::int32_t(vertices_.size()) ? host.Count() : std::int32_t(vertices_.size());
  for (std::int32_t i = 0; i < n; ++i) {
    Vertex& v = vertices_[std::size_t(i)];
    v.latest = HostPosition(host.At(i));
    // The old next must move to previous before it is overwritten; the same holds for the
    // velocities below.
    v.previous = v.next;
    v.next = v.latest;
    v.previousVelocity = v.nextVelocity;
    // Distance per frame times frames per second: a move of 2 units at a rate of 29.97, truncated
    // to 29, gives 58 units per second.
    v.nextVelocity = (v.next - v.previous) * fps;
  }
}

// Here t is the fraction of the frame, 0 at previous and 1 at next. The queries and WriteGeometry
// see a new frame only after this has run.
void DeflectorObject::SetTime(float t) {
  for (Vertex& v : vertices_) {
    v.position = v.previous + (v.next - v.previous) * t;
    v.velocity = v.previousVelocity + (v.nextVelocity - v.previousVelocity) * t;
  }
}

void DeflectorObject::WriteGeometry(CMeshTW* entry, const Matrix34* m) {
  WriteHostPositions(entry, m, std::int32_t(vertices_.size()),
                     [&](std::int32_t i) { return vertices_[std::size_t(i)].position; });
}

// The member pointer picks the field, so positions and velocities share one blend; t = 0 gives
// vertex a.
Vec3 DeflectorObject::Blend(Vec3 Vertex::*field, std::int32_t a, std::int32_t b, float t) const {
  return vertices_[std::size_t(a)].*field * (1 - t) + vertices_[std::size_t(b)].*field * t;
}

// Corner 0 takes what u and v leave: u = 0.25 and v = 0.25 weigh the corners 0.5, 0.25 and 0.25.
Vec3 DeflectorObject::Blend(Vec3 Vertex::*field, const std::int32_t c[3], float u, float v) const {
  return vertices_[std::size_t(c[0])].*field * (1 - u - v) + vertices_[std::size_t(c[1])].*field * u +
         vertices_[std::size_t(c[2])].*field * v;
}

Vec3* DeflectorObject::EdgePoint(Vec3* out, std::int32_t e, float t) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  return &(*out = Blend(&Vertex::position, ends[0], ends[1], t));
}

Vec3* DeflectorObject::EdgeVelocity(Vec3* out, std::int32_t e, float t) {
  std::int32_t ends[2];
  GetEdge(e, ends);
  return &(*out = Blend(&Vertex::velocity, ends[0], ends[1], t));
}

Vec3* DeflectorObject::FacePoint(Vec3* out, std::int32_t f, float u, float v) {
  std::int32_t c[3];
  GetFace(f, c);
  return &(*out = Blend(&Vertex::position, c, u, v));
}

Vec3* DeflectorObject::FaceVelocity(Vec3* out, std::int32_t f, float u, float v) {
  std::int32_t c[3];
  GetFace(f, c);
  return &(*out = Blend(&Vertex::velocity, c, u, v));
}
