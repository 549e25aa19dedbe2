#pragma once
// Stand-in of the publisher's QuickAdCommon: rewarded videos (a short full-screen
// stand-in ad drawn in the game) and the banner and interstitial calls, which show
// nothing. See PublisherLayer.h.
#include <string>

class QuickAdCommon {
public:
    static void initVideo(const std::string& name);
    // Plays a stand-in video for "android.video_seconds" real seconds over everything,
    // swallowing input, then answers "onCallbackAd" with {"callback":"onVideoComplete"}
    // (or "onVideoSkipped", or nothing, by "android.video_answer"). A request while one
    // plays is refused with a warning: the playing video answers once.
    static void showVideo(const std::string& name);
    // A video can be shown while the network is reachable.
    static bool isVideoAvailable(const std::string& name);
    // Whether a stand-in video is on the screen.
    static bool isVideoPlaying();

    static void initBanner(const std::string& name);
    static void showBanner(const std::string& name, int type);
    static void hideBanner(const std::string& name);
    static bool isBannerAvailable(const std::string& name);
    static void initInterstitial(const std::string& name);
    static void showInterstitial(const std::string& name);
    static bool isInterstitialAvailable(const std::string& name);
};
