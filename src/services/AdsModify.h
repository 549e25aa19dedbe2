#pragma once
// What the game calls to show ads: rewarded videos with their analytics events. The
// game shows no banner, interstitial or splash ad.
#include <functional>
#include <string>

class AdsModify {
public:
    using Action = std::function<void()>;

    // complete: the caller's reward, run once when the video has been watched.
    static void ShowRewardVideo(const std::string& id, Action complete);
    static bool IsRewardVideoReady();
    static void ShowBanner() {}
    static void ShowInterstitial(int /*mode*/) {}
};
