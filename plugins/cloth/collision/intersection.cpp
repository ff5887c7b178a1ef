/*
 * Decides whether an edge of one mesh passes through a face of another, or of its own mesh when
 * self tests are on. CheckIntersections walks the mesh tree against itself, MeshMeshIntersect
 * turns a mesh pair into walks of an edge tree against a face tree, and EdgeFaceCollide settles
 * single pairs. They share one found word: once a hit sets it, both callbacks return false before
 * doing more work.
 */
#include "plugins/cloth/collision/collision_callbacks.h"

bool EdgeFaceCollide::Visit(void *pe, void *pf) {
    if (*found) return false;
    auto *e = static_cast<EdgeItem *>(pe);
    auto *f = static_cast<FaceItem *>(pf);
    if (f->flags & CollisionFlags::kDegenerateFace) return true;
    const uint32_t c = e->flags & f->flags;
    const CollisionMeshRecord &rf = *f->header.owner;
    if (e->header.owner == &rf) {
        if (!(c & CollisionFlags::kSelfCollision)) return true;
        // An edge touches the faces around its own vertices without crossing them, so a shared
        // vertex rules the pair out.
        for (int32_t a : {e->vertexA, e->vertexB})
            if (a == f->vertexA || a == f->vertexB || a == f->vertexC) return true;
    }
    if ((c & CollisionFlags::kImmovable) || !(c & CollisionFlags::kIntersectionCheck) ||
        !(c & CollisionFlags::kCollides))
        return true;
    const Vec3 &p0 = rf.positions[f->vertexA];
    const float h0 = (e->origin - p0).Dot(f->normal);
    const float h1 = (e->origin + e->direction - p0).Dot(f->normal);
    // The two ends must lie on opposite sides of the plane, clear of it.
    // Both tests ask for what a crossing needs, so that a coordinate that is
    // no number fails them instead of passing every rejection.
    const bool apart = h1 <= h0 ? h0 - h1 >= 1e-6f && h0 >= 1e-6f && h1 <= -1e-6f
                                : h1 - h0 >= 1e-6f && h1 >= 1e-6f && h0 <= -1e-6f;
    if (!apart) return true;
    // The signs differ here, so the divisor cannot be zero and k lies between 0 and 1: h0 = 3 and
    // h1 = -1 give 0.75.
    const float k = h0 / (h0 - h1);
    const Vec3 x = e->origin + e->direction * k;
    const Vec3 uvw = f->FaceCoordinates(x);
    // The triangle's border counts as inside.
    if (!(uvw.x >= 0.0f && uvw.y >= 0.0f && uvw.x + uvw.y <= 1.0f)) return true;
    *found = 1;
    return false;
}

bool MeshMeshIntersect::Visit(void *pa, void *pb) {
    if (*found) return false;
    CollisionMeshRecord &ra = *static_cast<MeshItem *>(pa)->header.owner;
    CollisionMeshRecord &rb = *static_cast<MeshItem *>(pb)->header.owner;
    if (&ra == &rb) {
        if (!withSelf || !ra.selfCollision) return true;
        CollideNodes(ra.edgeTree.root, ra.faceTree.root, &edgeFace, 0.0f);
    } else {
        if (ra.passive && rb.passive) return true;
        // Edges of ra against faces of rb say nothing about the reverse, hence two walks.
        CollideNodes(ra.edgeTree.root, rb.faceTree.root, &edgeFace, 0.0f);
        CollideNodes(rb.edgeTree.root, ra.faceTree.root, &edgeFace, 0.0f);
    }
    return !*found;
}

int32_t DefaultCollisionDetector::CheckIntersections(int32_t withSelf) {
    int32_t found = 0;
    MeshMeshIntersect meshes(&found, withSelf);
    if (meshTree.root) meshTree.CollideSelf(meshTree.root, &meshes, 0.0f);
    return found;
}
