/*
 * Changes values over time: each tween reads a start value through a getter when it first moves,
 * then writes eased values through a setter until its loops are done. Handles hold an index and a
 * generation, which TweenAccess turns into a Slot of the one Registry. Tweens::Update walks the
 * top-level tweens and moves plain ones through Drive and sequences through AdvanceSequence, which
 * drives the children on its own timeline. Callbacks may kill, restart or create tweens in the
 * middle of this, so a kill just marks a slot dead, and Collect resets it when the outermost call
 * ends.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <variant>

#include "platform/base/Log.h"
#include "platform/engine/Object.h"

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
// Frame deltas summed over many frames miss a boundary by a hair; this close counts as on it.
constexpr double kEps = 1e-6;

enum class Kind : std::uint8_t { Float, Int, Vector2, Vector3, Rotation, Color, Alpha, Punch, Path, Sequence };

struct FloatAccess {
    std::function<float()> get;
    std::function<void(float)> set;
};
struct IntAccess {
    std::function<int()> get;
    std::function<void(int)> set;
};
template <class T>
struct Access {
    std::function<T()> get;
    std::function<void(const T&)> set;
};
using Accessors = std::variant<std::monostate, FloatAccess, IntAccess, Access<Vector2>, Access<Vector3>,
                               Access<Quaternion>, Access<Color>>;

// One piece of a timeline, either a child tween or a callback. The generation is copied from the
// child when it is added, so once the child has been killed and its slot reused, Find gives null
// and the piece is passed over.
struct SequenceItem {
    double at = 0;
    std::uint32_t child = kNone;  // kNone: a callback
    std::uint32_t generation = 0;
    std::function<void()> callback;
    bool fired = false;
};

// One tween or sequence. Slots are never freed, only reset and reused, so a pointer to
// one stays valid for the whole life of the service.
struct Slot {
    // Raised by every Reset, so that handles and sequence items made for an earlier tween in this
    // slot stop matching in Registry::Find.
    std::uint32_t generation = 0;
    bool alive = false;
    Kind kind = Kind::Float;
    std::uint64_t serial = 0;  // creation order: kills skip tweens born during their own callbacks

    double duration = 0;  // a sequence: the length of its timeline
    double delay = 0;
    int loops = 1;  // negative: endless
    LoopType loopType = LoopType::Restart;
    Ease ease;
    bool independent = false;
    bool relative = false;
    bool autoKill = true;
    bool shortest = true;
    int vibrato = 10;
    float elasticity = 1;
    int resolution = 10;

    bool playing = true;
    bool started = false;  // start value read (a sequence: first update done)
    bool complete = false;
    double delayElapsed = 0;
    double pos = 0;  // seconds since the first loop began
    std::int64_t loopsDone = 0;
    std::uint32_t epoch = 0;  // bumped by restarts and kills, so a callback's caller sees them
    std::uint32_t parent = kNone;

    const void* target = nullptr;
    std::weak_ptr<const void> token;
    // Needed because an empty weak_ptr reports expired() as well: without the flag, a tween that
    // has no token would count as having lost its target.
    bool hasToken = false;
    // The object a Transform constructor writes to: fixed at creation, SetTarget leaves it.
    std::weak_ptr<const void> bound;
    bool hasBound = false;

    // What every frame touches comes first, what only starts and ends touch later.
    // Numbers, vectors, colours and Euler angles all fit in four floats.
    Vector4 start{0.0f}, change{0.0f};
    // The alternative has to match kind: Start, ApplyFraction and ApplyExact pick it with std::get
    // by kind, and a mismatch throws std::bad_variant_access. A sequence leaves it at monostate.
    Accessors access;
    std::function<void()> onUpdate, onStepComplete, onComplete, onKill;

    Vector4 given{0.0f};  // the end as given (an offset when relative; the punch vector)
    Vector4 end{0.0f};
    // intEnd first holds the end as given. For a relative tween Start replaces it with start plus
    // offset, which works because Start runs once per tween; a second run would add the offset
    // twice.
    int intStart = 0, intEnd = 0;
    Quaternion qStart{1, 0, 0, 0}, qEnd{1, 0, 0, 0};
    Vector3 axis{0, 1, 0};
    float angle = 0;
    int swings = 2;
    std::vector<Vector3> points;  // the path as given
    std::vector<Vector3> curve;   // start, then per segment: control 1, control 2, way-point
    std::vector<float> lengths;   // distance along the path at each sample
    std::string id;

    std::vector<SequenceItem> items;  // by time, then by order of adding
    // Start time of the tween added last, which Join reuses. Callbacks and intervals leave it
    // alone, so a Join after them still lines up with that tween.
    double lastAt = 0;
};

// Tells a token that was never set from one whose object has died, since expired() is true for
// both. Ownership order is what differs: two weak_ptrs without a control block are equivalent,
// while an expired one still has its control block.
bool IsEmptyToken(const std::weak_ptr<const void>& token) {
    std::weak_ptr<const void> empty;
    return !token.owner_before(empty) && !empty.owner_before(token);
}

bool TargetGone(const Slot& s) { return (s.hasToken && s.token.expired()) || (s.hasBound && s.bound.expired()); }

double SafeDelta(float dt) { return std::isfinite(dt) && dt > 0 ? dt : 0.0; }

double SafeSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Log::Warning("Tween: {} {} taken as 0", what, seconds);
    return 0;
}

// Ties go to the even number, so 2.5 gives 2 and 3.5 gives 4. The limits are tested before the
// cast because converting an out-of-range double to int is undefined; the negated form also sends
// NaN to INT_MIN.
int RoundToInt(double v) {
    v = std::nearbyint(v);  // half to even in the default rounding mode
    if (!(v > INT_MIN)) return INT_MIN;
    if (!(v < INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

// Neighbouring segments share a way-point, so segment seg uses entries 3*seg to 3*seg+3: segment 1
// reads entries 3 to 6.
Vector3 Bezier(const std::vector<Vector3>& c, std::size_t seg, float u) {
    const Vector3& p0 = c[3 * seg];
    const Vector3& c1 = c[3 * seg + 1];
    const Vector3& c2 = c[3 * seg + 2];
    const Vector3& p1 = c[3 * seg + 3];
    float v = 1.0f - u;
    return v * v * v * p0 + 3.0f * v * v * u * c1 + 3.0f * v * u * u * c2 + u * u * u * p1;
}

// Puts the given groups (way-point, control 1, control 2) into drawing order and measures the
// path. Sample i of lengths belongs to curve parameter i / resolution, counted over all segments,
// which PathPoint relies on. Six points with resolution 10 give two segments, 7 curve points and
// 21 lengths, the first being 0.
void BuildPath(Slot& s, const Vector3& origin) {
    const Vector3 offset = s.relative ? origin : Vector3(0.0f);
    s.curve.clear();
    s.curve.push_back(origin);
    for (std::size_t g = 0; g + 2 < s.points.size(); g += 3) {
        s.curve.push_back(s.points[g + 1] + offset);
        s.curve.push_back(s.points[g + 2] + offset);
        s.curve.push_back(s.points[g] + offset);
    }
    const std::size_t segments = s.points.size() / 3;
    s.lengths.clear();
    s.lengths.push_back(0);
    Vector3 prev = origin;
    float total = 0;
    for (std::size_t seg = 0; seg < segments; ++seg) {
        for (int j = 1; j <= s.resolution; ++j) {
            Vector3 p = Bezier(s.curve, seg, static_cast<float>(j) / static_cast<float>(s.resolution));
            total += glm::distance(prev, p);
            s.lengths.push_back(total);
            prev = p;
        }
    }
}

// The point at fraction e of the path's length: the distance is found in the table of
// samples, then the curve parameter between the two samples around it.
Vector3 PathPoint(const Slot& s, float e) {
    const float total = s.lengths.back();
    // An ease that leaves [0, 1] stops at the ends of the path here. A total of 0 means that the
    // samples all coincide, so there is no length to divide up.
    if (e <= 0.0f) return s.curve.front();
    if (e >= 1.0f || total <= 0.0f) return s.curve.back();
    const float d = e * total;
    std::size_t i = static_cast<std::size_t>(std::upper_bound(s.lengths.begin(), s.lengths.end(), d) - s.lengths.begin());
    i = std::clamp<std::size_t>(i, 1, s.lengths.size() - 1);
    const float a = s.lengths[i - 1];
    const float b = s.lengths[i];
    const float frac = b > a ? (d - a) / (b - a) : 0.0f;
    // Converts back from samples to segments: with resolution 10, i = 13 and frac 0.5 give u =
    // 12.5 / 10 = 1.25, which is segment 1 at parameter 0.25.
    const float u = (static_cast<float>(i - 1) + frac) / static_cast<float>(s.resolution);
    const std::size_t segments = s.points.size() / 3;
    const std::size_t seg = std::min(static_cast<std::size_t>(u), segments - 1);
    return Bezier(s.curve, seg, u - static_cast<float>(seg));
}

// Swing k of n goes out and back (half a sine), each weaker than the last; the odd ones
// go the other way, scaled by the elasticity.
float PunchWave(float e, int swings, float elasticity) {
    if (e <= 0.0f || e >= 1.0f) return 0.0f;
    const float x = e * static_cast<float>(swings);
    // With 2 swings and elasticity 1, e = 0.25 gives x = 0.5, the peak of swing 0 at full
    // strength: 1. e = 0.75 gives x = 1.5, the peak of swing 1 at half strength and the other way:
    // -0.5. The min guards against x rounding up to swings.
    const int k = std::min(static_cast<int>(x), swings - 1);
    const float strength = static_cast<float>(swings - k) / static_cast<float>(swings);
    const float side = k % 2 == 0 ? 1.0f : -elasticity;
    return strength * side * std::sin(Mathf::PI * (x - static_cast<float>(k)));
}

// Reads the start value and works out the end and the change.
void Start(Slot& s) {
    auto vec = [&](Vector4 v0) {
        s.start = v0;
        s.end = s.relative ? v0 + s.given : s.given;
        s.change = s.end - s.start;
    };
    switch (s.kind) {
    case Kind::Float: vec(Vector4(std::get<FloatAccess>(s.access).get(), 0, 0, 0)); break;
    case Kind::Int: {
        s.intStart = std::get<IntAccess>(s.access).get();
        // Summed as double and then clamped, since two ints can overflow: 2000000000 + 1000000000
        // ends at INT_MAX.
        if (s.relative) s.intEnd = RoundToInt(static_cast<double>(s.intStart) + s.intEnd);
        break;
    }
    case Kind::Vector2: vec(Vector4(std::get<Access<Vector2>>(s.access).get(), 0, 0)); break;
    case Kind::Vector3: vec(Vector4(std::get<Access<Vector3>>(s.access).get(), 0)); break;
    case Kind::Color: {
        Color c = std::get<Access<Color>>(s.access).get();
        vec(Vector4(c.r, c.g, c.b, c.a));
        break;
    }
    case Kind::Alpha: vec(Vector4(std::get<Access<Color>>(s.access).get().a, 0, 0, 0)); break;
    case Kind::Punch: {
        s.start = Vector4(std::get<Access<Vector3>>(s.access).get(), 0);
        s.end = s.start;
        s.change = s.given;
        const double swings = std::round(static_cast<double>(s.vibrato) * s.duration);
        // At vibrato 10, a duration of 0.3 s gives 3 swings, and 0.1 s gives 1, raised to 2 so
        // that there is one swing each way. The upper limit keeps the cast to int in range.
        s.swings = swings > 2 ? static_cast<int>(std::min(swings, 1e6)) : 2;
        break;
    }
    case Kind::Rotation: {
        const Quaternion q0 = std::get<Access<Quaternion>>(s.access).get();
        const Vector3 e0 = EulerFromQuaternion(q0);
        const Vector3 e1 = s.relative ? e0 + Vector3(s.given) : Vector3(s.given);
        s.qStart = q0;
        s.qEnd = QuaternionFromEuler(e1);
        s.start = Vector4(e0, 0);
        s.end = Vector4(e1, 0);
        s.change = s.end - s.start;
        // Shortest: one turn about one axis, by at most half a circle.
        Quaternion delta = glm::normalize(s.qEnd * glm::conjugate(glm::normalize(q0)));
        // q and -q are the same rotation; taking the one with w >= 0 picks the shorter way. A turn
        // of 270 degrees has w = cos(135) = -0.707, and negating it makes it 90 degrees the other
        // way.
        if (delta.w < 0) delta = -delta;
        const float w = std::clamp(delta.w, -1.0f, 1.0f);
        const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - w * w));
        s.angle = 2.0f * std::acos(w);
        s.axis = sinHalf > 1e-6f ? Vector3(delta.x, delta.y, delta.z) / sinHalf : Vector3(0, 1, 0);
        break;
    }
    case Kind::Path: {
        const Vector3 origin = std::get<Access<Vector3>>(s.access).get();
        BuildPath(s, origin);
        s.start = Vector4(origin, 0);
        s.end = Vector4(s.curve.back(), 0);
        s.change = s.end - s.start;
        break;
    }
    case Kind::Sequence: break;
    }
    // Rewind leaves this set, so a restarted tween goes back to the start value read here and does
    // not take a new one.
    s.started = true;
}

// Only the a channel moves: the others are read anew, so a colour change elsewhere stays.
void SetAlpha(Slot& s, float alpha) {
    auto& a = std::get<Access<Color>>(s.access);
    Color c = a.get();
    c.a = alpha;
    a.set(c);
}

// Sets start + change * (k + e): k is the count of loops already added (incremental loops).
void ApplyFraction(Slot& s, double k, float e) {
    // For start 0 and end 10, halfway through the third loop of a linear incremental tween k = 2
    // and e = 0.5, so f = 2.5 and the value is 25. Other loop types pass k = 0.
    const float f = static_cast<float>(k + e);
    const Vector4 v = s.start + s.change * f;
    switch (s.kind) {
    case Kind::Float: std::get<FloatAccess>(s.access).set(v.x); break;
    case Kind::Int:
        // Computed in double: a float cannot hold every int above 16777216, and subtracting two
        // ints could overflow.
        std::get<IntAccess>(s.access).set(
            RoundToInt(s.intStart + (static_cast<double>(s.intEnd) - s.intStart) * (k + e)));
        break;
    case Kind::Vector2: std::get<Access<Vector2>>(s.access).set(Vector2(v)); break;
    case Kind::Vector3: std::get<Access<Vector3>>(s.access).set(Vector3(v)); break;
    case Kind::Color: std::get<Access<Color>>(s.access).set(Color(v.x, v.y, v.z, v.w)); break;
    case Kind::Alpha: SetAlpha(s, v.x); break;
    case Kind::Rotation: {
        auto& a = std::get<Access<Quaternion>>(s.access);
        // The short way turns qStart by part of one angle about one axis. The other way
        // interpolates Euler angles, so going from 0 to 720 about one axis really spins twice,
        // which the two end quaternions alone could not tell from no turn.
        if (s.shortest) a.set(glm::normalize(glm::angleAxis(s.angle * f, s.axis) * s.qStart));
        else a.set(QuaternionFromEuler(Vector3(v)));
        break;
    }
    case Kind::Punch:
        std::get<Access<Vector3>>(s.access).set(Vector3(s.start + s.change * PunchWave(e, s.swings, s.elasticity)));
        break;
    case Kind::Path:
        std::get<Access<Vector3>>(s.access).set(PathPoint(s, e) + Vector3(s.change) * static_cast<float>(k));
        break;
    case Kind::Sequence: break;
    }
}

// The start or end value itself, so that a finished tween carries no rounding.
void ApplyExact(Slot& s, bool atStart) {
    const Vector4& v = atStart ? s.start : s.end;
    switch (s.kind) {
    case Kind::Float: std::get<FloatAccess>(s.access).set(v.x); break;
    case Kind::Int: std::get<IntAccess>(s.access).set(atStart ? s.intStart : s.intEnd); break;
    case Kind::Vector2: std::get<Access<Vector2>>(s.access).set(Vector2(v)); break;
    case Kind::Vector3: std::get<Access<Vector3>>(s.access).set(Vector3(v)); break;
    case Kind::Color: std::get<Access<Color>>(s.access).set(Color(v.x, v.y, v.z, v.w)); break;
    case Kind::Alpha: SetAlpha(s, v.x); break;
    case Kind::Rotation: std::get<Access<Quaternion>>(s.access).set(atStart ? s.qStart : s.qEnd); break;
    case Kind::Punch: std::get<Access<Vector3>>(s.access).set(Vector3(s.start)); break;
    case Kind::Path: std::get<Access<Vector3>>(s.access).set(atStart ? s.curve.front() : s.curve.back()); break;
    case Kind::Sequence: break;
    }
}

// Where loop `loop` (0-based) ends.
void ApplyLanding(Slot& s, std::int64_t loop) {
    // Incremental loops after the first land on start + change * (loop + 1), for which no exact
    // value is stored. A punch is excluded because it lands on its start in every loop. In a yoyo
    // the odd loops run backwards, so a tween with 2 yoyo loops (last loop 1) ends at its start.
    if (s.loopType == LoopType::Incremental && loop > 0 && s.kind != Kind::Punch) {
        ApplyFraction(s, static_cast<double>(loop), 1.0f);
        return;
    }
    ApplyExact(s, s.loopType == LoopType::Yoyo && loop % 2 == 1);
}

void Rewind(Slot& s) {
    // A tween that has not started has no start value to write back yet, so its setter is left
    // alone. Its delay is counted again from 0.
    if (s.started && !TargetGone(s)) ApplyExact(s, true);
    s.pos = 0;
    s.delayElapsed = 0;
    s.loopsDone = 0;
    s.complete = false;
}

// Calls a callback that may kill, restart or re-set its own tween: it is moved out while
// it runs (moving a std::function never allocates) and put back unless replaced.
void Call(std::function<void()>& slot) {
    // The slot is empty while its callback runs, so the same callback cannot enter itself, for
    // instance when an OnUpdate completes its own tween.
    if (!slot) return;
    std::function<void()> fn;
    fn.swap(slot);
    fn();
    if (!slot) slot.swap(fn);
}

// Owns every slot and runs the tweens in them. A slot enters m_active in Create, goes to m_dead in
// KillSlot and to m_free in Collect; its index then serves the next tween under a higher
// generation.
class Registry {
public:
    // Every entry point that may run user code holds one; freed slots are reset only
    // when the outermost returns, so nothing a callback runs in is destroyed under it.
    class Busy {
    public:
        explicit Busy(Registry& r) : m_r(r) { ++m_r.m_depth; }
        ~Busy() {
            if (--m_r.m_depth == 0) m_r.Collect();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Registry& m_r;
    };

    Slot& At(std::uint32_t i) { return *m_slots[i]; }

    // Null for a stale handle as well as for a tween killed but not yet collected, so the handle
    // setters do nothing on a dead tween.
    Slot* Find(std::uint32_t index, std::uint32_t generation) {
        if (index >= m_slots.size()) return nullptr;
        Slot& s = *m_slots[index];
        return s.alive && s.generation == generation ? &s : nullptr;
    }

    std::uint32_t Create(Kind kind, double duration) {
        std::uint32_t idx;
        if (!m_free.empty()) {
            idx = m_free.back();
            m_free.pop_back();
        } else {
            idx = static_cast<std::uint32_t>(m_slots.size());
            m_slots.push_back(std::make_unique<Slot>());
        }
        Slot& s = At(idx);
        s.alive = true;
        s.kind = kind;
        s.serial = m_nextSerial++;
        s.duration = duration;
        m_active.push_back(idx);
        ++m_live;
        return idx;
    }

    void Update(float scaledDelta, float unscaledDelta) {
        Busy busy(*this);
        const double scaled = SafeDelta(scaledDelta);
        const double unscaled = SafeDelta(unscaledDelta);
        const std::size_t n = m_active.size();  // tweens born during this update wait for the next
        // Goes by index because a callback that creates a tween may reallocate m_active. Nothing
        // is erased from it meanwhile, since Collect waits for this Busy to end.
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t idx = m_active[i];
            Slot& s = At(idx);
            if (!s.alive || s.parent != kNone) continue;
            if (TargetGone(s)) {
                KillSlot(idx, false);
                continue;
            }
            if (!s.playing || s.complete) continue;
            double dt = s.independent ? unscaled : scaled;
            // A tween that has not started passes even with dt 0, so one without a delay writes
            // its first value although time stands still.
            if (dt <= 0 && s.started) continue;  // a time scale of 0 moves nothing: no setter, no OnUpdate
            if (s.delayElapsed < s.delay) {
                s.delayElapsed += dt;
                if (s.delayElapsed < s.delay - kEps) continue;
                // Time beyond the delay goes into the tween: with delay 0.5, elapsed 0.48 and dt
                // 0.05, it starts at 0.03 s, not at 0. Setting delayElapsed to delay then closes
                // this branch for later frames.
                dt = std::max(0.0, s.delayElapsed - s.delay);
                s.delayElapsed = s.delay;
            }
            if (s.kind == Kind::Sequence) AdvanceSequence(idx, s.pos + dt);
            else Drive(idx, s.pos + dt, false);
        }
    }

    void Kill(std::uint32_t idx, bool complete) {
        Busy busy(*this);
        if (complete) CompleteAndKill(idx);
        else KillSlot(idx, true);
    }

    template <class Pred>
    void KillWhere(Pred pred, bool complete) {
        Busy busy(*this);
        // The scan goes over the slots, not m_active, so it also reaches tweens inside sequences;
        // killing one of those leaves the rest of its sequence running. The bound on serial keeps
        // a callback that creates a matching tween each time from making this loop endless.
        const std::uint64_t bornBefore = m_nextSerial;
        for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
            Slot& s = At(i);
            if (!s.alive || s.serial >= bornBefore || !pred(s)) continue;
            if (complete) CompleteAndKill(i);
            else KillSlot(i, true);
        }
    }

    void Restart(std::uint32_t idx) {
        Busy busy(*this);
        Slot& s = At(idx);
        if (TargetGone(s)) {
            KillSlot(idx, false);
            return;
        }
        // For A moving x from 0 to 5 and then B from 5 to 10, B writes 5 first and A writes 0
        // last, so x ends at 0. Pieces that were killed are not found and stay out of the new run.
        if (s.kind == Kind::Sequence) {
            // Latest first, so that where two tweens share a value the earliest start wins.
            for (auto it = s.items.rbegin(); it != s.items.rend(); ++it) {
                if (it->child == kNone) {
                    it->fired = false;
                } else if (Slot* c = Find(it->child, it->generation)) {
                    if (TargetGone(*c)) KillSlot(it->child, false);
                    else Rewind(*c);
                }
            }
            s.pos = 0;
            s.delayElapsed = 0;
            s.complete = false;
        } else {
            Rewind(s);
        }
        s.playing = true;
        // Tells a Fire or AdvanceSequence further up the stack that its position is out of date,
        // so it stops instead of finishing the old run.
        ++s.epoch;
    }

    bool IsTweening(const void* target) {
        for (auto& p : m_slots) {
            const Slot& s = *p;
            if (!s.alive || s.target != target || s.complete || TargetGone(s)) continue;
            const Slot& top = s.parent == kNone ? s : At(s.parent);
            if (top.playing && !top.complete) return true;
        }
        return false;
    }

    int Live() const { return m_live; }

    // Puts a tween on a sequence's timeline. at < 0: at the end so far.
    void Adopt(std::uint32_t seqIdx, std::uint32_t childIdx, double at, bool join) {
        Slot& seq = At(seqIdx);
        Slot& c = At(childIdx);
        if (c.parent != kNone) {
            Log::Error("Tween sequence: the tween is already in a sequence");
            return;
        }
        if (c.started || c.delayElapsed > 0) {
            Log::Error("Tween sequence: the tween has already run");
            return;
        }
        if (c.loops < 0) {
            Log::Warning("Tween sequence: a tween with endless loops plays one loop in a sequence");
            c.loops = 1;
        }
        if (join) at = seq.lastAt;
        else if (at < 0) at = seq.duration;
        SequenceItem item;
        item.at = at;
        item.child = childIdx;
        item.generation = c.generation;
        Place(seq, std::move(item));
        // The child's delay and loops are counted in here once, which is why SetDelayImpl and
        // SetLoops refuse to change them afterwards. After a 1 s Append and a 0.5 s interval,
        // appending 2 s puts it at 1.5 and makes the length 3.5; joining 1 s then also sits at 1.5
        // and leaves 3.5.
        seq.duration = std::max(seq.duration, at + c.delay + c.duration * c.loops);
        seq.lastAt = at;
        c.parent = seqIdx;
        m_activeDirty = true;
    }

    void AdoptCallback(std::uint32_t seqIdx, double at, std::function<void()> fn) {
        Slot& seq = At(seqIdx);
        if (at < 0) at = seq.duration;
        SequenceItem item;
        item.at = at;
        item.callback = std::move(fn);
        Place(seq, std::move(item));
        // Without this, a callback placed after the last tween would lie beyond the end, and the
        // sequence would finish before reaching it.
        seq.duration = std::max(seq.duration, at);
    }

private:
    static void Place(Slot& seq, SequenceItem item) {
        // upper_bound puts a new piece after those with the same time, so ties run in the order
        // they were added, and AdvanceSequence can stop at the first piece that lies ahead.
        auto where = std::upper_bound(seq.items.begin(), seq.items.end(), item.at,
                                      [](double t, const SequenceItem& i) { return t < i.at; });
        seq.items.insert(where, std::move(item));
    }

    // Runs one of the tween's callbacks; false when the tween died or restarted meanwhile,
    // or its target went (an engine reset inside the callback): then it dies silently.
    bool Fire(std::uint32_t idx, std::function<void()> Slot::*which) {
        Slot& s = At(idx);
        // The epoch catches a restart, which alive alone would miss. s can still be read after the
        // callback because its slot is not reset while a Busy is held.
        const std::uint32_t epoch = s.epoch;
        Call(s.*which);
        if (!s.alive || s.epoch != epoch) return false;
        if (!TargetGone(s)) return true;
        KillSlot(idx, false);
        return false;
    }

    // Moves a tween (not a sequence) to pos, the seconds since its first loop began.
    void Drive(std::uint32_t idx, double pos, bool finishNow) {
        Slot& s = At(idx);
        // The start value is read on the first move, after any delay, so changes made to the value
        // while waiting are taken in.
        if (!s.started) Start(s);
        pos = std::max(pos, 0.0);
        // A duration of 0 finishes at once, even with endless loops, which also keeps the
        // divisions below from dividing by 0. The tolerance lets 60 steps of a sixtieth end a 1 s
        // tween on the 60th, although their sum may fall just short.
        const bool finished = finishNow || s.duration <= 0 || (s.loops > 0 && pos >= s.duration * s.loops - kEps);
        std::int64_t loopsDone;
        if (finished) {
            // An endless tween completed by force lands at the end of the loop it is in: at pos
            // 2.3 with duration 1, last is 2 and loopsDone becomes 3.
            std::int64_t last = 0;
            if (s.loops > 0) last = s.loops - 1;
            else if (s.duration > 0) last = static_cast<std::int64_t>(std::floor(pos / s.duration));
            ApplyLanding(s, last);
            loopsDone = last + 1;
            s.pos = s.duration * static_cast<double>(loopsDone);
        } else {
            const auto loop = static_cast<std::int64_t>((pos + kEps) / s.duration);  // pos >= 0: truncation floors
            // With duration 1, pos 0.9999995 already counts as loop 1, and the fraction comes out
            // slightly negative; the clamp makes it 0.
            const double frac = std::clamp((pos - static_cast<double>(loop) * s.duration) / s.duration, 0.0, 1.0);
            const bool backwards = s.loopType == LoopType::Yoyo && loop % 2 == 1;
            // A backwards loop runs the same curve in reverse: a yoyo with an ease-in sets off
            // fast on its way back and slows down near the start.
            const float e = Ease::Evaluate(s.ease, static_cast<float>(backwards ? 1.0 - frac : frac));
            ApplyFraction(s, s.loopType == LoopType::Incremental ? static_cast<double>(loop) : 0.0, e);
            loopsDone = loop;
            s.pos = pos;
        }
        // Several loops passed in one long frame still give one OnStepComplete.
        const bool stepped = loopsDone > s.loopsDone;
        s.loopsDone = loopsDone;
        // pos and loopsDone are stored before callbacks run, so a restart from inside one is not
        // overwritten. Each later step is skipped once Fire says that the tween died or restarted.
        if (!Fire(idx, &Slot::onUpdate)) return;
        if (stepped && !Fire(idx, &Slot::onStepComplete)) return;
        if (!finished) return;
        s.complete = true;
        if (!Fire(idx, &Slot::onComplete)) return;
        if (s.parent != kNone) return;  // its sequence keeps it for a restart
        if (s.autoKill) KillSlot(idx, true);
        else s.playing = false;
    }

    // Moves a sequence to t seconds on its timeline; pieces run in time order.
    void AdvanceSequence(std::uint32_t idx, double t) {
        Slot& s = At(idx);
        s.started = true;
        const std::uint32_t epoch = s.epoch;
        // Close to the end counts as the end, and t is set to the exact length so that the last
        // pieces land on their final values too.
        const bool finished = t >= s.duration - kEps;
        if (finished) t = s.duration;
        s.pos = t;
        for (SequenceItem& item : s.items) {  // the list is fixed once the sequence has started
            if (t + kEps < item.at) break;
            if (item.child == kNone) {
                if (item.fired) continue;
                // Marked before the call: a callback that restarts the sequence clears the flag,
                // and marking it afterwards would make the next run skip the callback.
                item.fired = true;
                Call(item.callback);
            } else {
                Slot* c = Find(item.child, item.generation);
                if (!c || c->complete) continue;
                if (TargetGone(*c)) {
                    KillSlot(item.child, false);
                    continue;
                }
                // Time on the child's own clock, with its delay taken off: at 1, delay 0.5 and t =
                // 2 give 0.5. A negative value means that it still waits. The child's own pause
                // and time settings are not read here, as the sequence supplies the clock.
                const double local = t - item.at - c->delay;
                if (local < -kEps) continue;
                Drive(item.child, local, false);
            }
            // The piece just run may have killed or restarted this sequence. After a restart the
            // flags and positions belong to the new run, so this one must not go on.
            if (!s.alive || s.epoch != epoch) return;
            if (TargetGone(s)) {
                KillSlot(idx, false);
                return;
            }
        }
        if (!Fire(idx, &Slot::onUpdate)) return;
        if (!finished) return;
        s.complete = true;
        if (!Fire(idx, &Slot::onComplete)) return;
        if (s.autoKill) KillSlot(idx, true);
        else s.playing = false;
    }

    // Jumps to the end with the usual callbacks, then kills. A sequence runs the pieces it has not
    // finished yet, callbacks included, and a delay still running is skipped. The last kill covers
    // tweens with autoKill off and children of a sequence, which Drive leaves alive.
    void CompleteAndKill(std::uint32_t idx) {
        Slot& s = At(idx);
        if (!s.alive) return;
        if (TargetGone(s)) {
            KillSlot(idx, false);
            return;
        }
        if (!s.complete) {
            if (s.kind == Kind::Sequence) AdvanceSequence(idx, s.duration);
            else Drive(idx, s.pos, true);
        }
        if (s.alive) KillSlot(idx, true);
    }

    // Marks the tween dead; its slot is reset later. Never a callback when its target is
    // gone, whoever kills it (a KillAll after an engine reset included).
    void KillSlot(std::uint32_t idx, bool callbacks) {
        Slot& s = At(idx);
        if (!s.alive) return;
        callbacks = callbacks && !TargetGone(s);
        // alive is cleared first, so a kill from inside an onKill returns at the check above and
        // the callback runs once. The new epoch ends any Drive or AdvanceSequence of this tween
        // still on the stack.
        s.alive = false;
        ++s.epoch;
        --m_live;
        m_dead.push_back(idx);
        m_activeDirty = true;
        // The children die before the sequence's own onKill runs, and each tests its own target
        // before its callback.
        for (SequenceItem& item : s.items) {
            if (item.child == kNone) continue;
            if (Find(item.child, item.generation)) KillSlot(item.child, callbacks);
        }
        if (callbacks) Call(s.onKill);
    }

    static void Reset(Slot& s) {
        // The generation moves on, which makes old handles stale. The swapped vectors are emptied
        // with clear(), which keeps their capacity.
        Slot fresh;
        fresh.generation = s.generation + 1;
        // Keep the buffers, so that reused slots do not allocate again.
        fresh.points.swap(s.points);
        fresh.curve.swap(s.curve);
        fresh.lengths.swap(s.lengths);
        fresh.items.swap(s.items);
        fresh.points.clear();
        fresh.curve.clear();
        fresh.lengths.clear();
        fresh.items.clear();
        s = std::move(fresh);
    }

    void Collect() {
        // Destroying a callback may run user code that kills more tweens: loop until quiet.
        ++m_depth;
        // m_active is swept before slots become free: a reused index with its old entry still
        // there would be listed twice and advance twice per update. The raised depth keeps a Busy
        // inside a destructor from entering Collect again.
        while (m_activeDirty || !m_dead.empty()) {
            if (m_activeDirty) {
                m_activeDirty = false;
                std::erase_if(m_active, [this](std::uint32_t i) {
                    const Slot& s = At(i);
                    return !s.alive || s.parent != kNone;
                });
            }
            // m_dead may grow while slots are being reset, so the swapped-out list is walked and
            // newcomers wait for the next pass.
            m_scratch.swap(m_dead);
            for (std::uint32_t idx : m_scratch) {
                Reset(At(idx));
                m_free.push_back(idx);
            }
            m_scratch.clear();
        }
        --m_depth;
    }

    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<std::uint32_t> m_active;  // top-level tweens and sequences, in creation order
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_dead;
    std::vector<std::uint32_t> m_scratch;
    std::uint64_t m_nextSerial = 1;
    int m_depth = 0;
    int m_live = 0;
    bool m_activeDirty = false;
};

// Built on first use and shared by every handle and by Tweens. It takes no lock, so the calls have
// to come from one thread.
Registry& R() {
    static Registry registry;
    return registry;
}

// Calling an empty std::function would throw in the middle of an update, so the tween is turned
// down before a slot is taken.
TweenRef Refuse(const char* what) {
    Log::Error("{}: the getter or the setter is empty", what);
    return {};
}

}  // namespace

// Leads from handles to slots and back. Get gives null for a handle whose tween is dead; Make
// stores the slot's present generation, which ties the handle to this tween alone.
struct TweenAccess {
    static Slot* Get(const TweenHandle& h) { return R().Find(h.m_index, h.m_generation); }
    static std::uint32_t Index(const TweenHandle& h) { return h.m_index; }
    template <class Ref>
    static Ref Make(std::uint32_t idx) {
        Ref ref;
        TweenHandle& h = ref;
        h.m_index = idx;
        h.m_generation = R().At(idx).generation;
        return ref;
    }
    static TweenRef New(Kind kind, float duration, Accessors access) {
        const std::uint32_t idx = R().Create(kind, SafeSeconds(duration, "duration"));
        R().At(idx).access = std::move(access);
        return Make<TweenRef>(idx);
    }
};

// ---- handles ----

bool TweenHandle::IsActive() const {
    const Slot* s = TweenAccess::Get(*this);
    // A tween whose object has died counts as inactive at once, even before an Update has killed
    // it.
    return s && !TargetGone(*s);
}

bool TweenHandle::IsPlaying() const {
    const Slot* s = TweenAccess::Get(*this);
    if (!s || s->complete || TargetGone(*s)) return false;
    const Slot& top = s->parent == kNone ? *s : R().At(s->parent);
    return top.playing && !top.complete;
}

void TweenHandle::Kill(bool complete) const {
    if (TweenAccess::Get(*this)) R().Kill(m_index, complete);
}

void TweenHandle::SetDelayImpl(float seconds) const {
    Slot* s = TweenAccess::Get(*this);
    if (!s) return;
    if (s->parent != kNone) {
        Log::Warning("Tween: the delay of a tween inside a sequence is fixed when it is added");
        return;
    }
    s->delay = SafeSeconds(seconds, "delay");
}

void TweenHandle::SetUpdateImpl(bool independent) const {
    if (Slot* s = TweenAccess::Get(*this)) s->independent = independent;
}

void TweenHandle::SetAutoKillImpl(bool autoKill) const {
    if (Slot* s = TweenAccess::Get(*this)) s->autoKill = autoKill;
}

void TweenHandle::SetIdImpl(std::string id) const {
    if (Slot* s = TweenAccess::Get(*this)) s->id = std::move(id);
}

void TweenHandle::SetTargetImpl(const void* target, std::weak_ptr<const void> token) const {
    Slot* s = TweenAccess::Get(*this);
    if (!s) return;
    s->target = target;
    // Has to be read before the move below empties the token. A target without a token is matched
    // by kills but is not watched for its death.
    s->hasToken = !IsEmptyToken(token);
    s->token = std::move(token);
}

void TweenHandle::SetTargetImpl(const Component& target) const { SetTargetImpl(&target, target.LifeToken()); }
void TweenHandle::SetTargetImpl(const GameObject& target) const { SetTargetImpl(&target, target.LifeToken()); }
void TweenHandle::SetTargetImpl(const Transform& target) const { SetTargetImpl(&target, target.LifeToken()); }
void TweenHandle::SetTargetImpl(const Scene& target) const { SetTargetImpl(&target, target.LifeToken()); }

void TweenHandle::OnCompleteImpl(std::function<void()> fn) const {
    if (Slot* s = TweenAccess::Get(*this)) s->onComplete = std::move(fn);
}

void TweenHandle::OnUpdateImpl(std::function<void()> fn) const {
    if (Slot* s = TweenAccess::Get(*this)) s->onUpdate = std::move(fn);
}

void TweenHandle::OnStepCompleteImpl(std::function<void()> fn) const {
    if (Slot* s = TweenAccess::Get(*this)) s->onStepComplete = std::move(fn);
}

void TweenHandle::OnKillImpl(std::function<void()> fn) const {
    if (Slot* s = TweenAccess::Get(*this)) s->onKill = std::move(fn);
}

void TweenHandle::PauseImpl() const {
    if (Slot* s = TweenAccess::Get(*this)) s->playing = false;
}

void TweenHandle::PlayImpl() const {
    Slot* s = TweenAccess::Get(*this);
    // A finished tween that was kept alive does not resume; Restart is what clears complete.
    if (s && !s->complete) s->playing = true;
}

void TweenHandle::RestartImpl() const {
    if (TweenAccess::Get(*this)) R().Restart(m_index);
}

TweenRef TweenRef::SetEase(Ease ease) const {
    if (Slot* s = TweenAccess::Get(*this)) s->ease = ease;
    return *this;
}

TweenRef TweenRef::SetLoops(int loops, LoopType type) const {
    Slot* s = TweenAccess::Get(*this);
    if (!s) return *this;
    if (s->parent != kNone) {
        Log::Warning("Tween: the loops of a tween inside a sequence are fixed when it is added");
        return *this;
    }
    // 0 becomes 1 loop, and any negative count becomes -1, which Drive treats as endless.
    s->loops = loops < 0 ? -1 : std::max(loops, 1);
    s->loopType = type;
    return *this;
}

TweenRef TweenRef::SetRelative(bool relative) const {
    // Read once, in Start; a change after the first move has no effect.
    if (Slot* s = TweenAccess::Get(*this)) s->relative = relative;
    return *this;
}

// ---- sequences ----

namespace {

// The sequence to add to, or null (logged when it has already started).
Slot* Building(const SequenceRef& seq, const char* what) {
    Slot* s = TweenAccess::Get(seq);
    // Adding to items while AdvanceSequence walks them would invalidate its loop, so a sequence is
    // closed for good at its first update.
    if (s && s->started) {
        Log::Error("Tween sequence: {} after the sequence started is ignored", what);
        return nullptr;
    }
    return s;
}

void AddTween(const SequenceRef& seq, const TweenRef& tween, double at, bool join, const char* what) {
    if (!Building(seq, what)) return;
    if (!TweenAccess::Get(tween)) {
        Log::Error("Tween sequence: {} of a tween that is not alive is ignored", what);
        return;
    }
    R().Adopt(TweenAccess::Index(seq), TweenAccess::Index(tween), at, join);
}

}  // namespace

SequenceRef SequenceRef::Append(TweenRef tween) const {
    AddTween(*this, tween, -1, false, "Append");
    return *this;
}

SequenceRef SequenceRef::Join(TweenRef tween) const {
    AddTween(*this, tween, -1, true, "Join");
    return *this;
}

SequenceRef SequenceRef::Insert(float atTime, TweenRef tween) const {
    // SafeSeconds turns a negative time into 0, so it cannot be mistaken for the -1 that Append
    // passes.
    AddTween(*this, tween, SafeSeconds(atTime, "insert time"), false, "Insert");
    return *this;
}

SequenceRef SequenceRef::AppendCallback(std::function<void()> fn) const {
    if (Building(*this, "AppendCallback")) R().AdoptCallback(m_index, -1, std::move(fn));
    return *this;
}

SequenceRef SequenceRef::InsertCallback(float atTime, std::function<void()> fn) const {
    if (Building(*this, "InsertCallback")) R().AdoptCallback(m_index, SafeSeconds(atTime, "insert time"), std::move(fn));
    return *this;
}

SequenceRef SequenceRef::AppendInterval(float seconds) const {
    // No piece is stored: the longer duration moves later Appends back and, at the end of the
    // timeline, holds off completion.
    if (Slot* s = Building(*this, "AppendInterval")) s->duration += SafeSeconds(seconds, "interval");
    return *this;
}

float SequenceRef::Duration() const {
    const Slot* s = TweenAccess::Get(*this);
    // Leaves out the sequence's own delay, which Update waits out before the timeline starts.
    return s ? static_cast<float>(s->duration) : 0.0f;
}

SequenceRef Sequence::Create() { return TweenAccess::Make<SequenceRef>(R().Create(Kind::Sequence, 0)); }

// ---- constructors ----

TweenRef Tween::Float(FloatGetter get, FloatSetter set, float end, float duration) {
    // The getter is not called here but at the first move; until then the slot just holds the end
    // as given. The other constructors follow the same pattern.
    if (!get || !set) return Refuse("Tween::Float");
    TweenRef t = TweenAccess::New(Kind::Float, duration, FloatAccess{std::move(get), std::move(set)});
    TweenAccess::Get(t)->given = Vector4(end, 0, 0, 0);
    return t;
}

TweenRef Tween::Int(std::function<int()> get, std::function<void(int)> set, int end, float duration) {
    if (!get || !set) return Refuse("Tween::Int");
    TweenRef t = TweenAccess::New(Kind::Int, duration, IntAccess{std::move(get), std::move(set)});
    TweenAccess::Get(t)->intEnd = end;
    return t;
}

TweenRef Tween::Vector2(std::function<::Vector2()> get, std::function<void(const ::Vector2&)> set, ::Vector2 end,
                        float duration) {
    if (!get || !set) return Refuse("Tween::Vector2");
    TweenRef t = TweenAccess::New(Kind::Vector2, duration, Access<::Vector2>{std::move(get), std::move(set)});
    TweenAccess::Get(t)->given = Vector4(end, 0, 0);
    return t;
}

TweenRef Tween::Vector3(std::function<::Vector3()> get, std::function<void(const ::Vector3&)> set, ::Vector3 end,
                        float duration) {
    if (!get || !set) return Refuse("Tween::Vector3");
    TweenRef t = TweenAccess::New(Kind::Vector3, duration, Access<::Vector3>{std::move(get), std::move(set)});
    TweenAccess::Get(t)->given = Vector4(end, 0);
    return t;
}

TweenRef Tween::Rotation(std::function<Quaternion()> get, std::function<void(const Quaternion&)> set,
                         ::Vector3 endEulerDeg, float duration, bool shortest) {
    if (!get || !set) return Refuse("Tween::Rotation");
    TweenRef t = TweenAccess::New(Kind::Rotation, duration, Access<Quaternion>{std::move(get), std::move(set)});
    Slot* s = TweenAccess::Get(t);
    s->given = Vector4(endEulerDeg, 0);
    s->shortest = shortest;
    return t;
}

TweenRef Tween::Color(std::function<::Color()> get, std::function<void(const ::Color&)> set, ::Color end,
                      float duration) {
    if (!get || !set) return Refuse("Tween::Color");
    TweenRef t = TweenAccess::New(Kind::Color, duration, Access<::Color>{std::move(get), std::move(set)});
    TweenAccess::Get(t)->given = Vector4(end.r, end.g, end.b, end.a);
    return t;
}

TweenRef Tween::Alpha(std::function<::Color()> get, std::function<void(const ::Color&)> set, float endAlpha,
                      float duration) {
    if (!get || !set) return Refuse("Tween::Alpha");
    TweenRef t = TweenAccess::New(Kind::Alpha, duration, Access<::Color>{std::move(get), std::move(set)});
    TweenAccess::Get(t)->given = Vector4(endAlpha, 0, 0, 0);
    return t;
}

TweenRef Tween::PunchScale(std::function<::Vector3()> get, std::function<void(const ::Vector3&)> set,
                           ::Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!get || !set) return Refuse("Tween::PunchScale");
    TweenRef t = TweenAccess::New(Kind::Punch, duration, Access<::Vector3>{std::move(get), std::move(set)});
    Slot* s = TweenAccess::Get(t);
    s->given = Vector4(punch, 0);
    s->vibrato = std::max(vibrato, 0);
    // Elasticity 0 leaves out the swings to the other side and 1 gives them full weight; a
    // non-finite value counts as 1.
    s->elasticity = std::isfinite(elasticity) ? std::clamp(elasticity, 0.0f, 1.0f) : 1.0f;
    return t;
}

TweenRef Tween::Path(std::function<::Vector3()> get, std::function<void(const ::Vector3&)> set,
                     std::vector<::Vector3> waypoints, float duration, int resolution) {
    if (!get || !set) return Refuse("Tween::Path");
    if (waypoints.empty() || waypoints.size() % 3 != 0) {
        Log::Error("Tween::Path: {} points do not make groups of three (way-point, control 1, control 2)",
                   waypoints.size());
        return {};
    }
    TweenRef t = TweenAccess::New(Kind::Path, duration, Access<::Vector3>{std::move(get), std::move(set)});
    Slot* s = TweenAccess::Get(t);
    s->points = std::move(waypoints);
    // BuildPath and PathPoint divide by it, so it must not be 0.
    s->resolution = std::max(resolution, 1);
    return t;
}

// ---- on a Transform ----

namespace {

// Ties a Transform tween to the object for good, and targets the transform.
TweenRef Bind(TweenRef t, const Transform& tr) {
    // The lambdas below hold a plain pointer to the transform, and this token keeps the tween from
    // calling them once it is gone. It is kept apart from the target token because SetTarget may
    // replace that one. A refused tween has no slot and is passed through.
    if (Slot* s = TweenAccess::Get(t)) {
        s->bound = tr.LifeToken();
        s->hasBound = true;
    }
    return t.SetTarget(tr);
}

}  // namespace

TweenRef Tween::Move(Transform& t, ::Vector3 end, float duration) {
    Transform* p = &t;
    return Bind(Vector3([p] { return p->position(); }, [p](const ::Vector3& v) { p->SetPosition(v); }, end, duration), t);
}

TweenRef Tween::LocalMove(Transform& t, ::Vector3 end, float duration) {
    Transform* p = &t;
    return Bind(Vector3([p] { return p->localPosition(); }, [p](const ::Vector3& v) { p->SetLocalPosition(v); }, end,
                        duration),
                t);
}

TweenRef Tween::MoveAxis(Transform& t, int axis, float end, float duration) {
    if (axis < 0 || axis > 2) {
        Log::Error("Tween::MoveAxis: axis {} is not 0, 1 or 2", axis);
        return {};
    }
    Transform* p = &t;
    // The setter reads the position anew and changes one component, so tweens on different axes of
    // one transform can run together.
    return Bind(Float([p, axis] { return p->position()[axis]; },
                      [p, axis](float v) {
                          ::Vector3 q = p->position();
                          q[axis] = v;
                          p->SetPosition(q);
                      },
                      end, duration),
                t);
}

TweenRef Tween::LocalMoveAxis(Transform& t, int axis, float end, float duration) {
    if (axis < 0 || axis > 2) {
        Log::Error("Tween::LocalMoveAxis: axis {} is not 0, 1 or 2", axis);
        return {};
    }
    Transform* p = &t;
    return Bind(Float([p, axis] { return p->localPosition()[axis]; },
                      [p, axis](float v) {
                          ::Vector3 q = p->localPosition();
                          q[axis] = v;
                          p->SetLocalPosition(q);
                      },
                      end, duration),
                t);
}

TweenRef Tween::Scale(Transform& t, ::Vector3 end, float duration) {
    Transform* p = &t;
    return Bind(
        Vector3([p] { return p->localScale(); }, [p](const ::Vector3& v) { p->SetLocalScale(v); }, end, duration), t);
}

TweenRef Tween::Rotate(Transform& t, ::Vector3 endEulerDeg, float duration, bool shortest) {
    // With shortest the turn follows the shorter arc; without it the Euler angles are followed,
    // turns beyond 180 degrees included.
    Transform* p = &t;
    return Bind(Rotation([p] { return p->rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); }, endEulerDeg,
                         duration, shortest),
                t);
}

TweenRef Tween::LocalRotate(Transform& t, ::Vector3 endEulerDeg, float duration, bool shortest) {
    Transform* p = &t;
    return Bind(Rotation([p] { return p->localRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); },
                         endEulerDeg, duration, shortest),
                t);
}

TweenRef Tween::PunchScale(Transform& t, ::Vector3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return Bind(PunchScale([p] { return p->localScale(); }, [p](const ::Vector3& v) { p->SetLocalScale(v); }, punch,
                           duration, vibrato, elasticity),
                t);
}

TweenRef Tween::Path(Transform& t, std::vector<::Vector3> waypoints, float duration, int resolution) {
    Transform* p = &t;
    return Bind(Path([p] { return p->position(); }, [p](const ::Vector3& v) { p->SetPosition(v); },
                     std::move(waypoints), duration, resolution),
                t);
}

// ---- the service ----

void Tweens::Update(float scaledDelta, float unscaledDelta) { R().Update(scaledDelta, unscaledDelta); }

void Tweens::Kill(const void* target, bool complete) {
    if (!target) return;  // not "every tween without a target"
    R().KillWhere([target](const Slot& s) { return s.target == target; }, complete);
}

void Tweens::KillById(std::string_view id, bool complete) {
    // Tweens without an id hold an empty one, so an empty id would match all of them.
    if (id.empty()) return;
    R().KillWhere([id](const Slot& s) { return s.id == id; }, complete);
}

void Tweens::KillAll() {
    // Values stay where they are, since nothing is completed; OnKill still runs, and tweens it
    // creates survive.
    R().KillWhere([](const Slot&) { return true; }, false);
}

bool Tweens::IsTweening(const void* target) { return target && R().IsTweening(target); }

// Counts paused tweens, tweens kept after finishing and the children of sequences as well.
int Tweens::ActiveCount() { return R().Live(); }
