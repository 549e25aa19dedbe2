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

#include "core/Singleton.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/engine/Engine.h"
#include "platform/store/Prefs.h"

class GameTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        std::string tmpl = (std::filesystem::temp_directory_path() / "parrox-game-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dataDir = tmpl;
        Paths::SetDataDir(m_dataDir);
        Paths::SetStreamingAssetsDir(PARROX_BINARY_DIR "/assets");
        ASSERT_TRUE(Prefs::Open(m_dataDir).ok());
    }

    void TearDown() override {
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

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() : m_id(Log::Subscribe([this](const LogMessage& m) { m_messages.push_back(m); })) {}
    ~LogCapture() { Log::Unsubscribe(m_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(LogLevel level, const std::string& text) const {
        for (auto& m : m_messages)
            if (m.level == level && m.message == text) return true;
        return false;
    }
    bool HasContaining(LogLevel level, const std::string& part) const {
        for (auto& m : m_messages)
            if (m.level == level && m.message.find(part) != std::string::npos) return true;
        return false;
    }
    const std::vector<LogMessage>& messages() const { return m_messages; }

private:
    std::vector<LogMessage> m_messages;
    int m_id;
};
