// The master scene as built: it holds the remote tuning values and the crash mailer, and
// with no service configured the game plays offline, each service saying so once.
#include <gtest/gtest.h>

#include "BuiltGameFixture.h"
#include "platform/base/Settings.h"
#include "platform/console/DebugConsole.h"
#include "platform/remote/RemoteConfig.h"
#include "services/RemoteConfigManager.h"
#include "services/VelmorCrashReporter.h"

namespace {

class OnlineServicesSceneTest : public BuiltGameFixture {
protected:
    void SetUp() override {
        BuiltGameFixture::SetUp();
        Settings::Clear();
        RemoteConfig::ResetForTests();
        VelmorCrashReporter::ResetStaticStateForTests();
    }
    void TearDown() override {
        BuiltGameFixture::TearDown();
        RemoteConfig::ResetForTests();
        Settings::Clear();
    }
};

TEST_F(OnlineServicesSceneTest, WithNothingSetTheGamePlaysOfflineAndSaysSoOnce) {
    LogCapture log;
    ASSERT_TRUE(BootToLobby());
    EXPECT_NE(Object::FindObjectOfType<RemoteConfigManager>(), nullptr);
    EXPECT_NE(Object::FindObjectOfType<VelmorCrashReporter>(), nullptr);
    ASSERT_TRUE(Engine::RunUntil(
        [&] { return log.Has(LogLevel::Log, "No settings loaded this session; using default values."); }, 120));
    EXPECT_EQ(RemoteConfigManager::RankCount, 20);
    EXPECT_FALSE(DebugConsole::IsInitialized());

    // The master scene again (back from the territory): each service still says it once.
    SceneManager::LoadScene("Master");
    Engine::RunFrames(30);
    EXPECT_EQ(log.Count(LogLevel::Log, {"remote_config.server_url"}), 1);
    EXPECT_EQ(log.Count(LogLevel::Log, {"crash_mail.host is not set"}), 1);
    EXPECT_EQ(log.Count(LogLevel::Log, {"using default values"}), 2);
    // An error of the run is kept for a later mail.
    Log::Error("a run's error");
    Engine::RunFrames(1);  // stored at the frame's end
    auto kept = VelmorCrashReporter::LogSaver::loadData(VelmorCrashReporter::kSaveKey);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].condition, "a run's error");
}

}  // namespace
