/*
 * Keeps one record per registered mesh, with vertex, edge and face items that point back to it,
 * and refreshes them for the proximity tests. AddMesh copies the topology and the rest positions
 * once; Update then reads current positions and flags, recomputes item boxes and face frames, and
 * refits or rebuilds the trees. Contact collection works on these copies, so Update has to run
 * after the meshes move and before contacts are collected. The detector owns the records and their
 * arrays, while the mesh objects are only pointed to.
 */
#include "plugins/cloth/collision/collision_detector.h"

#include <cmath>
#include <stdexcept>
#include <string>

DefaultCollisionDetector::DefaultCollisionDetector() : contacts(20000), meshes(100) {}

DefaultCollisionDetector::~DefaultCollisionDetector() { Clear(); }

VUtils::CollisionDetector *CreateCollisionDetector() {
    VUtils::CollisionDetector *detector = new DefaultCollisionDetector;
    detector->Prepare();
    return detector;
}

namespace {

// An element naming a vertex outside the mesh would index past the
// position arrays every substep; such a mesh is refused before any record
// of it is made.
void CheckCorners(const char *kind, int32_t element, const int32_t *corners, int32_t count, int32_t vertices) {
    // With 10 vertices the indices 0 to 9 pass and 10 is refused; a mesh without vertices refuses
    // every index.
    for (int32_t k = 0; k < count; ++k)
        if (corners[k] < 0 || corners[k] >= vertices)
            throw std::invalid_argument("[CollisionDetector] " + std::string(kind) + " " + std::to_string(element) +
                                        " names vertex " + std::to_string(corners[k]) + " of a mesh of " +
                                        std::to_string(vertices));
}

}  // namespace

void DefaultCollisionDetector::AddMesh(VUtils::CollisionMesh *mesh) {
    if (!mesh) return;
    const int32_t vertexCount = mesh->VertexCount();
    // A negative count is treated as zero, since it would make the array allocations below throw.
    const int32_t n = vertexCount > 0 ? vertexCount : 0;
    const int32_t edges = mesh->EdgeCount();
    const int32_t faces = mesh->FaceCount();
    // Checked in a pass of their own: the elements are asked again below
    // rather than held twice.
    for (int32_t i = 0; i < edges; ++i) {
        int32_t ends[2] = {0, 0};
        mesh->GetEdge(i, ends);
        CheckCorners("edge", i, ends, 2, n);
    }
    for (int32_t i = 0; i < faces; ++i) {
        int32_t corners[3] = {0, 0, 0};
        mesh->GetFace(i, corners);
        CheckCorners("face", i, corners, 3, n);
    }
    auto *record = new CollisionMeshRecord;
    // Appended first, so that a failure further down leaves a record that
    // Clear frees like any other.
    try {
        meshes.Resize(meshes.count + 1);
    } catch (...) {
        delete record;
        throw;
    }
    meshes[meshes.count - 1] = record;
    record->mesh = mesh;
    record->vertexCount = vertexCount;
    record->positions = new Vec3[n]();
    record->restPositions = new Vec3[n]();
    record->vertexFlags = new uint32_t[n]();
    for (int32_t i = 0; i < n; ++i) {
        VertexItem *item = record->vertexTree.items.NewElement();
        item->header.owner = record;
        item->index = i;
        // The rest shape is wherever the vertices stand at registration. Update never rewrites it,
        // so tests within one mesh keep comparing against this shape.
        mesh->VertexPosition(&record->restPositions[i], i);
    }
    for (int32_t i = 0; i < edges; ++i) {
        int32_t ends[2] = {0, 0};
        mesh->GetEdge(i, ends);
        EdgeItem *item = record->edgeTree.items.NewElement();
        item->header.owner = record;
        item->index = i;
        item->vertexA = ends[0];
        item->vertexB = ends[1];
    }
    for (int32_t i = 0; i < faces; ++i) {
        int32_t corners[3] = {0, 0, 0};
        mesh->GetFace(i, corners);
        FaceItem *item = record->faceTree.items.NewElement();
        item->header.owner = record;
        item->index = i;
        item->vertexA = corners[0];
        item->vertexB = corners[1];
        item->vertexC = corners[2];
    }
    // Added last, so a mesh whose lists could not be completed gets no item in the mesh tree.
    MeshItem *item = meshTree.items.NewElement();
    item->header.owner = record;
}

// Mesh items point to records and contacts point to meshes, so both go before the records do. A
// record has no destructor that frees its three arrays, hence the deletes by hand; the mesh itself
// is left alone.
void DefaultCollisionDetector::Clear() {
    meshTree.FreeAll();
    contacts.FreeAll();
    for (int32_t i = 0; i < meshes.count; ++i) {
        auto *record = static_cast<CollisionMeshRecord *>(meshes[i]);
        if (!record) continue;
        record->vertexTree.FreeAll();
        record->edgeTree.FreeAll();
        record->faceTree.FreeAll();
        delete[] record->positions;
        delete[] record->restPositions;
        delete[] record->vertexFlags;
        delete record;
        meshes[i] = nullptr;
    }
    meshes.Clear();
}

