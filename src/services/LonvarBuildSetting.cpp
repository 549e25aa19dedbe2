/*
 * Maps channel names to enumerators and back through one table, and fills a settings object from
 * keys made of a section name plus a field name. Load parses the channel text through the same
 * table, so a new channel needs a row there before the settings can select it.
 */
#include "services/LonvarBuildSetting.h"

#include <array>
#include <utility>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace {
constexpr std::array<std::pair<std::string_view, AndroidChannel>, 7> kChannels{{
    {"TapTap", AndroidChannel::TapTap},
    {"HaoYou", AndroidChannel::HaoYou},
    {"Migumigu", AndroidChannel::Migumigu},
    {"C4399", AndroidChannel::C4399},
    {"HeMa", AndroidChannel::HeMa},
    {"OPPO", AndroidChannel::OPPO},
    {"VIVO", AndroidChannel::VIVO},
}};
}  // namespace

std::optional<AndroidChannel> ParseAndroidChannel(std::string_view name) {
    for (auto& [n, c] : kChannels)
        if (n == name) return c;
    return std::nullopt;
}

std::string_view AndroidChannelName(AndroidChannel channel) {
    for (auto& [n, c] : kChannels)
        if (c == channel) return n;
    // Reached only for a value without a row in the table, so the caller still gets a name.
    return "TapTap";
}

// Copies field by field, so a member added to the class needs a line here too.
void LonvarBuildSetting::Clone(const LonvarBuildSetting& oriData, LonvarBuildSetting& newData) {
    newData.gameId = oriData.gameId;
    newData.androidChannel = oriData.androidChannel;
    newData.isShowRate = oriData.isShowRate;
    newData.isShowSplash = oriData.isShowSplash;
    newData.quickProductCode = oriData.quickProductCode;
    newData.adNetworkAppId = oriData.adNetworkAppId;
}

LonvarBuildSetting LonvarBuildSetting::Load(const std::string& name) {
    LonvarBuildSetting s;
    s.gameId = Settings::GetString(name + ".gameId", "");
    const std::string channel = Settings::GetString(name + ".androidChannel", "TapTap");
    // On an unknown name the member's initial value stays: "taptap" in lower case is logged and
    // leaves TapTap.
    if (auto c = ParseAndroidChannel(channel)) {
        s.androidChannel = *c;
    } else {
        Log::Error("Setting {}.androidChannel is \"{}\", not a channel name: TapTap is used", name, channel);
    }
    s.isShowRate = Settings::GetBool(name + ".isShowRate", true);
    s.isShowSplash = Settings::GetBool(name + ".isShowSplash", false);
    s.quickProductCode = Settings::GetString(name + ".quickProductCode", "");
    s.adNetworkAppId = Settings::GetString(name + ".adNetworkAppId", "");
    return s;
}
