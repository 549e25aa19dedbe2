/*
 * Plays keyed animations on a tree of 2D bones and works out where each bone ends up. Animations
 * and bones are built once as data and then shared; the component keeps its own bone poses and a
 * list of tracks. A step advances each track's current entry, fires its events, hands over to the
 * queued entry when due, and finally rebuilds the pose from the setup pose. Event handlers may
 * change tracks or destroy the component in the middle of a step, so a serial number and a life
 * token are checked after they run. The getters at the end read the pose left by the last rebuild.
 */
#include "platform/render/Skeleton2D.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/render/Animation.h"

// ---- data ----

BoneTimeline2D& Animation2D::Timeline(int bone) {
    // Linear search, one timeline per bone. The returned reference lasts only until another
    // timeline is added, so the key methods use it at once.
    for (auto& t : m_timelines)
        if (t.bone == bone) return t;
    m_timelines.push_back({bone, {}, {}, {}});
    return m_timelines.back();
}

Animation2D& Animation2D::TranslateKey(int bone, float time, Vector2 d, Interpolation i) {
    Curve3& c = Timeline(bone).translate;
    // Interpolation belongs to the whole curve, not to one key: the last call for this bone and
    // channel decides it for the earlier keys too.
    c.interpolation = i;
    c.Add(time, Vector3(d, 0));
    return *this;
}
Animation2D& Animation2D::RotateKey(int bone, float time, float degrees, Interpolation i) {
    Curve3& c = Timeline(bone).rotate;
    c.interpolation = i;
    c.Add(time, Vector3(degrees, 0, 0));
    return *this;
}
Animation2D& Animation2D::ScaleKey(int bone, float time, Vector2 s, Interpolation i) {
    Curve3& c = Timeline(bone).scale;
    c.interpolation = i;
    c.Add(time, Vector3(s, 1));
    return *this;
}

int SkeletonData2D::AddBone(std::string name, std::string_view parent, Vector2 position, float rotation, Vector2 scale) {
    int p = -1;
    if (!parent.empty()) {
        p = FindBone(parent);
        if (p < 0) {
            Log::Error("Skeleton bone {}: no parent bone {}; hung on the root", name, parent);
            // The fallback is bone 0, the first one added. With no bones yet, the new bone becomes
            // a root itself (-1).
            p = m_bones.empty() ? -1 : 0;
        }
    }
    m_bones.push_back({std::move(name), p, position, rotation, scale});
    return static_cast<int>(m_bones.size()) - 1;
}

Animation2D& SkeletonData2D::AddAnimation(std::string name, float duration) {
    m_animations.emplace_back(std::move(name), duration);
    return m_animations.back();
}

int SkeletonData2D::FindBone(std::string_view name) const {
    // With duplicate names the first bone added wins.
    for (size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].name == name) return static_cast<int>(i);
    return -1;
}

const Animation2D* SkeletonData2D::FindAnimation(std::string_view name) const {
    for (auto& a : m_animations)
        if (a.name() == name) return &a;
    return nullptr;
}

// ---- track entries ----

TrackEntry::TrackEntry(std::shared_ptr<const void> keep, const Animation2D* animation, int track, bool loop, float delay)
    : m_keep(std::move(keep)), m_animation(animation), m_track(track), m_loop(loop), m_delay(delay) {}

WaitAwaiter TrackEntry::WaitForComplete(bool includeEnd) {
    auto self = shared_from_this();
    // A finished one-shot has nothing more to come: do not wait for it.
    int seen = (!m_loop && m_completes > 0) ? -1 : m_completes;
    // The lambda holds a shared pointer, so the entry outlives its track while someone waits. A
    // loop with 3 completions resumes at the 4th; a finished one-shot has seen = -1, so 1 > -1
    // holds at the first check.
    return WaitUntil([self, seen, includeEnd] { return self->m_completes > seen || (includeEnd && self->m_ended); });
}

// ---- component ----

SkeletonAnimation2D::SkeletonAnimation2D(const SkeletonAnimation2D& o)
    : Behaviour<SkeletonAnimation2D>(o), timeScale(o.timeScale), unscaledTime(o.unscaledTime) {
    SetSkeletonData(o.m_data);
}

SkeletonAnimation2D::~SkeletonAnimation2D() {
    Animation::detail::Unregister(*this);
    // Waiters with includeEnd see the entries end; no callbacks run from a destructor.
    for (auto& t : m_tracks) {
        if (t.current) t.current->m_ended = true;
        for (auto& q : t.queue) q->m_ended = true;
    }
}

