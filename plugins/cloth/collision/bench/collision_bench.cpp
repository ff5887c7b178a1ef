// Each goal is a ratio against an anchor measured in the same run: compare
// the pairs named in the comments.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/collision/tests/soup_mesh.h"

#if SUITE_HAVE_FCL
#include <fcl/fcl.h>
#endif

namespace {

std::unique_ptr<DefaultCollisionDetector> NewDetector() {
    return std::unique_ptr<DefaultCollisionDetector>(static_cast<DefaultCollisionDetector *>(CreateCollisionDetector()));
}

// About 200,000 triangles on a rolling height field.
SoupMesh &BigMesh() {
    static SoupMesh mesh = [] {
        SoupMesh m = MakeGrid(316, 316, 1.0f, {0, 0, 0});
        for (Vec3 &p : m.positions) p.y = 3.0f * std::sin(p.x * 0.1f) * std::cos(p.z * 0.13f);
        return m;
    }();
    return mesh;
}

struct ClothOnSphere {
    SoupMesh sphere = MakeUVSphere(50, 32, 16);
    SoupMesh cloth = MakeGrid(50, 50, 4.0f, {-100, 0, -100});
    ClothOnSphere() { DrapeOverSphere(cloth, 50.0f, 1.5f); }
};

// Goal: at most 1.5 x FclBuild.
void BBTreeRebuild(benchmark::State &state) {
    auto d = NewDetector();
    d->AddMesh(&BigMesh());
    d->Update(1);
    BBTree<FaceItem> &tree = d->Record(0)->faceTree;
    for (auto _ : state) {
        tree.Rebuild();
        benchmark::DoNotOptimize(tree.root);
    }
    state.counters["triangles"] = static_cast<double>(BigMesh().faces.size());
}
BENCHMARK(BBTreeRebuild)->Unit(benchmark::kMillisecond);

// Goal: at most 0.3 x FclBuild.
void BBTreeRefitAfterMovingEveryVertex(benchmark::State &state) {
    auto d = NewDetector();
    SoupMesh &m = BigMesh();
    d->AddMesh(&m);
    d->Update(1);
    for (Vec3 &p : m.positions) p.y += 0.5f;
    d->Update(0);
    BBTree<FaceItem> &tree = d->Record(0)->faceTree;
    for (auto _ : state) {
        tree.Refit(tree.root);
        benchmark::DoNotOptimize(tree.root->box);
    }
    for (Vec3 &p : m.positions) p.y -= 0.5f;
}
BENCHMARK(BBTreeRefitAfterMovingEveryVertex)->Unit(benchmark::kMillisecond);

// Goal: at most 2 x FclCollideClothSphere.  The pair tests only, as FCL
// tests only one model against the other: the grid's vertices carry the
// self-collision flag, and its own pairs are not the anchor's work.
void CollectContactsClothOnSphere(benchmark::State &state) {
    ClothOnSphere scene;
    auto d = NewDetector();
    d->AddMesh(&scene.cloth);
    d->AddMesh(&scene.sphere);
    d->Update(1);
    for (auto _ : state) {
        d->CollectContacts(3.0f, kTestAll, 0);
        benchmark::DoNotOptimize(d->contacts.count);
    }
    state.counters["contacts"] = d->contacts.count;
}
BENCHMARK(CollectContactsClothOnSphere)->Unit(benchmark::kMicrosecond);

// The two below: each at most 3 x the UpdateWithRebuild of its scene.
void SelfContactsCrumpledCloth(benchmark::State &state) {
    SoupMesh cloth = MakeGrid(100, 100, 1.0f, {0, 0, 0});
    auto d = NewDetector();
    d->AddMesh(&cloth);
    std::mt19937 rng(11);
    CrumpleCloth(cloth, 100, rng);
    d->Update(1);
    for (auto _ : state) {
        d->CollectContacts(0.6f, kTestAll, kTestAll);
        benchmark::DoNotOptimize(d->contacts.count);
    }
    state.counters["contacts"] = d->contacts.count;
}
BENCHMARK(SelfContactsCrumpledCloth)->Unit(benchmark::kMillisecond);

void UpdateWithRebuildCrumpledCloth(benchmark::State &state) {
    SoupMesh cloth = MakeGrid(100, 100, 1.0f, {0, 0, 0});
    auto d = NewDetector();
    d->AddMesh(&cloth);
    std::mt19937 rng(11);
    CrumpleCloth(cloth, 100, rng);
    for (auto _ : state) d->Update(1);
}
BENCHMARK(UpdateWithRebuildCrumpledCloth)->Unit(benchmark::kMillisecond);

void CheckIntersectionsClothOnSphere(benchmark::State &state) {
    ClothOnSphere scene;
    auto d = NewDetector();
    d->AddMesh(&scene.cloth);
    d->AddMesh(&scene.sphere);
    d->Update(1);
    int32_t found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = d->CheckIntersections(1));
    // A crossing ends the walk early: the scene must have none.
    state.counters["crossing"] = found;
}
BENCHMARK(CheckIntersectionsClothOnSphere)->Unit(benchmark::kMicrosecond);

