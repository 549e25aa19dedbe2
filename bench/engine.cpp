// Cost of one headless frame: 10,000 objects with an updating component, 1,000 running
// routines and 1,000 tweens. Target: below 1 ms a frame. Also world reads of a deep hierarchy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

namespace {

class Spinner : public Behaviour<Spinner> {
public:
    float angle = 0;
    void Update() override { angle += 90.0f * Time::deltaTime(); }
};

class Walker : public Behaviour<Walker> {
public:
    float value = 0;
    Routine Walk() {
        for (;;) {
            value += 1;
            co_await NextFrame();
        }
    }
};

void BuildWorld() {
    Engine::Reset();
    Engine::SetTweenHook([](float s, float u) { Tweens::Update(s, u); });
    Tweens::KillAll();
    GameObject& root = GameObject::Create("World");
    for (int i = 0; i < 10000; ++i) {
        GameObject& g = root.CreateChild("Obj");
        g.AddComponent<Spinner>();
        if (i < 1000) {
            auto& w = g.AddComponent<Walker>();
            w.StartCoroutine("Walk", w.Walk());
            auto* s = g.GetComponent<Spinner>();
            Tween::Float([s] { return s->angle; }, [s](float v) { s->angle = v; }, 360.0f, 2.0f)
                .SetLoops(-1, LoopType::Yoyo)
                .SetTarget(*s);
        }
    }
    Engine::RunFrames(2);  // past every Start
}

void BM_HeadlessFrame(benchmark::State& state) {
    BuildWorld();
    for (auto _ : state) Engine::Frame(1.0f / 60.0f);
    state.counters["objects"] = Engine::ObjectCount();
    state.counters["routines"] = Routines::RunningCount();
    state.counters["tweens"] = Tweens::ActiveCount();
    Tweens::KillAll();
    Engine::Reset();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// World positions of every node of a deep hierarchy (8 chains 64 deep under one root),
// read once an iteration; with Arg 1 the root moves first, so every read is after a change.
void BM_DeepHierarchyWorldReads(benchmark::State& state) {
    Engine::Reset();
    const bool moveRoot = state.range(0) != 0;
    GameObject& root = GameObject::Create("Root");
    std::vector<Transform*> nodes;
    for (int c = 0; c < 8; ++c) {
        GameObject* g = &root;
        for (int d = 0; d < 64; ++d) {
            g = &g->CreateChild("Link");
            g->transform().SetLocalPosition(Vector3(0.1f, 0.2f, 0));
            g->transform().SetLocalEulerAngles(Vector3(0, 3, 1));
            nodes.push_back(&g->transform());
        }
    }
    float x = 0;
    Vector3 sum(0);
    for (auto _ : state) {
        if (moveRoot) root.transform().SetLocalPosition(Vector3(x += 0.01f, 0, 0));
        for (Transform* t : nodes) sum += t->position();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
    Engine::Reset();
}
BENCHMARK(BM_DeepHierarchyWorldReads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Target: one headless frame below 1000 us (10,000 objects, 1,000 routines, 1,000 tweens)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
