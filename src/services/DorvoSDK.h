#pragma once
// The publisher SDK bridge (placeholder interface; the bridge fills it).
#include <functional>
#include <string>

class DorvoSDK {
public:
    static bool IsShowRate();
    static void appraise(std::function<void()> completion);
    static std::string GetGameId();
    static void _exit();
};
