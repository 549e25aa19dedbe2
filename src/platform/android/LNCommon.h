#pragma once
// Stand-in of the publisher's LNCommon: SDK start-up calls, the device id, the store
// rating flow and TT events. See PublisherLayer.h.
#include <string>

// The Android activity passed to the start-up calls; the desktop has one.
struct AndroidActivity {
    std::string name = "currentActivity";
};

class LNCommon {
public:
    static void initBrinto(const AndroidActivity& activity, const std::string& gameId);
    static void initUmeng(const AndroidActivity& activity, const std::string& appKey, const std::string& channel);
    static void setUmengLog(bool on);
    static void initTT(const std::string& key, const std::string& channel, const std::string& appName);
    // A random id made once per install and kept in the data folder's store; empty
    // (with an error logged) when the store cannot keep it, and empty while the setting
    // "android.device_id" is false (the analytics SDK has no id yet).
    static std::string getUmengID();
    // The rating page: answers method("rated") to objectName after
    // "android.appraise_seconds" real seconds.
    static void toolAppraise(const std::string& package, const std::string& url, const std::string& objectName,
                             const std::string& method);
    static void TTeventRegister(const std::string& time);
    static void TTeventPurchase(const std::string& type, const std::string& name, const std::string& id, int number,
                                long amount);
    static void TTeventUpdateLevel(int level);
    static void TTevent(const std::string& event, const std::string& param, const std::string& value);
};
