#pragma once
// Particles and trails, simulated in the animation slot of the frame (Particles::Update)
// and drawn by the cameras as small quads facing the camera.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/RenderList.h"
#include "platform/render/Sprite.h"

// A range to draw from at random (min == max: fixed).
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a single value reads as fixed
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    float Draw() const;
};

struct ColorKey {
    float time;  // 0..1 of the life
    Color color;
};
struct FloatKey {
    float time;  // 0..1 of the life
    float value;
};
// Piecewise linear through the keys (sorted by time); flat beyond the ends; empty: white / 1.
Color Evaluate(const std::vector<ColorKey>& keys, float t);
float Evaluate(const std::vector<FloatKey>& keys, float t);

enum class SimulationSpace {
    Local,  // particles move with the object
    World,  // particles stay where they were emitted
};

enum class EmitShape {
    Point,   // all from the origin, directions all round in the xy plane
    Circle,  // from a disc of the radius in the xy plane, outwards
    Cone,    // along the object's up, spread by the angle either side, from a segment of the radius
    Sphere,  // from a ball of the radius, outwards in 3D
};

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    struct Burst {
        float time = 0;  // seconds into each cycle
        int count = 10;
    };

    // Main.
    float duration = 5;  // one cycle
    bool loop = true;
    bool playOnAwake = true;  // each time it is enabled: cleared and played from the start
    MinMax startLifetime{1};
    MinMax startSpeed{5};
    MinMax startSize{0.2f};
    Color startColor = Color::White();
    float gravityModifier = 0;  // times 9.81 units/s^2 down the world's y
    bool useUnscaledTime = false;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    // Emission.
    float rateOverTime = 10;  // particles per second
    std::vector<Burst> bursts;
    // Shape.
    EmitShape shape = EmitShape::Cone;
    float shapeAngle = 25;  // degrees, Cone
    float shapeRadius = 0;
    // Over the life of each particle: colour (times the start colour) and size factor.
    std::vector<ColorKey> colorOverLifetime;
    std::vector<FloatKey> sizeOverLifetime;
    // Look.
    SpritePtr sprite;  // none: solid squares
    int sortingOrder = 0;

    void Play();
    // Stops emitting; what was emitted lives on. With clear, it goes too.
    void Stop(bool clear = false);
    void Clear();
    // Emits now, playing or not.
    void Emit(int count);
    // Playing: emitting, or particles still alive after Stop or the end of a cycle.
    bool isPlaying() const;
    bool isEmitting() const { return m_state.v.emitting; }
    int particleCount() const { return static_cast<int>(m_state.v.particles.size()); }
    float time() const { return m_state.v.cycleTime; }

    // One step of the simulation (Particles::Update calls it with the right clock).
    void Simulate(float dt);

    struct Particle {
        Vector3 position;  // world or local, by the simulation space
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color;  // start colour
    };
    const std::vector<Particle>& particles() const { return m_state.v.particles; }

    ParticleSystem() = default;
    ~ParticleSystem() override;
    uint32_t serial() const { return m_serial.value; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct State {
        std::vector<Particle> particles;
        bool emitting = false;
        float cycleTime = 0;
        float rateDebt = 0;
        size_t nextBurst = 0;
    };
    void EmitOne();
    render_detail::Fresh<State> m_state;
    render_detail::ListSlot m_slot;
    render_detail::Serial m_serial;
};

// A ribbon behind a moving object: points left where it went, each kept for `time`
// seconds, drawn from the object (start width and colour) to the oldest (end).
// Enabling it starts a new trail.
class TrailRenderer : public Behaviour<TrailRenderer> {
public:
    float time = 1;
    float startWidth = 0.3f;
    float endWidth = 0;
    std::vector<ColorKey> colorGradient;  // 0 at the object, 1 at the tail
    float minVertexDistance = 0.1f;
    bool emitting = true;
    bool useUnscaledTime = false;
    int sortingOrder = 0;

    void Clear();
    // Kept points, oldest first (the object's own position is not among them).
    int positionCount() const { return static_cast<int>(m_state.v.points.size()); }
    Vector3 GetPosition(int i) const { return m_state.v.points[static_cast<size_t>(i)].position; }

    void Simulate(float dt);

    struct Point {
        Vector3 position;
        float age = 0;
    };
    const std::vector<Point>& points() const { return m_state.v.points; }

    TrailRenderer() = default;
    ~TrailRenderer() override;
    uint32_t serial() const { return m_serial.value; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct State {
        std::vector<Point> points;
    };
    render_detail::Fresh<State> m_state;
    render_detail::ListSlot m_slot;
    render_detail::Serial m_serial;
};

namespace Particles {
// Steps every enabled particle system and trail on its own clock (scaled or unscaled).
void Update(float scaledDelta, float unscaledDelta);
int ActiveSystems();
}  // namespace Particles
