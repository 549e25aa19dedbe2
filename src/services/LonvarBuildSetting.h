#pragma once
// The per-build settings ("AndroidBuild"): game id, channel and rating switch. They are
// deployment settings, read from the section "AndroidBuild" of settings.json.
#include <optional>
#include <string>
#include <string_view>

// The distribution channel; the enumerator's name is the channel's name.
enum class AndroidChannel { TapTap = 0, HaoYou = 1, Migumigu = 2, C4399 = 3, HeMa = 4, OPPO = 5, VIVO = 6 };

// Case-sensitive; nothing for a name that is no channel.
std::optional<AndroidChannel> ParseAndroidChannel(std::string_view name);
std::string_view AndroidChannelName(AndroidChannel channel);

class LonvarBuildSetting {
public:
    std::string gameId;
    AndroidChannel androidChannel = AndroidChannel::TapTap;
    bool isShowRate = true;
    bool isShowSplash = false;
    std::string quickProductCode;
    std::string adNetworkAppId;

    static void Clone(const LonvarBuildSetting& oriData, LonvarBuildSetting& newData);
    // The settings section of that name; a channel that is not an enumerator is logged
    // and read as TapTap.
    static LonvarBuildSetting Load(const std::string& name);
};