void UpdateWithRebuildClothOnSphere(benchmark::State &state) {
    ClothOnSphere scene;
    auto d = NewDetector();
    d->AddMesh(&scene.cloth);
    d->AddMesh(&scene.sphere);
    for (auto _ : state) d->Update(1);
}
BENCHMARK(UpdateWithRebuildClothOnSphere)->Unit(benchmark::kMicrosecond);

// Goal: at most 1.5 x VectorPushBackClear, per element.
void SequenceNewElementReset(benchmark::State &state) {
    Sequence<CollisionContact> s(20000);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            CollisionContact *c = s.NewElement();
            c->kind = i;
        }
        benchmark::ClobberMemory();
        s.Reset();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(SequenceNewElementReset)->Arg(50000);

void VectorPushBackClear(benchmark::State &state) {
    std::vector<CollisionContact> v;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            CollisionContact c;
            c.kind = i;
            v.push_back(c);
        }
        benchmark::ClobberMemory();
        v.clear();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorPushBackClear)->Arg(50000);

#if SUITE_HAVE_FCL
using FclModel = fcl::BVHModel<fcl::AABBd>;

std::shared_ptr<FclModel> ToFcl(const SoupMesh &m) {
    std::vector<fcl::Vector3d> points;
    std::vector<fcl::Triangle> triangles;
    for (const Vec3 &p : m.positions) points.emplace_back(p.x, p.y, p.z);
    for (const auto &f : m.faces)
        triangles.emplace_back(static_cast<size_t>(f[0]), static_cast<size_t>(f[1]), static_cast<size_t>(f[2]));
    auto model = std::make_shared<FclModel>();
    model->beginModel();
    model->addSubModel(points, triangles);
    model->endModel();
    return model;
}

// Anchor of BBTreeRebuild and BBTreeRefitAfterMovingEveryVertex.
void FclBuild(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(ToFcl(BigMesh()));
}
BENCHMARK(FclBuild)->Unit(benchmark::kMillisecond);

// Anchor of CollectContactsClothOnSphere.
void FclCollideClothSphere(benchmark::State &state) {
    ClothOnSphere scene;
    fcl::CollisionObjectd cloth(ToFcl(scene.cloth)), sphere(ToFcl(scene.sphere));
    fcl::CollisionRequestd request(1000000, true);
    size_t contacts = 0;
    for (auto _ : state) {
        fcl::CollisionResultd result;
        fcl::collide(&cloth, &sphere, request, result);
        contacts = result.numContacts();
    }
    // The draped cloth crosses no face: 0 here, so the walk is never cut short.
    state.counters["contacts"] = static_cast<double>(contacts);
}
BENCHMARK(FclCollideClothSphere)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
