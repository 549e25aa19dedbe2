/*
 * Credits a burst's amount when the carrying token is disabled, to the coin balance or through a
 * callback set elsewhere.
 */
#include "screens/UICollectToken.h"

#include "core/GameMgr.h"
#include "platform/base/Log.h"

std::function<void(int)>& UICollectToken::PopulationCredit() {
    // Empty until someone assigns it, hence the test before each call.
    static std::function<void(int)> credit;
    return credit;
}

void UICollectToken::OnDisable() {
    if (!m_bInFlight) return;
    // Cleared before the credit, so a second disable without a new spawn pays nothing.
    m_bInFlight = false;
    if (!gameObject().CompareTag(kCarrierTag)) return;
    switch (m_category) {
        case COLLECT_CATEGORY::COIN:
            if (GameMgr* gm = GameMgr::getInstance()) gm->AddCoin(m_iAmount);
            else Log::Error("Fly-in: no GameMgr to credit {} coins; they are lost", m_iAmount);
            break;
        case COLLECT_CATEGORY::POPULATION:
            if (auto& credit = PopulationCredit()) credit(m_iAmount);
            else Log::Error("Fly-in: no territory manager to credit {} population", m_iAmount);
            break;
    }
}
