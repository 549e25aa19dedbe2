#pragma once
// A 2D skeletal runtime for UI hints and effects: a skeleton of named bones (2D poses
// under their parents), attachments hung on bones, and named animations played on
// tracks, each track holding a current entry and a queue.
//
//   TrackEntryPtr e = flame.SetAnimation(0, "fever_0to1", false);
//   co_await e->WaitForComplete();
//   flame.SetAnimation(0, "fever_1", true);
//
// Animations key bones relative to their setup pose: a translation adds to it, a
// rotation (degrees) adds to it, a scale multiplies it. Each step the bones start from
// the setup pose and the tracks apply in order, a higher track over a lower one. The
// drawing reads the bones' world poses (in the skeleton's space: the object's local
// space) and the attachments on them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/render/AnimationClip.h"

struct BoneData2D {
    std::string name;
    int parent = -1;  // index of the parent bone, -1 for the root
    Vector2 position{0, 0};
    float rotation = 0;  // degrees, counter-clockwise
    Vector2 scale{1, 1};
};

struct Attachment2D {
    std::string name;
    int bone = 0;
    Vector2 offset{0, 0};  // in the bone's space
    float rotation = 0;
    Vector2 size{1, 1};
    Color color = Color::White();
};

// Keys of one bone: translate (x, y), rotate (x: degrees), scale (x, y).
struct BoneTimeline2D {
    int bone = 0;
    Curve3 translate, rotate, scale;
};

class Animation2D {
public:
    Animation2D(std::string name, float duration) : m_name(std::move(name)), m_duration(duration > 0 ? duration : 0) {}
    const std::string& name() const { return m_name; }
    float duration() const { return m_duration; }
    const std::vector<BoneTimeline2D>& timelines() const { return m_timelines; }

    Animation2D& TranslateKey(int bone, float time, Vector2 d, Interpolation i = Interpolation::Linear);
    Animation2D& RotateKey(int bone, float time, float degrees, Interpolation i = Interpolation::Linear);
    Animation2D& ScaleKey(int bone, float time, Vector2 s, Interpolation i = Interpolation::Linear);

private:
    BoneTimeline2D& Timeline(int bone);
    std::string m_name;
    float m_duration;
    std::vector<BoneTimeline2D> m_timelines;
};

// The shared asset: bones (parents before children), attachments, animations.
class SkeletonData2D {
public:
    // Returns the bone's index; the parent must exist already ("" for the root). An unknown
    // parent logs an error and hangs the bone on the root.
    int AddBone(std::string name, std::string_view parent = {}, Vector2 position = {0, 0}, float rotation = 0,
                Vector2 scale = {1, 1});
    void AddAttachment(Attachment2D a) { m_attachments.push_back(std::move(a)); }
    // References stay valid until the next AddAnimation.
    Animation2D& AddAnimation(std::string name, float duration);

    int FindBone(std::string_view name) const;  // -1 when unknown
    const Animation2D* FindAnimation(std::string_view name) const;
    const std::vector<BoneData2D>& bones() const { return m_bones; }
    const std::vector<Attachment2D>& attachments() const { return m_attachments; }
    const std::vector<Animation2D>& animations() const { return m_animations; }

private:
    std::vector<BoneData2D> m_bones;
    std::vector<Attachment2D> m_attachments;
    std::vector<Animation2D> m_animations;
};

using SkeletonData2DPtr = std::shared_ptr<const SkeletonData2D>;

