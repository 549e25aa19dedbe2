#include "services/RemoteConfigManager.h"

#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "platform/base/Clock.h"
#include "platform/console/DebugConsole.h"
#include "platform/format/Format.h"

namespace {
// Beyond this a board request would ask for more rows than a panel can show.
constexpr int kMaxRankCount = 1000;
}

void RemoteConfigManager::Start() {
    DefaultConfig();
    // Tied to this component and removed when it goes: each load of the scene adds one
    // handler, never a second one beside a stale one.
    m_iHandler = RemoteConfig::FetchCompleted().Subscribe(this, &RemoteConfigManager::ApplyRemoteSettings);
    FetchRemoteConfig();
}

void RemoteConfigManager::OnDestroy() {
    if (m_iHandler) RemoteConfig::FetchCompleted().Unsubscribe(m_iHandler);
    m_iHandler = 0;
}

void RemoteConfigManager::OnApplicationPause(bool paused) {
    if (!paused) FetchRemoteConfig();
}

void RemoteConfigManager::DefaultConfig() { RankCount = kDefaultRankCount; }

RemoteConfigManager::RemoteUserConfig RemoteConfigManager::CurrentUserConfig() {
    RemoteUserConfig user;
    if (GameMgr* gameMgr = GameMgr::getInstance()) user.Stage = gameMgr->_CurrentStage();
    user.TovikMode1Height = MasterManager::TovikLimitedMaxHeight();
    user.TovikMode1HeightHell = MasterManager::TovikLimitedMaxHeightHell();
    user.TovikMode2Time = MasterManager::TovikBestSeconds();
    user.TovikMode2TimeHell = MasterManager::TovikBestSecondsHell();
    return user;
}

RemoteConfigManager::RemoteAppConfig RemoteConfigManager::CurrentAppConfig() {
    Clock::TimePoint now = Clock::UtcNow();
    auto local = now + std::chrono::seconds(Clock::LocalOffsetSeconds(now));
    auto days = std::chrono::floor<std::chrono::days>(local);
    return {static_cast<int>(std::chrono::weekday(std::chrono::sys_days(days)).c_encoding())};
}

void RemoteConfigManager::FetchRemoteConfig() {
    RemoteUserConfig user = CurrentUserConfig();
    RemoteAppConfig app = CurrentAppConfig();
    RemoteConfig::FetchConfigs({{"Stage", user.Stage},
                                {"TovikMode1Height", user.TovikMode1Height},
                                {"TovikMode1HeightHell", user.TovikMode1HeightHell},
                                {"TovikMode2Time", user.TovikMode2Time},
                                {"TovikMode2TimeHell", user.TovikMode2TimeHell}},
                               {{"Week", app.Week}});
}

void RemoteConfigManager::ApplyRemoteSettings(const RemoteConfig::ConfigResponse& response) {
    // A scene being replaced keeps its objects until the end of the frame; its manager is
    // gone already, and the new scene's own manager applies this reply.
    if (Scene* scene = gameObject().scene(); scene && scene->isUnloading()) return;
    switch (response.origin) {
        case RemoteConfig::ConfigOrigin::Remote: {
            Log::Info("New settings loaded this session; update values accordingly.");
            // A config without the key keeps the default rather than a board of no rows.
            int count = RemoteConfig::GetInt("rank_count", kDefaultRankCount);
            if (count < 1 || count > kMaxRankCount) {
                Log::Warning("Remote config: rank_count {} is outside 1..{}; keeping {}", count, kMaxRankCount,
                             kDefaultRankCount);
                count = kDefaultRankCount;
            }
            RankCount = count;
            if (RemoteConfig::GetBool("init_sr_debugger", false)) DebugConsole::Init();
            Log::Info("{}", RemoteConfig::ToJson());
            break;
        }
        case RemoteConfig::ConfigOrigin::Cached:
            Log::Info("No settings loaded this session; using cached values from a previous session.");
            break;
        case RemoteConfig::ConfigOrigin::Default:
            Log::Info("No settings loaded this session; using default values.");
            break;
    }
}
