#include "services/AdsModify.h"

// Placeholder until the ads bridge lands: no video, no reward.
void AdsModify::ShowRewardVideo(const std::string&, std::function<void()>) {}
