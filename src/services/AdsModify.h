#pragma once
// Rewarded videos as the game asks for them (placeholder interface; the ads bridge fills it).
#include <functional>
#include <string>

class AdsModify {
public:
    // complete runs only after a video watched to the end.
    static void ShowRewardVideo(const std::string& id, std::function<void()> complete);
};
