#pragma once
// A fresh engine and a silent audio server with clips of known lengths.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "support/LogCapture.h"

// A clip of constant, non-zero samples, at a rate that makes lengths exact.
inline AudioClipPtr MakeClip(const std::string& name, float seconds, int rate = 1000) {
    AudioClip c;
    c.name = name;
    c.sampleRate = rate;
    c.samples.assign(static_cast<size_t>(seconds * static_cast<float>(rate) + 0.5f), 1000);
    return Audio::RegisterClip(std::move(c));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        ASSERT_EQ(Audio::Init(true), AudioBackend::Silent);
        m_half = MakeClip("half", 0.5f);
        m_second = MakeClip("second", 1.0f);
        m_tick = MakeClip("tick", 0.1f);
    }
    void TearDown() override {
        Engine::Reset();
        Audio::Shutdown();
    }

    AudioSource& NewSource(const AudioClipPtr& clip = nullptr, const std::string& name = "Speaker") {
        GameObject& g = GameObject::Create(name);
        AudioSource& s = g.AddComponent<AudioSource>();
        s.SetPlayOnAwake(false);
        s.SetClip(clip);
        return s;
    }

    // Frames of 1/60 s, the headless clock.
    static void Seconds(float s) { Engine::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    static std::vector<VoiceInfo> VoicesOf(const AudioSource& s) {
        std::vector<VoiceInfo> out;
        for (auto& v : Audio::Voices())
            if (v.source == s.id()) out.push_back(v);
        return out;
    }

    AudioClipPtr m_half, m_second, m_tick;
};
