#pragma once
// The ads bridge: hands rewarded-video requests to the publisher's Android layer and
// takes its answers (the message "onCallbackAd"). The desktop goes the Android way,
// through the layer's stand-in. One request is tracked at a time.
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

enum class AdType { Splash = 0, Banner = 1, FullVideo = 2, Instal = 3, RewardVideo = 4 };
enum class AndroidChannel;

class AdSDK : public Behaviour<AdSDK> {
public:
    using Action = std::function<void()>;

    // Raised when an ad reports a click.
    static Event<AdType>& OnAdsClicked();

    static void ShowVideo(const std::string& strName, Action complete, Action skipped);
    static bool IsVideoAvailable(const std::string& strName);
    static void InitVideo(const std::string& strName);
    static bool IsInternetAvailable();

    static void InitBanner(const std::string& strName);
    static void ShowBanner(const std::string& strName, int nType);
    static void HideBanner(const std::string& strName);
    static bool IsBannerAvailable(const std::string& strName);
    static void InitInterstitial(const std::string& strName);
    static void ShowInterstitial(const std::string& strName);
    static bool IsInterstitialAvailable(const std::string& strName);

    static void InitAd(const std::string& strGameID, AndroidChannel channel);
    static void InitFullVideo(const std::string& strName);
    static void ShowFullVideo(const std::string& strName);
    static bool IsFullVideoAvailable(const std::string& strName);
    static std::string getLNAdVersion();

    // The layer's message.
    void onCallbackAd(std::string strJson);

    // Whether a request waits for its answer.
    static bool HasPendingVideo();
    // Process-wide state; tests that restart the engine clear it.
    static void ResetStaticStateForTests();

protected:
    void Awake() override;
};
