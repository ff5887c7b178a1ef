/*
 * Runs the same random scenes through the detector's trees and through the brute-force functions,
 * and requires the same contacts and the same intersection answers. Scene.Register must run once,
 * after the meshes are filled and before their positions move, because both sides take the rest
 * shape there. TreeContacts then updates, collects and rewrites the detector's contacts as
 * BruteContact in canonical side order; ExpectSameContacts sorts both lists by key and compares
 * them pairwise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <tuple>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/collision/tests/brute_force.h"

namespace {

auto Key(const BruteContact &c) { return std::make_tuple(c.kind, c.meshA, c.elementA, c.meshB, c.elementB); }

// BruteMesh and the detector's records hold raw pointers to the meshes; owning them through
// unique_ptr keeps those addresses fixed when the vector grows. The detector is declared last, so
// it is destroyed before the meshes.
struct Scene {
    std::vector<std::unique_ptr<SoupMesh>> meshes;
    std::vector<BruteMesh> brute;
    std::unique_ptr<DefaultCollisionDetector> detector{
        static_cast<DefaultCollisionDetector *>(CreateCollisionDetector())};

    void Register() {
        for (auto &m : meshes) {
            brute.push_back({m.get(), m->positions});
            detector->AddMesh(m.get());
        }
    }

    std::vector<BruteContact> TreeContacts(float margin) {
        // Register filled brute in this same order, so these indices agree with the mesh indices
        // BruteForceContacts reports.
        std::map<VUtils::CollisionMesh *, int> index;
        for (size_t i = 0; i < meshes.size(); ++i) index[meshes[i].get()] = static_cast<int>(i);
        detector->Update(1);
        detector->CollectContacts(margin, kTestAll, kTestAll);
        std::vector<BruteContact> out;
        detector->contacts.StartIteration();
        while (CollisionContact *c = detector->contacts.Next())
            out.push_back(Canonical({c->kind, index[c->meshA], c->elementA, index[c->meshB], c->elementB, c->s, c->t,
                                     c->normal, c->targetDistance}));
        return out;
    }
};

// The tree path must find exactly the brute-force set.
void ExpectSameContacts(std::vector<BruteContact> tree, std::vector<BruteContact> brute, const std::string &what) {
    auto byKey = [](const BruteContact &a, const BruteContact &b) { return Key(a) < Key(b); };
    std::sort(tree.begin(), tree.end(), byKey);
    std::sort(brute.begin(), brute.end(), byKey);
    // Sizes are checked first because the loop indexes brute by the tree's length. A failed ASSERT
    // leaves only this helper, not the calling test.
    ASSERT_EQ(tree.size(), brute.size()) << what;
    for (size_t i = 0; i < tree.size(); ++i) {
        const BruteContact &a = tree[i], &b = brute[i];
        // One missing contact would shift the entries after it, so the first key mismatch ends the
        // comparison.
        ASSERT_EQ(Key(a), Key(b)) << what << " contact " << i;
        EXPECT_NEAR(a.s, b.s, 1e-5) << what;
        EXPECT_NEAR(a.t, b.t, 1e-5) << what;
        EXPECT_NEAR((a.normal - b.normal).Length(), 0, 1e-5) << what;
        EXPECT_NEAR(a.target, b.target, 1e-5) << what;
    }
}

Vec3 RandomVec(std::mt19937 &rng, float lo, float hi) {
    std::uniform_real_distribution<float> d(lo, hi);
    return {d(rng), d(rng), d(rng)};
}

std::unique_ptr<SoupMesh> RandomSoup(std::mt19937 &rng, const Vec3 &at, int32_t flags) {
    std::vector<Vec3> p;
    std::vector<std::array<int32_t, 3>> f;
    // A small connected strip of triangles, so edges and faces share vertices.
    const Vec3 step = RandomVec(rng, 0.2f, 0.6f);
    // Integer division puts the points in pairs along the step: points 6 and 7 both start from at
    // + step * 3 and differ only by their jitter.
    for (int i = 0; i < 10; ++i) p.push_back(at + step * static_cast<float>(i / 2) + RandomVec(rng, -0.6f, 0.6f));
    // Eight faces; faces i and i + 1 share the edge between points i + 1 and i + 2.
    for (int i = 0; i + 2 < 10; ++i) f.push_back({i, i + 1, i + 2});
    auto m = std::make_unique<SoupMesh>(std::move(p), std::move(f), flags);
    for (int i = 0; i < 10; ++i) m->velocities.push_back(RandomVec(rng, -1, 1));
    m->friction = std::uniform_real_distribution<float>(0, 1)(rng);
    return m;
}

TEST(BruteForceOracle, RandomPairsOfSmallMeshes) {
    std::mt19937 rng(2027);
    // Bit 0x2 allows contacts within a mesh and 0x8 marks a passive one, so the draws mix
    // self-colliding, plain and passive meshes.
    const int32_t flagChoices[] = {0x7, 0x7, 0x5, 0xF, 0x3, 0x1};
    size_t total = 0;
    int intersecting = 0;
    for (int pair = 0; pair < 200; ++pair) {
        Scene scene;
        const Vec3 base = RandomVec(rng, -5, 5);
        scene.meshes.push_back(RandomSoup(rng, base, flagChoices[rng() % 6]));
        scene.meshes.push_back(RandomSoup(rng, base + RandomVec(rng, -0.8f, 0.8f), flagChoices[rng() % 6]));
        scene.Register();
        // Moved after registration, so the rest shape differs from the current one.
        for (auto &m : scene.meshes)
            for (Vec3 &p : m->positions) p += RandomVec(rng, -0.1f, 0.1f);
        const float margin = 0.25f + 0.1f * static_cast<float>(pair % 4);
        const auto tree = scene.TreeContacts(margin);
        ExpectSameContacts(tree, BruteForceContacts(scene.brute, margin), "pair " + std::to_string(pair));
        total += tree.size();
        // Refits the trees that TreeContacts built, so the intersection checks run after a refit
        // and not straight after a build.
        scene.detector->Update(0);
        const int brute = BruteForceIntersects(scene.brute, 1);
        EXPECT_EQ(scene.detector->CheckIntersections(1), brute) << "pair " << pair;
        EXPECT_EQ(scene.detector->CheckIntersections(0), BruteForceIntersects(scene.brute, 0)) << "pair " << pair;
        intersecting += brute;
    }
    // The scenes must exercise the tests, not pass vacuously.
    EXPECT_GT(total, 1000u);
    // An answer stuck at 0 would sum to 0 over the 200 pairs and one stuck at 1 to 200; the two
    // bounds reject both.
    EXPECT_GT(intersecting, 20);
    EXPECT_LT(intersecting, 190);
}

TEST(BruteForceOracle, CrumpledClothAgainstItself) {
    std::mt19937 rng(11);
    // 50 x 50: the oracle is quadratic, and 100 x 100 takes most of a
    // minute under the sanitizers.
    const int n = 50;
    Scene scene;
    // Registered flat, so that the rest shape is the unfolded one.
    scene.meshes.push_back(std::make_unique<SoupMesh>(MakeGrid(n, n, 1.0f, {0, 0, 0}, 0x7)));
    scene.Register();
    CrumpleCloth(*scene.meshes[0], n, rng);
    for (int i = 0; i < static_cast<int>(scene.meshes[0]->positions.size()); ++i)
        scene.meshes[0]->velocities.push_back(RandomVec(rng, -0.5f, 0.5f));
    const auto tree = scene.TreeContacts(0.6f);
    ExpectSameContacts(tree, BruteForceContacts(scene.brute, 0.6f), "crumpled cloth");
    EXPECT_GT(tree.size(), 100u);
    scene.detector->Update(0);
    EXPECT_EQ(scene.detector->CheckIntersections(1), BruteForceIntersects(scene.brute, 1));
}

}  // namespace
