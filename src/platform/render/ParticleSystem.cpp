/*
 * Steps particle systems and trails through time. Particles::Update hands each active one its
 * scaled or unscaled delta; a particle system then moves its living particles before emitting new
 * ones, and a trail ages its points before adding one. Play, Stop and Simulate work together
 * through m_state, which holds the emitting flag, the place in the cycle and the next burst.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Random.h"

using render_detail::RenderList;

namespace {
constexpr float kGravity = 9.81f;
// A frame longer than this is simulated in pieces, so a hitch does not fling particles.
constexpr float kMaxStep = 0.1f;
}  // namespace

// An equal or reversed range gives min without using up a random number.
float MinMax::Draw() const { return max > min ? Random::Range(min, max) : min; }

// Finds the first key at or after t and blends from the one before it: between keys at 0.2 and
// 0.6, t = 0.3 is a quarter of the way. Two keys at one time make a jump, the first holding at
// that moment and the second after it.
Color Evaluate(const std::vector<ColorKey>& keys, float t) {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            return Color::Lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].time) / span : 1.0f);
        }
    return keys.back().color;
}

// The same walk for plain numbers; no keys give 1, which leaves a multiplied size as it is.
float Evaluate(const std::vector<FloatKey>& keys, float t) {
    if (keys.empty()) return 1;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            return Mathf::Lerp(keys[i - 1].value, keys[i].value, span > 0 ? (t - keys[i - 1].time) / span : 1.0f);
        }
    return keys.back().value;
}

// ---- ParticleSystem ----

ParticleSystem::~ParticleSystem() { RenderList<ParticleSystem>::Leave(this, m_slot); }

void ParticleSystem::OnEnable() {
    RenderList<ParticleSystem>::Join(this, m_slot);
    // Each activation plays afresh: a pooled effect bursts again where it is spawned.
    if (playOnAwake) {
        // Stop has to come first: Play returns at once while the system is still emitting.
        Stop(true);
        Play();
    }
}
void ParticleSystem::OnDisable() { RenderList<ParticleSystem>::Leave(this, m_slot); }

void ParticleSystem::Play() {
    State& s = m_state.v;
    // Calling Play again while emitting does not restart the cycle.
    if (s.emitting) return;
    s.emitting = true;
    s.cycleTime = 0;
    s.rateDebt = 0;
    s.nextBurst = 0;
}

void ParticleSystem::Stop(bool clear) {
    m_state.v.emitting = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { m_state.v.particles.clear(); }

bool ParticleSystem::isPlaying() const { return m_state.v.emitting || !m_state.v.particles.empty(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    State& s = m_state.v;
    // At the limit a new particle is dropped, not put off until there is room. A negative limit
    // counts as zero.
    if (static_cast<int>(s.particles.size()) >= std::max(0, maxParticles)) return;
    Particle p;
    // Position and direction in the object's own axes.
    Vector3 pos(0), dir(0, 1, 0);
    float a = Random::Range(0.0f, 2 * Mathf::PI);
    switch (shape) {
        case EmitShape::Point: dir = {std::cos(a), std::sin(a), 0}; break;
        case EmitShape::Circle: {
            dir = {std::cos(a), std::sin(a), 0};
            // The square root spreads particles evenly over the disc instead of crowding the
            // middle: a draw of 0.25 lands at half the radius, which encloses a quarter of the
            // area.
            pos = dir * (shapeRadius * std::sqrt(Random::Value()));
            break;
        }
        case EmitShape::Cone: {
            // Measured from straight up to either side: 25 gives anything from -25 to 25 degrees,
            // and 0 gives (0, 1, 0).
            float spread = Random::Range(-shapeAngle, shapeAngle) * Mathf::Deg2Rad;
            dir = {std::sin(spread), std::cos(spread), 0};
            pos = Vector3(Random::Range(-shapeRadius, shapeRadius), 0, 0);
            break;
        }
        case EmitShape::Sphere: {
            // An even draw of z gives even cover of the sphere's surface. The max keeps rounding
            // from putting a negative number under the root.
            float z = Random::Range(-1.0f, 1.0f), r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {r * std::cos(a), r * std::sin(a), z};
            // The cube root does for volume what the square root does for area: 0.125 lands at
            // half the radius.
            pos = dir * (shapeRadius * std::cbrt(Random::Value()));
            break;
        }
    }
    float speed = startSpeed.Draw();
    if (simulationSpace == SimulationSpace::World) {
        // Converted once, at birth, so moving the object later does not carry these particles
        // along.
        const Transform& t = transform();
        p.position = t.TransformPoint(pos);
        p.velocity = t.TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    // Kept above zero so that age divided by lifetime stays finite.
    p.lifetime = std::max(1e-4f, startLifetime.Draw());
    p.size = startSize.Draw();
    p.color = startColor;
    s.particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    // A step of 0.25 runs as 0.1, 0.1 and about 0.05. The inner calls do not split again, as 0.1
    // is not above the limit.
    while (dt > kMaxStep) {
        Simulate(kMaxStep);
        dt -= kMaxStep;
    }
    State& s = m_state.v;
    // Age and move what is alive first: a particle born this step starts at its origin.
    Vector3 g(0, -kGravity * gravityModifier, 0);
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0)
        g = glm::conjugate(transform().rotation()) * g;  // world down in the object's axes (scale aside)
    // Survivors are moved down over the dead in the same array, keeping their order; keep never
    // passes i, so nothing unread is overwritten.
    size_t keep = 0;
    for (size_t i = 0; i < s.particles.size(); ++i) {
        Particle& p = s.particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, so this step's gravity already counts in this step's
        // move.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        s.particles[keep++] = p;
    }
    s.particles.resize(keep);

    // After Stop the living particles still age and move; only emission ends here.
    if (!s.emitting) return;
    auto byTime = [](const Burst& x, const Burst& y) { return x.time < y.time; };
    // nextBurst walks the list by index and so needs it in time order. The stable sort keeps
    // bursts of equal time in the order given.
    if (!std::is_sorted(bursts.begin(), bursts.end(), byTime)) std::stable_sort(bursts.begin(), bursts.end(), byTime);
    // A cycle of zero length would make every step zero, and the loop below would never use up the
    // remaining time.
    const float cycle = std::max(1e-3f, duration);
    float t = s.cycleTime, remaining = dt;
    while (remaining > 0 && s.emitting) {
        // Cut at the cycle's end, so a step across it is shared out: 4.95 s into a 5 s cycle, a
        // step of 0.1 gives 0.05 to each cycle.
        float step = std::min(remaining, cycle - t);
        float end = t + step;
        while (s.nextBurst < bursts.size() && bursts[s.nextBurst].time <= end) Emit(bursts[s.nextBurst++].count);
        // The fraction left over is carried on, so low rates still emit: 10 a second at 0.016 s
        // adds 0.16 a step, and the seventh step reaches 1.12, emits one and keeps 0.12.
        s.rateDebt += rateOverTime * step;
        int n = static_cast<int>(s.rateDebt);
        s.rateDebt -= static_cast<float>(n);
        Emit(n);
        t = end;
        remaining -= step;
        // The small margin allows for rounding that leaves t just short of the full cycle.
        if (t >= cycle - 1e-6f) {
            if (loop) {
                t = 0;
                // Rewound together with the time, or the bursts would not fire again in the next
                // cycle.
                s.nextBurst = 0;
            } else {
                s.emitting = false;
            }
        }
    }
    s.cycleTime = t;
}

// ---- TrailRenderer ----

TrailRenderer::~TrailRenderer() { RenderList<TrailRenderer>::Leave(this, m_slot); }
void TrailRenderer::OnEnable() {
    RenderList<TrailRenderer>::Join(this, m_slot);
    Clear();  // a pooled projectile must not draw a streak from where it last flew
}
void TrailRenderer::OnDisable() { RenderList<TrailRenderer>::Leave(this, m_slot); }

void TrailRenderer::Clear() { m_state.v.points.clear(); }

void TrailRenderer::Simulate(float dt) {
    auto& pts = m_state.v.points;
    if (dt > 0)
        for (Point& p : pts) p.age += dt;
    // Oldest first: drop from the front what has outlived the time.
    size_t drop = 0;
    while (drop < pts.size() && pts[drop].age >= time) drop++;
    // Points are added at the back and all age alike, so the expired ones are together at the
    // front.
    pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(drop));
    // A trail that has stopped emitting still fades, since its ageing is done by now.
    if (!emitting) return;
    Vector3 here = transform().position();
    // Measured from the last kept point, not from the last frame, so slow movement adds up: at a
    // distance of 0.1, steps of 0.04 in a line leave a point on the third.
    if (pts.empty() || glm::length(here - pts.back().position) >= minVertexDistance) pts.push_back({here, 0});
}

// ---- the animation slot ----

namespace Particles {

void Update(float scaledDelta, float unscaledDelta) {
    // A copy: nothing here runs game code, but a list change must not bite the walk.
    std::vector<ParticleSystem*> systems = RenderList<ParticleSystem>::Items();
    for (ParticleSystem* ps : systems)
        if (ps->isActiveAndEnabled()) ps->Simulate(ps->useUnscaledTime ? unscaledDelta : scaledDelta);
    std::vector<TrailRenderer*> trails = RenderList<TrailRenderer>::Items();
    for (TrailRenderer* tr : trails)
        if (tr->isActiveAndEnabled()) tr->Simulate(tr->useUnscaledTime ? unscaledDelta : scaledDelta);
}

// Counts the systems in the list, including those with nothing left to play.
int ActiveSystems() { return static_cast<int>(RenderList<ParticleSystem>::Items().size()); }

}  // namespace Particles
