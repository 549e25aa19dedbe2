#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

// The tween service is global: every test starts and ends with none alive.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tweens::KillAll();
        m_log = Log::Subscribe([this](const LogMessage& m) {
            if (m.level == LogLevel::Error) m_errors.push_back(m.message);
        });
    }
    void TearDown() override {
        Log::Unsubscribe(m_log);
        Tweens::KillAll();
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
    // n frames of game time dt (real time follows game time unless given).
    static void Step(int n, float dt, float unscaled = -1) {
        for (int i = 0; i < n; ++i) Tweens::Update(dt, unscaled < 0 ? dt : unscaled);
    }

    std::vector<std::string> m_errors;

private:
    int m_log = 0;
};

// A float the tweens write to, counting the writes.
struct Probe {
    float value = 0;
    int sets = 0;
    Tween::FloatGetter Get() { return [this] { return value; }; }
    Tween::FloatSetter Set() {
        return [this](float v) {
            value = v;
            ++sets;
        };
    }
    TweenRef To(float end, float duration) { return Tween::Float(Get(), Set(), end, duration); }
};

// Tweens of engine objects: a fresh engine whose frames drive the tweens. The tweens
// are killed while the world still stands, then the world goes.
class EngineTweenTest : public TweenTest {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::ClearRegistry();
        TweenTest::SetUp();
        Engine::SetTweenHook([](float scaled, float unscaled) { Tweens::Update(scaled, unscaled); });
    }
    void TearDown() override {
        TweenTest::TearDown();
        Engine::Reset();
        SceneManager::ClearRegistry();
    }
};
