#pragma once
// Stand-in of the publisher's QuickActivity: channel login, role events, the channel,
// the leisure page and the channel's exit flow. See PublisherLayer.h.
#include <string>

class QuickActivity {
public:
    // Login succeeds: "onLoginSuccess" comes back on the next frame.
    static void login();
    static void roleInfoCreate(const std::string& value);
    static void roleInfoLogin(const std::string& value);
    // The setting "android.channel" ("TapTap" unless set).
    static std::string getChannel();
    static void callJumpLeisureSubject();
    // The channel's exit dialog: answers "onExitSuccess" (or "onExitFailed" when
    // "android.exit_answer" is "failed") on the next frame.
    static void exit();
};
