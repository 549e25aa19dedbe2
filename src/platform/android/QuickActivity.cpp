/*
 * Records each call with PublisherLayer; login and exit then also queue a JSON message for the
 * callback object. Those two return before their answer arrives, so the outcome is known only from
 * the message.
 */
#include "platform/android/QuickActivity.h"

#include "platform/android/PublisherLayer.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"

namespace {
constexpr const char* kClass = "QuickActivity";

// The event is pasted in without escaping, so it must hold no quotes or backslashes.
// "onLoginSuccess" gives {"callback":"onLoginSuccess"}.
void Callback(const std::string& event) {
    PublisherLayer::Answer(PublisherLayer::kCallbackObject, "onCallbackAd", "{\"callback\":\"" + event + "\"}", 0);
}
}  // namespace

void QuickActivity::login() {
    PublisherLayer::Record(kClass, "login");
    Callback("onLoginSuccess");
}

void QuickActivity::roleInfoCreate(const std::string& value) { PublisherLayer::Record(kClass, "roleInfoCreate", {value}); }

void QuickActivity::roleInfoLogin(const std::string& value) { PublisherLayer::Record(kClass, "roleInfoLogin", {value}); }

std::string QuickActivity::getChannel() {
    PublisherLayer::Record(kClass, "getChannel");
    return Settings::GetString("android.channel", "TapTap");
}

void QuickActivity::callJumpLeisureSubject() { PublisherLayer::Record(kClass, "callJumpLeisureSubject"); }

void QuickActivity::exit() {
    PublisherLayer::Record(kClass, "exit");
    std::string answer = Settings::GetString("android.exit_answer", "success");
    // Only warns: an unknown value such as "maybe" still reaches the line below, where everything
    // except "failed" answers onExitSuccess.
    if (answer != "success" && answer != "failed")
        Log::Warning("Setting android.exit_answer is \"{}\", not \"success\" or \"failed\": taken as success", answer);
    Callback(answer == "failed" ? "onExitFailed" : "onExitSuccess");
}
