#pragma once
// The remote tuning values: the leaderboard's row count and the debug console's switch,
// fetched with the player's progress and the day of the week as targeting attributes at
// each start of the component and each resume of the application.
#include "platform/engine/Engine.h"
#include "platform/remote/RemoteConfig.h"

class RemoteConfigManager : public Behaviour<RemoteConfigManager> {
public:
    static constexpr int kDefaultRankCount = 20;
    // The leaderboard's row count, for the process; read by the leaderboard panel.
    static inline int RankCount = kDefaultRankCount;

    struct RemoteUserConfig {
        int Stage = 0;
        int TovikMode1Height = 0;
        int TovikMode1HeightHell = 0;
        int TovikMode2Time = 0;
        int TovikMode2TimeHell = 0;
    };
    struct RemoteAppConfig {
        int Week = 0;  // Sunday 0 .. Saturday 6, local date
    };

    void DefaultConfig();
    void FetchRemoteConfig();
    void ApplyRemoteSettings(const RemoteConfig::ConfigResponse& response);

    // The attributes as they are now (read at each fetch).
    static RemoteUserConfig CurrentUserConfig();
    static RemoteAppConfig CurrentAppConfig();

protected:
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    int m_iHandler = 0;
};
