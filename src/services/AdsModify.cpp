/*
 * Sends the start event when a video is requested and wraps the caller's reward so that the
 * completion event follows it, then hands the request to AdSDK.
 */
#include "services/AdsModify.h"

#include "platform/analytics/Analytics.h"
#include "services/AdSDK.h"

void AdsModify::ShowRewardVideo(const std::string& id, Action complete) {
    Analytics::RewardedAdStart(id);
    Action onComplete = [id, complete = std::move(complete)] {
        if (complete) complete();
        Analytics::RewardedAdComplete(id);
    };
    // A skipped video rewards nothing.
    AdSDK::ShowVideo("", std::move(onComplete), nullptr);
}

bool AdsModify::IsRewardVideoReady() { return AdSDK::IsVideoAvailable(""); }
