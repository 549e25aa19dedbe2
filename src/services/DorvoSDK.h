#pragma once
// The bridge to the publisher's Android layer for everything but ads: the build
// settings, the store-rating flow, the channel's exit flow and their answers. The
// desktop goes the Android way, through the layer's stand-in.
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
    // The channel's exit flow; its success answer quits the application.
    static void _exit();
    static AndroidChannel GetAndroidChannel();
    // A value of the publisher configuration, "0" when absent.
    static std::string getConfigJsonData(const std::string& key);

    // The layer's messages.
    void onCallbackAd(std::string strJson);
    void AppraiseCompleteCallback(std::string msg);

    // Process-wide state; tests that restart the engine clear it.
    static void ResetStaticStateForTests();

protected:
    void Awake() override;

private:
    static DorvoSDK* instance();
};
