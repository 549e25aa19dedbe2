#pragma once
// Shared engine state for the game's tests: a fresh engine, a fresh store in its own
// temporary data folder, the built assets as streaming assets, the system clock.
//
//   class MyTest : public GameTestFixture {
//       void SetUp() override { GameTestFixture::SetUp(); ResetManagers<GameMgr>(); }
//       void TearDown() override { ResetManagers<GameMgr>(); GameTestFixture::TearDown(); }
//   };
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "core/Singleton.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/engine/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "support/LogCapture.h"

class GameTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Tweens::KillAll();
        Engine::Reset();
        m_dataDir = MakeTempDir("parrox-game");
        ASSERT_FALSE(m_dataDir.empty());
        Paths::SetDataDir(m_dataDir);
        Paths::SetStreamingAssetsDir(PARROX_BINARY_DIR "/assets");
        ASSERT_TRUE(Prefs::Open(m_dataDir).ok());
    }

    void TearDown() override {
        Tweens::KillAll();  // while their targets still live, so OnKill finds them
        Engine::Reset();
        Clock::SetProvider({});
        Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }

    template <typename... Managers>
    static void ResetManagers() {
        (Singleton<Managers>::ResetStaticStateForTests(), ...);
    }

    std::filesystem::path m_dataDir;
};

