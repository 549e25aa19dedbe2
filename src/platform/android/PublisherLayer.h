#pragma once
// Desktop stand-in of the publisher's Android layer (QuickActivity, QuickAdCommon,
// LNCommon): what the three classes share. Every call is kept with its arguments, so
// tests and bots can see what the game asked for; answers come back as messages by
// method name with one text argument to a named scene object, on the main thread, from
// the engine's frame.
//
// Settings (all optional):
//   "android.network"          true: the network is reachable
//   "android.video_seconds"    2: real seconds a stand-in rewarded video plays
//   "android.video_answer"     "complete" | "skipped" | "never": what the video answers
//   "android.appraise_seconds" 0.5: real seconds before the rating flow answers
//   "android.exit_answer"      "success" | "failed": the channel's exit dialog
//   "android.channel"          "TapTap": the channel getChannel returns
//   "android.device_id"        true: getUmengID has the device id (false: empty)
#include <string>
#include <string_view>
#include <vector>

struct PublisherCall {
    std::string cls;     // "QuickActivity", "QuickAdCommon", "LNCommon"
    std::string method;  // the Java method's name
    std::vector<std::string> args;  // as text, in order
    friend bool operator==(const PublisherCall&, const PublisherCall&) = default;
};

namespace PublisherLayer {

// The object the layer sends "onCallbackAd" to: the game's SDK bridges sit on it.
inline constexpr const char* kCallbackObject = "DorvoSDK";

std::vector<PublisherCall> Calls();
void ClearCalls();
// The calls of one method, oldest first.
std::vector<PublisherCall> CallsOf(std::string_view cls, std::string_view method);

// Whether the device reports a reachable network ("android.network", unless a test set it).
bool NetworkReachable();
// For tests: 1 reachable, 0 not, -1 back to the setting.
void SetNetworkReachable(int reachable);

// Sends method(text) to the active object of that name after real seconds (0: the next
// frame). The object is looked up when the answer is due: a receiver destroyed by then
// drops the answer with a warning.
void Answer(std::string objectName, std::string method, std::string text, float realSeconds);

// Used by the layer's classes.
void Record(std::string cls, std::string method, std::vector<std::string> args = {});

}  // namespace PublisherLayer
