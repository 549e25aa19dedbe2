#pragma once
// One token of a fly-in burst. Only the burst's first token is tagged "CollectToken" and
// credits its amount, once per flight, when its object is disabled: normally the pool's
// despawn at the landing, or the scene or effect panel going away while it flies.
#include <functional>

#include "platform/engine/Engine.h"
#include "screens/CollectCategory.h"

class UICollectToken : public Behaviour<UICollectToken> {
public:
    static constexpr const char* kCarrierTag = "CollectToken";

    COLLECT_CATEGORY m_category = COLLECT_CATEGORY::COIN;
    int m_iAmount = 0;

    void SetToken(COLLECT_CATEGORY category, int iAmount) {
        m_category = category;
        m_iAmount = iAmount;
    }

    // Where population is credited: the territory's manager sets it (OccupyManager.AddPopulation).
    static std::function<void(int)>& PopulationCredit();

protected:
    void OnSpawned() override { m_bInFlight = true; }
    void OnDisable() override;

private:
    bool m_bInFlight = false;  // from one spawn to its first disable
};