void SkeletonAnimation2D::StepFromSlot(Component& c, float scaled, float unscaled) {
    auto& s = static_cast<SkeletonAnimation2D&>(c);
    s.Step(s.unscaledTime ? unscaled : scaled);
}

void SkeletonAnimation2D::OnEnable() { Animation::detail::Register(*this, &SkeletonAnimation2D::StepFromSlot); }
void SkeletonAnimation2D::OnDisable() { Animation::detail::Unregister(*this); }

void SkeletonAnimation2D::SetSkeletonData(SkeletonData2DPtr data) {
    ClearTracks();
    m_data = std::move(data);
    // Keeps m_bones the same length as the data's bones, which ApplyPose relies on when it indexes
    // both. Null data leaves no bones, so ValidBone rejects every index.
    m_bones.assign(m_data ? m_data->bones().size() : 0, Bone{});
    ApplyPose();
}

void SkeletonAnimation2D::Initialize() {
    ClearTracks();
    ApplyPose();
}

const Animation2D* SkeletonAnimation2D::Find(std::string_view animation, int track) const {
    if (track < 0) {
        Log::Error("Skeleton on {}: track {} is not a track", name(), track);
        return nullptr;
    }
    const Animation2D* a = m_data ? m_data->FindAnimation(animation) : nullptr;
    if (!a) Log::Error("Skeleton on {}: no animation named {}", name(), animation);
    return a;
}

// Takes the list by value, so handlers that change the tracks cannot disturb the loop. Null
// entries, such as the current one of an empty track, are skipped.
void SkeletonAnimation2D::EndEntries(std::vector<TrackEntryPtr> entries) {
    // The entries left the track already: a handler that sets a new animation meets a
    // consistent track.
    for (auto& e : entries) {
        if (!e || e->m_ended) continue;
        // Set before the event, so a handler that looks at the entry sees it ended and End fires
        // once per entry.
        e->m_ended = true;
        e->End.Invoke(*e);
    }
}

TrackEntryPtr SkeletonAnimation2D::SetAnimation(int track, std::string_view animation, bool loop) {
    const Animation2D* a = Find(animation, track);
    if (!a) return nullptr;
    // Tracks are created on demand; those skipped over stay empty and are passed by when stepping.
    if (m_tracks.size() <= static_cast<size_t>(track)) m_tracks.resize(static_cast<size_t>(track) + 1);
    Track& t = m_tracks[static_cast<size_t>(track)];
    std::vector<TrackEntryPtr> gone = std::move(t.queue);
    t.queue.clear();
    // The current entry goes first, so End fires in playing order.
    gone.insert(gone.begin(), t.current);
    // The entry shares ownership of the data, so its raw animation pointer stays good even after
    // the component switches to another skeleton.
    auto e = std::make_shared<TrackEntry>(m_data, a, track, loop, 0);
    t.current = e;
    // Must come before the handlers run: a StepTrack further up the call stack compares this
    // number to learn that its entry may be gone.
    ++m_serial;
    EndEntries(std::move(gone));
    // An End handler may already have replaced the new entry; then it never starts.
    if (!e->m_ended) {
        e->m_started = true;
        e->Start.Invoke(*e);
    }
    return e;
}

TrackEntryPtr SkeletonAnimation2D::AddAnimation(int track, std::string_view animation, bool loop, float delay) {
    const Animation2D* a = Find(animation, track);
    if (!a) return nullptr;
    if (m_tracks.size() <= static_cast<size_t>(track)) m_tracks.resize(static_cast<size_t>(track) + 1);
    Track& t = m_tracks[static_cast<size_t>(track)];
    const TrackEntryPtr& last = t.queue.empty() ? t.current : t.queue.back();
    if (!last) {
        // An empty track: it waits out the delay from now.
        auto e = std::make_shared<TrackEntry>(m_data, a, track, loop, std::max(delay, 0.0f));
        // Time runs up from below zero: a delay of 0.5 starts at -0.5, and Start fires in the step
        // that reaches 0.
        e->m_trackTime = -e->m_delay;
        t.current = e;
        ++m_serial;
        return e;
    }
    // With a last entry of 2 seconds, a delay of 0 becomes 2, -0.5 becomes 1.5, and -3 is held at
    // 0.
    if (delay <= 0) delay = std::max(0.0f, delay + last->duration());
    auto e = std::make_shared<TrackEntry>(m_data, a, track, loop, delay);
    t.queue.push_back(e);
    return e;
}

