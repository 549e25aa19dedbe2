/*
 * Shows the coin balance as a number that eases towards each new value. Enabling the object starts
 * a coroutine that reads the balance every frame, starts a tween of m_iUICoin when the balance
 * changes, and copies that field to the text.
 */
#include "screens/UICoin.h"

#include <string>

#include "core/GameMgr.h"
#include "platform/base/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"

void UICoin::OnEnable() { StartCoroutine("CoinRefresh", CoinRefresh()); }

Routine UICoin::CoinRefresh() {
    GameMgr* gm = GameMgr::getInstance();
    if (!m_textCoin) {
        Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
        Transform* number = first && first->childCount() > 0 ? first->GetChild(0) : nullptr;
        if (number) m_textCoin = number->gameObject().GetComponent<Text>();
    }
    if (!gm || !m_textCoin) {
        Log::Error("UICoin: {} to show", gm ? "no text on the first child of the first child" : "no GameMgr balance");
        co_return;
    }
    Handle<GameMgr> hgm(gm);
    Tweens::Kill(this);  // a count cut short by a disable does not resume
    m_iUICoin = gm->_CurrentCoin();  // no count on enable
    for (;;) {
        if (!hgm) co_return;
        const int balance = hgm->_CurrentCoin();
        // Checked against the last target, not the number shown, so a running count isn't
        // restarted each frame. If 150 becomes 170 while 120 is shown, the new count runs from
        // 120.
        if (m_iTweenTargetCoin != balance) {
            Tweens::Kill(this);
            Tween::Int([this] { return m_iUICoin; }, [this](int v) { m_iUICoin = v; }, balance, kCountTime)
                .SetEase(Ease::InOutSine)
                .SetTarget(*this);
            m_iTweenTargetCoin = balance;
        }
        if (Text* t = m_textCoin.get()) t->text = std::to_string(m_iUICoin);
        co_await NextFrame();
    }
}