namespace {

void UpdateFace(FaceItem &f, const Vec3 *p, const uint32_t *flags) {
    const Vec3 &p0 = p[f.vertexA], &p1 = p[f.vertexB], &p2 = p[f.vertexC];
    f.header.box.min = f.header.box.max = p0;
    f.header.box.Expand(p1);
    f.header.box.Expand(p2);
    const Vec3 a = p1 - p0, b = p2 - p0;
    const Vec3 n = a.Cross(b);
    const float length = n.Length();
    // A face so large that its normal's squared length overflows has no
    // usable frame either: its unit normal would come out zero.
    if (length < 1e-8f || !std::isfinite(length)) {
        // A degenerate face keeps a zero frame: a reader that misses the flag
        // sees finite numbers, never the quotient of a vanishing determinant.
        f.flags = CollisionFlags::kDegenerateFace;
        for (auto &row : f.frame) row[0] = row[1] = row[2] = 0.0f;
        f.offset = {0.0f, 0.0f, 0.0f};
        f.normal = {0.0f, 0.0f, 0.0f};
        return;
    }
    const Vec3 normal = n / length;
    const Vec3 bxn = b.Cross(normal);
    const float det = a.Dot(bxn);
    // The columns are the rows of the inverse of the matrix (a, b, normal). det equals the length
    // of n, so w is the signed height above the plane. Corners (0,0,0), (2,0,0), (0,4,0) give det
    // 8, c0 = (0.5,0,0), c1 = (0,0.25,0) and c2 = (0,0,1), which take the point (1,1,3) to u =
    // 0.5, v = 0.25, w = 3.
    const Vec3 c0 = bxn / det;
    const Vec3 c1 = normal.Cross(a) / det;
    const Vec3 c2 = n / det;
    const Vec3 cols[3] = {c0, c1, c2};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) f.frame[r][c] = cols[c].At(r);
    f.offset = {-c0.Dot(p0), -c1.Dot(p0), -c2.Dot(p0)};
    f.normal = normal;
    // A bit survives only if all three corners have it, so one movable corner is enough to make
    // the face movable.
    f.flags = flags[f.vertexA] & flags[f.vertexB] & flags[f.vertexC];
}

}  // namespace

void DefaultCollisionDetector::UpdateRecord(CollisionMeshRecord &r, bool rebuild) {
    VUtils::CollisionMesh *mesh = r.mesh;
    mesh->BeginCollisionPass();
    // passive starts set and one movable vertex clears it; selfCollision starts clear and one
    // vertex with the flag sets it. A mesh without vertices therefore stays passive.
    r.passive = 1;
    r.selfCollision = 0;
    r.friction = mesh->Friction();
    for (int32_t k = 0; k < r.vertexCount; ++k) {
        mesh->VertexPosition(&r.positions[k], k);
        r.vertexFlags[k] = static_cast<uint32_t>(mesh->VertexFlags(k));
        if (r.vertexFlags[k] & CollisionFlags::kSelfCollision) r.selfCollision = 1;
        if (!(r.vertexFlags[k] & CollisionFlags::kImmovable)) r.passive = 0;
    }
    r.vertexTree.items.StartIteration();
    while (VertexItem *v = r.vertexTree.items.Next()) {
        v->position = r.positions[v->index];
        v->header.box.min = v->header.box.max = v->position;
        v->flags = r.vertexFlags[v->index];
    }
    r.edgeTree.items.StartIteration();
    while (EdgeItem *e = r.edgeTree.items.Next()) {
        const Vec3 &p0 = r.positions[e->vertexA], &p1 = r.positions[e->vertexB];
        e->header.box.min = e->header.box.max = p0;
        e->header.box.Expand(p1);
        e->origin = p0;
        // Left unnormalised, so that a parameter from 0 to 1 along it runs from vertexA to
        // vertexB.
        e->direction = p1 - p0;
        e->flags = r.vertexFlags[e->vertexA] & r.vertexFlags[e->vertexB];
    }
    r.faceTree.items.StartIteration();
    while (FaceItem *f = r.faceTree.items.Next()) UpdateFace(*f, r.positions, r.vertexFlags);
    // The item boxes must be final by now, since the trees take their bounds from them.
    if (rebuild) {
        r.vertexTree.Rebuild();
        r.edgeTree.Rebuild();
        r.faceTree.Rebuild();
    } else {
        r.vertexTree.Refit(r.vertexTree.root);
        r.edgeTree.Refit(r.edgeTree.root);
        r.faceTree.Refit(r.faceTree.root);
    }
}

// Records come first, because the mesh boxes are built from the positions just copied into them. A
// mesh without vertices keeps the empty box.
void DefaultCollisionDetector::Update(int32_t rebuild) {
    for (int32_t i = 0; i < meshes.count; ++i) UpdateRecord(*Record(i), rebuild != 0);
    meshTree.items.StartIteration();
    while (MeshItem *m = meshTree.items.Next()) {
        const CollisionMeshRecord &r = *m->header.owner;
        m->header.box.SetEmpty();
        for (int32_t k = 0; k < r.vertexCount; ++k) m->header.box.Expand(r.positions[k]);
    }
    if (rebuild)
        meshTree.Rebuild();
    else
        meshTree.Refit(meshTree.root);
}
