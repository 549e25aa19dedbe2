/*
 * Turns a claimed amount into a burst of pooled tokens that fly to a counter on the canvas.
 * CollectStart runs one coroutine per burst, which launches the tokens over several frames and
 * gives each a path tween. The amount rides on the first token and is credited when that token is
 * disabled, so the tween's end only plays a sound and despawns. When the template or the counter
 * cannot be found, the coroutine credits the amount itself and launches nothing.
 */
#include "screens/UICollectEffect.h"

#include <cmath>

#include "core/GameMgr.h"
#include "core/SoundManager.h"
#include "platform/base/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "screens/UICollectToken.h"

namespace {

const char* TargetName(COLLECT_CATEGORY c) { return c == COLLECT_CATEGORY::COIN ? "CoinSprite" : "CastlePop"; }

Vector3 Normalised(Vector3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0 ? v / len : Vector3(0, 0, 0);
}

// The token's place: the effect panel covers the canvas, so with both anchors at its
// lower left corner the anchored position is the canvas point.
void PlaceAt(RectTransform& rt, const Vector3& p) {
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = {p.x, p.y};
}

}  // namespace

// Draws run from -0.5 up to 1, so about two out of three are positive and the curves lean right
// and up.
float UICollectEffect::Swing() { return std::uniform_real_distribution<float>(-0.5f, 1.0f)(m_swing); }

// The tenth is truncated: 7 gives 7 tokens, 45 gives 10 (its tenth, 4, is raised), 119 gives 11
// and 800 gives 50.
int UICollectEffect::TokenCount(int iAmount) {
    if (iAmount <= 0) return 0;
    if (iAmount < 10) return iAmount;
    const int q = static_cast<int>(static_cast<float>(iAmount) / 10.0f);
    if (q <= 10) return 10;
    return q >= kMaxTokens + 1 ? kMaxTokens : q;
}

Vector3 UICollectEffect::WorldPoint(const GameObject& element) {
    if (const RectTransform* rt = element.GetComponent<RectTransform>()) {
        const Rect r = rt->WorldRect();
        return {r.x + r.width / 2, r.y + r.height / 2, 0};
    }
    return element.transform().position();
}

void UICollectEffect::CollectStart(int iAmount, COLLECT_CATEGORY collectCategory, Vector3 startPos) {
    StartCoroutine("CollectRoutine", CollectRoutine(iAmount, collectCategory, startPos));
}

Routine UICollectEffect::CollectRoutine(int iAmount, COLLECT_CATEGORY collectCategory, Vector3 startPos) {
    // An amount of 0 or less ends here with no credit, which also keeps n at least 1 for the
    // division below.
    const int n = TokenCount(iAmount);
    if (n == 0) co_return;
    GameObject* tokenTemplate = m_tokenTemplate.get();
    GameObject* target = GameObject::Find(TargetName(collectCategory));
    if (!tokenTemplate || !target) {
        // No reward is ever lost to a missing picture: credit it without the flight.
        Log::Warning("Fly-in of {}: no {}; credited at once", iAmount,
                     tokenTemplate ? TargetName(collectCategory) : "token template");
        if (collectCategory == COLLECT_CATEGORY::COIN) {
            if (GameMgr* gm = GameMgr::getInstance()) gm->AddCoin(iAmount);
            else Log::Error("Fly-in: no GameMgr to credit {} coins; they are lost", iAmount);
        } else if (auto& credit = UICollectToken::PopulationCredit()) {
            credit(iAmount);
        } else {
            Log::Error("Fly-in: no territory manager to credit {} population", iAmount);
        }
        co_return;
    }
    const Vector3 destination = WorldPoint(*target);
    const float gap = kLaunchSpan / static_cast<float>(n);
    // Token i leaves gap * i after the first: several in one frame when the gap is
    // shorter than a frame, so the whole burst is out within the launch span.
    float elapsed = 0;
    for (int i = 0; i < n; ++i) {
        // With 10 tokens the gap is 0.05 s, so at 0.02 s a frame token 1 leaves after the third
        // wait.
        while (elapsed < gap * static_cast<float>(i)) {
            co_await NextFrame();
            elapsed += Time::deltaTime();
        }
        // A launch after a wait: the template may have gone with its scene meanwhile.
        if (!m_tokenTemplate) co_return;
        GameObject& token = ObjectPool::Spawn(*m_tokenTemplate, &transform(), startPos, Quaternion(1, 0, 0, 0));
        RectTransform* rt = token.GetComponent<RectTransform>();
        UICollectToken* carrier = token.GetComponent<UICollectToken>();
        if (!rt || !carrier) {
            Log::Error("Fly-in: the token template lacks a RectTransform or a UICollectToken");
            ObjectPool::Despawn(token);
            co_return;
        }
        PlaceAt(*rt, startPos);
        // The first token leaves before any wait, so a burst cut short by a template that went
        // away loses only tokens without an amount.
        if (i == 0) {
            token.SetTag(UICollectToken::kCarrierTag);
            carrier->m_category = collectCategory;
            carrier->m_iAmount = iAmount;
        } else {
            // A pooled token may still hold the tag and amount of an earlier flight; without this
            // it would credit them again.
            token.SetTag("Untagged");
        }
        // The direction is scaled to 300: a swing of (0.3, 0.4) becomes (0.6, 0.8) and puts the
        // control point 180 right and 240 up.
        const Vector3 c = startPos + kControlReach * Normalised({Swing(), Swing(), 0});
        Handle<RectTransform> hrt(*rt);
        Handle<GameObject> htoken(token);
        Tween::Path([hrt] { return hrt ? Vector3(hrt->anchoredPosition.x, hrt->anchoredPosition.y, 0) : Vector3(0); },
                    [hrt](const Vector3& p) {
                        if (hrt) hrt->anchoredPosition = {p.x, p.y};
                    },
                    {destination, c, destination}, kFlightTime, kPathResolution)
            .SetEase(Ease::InOutSine)
            .SetTarget(token)
            .OnComplete([htoken, collectCategory] {
                if (SoundManager* sm = SoundManager::getInstance()) {
                    if (collectCategory == COLLECT_CATEGORY::COIN) sm->PlaySound("CoinPop", 0.3f);
                    else sm->PlaySound("PopulationPop", 1.0f);
                }
                // Disabling the token is what credits the amount, in UICollectToken::OnDisable;
                // crediting here too would pay twice.
                if (htoken) ObjectPool::Despawn(*htoken);
            });
        if (Image* img = token.GetComponent<Image>()) {
            const SpritePtr& s = m_sprite_category[static_cast<size_t>(collectCategory)];
            if (s) img->sprite = s;
        }
    }
}
