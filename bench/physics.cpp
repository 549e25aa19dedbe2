// Cost of one physics step in a level: a tower of 40 static boxes, the knight's 15 kinematic
// bone capsules following an animated rig, and 50 projectiles in flight. Target: below 0.2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace {

// Times Physics::Step on a level built once, outside the timed loop. Build resets the engine and
// physics and hands back raw pointers to the rig and projectiles, which the loop uses to pose the
// rig before each step and to relaunch the projectiles every 100 frames. Those pointers belong to
// the current scene, so they must not be used after the closing Engine::Reset.
struct Level {
    Transform* rig = nullptr;
    std::vector<Rigidbody*> projectiles;
};

Level Build() {
    Engine::Reset();
    Physics::Reset();
    Level lv;
    GameObject& castle = GameObject::Create("Castle");
    for (int i = 0; i < 40; ++i) {
        GameObject& block = castle.CreateChild("Block");
        block.SetLayer(Layers::Terrain);
        block.transform().SetPosition({0, float(i), 0});
        block.AddComponent<BoxCollider>().SetSize({3, 1, 3});
    }
    GameObject& knight = GameObject::Create("Knight");
    knight.transform().SetPosition({2.2f, 5, -2});
    lv.rig = &knight.transform();
    Transform* parent = lv.rig;
    for (int i = 0; i < 15; ++i) {
        GameObject& bone = parent->gameObject().CreateChild("Bone");
        bone.SetLayer(Layers::Player);
        bone.transform().SetLocalPosition({0, 0.12f, 0});
        auto& cap = bone.AddComponent<CapsuleCollider>();
        cap.SetRadius(0.08f);
        cap.SetHeight(0.3f);
        bone.AddComponent<Rigidbody>().SetIsKinematic(true);
        // Chains the bones, each a child of the one before, so turning the rig alone moves all 15
        // capsules.
        parent = &bone.transform();
    }
    GameObject& flying = GameObject::Create("Projectiles");
    for (int i = 0; i < 50; ++i) {
        GameObject& p = flying.CreateChild("Arrow");
        // Integer division makes rows of five: i = 7 gives x 8, y 3.
        p.transform().SetPosition({6.0f + float(i % 5), 2.0f + float(i / 5), -2});
        p.AddComponent<SphereCollider>().SetRadius(0.1f);
        auto& rb = p.AddComponent<Rigidbody>();
        rb.SetUseGravity(false);
        rb.SetMass(0.1f);
        lv.projectiles.push_back(&rb);
    }
    Physics::Step(0.02f);
    for (auto* rb : lv.projectiles) rb->SetVelocity({-6, 0.5f, 0});
    return lv;
}

void BM_PhysicsStep(benchmark::State& state) {
    Level lv = Build();
    int frame = 0;
    for (auto _ : state) {
        // The rig sways as the animation would move it; projectiles past the tower start over.
        ++frame;
        lv.rig->SetLocalRotation(QuaternionFromEuler({0, 0, 10.0f * std::sin(frame * 0.1f)}));
        // Climbs 0.01 a frame and drops back by 0.99 when frame reaches a multiple of 100.
        lv.rig->SetLocalPosition({2.2f, 5 + 0.01f * float(frame % 100), -2});
        Physics::Step(0.02f);
        // 100 steps of 0.02 s carry an unhindered projectile 12 units left, so even one from x 10
        // ends at -2, beyond the tower's edge at -1.5.
        if (frame % 100 == 0) {
            for (size_t i = 0; i < lv.projectiles.size(); ++i) {
                lv.projectiles[i]->transform().SetPosition({6.0f + float(i % 5), 2.0f + float(i / 5), -2});
                lv.projectiles[i]->SetVelocity({-6, 0.5f, 0});
            }
        }
    }
    // Build adds 40 + 15 + 50 = 105 colliders.
    state.counters["colliders"] = Physics::ColliderCount();
    state.counters["pairs"] = Physics::ContactPairCount();
    Engine::Reset();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