TrackEntryPtr SkeletonAnimation2D::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size()) return nullptr;
    return m_tracks[static_cast<size_t>(track)].current;
}

void SkeletonAnimation2D::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size()) return;
    Track& t = m_tracks[static_cast<size_t>(track)];
    std::vector<TrackEntryPtr> gone = std::move(t.queue);
    t.queue.clear();
    gone.insert(gone.begin(), std::move(t.current));
    t.current = nullptr;
    ++m_serial;
    EndEntries(std::move(gone));
}

void SkeletonAnimation2D::ClearTracks() {
    // The size is read again each round, so higher tracks added by an End handler are cleared as
    // well.
    for (size_t i = 0; i < m_tracks.size(); ++i) ClearTrack(static_cast<int>(i));
}

void SkeletonAnimation2D::Step(float delta) {
    if (!m_data) return;
    // A negative or non-finite delta counts as no time, so tracks never run backwards.
    float dt = std::isfinite(delta) ? std::max(0.0f, delta * timeScale) : 0.0f;
    std::weak_ptr<const void> life = LifeToken();
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        if (!StepTrack(static_cast<int>(i), dt)) {
            // Checked first, because no member may be touched once the component is gone. If only
            // the track changed, the loop goes on with the next one.
            if (life.expired()) return;  // a handler took the skeleton away
            if (!isActiveAndEnabled() || Animation::detail::IsDying(*this)) return;
        }
    }
    ApplyPose();
}

// False when a handler changed this skeleton under the step (then the track is left as
// the handler made it).
bool SkeletonAnimation2D::StepTrack(int track, float dt) {
    // A copy of the shared pointer keeps the entry alive when a handler drops it from the track.
    TrackEntryPtr e = m_tracks[static_cast<size_t>(track)].current;
    if (!e) return true;
    std::weak_ptr<const void> life = LifeToken();
    const unsigned serial = m_serial;
    // The expired test leads so that the rest, which reads members, is skipped on a destroyed
    // component.
    auto changed = [&] { return life.expired() || serial != m_serial || !isActiveAndEnabled() || Animation::detail::IsDying(*this); };

    float prev = e->m_trackTime;
    e->m_trackTime += dt * std::max(0.0f, e->timeScale);
    float now = e->m_trackTime;
    if (!e->m_started && now >= 0) {
        e->m_started = true;
        e->Start.Invoke(*e);
        if (changed()) return false;
    }
    float d = e->duration();
    if (now >= 0) {
        int completes = 0;
        if (!e->m_loop || d <= 0) {
            // One-shots complete once. A loop of zero length is treated the same way, which avoids
            // dividing by zero below.
            completes = (e->m_completes == 0 && now >= d) ? 1 : 0;
        } else {
            // Counts the loop ends crossed in this step: with a duration of 2, going from 1.5 to
            // 6.5 gives 3 - 0 = 3 completions. Time spent waiting below zero is clamped away.
            double from = std::floor(std::max(0.0, static_cast<double>(prev)) / d);
            double to = std::floor(static_cast<double>(now) / d);
            // Caps the events of one step, so a huge delta on a tiny loop cannot stall the frame.
            completes = static_cast<int>(std::min(to - from, 1000.0));
        }
        for (int k = 0; k < completes; ++k) {
            ++e->m_completes;
            e->Complete.Invoke(*e);
            if (changed()) return false;
        }
    }
    // The next queued entry takes over once this one has played for its delay.
    Track& t = m_tracks[static_cast<size_t>(track)];
    if (!t.queue.empty() && now >= t.queue.front()->m_delay) {
        TrackEntryPtr next = t.queue.front();
        t.queue.erase(t.queue.begin());
        // The overshoot carries over: with a delay of 2 and now at 2.3, the next entry begins at
        // 0.3. One handover at most happens per step.
        next->m_trackTime = now - next->m_delay;
        t.current = next;
        ++m_serial;
        EndEntries({e});
        if (life.expired() || !isActiveAndEnabled()) return false;
        // The End handler may have put something else on the track or started this entry already.
        if (t.current == next && !next->m_started) {
            next->m_started = true;
            next->Start.Invoke(*next);
            if (life.expired() || !isActiveAndEnabled()) return false;
        }
    }
    return true;
}

