#pragma once
// The bridge to the publisher's Android layer for everything but ads: channel login and
// role events, the start-up of the publisher and analytics SDKs, the publisher
// configuration, the store-rating flow, the leisure page, the exit flow, the channel and
// the device id. The desktop goes the Android way, through the layer's stand-in.
//
// The configuration comes from "/capi/config" of the publisher's address (setting
// "publisher.base_url"); with none set it is not downloaded and the SDKs start with the
// absent values ("0").
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "services/LonvarBuildSetting.h"

class DorvoSDK : public Behaviour<DorvoSDK> {
public:
    using Action = std::function<void()>;

    // The build settings, loaded once by the first call or the bridge's creation.
    static const LonvarBuildSetting& BuildSetting();
    static std::string GetGameId();
    static bool IsShowRate();
    // Opens the store's rating page; complete runs when the layer says the flow ended.
    static void appraise(Action complete);
    // The channel's leisure page (the lobby's more-games button on OPPO).
    static void _callJumpLeisureSubject();
    // The channel's exit flow; its success answer quits the application.
    static void _exit();
    static AndroidChannel GetAndroidChannel();
    // The analytics device id; empty until the layer has one.
    static std::string GetUnicode();
    static std::string GetUmengId();
    // A value of the publisher configuration, "0" when absent.
    static std::string getConfigJsonData(const std::string& key);
    // The whole configuration as one JSON object text.
    static std::string getConfigJson();
    // MD5 of the UTF-8 bytes, 32 lowercase hex digits.
    static std::string GetMd5(const std::string& source);
    static std::string GetIDFA();
    static int getBottomHeight() { return 0; }

    static void TTeventRegister(const std::string& value);
    static void TTeventPurchase(const std::string& type, const std::string& name, const std::string& ID, int number,
                                long amount);
    static void TTeventUpdateLevel(int level);
    static void TTevent(const std::string& strEvent, const std::string& param, const std::string& value);

    // Downloads the configuration into the map; raises OnJsonComplete when a download was
    // attempted, whatever came of it. Offline nothing is asked and nothing raised.
    static void RequestBrintoJson();
    static Event<>& OnJsonComplete();

    // The layer's messages.
    void onCallbackAd(std::string strJson);
    void AppraiseCompleteCallback(std::string msg);

    bool isLoaded() const { return m_isLoaded; }

    // Process-wide state; tests that restart the engine clear it.
    static void ResetStaticStateForTests();

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;

private:
    static DorvoSDK* instance();
    void Dorvo_Init();
    Routine DelayRegister();

    int m_initSubscription = 0;
    bool m_isLoaded = false;
};
