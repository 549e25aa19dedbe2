// Cost of drawing the world: one frame at 720 x 1280 on the offscreen software renderer
// of a castle tower (40 floors, each a block, a ladder, a ramp and a spire: about 2,200
// triangles), a sky gradient, 6 cloud sprites and 4 particle systems, with the particle
// step. As the game views it (orthographic size 6: a few floors on screen) and with the
// whole tower on screen.
//
// Target: below 4 ms a frame (Release build).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/app/App.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneDraw.h"
#include "platform/render/SpriteRenderer.h"

namespace {

constexpr int kFloors = 40;
constexpr float kFloorHeight = 2.5f;

void AddMesh(GameObject& parent, const char* name, MeshPtr mesh, const MaterialPtr& mat, Vector3 pos,
             Vector3 euler = {0, 0, 0}) {
    GameObject& g = parent.CreateChild(name);
    g.transform().SetLocalPosition(pos);
    g.transform().SetLocalEulerAngles(euler);
    g.AddComponent<MeshFilter>().mesh = std::move(mesh);
    g.AddComponent<MeshRenderer>().SetSharedMaterial(mat);
}

SpritePtr CloudSprite() {
    Image2D img(240, 110);
    img.FillCircle(70, 70, 40, Color(1, 1, 1, 0.9f));
    img.FillCircle(125, 50, 48, Color(1, 1, 1, 0.9f));
    img.FillCircle(180, 72, 36, Color(1, 1, 1, 0.9f));
    return std::make_shared<Sprite>(std::move(img), "Cloud");
}

// The scene; the camera is returned for the view under test.
Camera& BuildScene() {
    Engine::Reset();
    RenderSettings::Reset();
    Random::InitState(1);
    RenderSettings::skybox() = MakeSkyMaterial({{0.33f, 0.55f, 0.9f, 1}, {0.6f, 0.78f, 0.95f, 1}, {0.85f, 0.9f, 0.95f, 1}});

    GameObject& camObj = GameObject::Create("Main Camera");
    camObj.SetTag("MainCamera");
    Camera& cam = camObj.AddComponent<Camera>();
    cam.clearFlags = CameraClearFlags::Skybox;
    cam.orthographicSize = 6;
    camObj.transform().SetEulerAngles({15, -30, 0});

    MaterialPtr stone = MakeMaterial({0.75f, 0.7f, 0.62f, 1}, Shading::Lit, "Stone");
    MaterialPtr wood = MakeMaterial({0.55f, 0.38f, 0.22f, 1}, Shading::Lit, "Wood");
    MaterialPtr roof = MakeMaterial({0.7f, 0.25f, 0.2f, 1}, Shading::Lit, "Roof");
    MeshPtr block = MeshBuilder::Box({4, kFloorHeight, 4});
    MeshPtr rail = MeshBuilder::Box({0.15f, kFloorHeight, 0.15f});
    MeshPtr ramp = MeshBuilder::Wedge({1.2f, 0.6f, 0.8f});
    MeshPtr spire = MeshBuilder::Cone(0.5f, 1.2f, 6);
    GameObject& castle = GameObject::Create("Castle");
    for (int i = 0; i < kFloors; ++i) {
        GameObject& floor = castle.CreateChild("Floor");
        floor.transform().SetLocalPosition({0, kFloorHeight * i, 0});
        floor.transform().SetLocalEulerAngles({0, i % 2 ? -90.0f : 0.0f, 0});
        AddMesh(floor, "Block", block, stone, {0, 0, 0});
        AddMesh(floor, "RailL", rail, wood, {-0.4f, 0, -2.15f});
        AddMesh(floor, "RailR", rail, wood, {0.4f, 0, -2.15f});
        AddMesh(floor, "Ramp", ramp, stone, {1.4f, -0.95f, -2.4f});
        AddMesh(floor, "Spire", spire, roof, {-1.5f, 1.85f, -1.5f});
    }
    GameObject& ground = GameObject::Create("Ground");
    AddMesh(ground, "Ground", MeshBuilder::Box({60, 1, 60}), MakeMaterial({0.4f, 0.65f, 0.35f, 1}), {0, -1.75f, 0});

    SpritePtr cloud = CloudSprite();
    for (int i = 0; i < 6; ++i) {
        GameObject& c = GameObject::Create("Cloud");
        c.transform().SetPosition({-4.0f + 1.6f * i, 7.0f + 2.0f * i, 12});
        SpriteRenderer& sr = c.AddComponent<SpriteRenderer>();
        sr.sprite = cloud;
        sr.pixelsPerUnit = 100;
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& p = GameObject::Create("Effect");
        p.transform().SetPosition({-2.0f + 1.3f * i, 10.0f + i, -3});
        ParticleSystem& ps = p.AddComponent<ParticleSystem>();
        ps.rateOverTime = 30;
        ps.startLifetime = {1.0f, 1.5f};
        ps.startSpeed = {1, 2};
        ps.startSize = {0.1f, 0.25f};
        ps.gravityModifier = 0.3f;
        ps.simulationSpace = SimulationSpace::World;
        ps.colorOverLifetime = {{0, Color(1, 0.9f, 0.4f, 1)}, {0.6f, Color(1, 0.5f, 0.2f, 0.8f)}, {1, Color(1, 0.3f, 0.1f, 0)}};
        ps.sizeOverLifetime = {{0, 1}, {1, 0.3f}};
    }
    for (int i = 0; i < 120; ++i) Particles::Update(1 / 60.0f, 1 / 60.0f);  // warmed up: about 45 each
    return cam;
}

void RunFrames(benchmark::State& state, Camera& cam, const char* name) {
    auto ctx = RenderContext::CreateOffscreen();
    if (!ctx) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (int i = 0; i < 3; ++i) App::DrawFrame(*ctx);  // uploads made
    for (auto _ : state) {
        Particles::Update(1 / 60.0f, 1 / 60.0f);
        App::DrawFrame(*ctx);
    }
    const SceneDraw::Stats& s = SceneDraw::LastStats();
    state.counters["primitives"] = s.primitives;
    state.counters["batches"] = s.batches;
    state.counters["renderers"] = s.renderers;
    (void)cam;
    // PARROX_BENCH_SHOT=dir saves each view's last frame, to look at.
    if (const char* dir = std::getenv("PARROX_BENCH_SHOT")) {
        Status st = ctx->SavePNG(std::string(dir) + "/" + name + ".png");
        if (!st) Log::Error("{}", st.error());
    }
    Engine::Reset();
    RenderSettings::Reset();
}

// As the game views it: the camera on the fifth floor, a few floors on screen.
void BM_RenderTowerGameView(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Camera& cam = BuildScene();
    cam.transform().SetPosition(cam.transform().rotation() * Vector3(0, 0, -30) + Vector3(0, 12, 0));
    RunFrames(state, cam, __func__);
}
BENCHMARK(BM_RenderTowerGameView)->Unit(benchmark::kMicrosecond);

// Every floor on screen: all the triangles survive culling.
void BM_RenderWholeTower(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    Camera& cam = BuildScene();
    cam.orthographicSize = 55;
    cam.transform().SetPosition(cam.transform().rotation() * Vector3(0, 0, -80) + Vector3(0, 48, 0));
    RunFrames(state, cam, __func__);
}
BENCHMARK(BM_RenderWholeTower)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
