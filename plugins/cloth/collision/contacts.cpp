/*
 * Turns near pairs of mesh elements into contacts and later pushes their two sides apart.
 * CollectContacts empties the list and walks the mesh tree against itself; MeshMeshCollide walks
 * the element trees of each mesh pair, and the four primitive tests find the closest points,
 * filter them through DistanceTest and hand them to MakeContact. These tests use the geometry
 * Update stored, while Classify and Resolve ask the meshes for positions and velocities directly.
 * ResolveContacts works on the list left by CollectContacts, so the order is update, collect,
 * resolve.
 */
#include <cmath>

#include "plugins/cloth/collision/collision_callbacks.h"

namespace {

float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

// The common flags of two items must allow the test: both collide, not
// both immovable, and within one mesh both take part in self-collision.
bool FlagsAllow(uint32_t common, bool same) {
    // The AND keeps a bit only when both items have it: immovable 0x9 against movable 0x1 gives
    // 0x1 and passes, while 0x9 against 0x9 is refused.
    if (common & CollisionFlags::kImmovable) return false;
    if (!(common & CollisionFlags::kCollides)) return false;
    if (same && !(common & CollisionFlags::kSelfCollision)) return false;
    return true;
}

// Strictly inside (0, 1): the bound above is the float just below 0.999999.
constexpr float kInsideLow = 1e-6f;
constexpr float kInsideHigh = 0.999999f;

Vec3 Blend(const Vec3 &a, const Vec3 &b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

template <typename Rest>
bool PrimitiveCollide::DistanceTest(float d2, bool same, Rest rest, float &target) const {
    if (d2 >= marginSquared) return false;
    target = margin;
    if (!same) return true;
    if (d2 < 1e-5f) return false;
    const float r2 = rest();
    if (r2 <= marginSquared) {
        // Points that lie this close in the rest shape collide only below
        // the smaller distance r * r / m, and keep that one.
        const float reduced = (r2 / marginSquared) * r2;
        // With margin 2 and rest distance 1, reduced is 1 / 4 * 1 = 0.25, so the pair counts only
        // when nearer than 0.5, and 0.5 becomes its target. Without this, close neighbours in the
        // rest shape would push each other away. Points that coincide at rest give 0 and never
        // collide.
        if (reduced <= d2) return false;
        target = Sqrt(reduced);
    }
    return true;
}

void PrimitiveCollide::MakeContact(CollisionContact proto, const Vec3 &d, const CollisionMeshRecord &rA,
                                   const CollisionMeshRecord &rB) {
    CollisionContact *c;
    {
        SequenceLockGuard guard(*contacts);
        c = contacts->NewElement();
    }
    *c = proto;
    c->meshA = rA.mesh;
    c->meshB = rB.mesh;
    c->friction = (rA.friction + rB.friction) * 0.5f;
    c->normal = d;
    c->responseScale = 1.0f;
    // d runs from B's point to A's, so dividing by its length gives the normal. A d shorter than
    // 1e-5 has no dependable direction; such a contact is taken off again, as is one that Classify
    // finds inactive.
    const float len = Sqrt(d.Dot(d));
    if (len >= 1e-5f) {
        c->normal = d / len;
        if (c->Classify()) return;
    }
    SequenceLockGuard guard(*contacts);
    contacts->RemoveLast();
}

bool VertexVertexCollide::Visit(void *pa, void *pb) {
    auto *a = static_cast<VertexItem *>(pa);
    auto *b = static_cast<VertexItem *>(pb);
    const CollisionMeshRecord &rA = *a->header.owner, &rB = *b->header.owner;
    const bool same = &rA == &rB;
    if (!FlagsAllow(a->flags & b->flags, same)) return true;
    if (same && a->index == b->index) return true;
    const Vec3 d = a->position - b->position;
    float target;
    auto rest = [&] { return (rA.restPositions[a->index] - rA.restPositions[b->index]).LengthSquared(); };
    if (!DistanceTest(d.Dot(d), same, rest, target)) return true;
    CollisionContact proto{};
    proto.kind = kContactVertexVertex;
    proto.elementA = a->index;
    proto.elementB = b->index;
    proto.targetDistance = target;
    MakeContact(proto, d, rA, rB);
    return true;
}

bool VertexEdgeCollide::Visit(void *pa, void *pb) {
    auto *a = static_cast<VertexItem *>(pa);
    auto *b = static_cast<EdgeItem *>(pb);
    const CollisionMeshRecord &rA = *a->header.owner, &rB = *b->header.owner;
    const bool same = &rA == &rB;
    if (!FlagsAllow(a->flags & b->flags, same)) return true;
    if (same && (a->index == b->vertexA || a->index == b->vertexB)) return true;
    const Vec3 &e = b->direction;
    const float ee = e.Dot(e);
    // An edge whose ends coincide has no closest point to offer.
    if (ee < 1e-12f) return true;
    // Projects the vertex onto the edge's line: origin (0,0,0), direction (4,0,0) and vertex
    // (1,0.5,0) give t = 4 / 16 = 0.25 and d = (0,0.5,0). t is not clamped; a vertex beyond either
    // end makes no vertex-edge contact.
    const float t = (a->position - b->origin).Dot(e) / ee;
    if (t < 0.0f || t > 1.0f) return true;
    const Vec3 d = a->position - (b->origin + e * t);
    float target;
    auto rest = [&] {
        const Vec3 q = Blend(rB.restPositions[b->vertexA], rB.restPositions[b->vertexB], t);
        return (rA.restPositions[a->index] - q).LengthSquared();
    };
    if (!DistanceTest(d.Dot(d), same, rest, target)) return true;
    CollisionContact proto{};
    proto.kind = kContactVertexEdge;
    proto.elementA = a->index;
    proto.elementB = b->index;
    proto.s = t;
    proto.targetDistance = target;
    MakeContact(proto, d, rA, rB);
    return true;
}

bool VertexFaceCollide::Visit(void *pa, void *pb) {
    auto *a = static_cast<VertexItem *>(pa);
    auto *b = static_cast<FaceItem *>(pb);
    if (b->flags & CollisionFlags::kDegenerateFace) return true;
    const CollisionMeshRecord &rA = *a->header.owner, &rB = *b->header.owner;
    const bool same = &rA == &rB;
    if (!FlagsAllow(a->flags & b->flags, same)) return true;
    if (same && (a->index == b->vertexA || a->index == b->vertexB || a->index == b->vertexC)) return true;
    // h is signed, so d points from the face to the side the vertex is on now: h = -0.02 yields a
    // contact normal opposite to the face normal.
    const float h = (a->position - rB.positions[b->vertexA]).Dot(b->normal);
    const Vec3 uvw = b->FaceCoordinates(a->position);
    const float u = uvw.x, v = uvw.y;
    // 1 - u - v is the weight of vertexA, so the three tests together keep the foot of the
    // perpendicular inside all three sides.
    if (u < kInsideLow || v < kInsideLow || u + v > kInsideHigh) return true;
    const Vec3 d = b->normal * h;
    float target;
    auto rest = [&] {
        const Vec3 q = rB.restPositions[b->vertexA] * (1.0f - u - v) + rB.restPositions[b->vertexB] * u +
                       rB.restPositions[b->vertexC] * v;
        return (rA.restPositions[a->index] - q).LengthSquared();
    };
    if (!DistanceTest(h * h, same, rest, target)) return true;
    CollisionContact proto{};
    proto.kind = kContactVertexFace;
    proto.elementA = a->index;
    proto.elementB = b->index;
    proto.s = u;
    proto.t = v;
    proto.targetDistance = target;
    MakeContact(proto, d, rA, rB);
    return true;
}

bool EdgeEdgeCollide::Visit(void *pa, void *pb) {
    auto *a = static_cast<EdgeItem *>(pa);
    auto *b = static_cast<EdgeItem *>(pb);
    const CollisionMeshRecord &rA = *a->header.owner, &rB = *b->header.owner;
    const bool same = &rA == &rB;
    if (!FlagsAllow(a->flags & b->flags, same)) return true;
    if (same && (a->vertexA == b->vertexA || a->vertexA == b->vertexB || a->vertexB == b->vertexA ||
                 a->vertexB == b->vertexB))
        return true;
    const Vec3 &ea = a->direction, &eb = b->direction;
    // Rejections in any order give the same pairs; the cheap one first.
    const float A = ea.Dot(ea), B = eb.Dot(eb);
    if (A < marginSquared || B < marginSquared) return true;
    if (ea.Cross(eb).Length() < 0.001f) return true;
    const Vec3 w = a->origin - b->origin;
    const float E = ea.Dot(eb);
    // By Lagrange's identity den is the squared length of the cross product of the directions. It
    // nears zero for parallel edges, which have no single closest pair, and the quotients below
    // would blow up.
    const float den = A * B - E * E;
    if (FloatAbs(den) < 0.001f) return true;
    const float web = w.Dot(eb), wea = w.Dot(ea);
    // Setting both derivatives of the squared length of w + ea * s - eb * t to zero gives these
    // two. Origins (0,0,1) and (1,-1,0) with directions (2,0,0) and (0,2,0) make w = (-1,1,1), den
    // = 16, web = 2 and wea = -2, so s and t are both 8 / 16 = 0.5 and d = (0,0,1).
    const float s = (E * web - B * wea) / den;
    const float t = (A * web - E * wea) / den;
    if (s < kInsideLow || s > kInsideHigh || t < kInsideLow || t > kInsideHigh) return true;
    const Vec3 d = (a->origin + ea * s) - (b->origin + eb * t);
    float target;
    auto rest = [&] {
        const Vec3 qa = Blend(rA.restPositions[a->vertexA], rA.restPositions[a->vertexB], s);
        const Vec3 qb = Blend(rB.restPositions[b->vertexA], rB.restPositions[b->vertexB], t);
        return (qa - qb).LengthSquared();
    };
    if (!DistanceTest(d.Dot(d), same, rest, target)) return true;
    CollisionContact proto{};
    proto.kind = kContactEdgeEdge;
    proto.elementA = a->index;
    proto.elementB = b->index;
    proto.s = s;
    proto.t = t;
    proto.targetDistance = target;
    MakeContact(proto, d, rA, rB);
    return true;
}

bool MeshMeshCollide::Visit(void *pa, void *pb) {
    CollisionMeshRecord &ra = *static_cast<MeshItem *>(pa)->header.owner;
    CollisionMeshRecord &rb = *static_cast<MeshItem *>(pb)->header.owner;
    // With no movable vertex on either side, FlagsAllow would refuse every pair; this saves the
    // walks.
    if (ra.passive && rb.passive) return true;
    if (&ra != &rb) {
        if (pairTests & kTestVertexFace) {
            // The callback casts its first item to a vertex and its second to a face, so the
            // vertex tree has to be the first argument. The test is one-sided and runs again with
            // the meshes exchanged; edge-edge treats both sides alike and needs one walk.
            CollideNodes(ra.vertexTree.root, rb.faceTree.root, &vertexFace, margin);
            CollideNodes(rb.vertexTree.root, ra.faceTree.root, &vertexFace, margin);
        }
        if (pairTests & kTestEdgeEdge) CollideNodes(ra.edgeTree.root, rb.edgeTree.root, &edgeEdge, margin);
        if (pairTests & kTestVertexVertex)
            CollideNodes(ra.vertexTree.root, rb.vertexTree.root, &vertexVertex, margin);
        if (pairTests & kTestVertexEdge) {
            CollideNodes(ra.vertexTree.root, rb.edgeTree.root, &vertexEdge, margin);
            CollideNodes(rb.vertexTree.root, ra.edgeTree.root, &vertexEdge, margin);
        }
        return true;
    }
    // The same record on both sides is a mesh meeting itself. One flagged vertex is enough to get
    // past here; FlagsAllow still checks each pair.
    if (!ra.selfCollision) return true;
    if (selfTests & kTestVertexFace) CollideNodes(ra.vertexTree.root, ra.faceTree.root, &vertexFace, margin);
    if (selfTests & kTestEdgeEdge) ra.edgeTree.CollideSelf(ra.edgeTree.root, &edgeEdge, margin);
    if (selfTests & kTestVertexVertex) ra.vertexTree.CollideSelf(ra.vertexTree.root, &vertexVertex, margin);
    if (selfTests & kTestVertexEdge) CollideNodes(ra.vertexTree.root, ra.edgeTree.root, &vertexEdge, margin);
    return true;
}

namespace {

// Side A's value minus side B's, positions or velocities, each asked from
// that side's mesh.
Vec3 SideDifference(const CollisionContact &c, bool velocity) {
    using Mesh = VUtils::CollisionMesh;
    auto vertex = velocity ? &Mesh::VertexVelocity : &Mesh::VertexPosition2;
    auto edge = velocity ? &Mesh::EdgeVelocity : &Mesh::EdgePoint;
    auto face = velocity ? &Mesh::FaceVelocity : &Mesh::FacePoint;
    Vec3 a{0, 0, 0}, b{0, 0, 0};
    // For vertex-edge, s lies on B's edge; for edge-edge, s lies on A's and t on B's. Resolve has
    // to pair them the same way. An unknown kind leaves a zero difference, which Classify turns
    // into an inactive contact.
    switch (c.kind) {
    case kContactVertexVertex:
        (c.meshA->*vertex)(&a, c.elementA);
        (c.meshB->*vertex)(&b, c.elementB);
        break;
    case kContactVertexEdge:
        (c.meshA->*vertex)(&a, c.elementA);
        (c.meshB->*edge)(&b, c.elementB, c.s);
        break;
    case kContactVertexFace:
        (c.meshA->*vertex)(&a, c.elementA);
        (c.meshB->*face)(&b, c.elementB, c.s, c.t);
        break;
    case kContactEdgeEdge:
        (c.meshA->*edge)(&a, c.elementA, c.s);
        (c.meshB->*edge)(&b, c.elementB, c.t);
        break;
    default:
        break;
    }
    return a - b;
}

}  // namespace

Vec3 CollisionContact::Separation() const { return SideDifference(*this, false); }

Vec3 CollisionContact::RelativeVelocity() const { return SideDifference(*this, true); }

// Needs the meshes, elements, friction and normal filled in first. It scales friction in place, so
// a second call on the same contact would scale it twice.
int CollisionContact::Classify() {
    const Vec3 V = RelativeVelocity();
    const float vn = V.Dot(normal);
    // vn is positive when the sides move apart; a contact separating faster than 1e-4 needs no
    // response.
    active = vn <= 1e-4f ? 1 : 0;
    const float speed = Sqrt(V.Dot(V));
    const float cosine = speed <= 1e-12f ? 0.0f : vn / speed;
    // Head-on motion keeps the full friction and pure sliding keeps none: V = (3,0,-4) against
    // normal (0,0,1) has cosine -0.8, which turns 0.5 into 0.4.
    friction = friction * FloatAbs(cosine);
    // A friction setting that is no number or infinite would make every
    // force of the contact a NaN: it counts as none, as a negative one does.
    if (!(friction >= 0.0f) || !std::isfinite(friction)) friction = 0.0f;
    const Vec3 D = Separation();
    if (FloatAbs(D.Dot(normal)) < 1e-4f) active = 0;
    responseScale = 1.0f;
    return active;
}

void CollisionContact::Resolve() const {
    if (!active) return;
    const Vec3 D = Separation();
    const Vec3 V = RelativeVelocity();
    const Vec3 &n = normal;
    const float vn = V.Dot(n);
    // Only the sliding part of V is opposed: V = (3,0,-4) with normal (0,0,1) and friction 0.4
    // gives ff = (-1.2,0,0). dv is then (0,0,4), which cancels vn = -4.
    const Vec3 ff = (V - n * vn) * -friction;
    const Vec3 dv = n * -vn * responseScale;
    // A target of 0.1 and a separation of 0.04 along n give a shift of 0.06. If the sides have
    // crossed, say to -0.02, it grows to 0.12 and brings A back to its own side. Both sides
    // receive the whole correction with opposite signs; nothing is split between them here.
    const Vec3 dx = n * (targetDistance - D.Dot(n)) * responseScale;
    const Vec3 mff = -ff, mdv = -dv, mdx = -dx;
    switch (kind) {
    case kContactVertexVertex:
        meshA->ApplyAtVertex(elementA, &dx, &dv, &ff, &n);
        meshB->ApplyAtVertex(elementB, &mdx, &mdv, &mff, &n);
        break;
    case kContactVertexEdge:
        meshA->ApplyAtVertex(elementA, &dx, &dv, &ff, &n);
        meshB->ApplyAtEdge(elementB, s, &mdx, &mdv, &mff, &n);
        break;
    case kContactVertexFace:
        meshA->ApplyAtVertex(elementA, &dx, &dv, &ff, &n);
        meshB->ApplyAtFace(elementB, s, t, &mdx, &mdv, &mff, &n);
        break;
    case kContactEdgeEdge:
        meshA->ApplyAtEdge(elementA, s, &dx, &dv, &ff, &n);
        meshB->ApplyAtEdge(elementB, t, &mdx, &mdv, &mff, &n);
        break;
    default:
        break;
    }
}

void DefaultCollisionDetector::CollectContacts(float margin, int32_t pairTests, int32_t selfTests) {
    // Emptied before the margin is checked, so an unusable margin leaves no contacts of an earlier
    // call to be resolved.
    contacts.Reset();
    // A distance that is no number, not positive or whose square overflows
    // keeps nothing apart: a negative one would draw contacts through each
    // other, an infinite one pair every element with every other.
    if (!(margin > 0.0f) || !std::isfinite(margin * margin)) return;
    MeshMeshCollide meshes(margin, &contacts, pairTests, selfTests);
    if (meshTree.root) meshTree.CollideSelf(meshTree.root, &meshes, margin);
}

void DefaultCollisionDetector::ResolveContacts() {
    // Resolving neither removes nor reclassifies a contact; the list stays until the next
    // CollectContacts or Clear.
    contacts.StartIteration();
    while (CollisionContact *c = contacts.Next()) c->Resolve();
}
