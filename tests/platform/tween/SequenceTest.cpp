/*
 * Exercises Sequence, which lays tweens, pauses and callbacks on one timeline and drives them
 * itself. The tests build a sequence, move the global tween service on with Step and look at the
 * values and write counts of the Probes. Frames of 0.25 and 0.5 s are exact in a float, so in
 * those tests the edges of pieces fall exactly on frame edges. Callbacks capture locals by
 * reference, so the locals are declared before the sequence that uses them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TweenFixture.h"

namespace {

class SequenceTest : public TweenTest {};

// A at [0, 1], C at [0.5, 1], B at [1, 1.5], a pause, then the callback at 1.75.
TEST_F(SequenceTest, PiecesRunOnTheTimeline) {
    Probe a, b{2}, c;
    std::string log;
    int completed = 0;
    SequenceRef seq = Sequence::Create()
                          .Append(a.To(1, 1).SetEase(Ease::Linear))
                          .Append(b.To(3, 0.5f).SetEase(Ease::Linear))
                          .AppendInterval(0.25f)
                          .AppendCallback([&] { log += "cb "; })
                          .Insert(0.5f, c.To(1, 0.5f).SetEase(Ease::Linear))
                          .OnComplete([&] {
                              log += "done";
                              ++completed;
                          });
    // Appended pieces add up to 1 + 0.5 + 0.25; C ends at 1, inside that span, and adds nothing.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.75f);
    Step(2, 0.25f);
    // At 0.5 s A is half-way, C stands at its start and B has not been written to.
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    EXPECT_EQ(c.value, 0);
    EXPECT_EQ(b.sets, 0);
    b.value = 5;  // B reads its start only when the sequence reaches it
    Step(2, 0.25f);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(b.value, 5);
    Step(1, 0.25f);
    // At 1.25 s B is half-way from the 5 it found to its end at 3.
    EXPECT_FLOAT_EQ(b.value, 4);
    Step(1, 0.25f);
    EXPECT_EQ(b.value, 3);
    // At 1.5 s B is done, but the pause still holds the callback back.
    EXPECT_EQ(log, "");
    Step(1, 0.25f);
    // The callback sits on the very end of the timeline; it must still run, and before OnComplete.
    EXPECT_EQ(log, "cb done");
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Pieces run in the order of their start times, also when one frame passes several.
TEST_F(SequenceTest, OneLongFrameRunsThePiecesInTimeOrder) {
    std::string log;
    Probe a;
    // The callback at 0.6 stretches the empty sequence to 0.6 s, which is where Append then puts
    // the tween. The pieces are added out of time order so that the log shows sorting, not
    // insertion order.
    Sequence::Create()
        .InsertCallback(0.6f, [&] {
            log += "late ";
            a.value = 10;
        })
        .Append(a.To(11, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log += "a "; }))  // at 0.6
        .InsertCallback(0.2f, [&] { log += "early "; })
        .OnComplete([&] { log += "done"; });
    // The frame ends 0.25 s into the 0.5 s tween from 10 to 11, hence 10.5 below.
    Step(1, 0.85f);
    EXPECT_EQ(log, "early late ");
    EXPECT_FLOAT_EQ(a.value, 10.5f);  // started from what the late callback left
    Step(1, 5.0f);
    EXPECT_EQ(log, "early late a done");
    EXPECT_EQ(a.value, 11);
}

TEST_F(SequenceTest, JoinStartsWithTheTweenBefore) {
    Probe a, b, c;
    SequenceRef seq = Sequence::Create()
                          .Append(a.To(1, 1))
                          .Append(b.To(1, 0.5f).SetEase(Ease::Linear))
                          .Join(c.To(1, 1).SetDelay(0.25f).SetEase(Ease::Linear));
    // Join lines c up with b at 1 s; its delay of 0.25 s and its length of 1 s bring the end to
    // 2.25.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.25f);
    Step(6, 0.25f);  // 1.5 s: b done, c half-way
    EXPECT_EQ(b.value, 1);
    // c began to move at 1.25 s, so at 1.5 s it is 0.25 s into its one second.
    EXPECT_FLOAT_EQ(c.value, 0.25f);
}

// A callback puts the card back before the move that follows it reads its start.
TEST_F(SequenceTest, CallbacksBeforeATweenAtTheSameTimeRunFirst) {
    Vector3 card(-400, 0, 0);
    const Vector3 home(10, 20, 0);
    // Being relative, the end is the start plus the offset. Read after the callback, x ends at 10
    // - 400 = -390; read before it, x would end at -800.
    auto move = Tween::Vector3([&] { return card; }, [&](const Vector3& v) { card = v; }, Vector3(-400, 0, 0), 0.5f)
                    .SetRelative();
    Sequence::Create().AppendCallback([&] { card = home; }).Append(move);
    Step(1, 1.0f);
    EXPECT_EQ(card, Vector3(-390, 20, 0));
}

TEST_F(SequenceTest, KeptSequenceRestartsWithDelaysAndCallbacks) {
    Probe a;
    int callbacks = 0, completed = 0;
    SequenceRef seq = Sequence::Create()
                          .Append(a.To(1, 0.5f).SetEase(Ease::Linear))
                          .AppendCallback([&] { ++callbacks; })
                          .SetDelay(0.5f)
                          .SetAutoKill(false)
                          .OnComplete([&] { ++completed; })
                          .Pause();
    Step(8, 0.25f);
    EXPECT_EQ(a.sets, 0);  // built paused

    // Restart also sets a paused sequence going; no Play is needed.
    seq.Restart();
    Step(3, 0.25f);  // 0.5 s of delay, then 0.25 s in
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    Step(1, 0.25f);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(completed, 1);
    // Without auto-kill a finished sequence stays alive but stopped, and further frames must not
    // run its callback again.
    EXPECT_TRUE(seq.IsActive());
    EXPECT_FALSE(seq.IsPlaying());
    Step(4, 0.25f);
    EXPECT_EQ(callbacks, 1);

    seq.Restart();
    EXPECT_EQ(a.value, 0);  // rewound at once
    Step(2, 0.25f);
    EXPECT_EQ(a.value, 0);  // the delay again
    Step(2, 0.25f);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(completed, 2);
    seq.Kill();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, ItsTweensAreDrivenByItAlone) {
    Probe a;
    // Asks for real time on the tween itself, a wish the sequence overrides.
    TweenRef t = a.To(1, 1).SetUpdate(true);
    SequenceRef seq = Sequence::Create().Append(t).Pause();
    Step(4, 0.25f);
    EXPECT_EQ(a.sets, 0);
    EXPECT_TRUE(t.IsActive());
    // Owned by the paused sequence, the tween is alive but does not count as playing.
    EXPECT_FALSE(t.IsPlaying());
    seq.Play();
    Step(4, 0.0f, 0.25f);  // the sequence runs in game time, whatever its tween said
    EXPECT_EQ(a.value, 0);
    Step(4, 0.25f);
    EXPECT_EQ(a.value, 1);
}

TEST_F(SequenceTest, RefusesWhatCannotGoOnItsTimeline) {
    Probe a, b, c;
    TweenRef shared = a.To(1, 1);
    SequenceRef first = Sequence::Create().Append(shared);
    // Paused, so the frame below does not start it and its refusals can only come from the pieces
    // offered.
    SequenceRef second = Sequence::Create().Pause();
    second.Append(shared);  // already in the first
    TweenRef ran = b.To(1, 1);
    Step(1, 0.25f);
    first.Append(c.To(1, 1));  // the first has started
    second.Append(ran);        // it has run on its own
    second.Append(TweenRef{});
    // One error for each refused Append: the shared tween, the late piece, the tween that already
    // ran and the empty handle.
    EXPECT_EQ(m_errors.size(), 4u);
    // A refused piece leaves the length as it was.
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
    Step(3, 0.25f);
    EXPECT_EQ(a.value, 1);  // still driven by the first
    EXPECT_EQ(b.value, 1);  // still on its own
}

TEST_F(SequenceTest, KillingASequenceKillsItsTweens) {
    Probe a, b;
    int completedA = 0, callbacks = 0;
    SequenceRef seq = Sequence::Create()
                          .Append(a.To(1, 1).OnComplete([&] { ++completedA; }))
                          .Append(b.To(2, 1))
                          .AppendCallback([&] { ++callbacks; });
    // The sequence itself counts beside its two tweens; the callback does not.
    EXPECT_EQ(Tweens::ActiveCount(), 3);
    Step(1, 0.25f);
    seq.Kill(true);  // to the end: every tween on its end value, the callback run
    EXPECT_EQ(a.value, 1);
    // b would have started at 1 s and was never reached, yet completing brings it to its end
    // value.
    EXPECT_EQ(b.value, 2);
    EXPECT_EQ(completedA, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    Probe c;
    SequenceRef other = Sequence::Create().Append(c.To(1, 1));
    Step(1, 0.25f);
    other.Kill();
    Step(4, 0.25f);
    // A plain Kill leaves the value where it was; the four frames after it would have carried c to
    // its end.
    EXPECT_LT(c.value, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, GoesOnWithoutAPieceKilledOrWhoseTargetDied) {
    int target = 0;
    auto owner = std::make_shared<int>(0);
    Probe a, b, c;
    int completed = 0;
    Sequence::Create()
        .Append(a.To(1, 1).SetTarget(&target))
        .Join(b.To(1, 1).SetTarget(owner.get(), owner))
        .Append(c.To(1, 1))
        .OnComplete([&] { ++completed; });
    Step(1, 0.25f);
    EXPECT_TRUE(Tweens::IsTweening(&target));
    Tweens::Kill(&target);
    owner.reset();
    const float aFrozen = a.value, bFrozen = b.value;
    // The write count also catches a setter called with an unchanged value.
    const int bSets = b.sets;
    // Reaches 2.25 s, past the end at 2 s: lost pieces do not keep the sequence from completing.
    Step(8, 0.25f);
    EXPECT_EQ(a.value, aFrozen);
    EXPECT_EQ(b.value, bFrozen);
    EXPECT_EQ(b.sets, bSets);
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(completed, 1);
}

TEST_F(SequenceTest, KilledOrRestartedFromItsOwnCallback) {
    Probe a, b;
    // Declared before it is assigned, since the callback captures the handle by reference and must
    // find the finished sequence in it when it runs.
    SequenceRef seq;
    seq = Sequence::Create().Append(a.To(1, 0.5f)).AppendCallback([&] { seq.Kill(); }).Append(b.To(1, 0.5f));
    Step(4, 0.25f);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.sets, 0);
    EXPECT_FALSE(seq.IsActive());

    int rounds = 0;
    Probe c;
    SequenceRef looping;
    looping = Sequence::Create().Append(c.To(1, 0.5f)).AppendCallback([&] {
        if (++rounds < 3) looping.Restart();
    });
    // One frame covers the whole timeline: the callback restarts the sequence, which puts c back
    // to 0 within the same frame. The third round does not restart, so the sequence completes and
    // is killed.
    Step(1, 0.5f);
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(c.value, 0);  // rewound by the restart
    Step(2, 0.5f);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(looping.IsActive());
}

TEST_F(SequenceTest, EmptySequenceCompletesAtItsFirstUpdate) {
    int completed = 0;
    Sequence::Create().OnComplete([&] { ++completed; });
    // Even with nothing to wait for, completion comes from an update and not from building the
    // sequence.
    EXPECT_EQ(completed, 0);
    Step(1, 0.25f);
    EXPECT_EQ(completed, 1);
}

}  // namespace