// One animation on a track. Held by the track while it plays or waits; a routine may hold
// it longer (it then just stops changing).
class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
public:
    TrackEntry(std::shared_ptr<const void> keep, const Animation2D* animation, int track, bool loop, float delay);
    TrackEntry(const TrackEntry&) = delete;
    TrackEntry& operator=(const TrackEntry&) = delete;

    const std::string& animationName() const { return m_animation->name(); }
    int trackIndex() const { return m_track; }
    bool loop() const { return m_loop; }
    float duration() const { return m_animation->duration(); }
    // Seconds since it began to play; below 0 while an entry added to an empty track waits.
    float trackTime() const { return m_trackTime; }
    float delay() const { return m_delay; }
    float timeScale = 1;
    int completeCount() const { return m_completes; }
    bool started() const { return m_started; }
    bool ended() const { return m_ended; }  // replaced, cleared or its skeleton gone

    // At the end of every pass through the animation (every loop of a looping one).
    Event<TrackEntry&> Start, Complete, End;

    // co_await entry->WaitForComplete(): resumes after the next completion (a non-looping
    // entry that already completed: at once). With includeEnd also when the entry ends
    // before that, so a replaced entry does not leave its waiter hanging.
    WaitAwaiter WaitForComplete(bool includeEnd = false);

private:
    friend class SkeletonAnimation2D;
    std::shared_ptr<const void> m_keep;  // the skeleton data the animation lives in
    const Animation2D* m_animation;
    int m_track;
    bool m_loop;
    float m_delay;
    float m_trackTime = 0;
    int m_completes = 0;
    bool m_started = false;
    bool m_ended = false;
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class SkeletonAnimation2D : public Behaviour<SkeletonAnimation2D> {
public:
    SkeletonAnimation2D() = default;
    SkeletonAnimation2D(const SkeletonAnimation2D& o);  // the settings and skeleton; no tracks
    ~SkeletonAnimation2D() override;

    float timeScale = 1;
    bool unscaledTime = false;

    // Takes the skeleton: bones in the setup pose, tracks cleared.
    void SetSkeletonData(SkeletonData2DPtr data);
    const SkeletonData2DPtr& skeletonData() const { return m_data; }
    // Back to the setup pose with no animations (the entries end).
    void Initialize();

    // Replaces what the track plays (its queue too). Null, and an error in the log, for an
    // unknown animation or a negative track.
    TrackEntryPtr SetAnimation(int track, std::string_view animation, bool loop);
    // Queues an animation after the track's last entry. delay is counted from the start of
    // that entry; 0 or less means its duration plus the delay (so 0: right after it ends
    // its first pass). On an empty track the entry starts after the delay.
    TrackEntryPtr AddAnimation(int track, std::string_view animation, bool loop, float delay = 0);
    TrackEntryPtr GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();

    // The bones after the last step (or the setup pose), in the skeleton's space.
    int FindBone(std::string_view name) const;
    Vector2 BoneLocalPosition(int bone) const;
    float BoneLocalRotation(int bone) const;
    Vector2 BoneWorldPosition(int bone) const;
    float BoneWorldRotation(int bone) const;  // degrees
    Vector2 BoneWorldScale(int bone) const;
    // A point in a bone's space as a point in the skeleton's space.
    Vector2 BoneToSkeleton(int bone, Vector2 local) const;
    // The skeleton's point in the world, through the object's transform.
    Vector3 SkeletonToWorld(Vector2 p) const;

    // One step of this skeleton by a delta already chosen by unscaledTime (tests, and
    // Animation::Update).
    void Step(float delta);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Bone {
        Vector2 position{0, 0};
        float rotation = 0;
        Vector2 scale{1, 1};
        // World (skeleton space) affine: columns a, b and the translation.
        Vector2 ax{1, 0}, ay{0, 1}, t{0, 0};
    };
    struct Track {
        TrackEntryPtr current;
        std::vector<TrackEntryPtr> queue;
    };
    static void StepFromSlot(Component& c, float scaled, float unscaled);
    bool StepTrack(int track, float delta);
    void ApplyPose();
    void EndEntries(std::vector<TrackEntryPtr> entries);
    const Animation2D* Find(std::string_view animation, int track) const;
    bool ValidBone(int bone) const { return bone >= 0 && static_cast<size_t>(bone) < m_bones.size(); }

    SkeletonData2DPtr m_data;
    std::vector<Bone> m_bones;
    std::vector<Track> m_tracks;
    unsigned m_serial = 0;  // bumped when a track's entries change
};