void SkeletonAnimation2D::ApplyPose() {
    if (!m_data) return;
    const auto& data = m_data->bones();
    for (size_t i = 0; i < data.size(); ++i) {
        m_bones[i].position = data[i].position;
        m_bones[i].rotation = data[i].rotation;
        m_bones[i].scale = data[i].scale;
    }
    for (const Track& t : m_tracks) {
        const TrackEntryPtr& e = t.current;
        // An entry still waiting out its delay does not affect the pose.
        if (!e || e->m_trackTime < 0) continue;
        float d = e->duration();
        // At track time 5 with a duration of 2, a loop samples at 1 and a one-shot holds its last
        // pose at 2.
        float time = e->m_loop && d > 0 ? std::fmod(e->m_trackTime, d) : std::min(e->m_trackTime, d);
        for (const BoneTimeline2D& tl : e->m_animation->timelines()) {
            if (!ValidBone(tl.bone)) continue;
            const BoneData2D& setup = data[static_cast<size_t>(tl.bone)];
            Bone& b = m_bones[static_cast<size_t>(tl.bone)];
            // Built from the setup pose, not from the lower track's result, so tracks replace
            // rather than add up: +3 on track 0 and +1 on track 1 gives setup +1. A channel
            // without keys leaves the lower track's value.
            if (!tl.translate.empty()) b.position = setup.position + Vector2(tl.translate.Evaluate(time));
            if (!tl.rotate.empty()) b.rotation = setup.rotation + tl.rotate.Evaluate(time).x;
            if (!tl.scale.empty()) b.scale = setup.scale * Vector2(tl.scale.Evaluate(time));
        }
    }
    // World poses, parents first.
    for (size_t i = 0; i < data.size(); ++i) {
        Bone& b = m_bones[i];
        float r = b.rotation * Mathf::Deg2Rad;
        // The bone's x and y axes after scale and rotation. At 90 degrees with scale (2, 1) they
        // are about (0, 2) and (-1, 0).
        Vector2 lx = Vector2(std::cos(r), std::sin(r)) * b.scale.x;
        Vector2 ly = Vector2(-std::sin(r), std::cos(r)) * b.scale.y;
        int p = data[i].parent;
        // A parent's world pose is ready only if it comes earlier in the list; any other index is
        // treated as a root.
        if (p < 0 || static_cast<size_t>(p) >= i) {
            b.ax = lx;
            b.ay = ly;
            b.t = b.position;
        } else {
            const Bone& pb = m_bones[static_cast<size_t>(p)];
            // Carries the local axes through the parent's axes, so its rotation and scale are
            // inherited. For a parent at (10, 0) turned 90 degrees, a child at (5, 0) lands at
            // (10, 5).
            b.ax = pb.ax * lx.x + pb.ay * lx.y;
            b.ay = pb.ax * ly.x + pb.ay * ly.y;
            b.t = pb.t + pb.ax * b.position.x + pb.ay * b.position.y;
        }
    }
}

int SkeletonAnimation2D::FindBone(std::string_view n) const { return m_data ? m_data->FindBone(n) : -1; }

Vector2 SkeletonAnimation2D::BoneLocalPosition(int bone) const {
    return ValidBone(bone) ? m_bones[static_cast<size_t>(bone)].position : Vector2(0);
}
float SkeletonAnimation2D::BoneLocalRotation(int bone) const {
    return ValidBone(bone) ? m_bones[static_cast<size_t>(bone)].rotation : 0.0f;
}
Vector2 SkeletonAnimation2D::BoneWorldPosition(int bone) const {
    return ValidBone(bone) ? m_bones[static_cast<size_t>(bone)].t : Vector2(0);
}
float SkeletonAnimation2D::BoneWorldRotation(int bone) const {
    if (!ValidBone(bone)) return 0;
    Vector2 ax = m_bones[static_cast<size_t>(bone)].ax;
    // Read back from the x axis, so the result lies within -180 to 180: a bone turned by 270
    // reports -90.
    return std::atan2(ax.y, ax.x) * Mathf::Rad2Deg;
}
Vector2 SkeletonAnimation2D::BoneWorldScale(int bone) const {
    if (!ValidBone(bone)) return Vector2(1);
    const Bone& b = m_bones[static_cast<size_t>(bone)];
    // Axis lengths are never negative, so a mirrored bone reports a positive scale.
    return {glm::length(b.ax), glm::length(b.ay)};
}
Vector2 SkeletonAnimation2D::BoneToSkeleton(int bone, Vector2 p) const {
    if (!ValidBone(bone)) return p;
    const Bone& b = m_bones[static_cast<size_t>(bone)];
    return b.t + b.ax * p.x + b.ay * p.y;
}
Vector3 SkeletonAnimation2D::SkeletonToWorld(Vector2 p) const { return transform().TransformPoint(Vector3(p, 0)); }
