/*
 * Runs a prize wheel: SetRoulette deals the prizes on each show, RouletteGo decides how a spin is
 * paid for, StartSpin marks it as running, and RouletteGo_Routine moves the highlight, grants the
 * prize and offers another spin or the way out. A spin is free on the scripted stage, taken from a
 * stored count of owed spins, or bought with a video. The spinning, paid and granted flags let
 * OnDisable tell whether a paid spin was cut short and must be owed. Next closes the roulette and
 * claims the stage's clear reward.
 */
#include "screens/UIRoulette.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/GameMgr.h"
#include "core/MasterManager.h"
#include "core/ParroxUtils.h"
#include "core/SkinManager.h"
#include "core/SoundManager.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/render/Skeleton2D.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UI.h"
#include "screens/MasterUIManager.h"
#include "screens/UICollectEffect.h"
#include "services/AdsModify.h"

namespace {

// Child positions inside each prize slot. The face in turn holds the picture as child 0 and the
// amount as child 1.
constexpr int kHighlight = 0, kFace = 1, kWonMark = 2;

void SetActive(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

void UIRoulette::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(m_prizeTransform[0], m_prizeTransform[1], m_prizeTransform[2], m_prizeTransform[3],
                     m_transform_buttons, m_transform_nextButton, m_skeleton_twinkle, m_uiManager, m_text_clearReward);
}

void UIRoulette::OnEnable() {
    // Numbers the shows, so that a video answer meant for an earlier show can be recognised and
    // refused.
    ++m_iEnable;
    SetRoulette();
}

void UIRoulette::Update() {
    // The clear reward may be written after the panel came in: show what will be paid.
    Text* shown = m_text_clearReward.get();
    MasterUIManager* ui = m_uiManager.get();
    Text* reward = ui ? ui->m_text_coinReward.get() : nullptr;
    if (!shown || !reward || reward->text == m_strRewardSeen) return;
    m_strRewardSeen = reward->text;
    shown->text = reward->text;
}

void UIRoulette::OnDisable() {
    StopCoroutine("PopingPrizes");
    StopCoroutine("RouletteGo_Routine");
    StopCoroutine("TwinkleAnimation");
    // The spin stops and grants nothing; a spin the player paid for with a video is
    // kept for the next roulette instead of being lost.
    if (m_bSpinning && m_bPaidSpin && !m_bGranted) OweSpin("the roulette closed during a spin paid by a video");
    m_bSpinning = false;
}

// A negative stored value counts as no owed spins.
int UIRoulette::OwedSpins() { return std::max(0, ObscuredPrefs::GetInt(kOwedSpinKey, 0)); }

// Uses no instance state, because the video callback may call it after the panel is gone. The
// count lives in the preferences and therefore outlasts the panel.
void UIRoulette::OweSpin(const char* why) {
    const int owed = OwedSpins() + 1;
    if (Status st = ObscuredPrefs::SetInt(kOwedSpinKey, owed); !st.ok()) {
        Log::Error("Roulette: {}; the free spin owed for it could not be saved: {}", why, st.error());
        return;
    }
    Log::Info("Roulette: {}; the next roulette offers {} free spin(s)", why, owed);
}

// iSlot must lie within 0..kSlotCount - 1, as it is not checked here. A missing slot or child
// gives null, which SetActive ignores.
GameObject* UIRoulette::SlotChild(int iSlot, int iChild) const {
    Transform* slot = m_prizeTransform[static_cast<size_t>(iSlot)].get();
    if (!slot || slot->childCount() <= iChild) return nullptr;
    return &slot->GetChild(iChild)->gameObject();
}

void UIRoulette::SetHighlight(int iSlot, bool bOn) {
    if (iSlot < 0 || iSlot >= kSlotCount) return;
    SetActive(SlotChild(iSlot, kHighlight), bOn);
}

// iPicture is the number of spins already started: 0 gives the first button picture, 1 the second,
// and larger numbers stay on the last one. An empty picture entry leaves the button as it is.
void UIRoulette::ShowSpinButton(int iPicture) {
    Transform* group = m_transform_buttons.get();
    if (!group) {
        Log::Error("Roulette: no spin-button group; the roulette cannot be spun");
        return;
    }
    group->gameObject().SetActive(true);
    Transform* spin = group->childCount() > 0 ? group->GetChild(0) : nullptr;
    if (!spin) {
        Log::Error("Roulette: the button group has no spin button");
        return;
    }
    if (Image* img = spin->gameObject().GetComponent<Image>()) {
        const size_t i = static_cast<size_t>(std::clamp(iPicture, 0, kMaxTries - 1));
        if (m_sprites_button[i]) img->sprite = m_sprites_button[i];
    }
    // Free spins (stage 10, or one owed from a lost spin) show no video mark.
    const bool video = !m_bForceGetPrize && OwedSpins() == 0;
    if (spin->childCount() > 0) spin->GetChild(0)->gameObject().SetActive(video);
    // The skip beside a spin by video: a player who will not watch still gets on.
    if (group->childCount() > 1) group->GetChild(1)->gameObject().SetActive(video);
}

void UIRoulette::SetRoulette() {
    GameMgr* gm = GameMgr::getInstance();
    m_prizeList.clear();
    iEmptyPrizeIdx.clear();
    // Has to be set before ShowSpinButton below, which reads it to decide whether the video mark
    // and the skip are shown.
    m_bForceGetPrize = gm && gm->_CurrentStage() == kScriptedStage;
    m_bSpinning = m_bPaidSpin = m_bGranted = m_bOver = m_bLeaving = false;

    if (SkeletonAnimation2D* tw = m_skeleton_twinkle.get()) tw->gameObject().SetActive(false);
    if (Transform* next = m_transform_nextButton.get()) next->gameObject().SetActive(false);
    ShowSpinButton(0);
    iTryCount = 0;
    // -1 tells the spin routine that no slot has been won in this show yet.
    iSelectedIdx = -1;

    std::vector<int> layout = ParroxUtils::GetRandomInt(kSlotCount, 0, kSlotCount);
    // The scripted stage deals a fixed order, with the helmet in the third slot.
    if (m_bForceGetPrize) layout = {1, 2, 3, 0};  // TIER2, TIER3, SKIN, TIER1
    for (int v : layout) m_prizeList.push_back(static_cast<PRIZE>(v));

    SkinManager* skins = SkinManager::getInstance();
    for (int i = 0; i < kSlotCount && i < static_cast<int>(m_prizeList.size()); ++i) {
        if (Transform* slot = m_prizeTransform[static_cast<size_t>(i)].get()) {
            // A pop animation cut off midway leaves the slot at an odd size, so the scale is put
            // back to 1 once the tween is dead.
            Tweens::Kill(slot);
            slot->SetLocalScale(Vector3(1));
        }
        SetHighlight(i, false);
        SetActive(SlotChild(i, kWonMark), false);
        GameObject* face = SlotChild(i, kFace);
        if (!face) {
            Log::Error("Roulette: slot {} has no prize face", i);
            continue;
        }
        face->SetActive(true);
        Transform& ft = face->transform();
        Image* picture = ft.childCount() > 0 ? ft.GetChild(0)->gameObject().GetComponent<Image>() : nullptr;
        Text* amount = ft.childCount() > 1 ? ft.GetChild(1)->gameObject().GetComponent<Text>() : nullptr;
        SpritePtr sprite = m_sprite_coin;
        std::string text;
        switch (m_prizeList[static_cast<size_t>(i)]) {
            case PRIZE::TIER1: text = std::to_string(kTier1Coins); break;
            case PRIZE::TIER2: text = std::to_string(kTier2Coins); break;
            case PRIZE::TIER3: text = std::to_string(kTier3Coins); break;
            case PRIZE::SKIN: {
                // -1 means no helmet is left to unlock; the slot then shows the coin amount that
                // GetPrize pays in its place. Otherwise helmet n uses picture n - 1, so helmet 3
                // takes m_sprite_skins[2].
                const int next = skins ? skins->GetNextHelmetIdx() : -1;
                if (next != -1 && next - 1 < static_cast<int>(m_sprite_skins.size())) {
                    sprite = m_sprite_skins[static_cast<size_t>(next - 1)];
                } else {
                    if (next != -1) Log::Error("Roulette: no picture of helmet {}; the coin is shown", next - 1);
                    text = next == -1 ? std::to_string(kAllHelmetsCoins) : std::string();
                }
                break;
            }
        }
        if (picture) {
            picture->sprite = sprite;
            // A picture without an amount (the helmet) takes the middle of the slot, larger.
            if (RectTransform* rt = picture->gameObject().GetComponent<RectTransform>()) {
                // The designed place is recorded in the first set-up only. Later the picture may
                // already sit at height 0 for a helmet, and reading it again would lose the place
                // that a coin prize needs.
                if (!m_bPicturePlaceKept) m_picturePlace[static_cast<size_t>(i)] = rt->anchoredPosition;
                const Vector2 kept = m_picturePlace[static_cast<size_t>(i)];
                // A kept place of (10, 24) becomes (10, 0) for a picture without an amount and
                // stays (10, 24) for one with an amount.
                rt->anchoredPosition = text.empty() ? Vector2(kept.x, 0) : kept;
                picture->transform().SetLocalScale(Vector3(text.empty() ? kPictureAloneScale : 1.0f));
            }
        }
        if (amount) {
            amount->text = text;
            amount->gameObject().SetActive(!text.empty());
        }
    }
    // Set after the loop, so that the first pass records the place in every slot it reaches.
    m_bPicturePlaceKept = true;
    m_strRewardSeen.clear();
    // Called directly so that the reward text is copied now and not a frame later.
    Update();
    StartCoroutine("PopingPrizes", PopingPrizes());
}

// Idle show: punches the slots one after another and repeats until StartSpin or OnDisable stops it
// by name.
Routine UIRoulette::PopingPrizes() {
    for (;;) {
        co_await WaitForSeconds(kPopPause);
        for (int i = 0; i < kSlotCount; ++i) {
            if (Transform* slot = m_prizeTransform[static_cast<size_t>(i)].get())
                Tween::PunchScale(*slot, Vector3(kPopPunch), kPopTime, kPopVibrato, 1.0f).SetTarget(*slot);
            co_await WaitForSeconds(kPopGap);
        }
    }
}

// Picks the way to pay in a fixed order: the scripted stage first, then an owed spin, and a video
// only when neither applies.
void UIRoulette::RouletteGo() {
    if (m_bSpinning || m_bOver || m_bLeaving || iTryCount >= kMaxTries) {
        Log::Warning("Roulette: a spin asked for while {}; nothing starts",
                     m_bSpinning ? "one runs" : "the roulette is over");
        return;
    }
    if (m_bForceGetPrize) {
        StartSpin(false);
        return;
    }
    if (const int owed = OwedSpins(); owed > 0) {
        // Taken from the store as it starts: should this one be cut short too, it is owed again.
        if (Status st = ObscuredPrefs::SetInt(kOwedSpinKey, owed - 1); !st.ok())
            Log::Error("Roulette: the owed spin taken could not be saved: {}", st.error());
        StartSpin(true);
        return;
    }
    // One spin a watched video: a second answer to the same request, or an answer for
    // a roulette that has closed (or opened afresh) since, starts nothing here.
    Handle<UIRoulette> self(this);
    // Shared by all copies of the callback, so a second answer sees that the first has been
    // counted.
    auto answered = std::make_shared<bool>(false);
    // The callback compares this with the panel's current number; a difference means the roulette
    // was closed and opened again while the video ran.
    const int enable = m_iEnable;
    AdsModify::ShowRewardVideo(kVideoId, [self, answered, enable] {
        if (*answered) {
            Log::Warning("Roulette: the spin's video answered again; it was counted once");
            return;
        }
        *answered = true;
        if (!self || !self->isActiveAndEnabled() || self->m_iEnable != enable) {
            OweSpin("a spin's video ended after its roulette had closed");
            // A roulette opened afresh meanwhile offers the owed spin at once.
            if (self && self->isActiveAndEnabled() && !self->m_bSpinning && !self->m_bOver && !self->m_bLeaving)
                self->ShowSpinButton(self->iTryCount);
            return;
        }
        self->OnSpinVideoComplete(enable);
    });
}

// Checks the state again because it may have changed since RouletteGo let the request through, for
// example if another spin started meanwhile. A spin refused here is owed, so the watched video is
// not lost.
void UIRoulette::OnSpinVideoComplete(int iEnable) {
    if (iEnable != m_iEnable || m_bSpinning || m_bOver || m_bLeaving || iTryCount >= kMaxTries) {
        OweSpin("a spin's video ended while the roulette could not spin");
        return;
    }
    StartSpin(true);
}

void UIRoulette::StartSpin(bool bPaid) {
    // The pop loop and its tweens must stop first, or slots would keep punching under the moving
    // highlight.
    StopCoroutine("PopingPrizes");
    for (auto& h : m_prizeTransform)
        if (Transform* slot = h.get()) {
            Tweens::Kill(slot);
            slot->SetLocalScale(Vector3(1));
        }
    // A spin pays out at its stop: from here the clear is kept like a claimed one.
    if (MasterManager* master = MasterManager::Find()) master->ClearClaimed();
    // Counted at the start, so a spin still running already uses up one of the tries.
    ++iTryCount;
    m_bSpinning = true;
    m_bPaidSpin = bPaid;
    m_bGranted = false;
    StartCoroutine("RouletteGo_Routine", RouletteGo_Routine());
}

// Ticks at a steady pace for roll seconds, then ever more slowly until kSlowDownTime more has
// passed, and finally makes one last hop onto the winning slot. The stop follows from the rolled
// time, the starting slot and the slots already won; the prize is simply what lies there.
Routine UIRoulette::RouletteGo_Routine() {
    if (Transform* group = m_transform_buttons.get()) group->gameObject().SetActive(false);
    if (SkeletonAnimation2D* tw = m_skeleton_twinkle.get(); tw && tw->gameObject().activeInHierarchy())
        tw->SetAnimation(0, "off", false);

    // Single-precision seconds, as the ticks are counted.
    float t = 0;
    float roll = Random::Range(m_fRollMin, m_fRollMax);
    // The first spin of a show starts at slot 0, so a fixed roll gives a fixed number of ticks and
    // stops at the same slot each time.
    if (m_bForceGetPrize) roll = kScriptedRoll;
    int before = 0;
    float slow = 0;
    auto won = [this](int i) { return std::find(iEmptyPrizeIdx.begin(), iEmptyPrizeIdx.end(), i) != iEmptyPrizeIdx.end(); };
    // Steps to the next slot not yet won, wrapping at the end. With slot 2 won, a step from 1
    // lands on 3, and the one after that on 0.
    auto nextFree = [&](int i) {
        // At most two slots are won before the third spin: a free one is always found.
        for (int k = 0; k < kSlotCount; ++k) {
            i = (i + 1) % kSlotCount;
            if (!won(i)) break;
        }
        return i;
    };

    if (iSelectedIdx == -1) {
        iSelectedIdx = 0;
    } else {
        // The slot won by the previous spin is marked and taken out of play only now, so it stays
        // highlighted until the player spins again.
        SetHighlight(iSelectedIdx, false);
        SetActive(SlotChild(iSelectedIdx, kWonMark), true);
        if (!won(iSelectedIdx)) iEmptyPrizeIdx.push_back(iSelectedIdx);
        if (won(iSelectedIdx)) iSelectedIdx = nextFree(iSelectedIdx);
    }

    while (t < roll + kSlowDownTime) {
        Sfx::Play("roulette_tick", 1);
        SetHighlight(before, false);
        SetHighlight(iSelectedIdx, true);
        before = iSelectedIdx;
        // From here iSelectedIdx runs one slot ahead of the lit one, which is kept in before. If
        // slot 1 is the last lit in the loop, the winner is the next free slot, lit after the
        // final wait.
        iSelectedIdx = nextFree(iSelectedIdx);
        if (t < roll) {
            co_await WaitForSeconds(kTickTime);
            t += kTickTime;
        } else {
            // Each wait is one kSlowStep longer than the last: one step, two steps, three steps
            // and so on.
            slow += kSlowStep;
            co_await WaitForSeconds(slow);
            t += slow;
        }
    }

    // The last wait before the prize. From here to the granted flag the routine does not suspend,
    // so closing the panel finds the spin either still unpaid or fully paid.
    co_await WaitForSeconds(slow + kSlowStep);
    SetHighlight(before, false);
    SetHighlight(iSelectedIdx, true);
    Sfx::Play("roulette_change", 1);
    if (SkeletonAnimation2D* tw = m_skeleton_twinkle.get()) {
        RectTransform* twr = tw->gameObject().GetComponent<RectTransform>();
        Transform* slot = m_prizeTransform[static_cast<size_t>(iSelectedIdx)].get();
        RectTransform* sr = slot ? slot->gameObject().GetComponent<RectTransform>() : nullptr;
        // Moves the sparkle onto the winning slot before it is switched on.
        if (twr && sr) twr->anchoredPosition = sr->anchoredPosition;
        tw->gameObject().SetActive(true);
        StartCoroutine("TwinkleAnimation", TwinkleAnimation());
    }

    const PRIZE prize = m_prizeList.size() == static_cast<size_t>(kSlotCount) ? m_prizeList[static_cast<size_t>(iSelectedIdx)] : PRIZE::TIER1;
    GetPrize(prize, iSelectedIdx);
    m_bGranted = true;
    m_bSpinning = false;

    SkinManager* skins = SkinManager::getInstance();
    const bool helmetsLeft = skins && skins->GetNextHelmetIdx() != -1;
    if ((prize == PRIZE::SKIN && helmetsLeft) || iTryCount >= kMaxTries) {
        // Makes RouletteGo refuse any further spin in this show.
        m_bOver = true;
        if (Transform* next = m_transform_nextButton.get()) next->gameObject().SetActive(true);
        else Log::Error("Roulette: no next button; the roulette cannot be left");
    } else {
        // The count of started spins selects the button picture for the next one.
        ShowSpinButton(iTryCount);
    }
}

Routine UIRoulette::TwinkleAnimation() {
    SkeletonAnimation2D* tw = m_skeleton_twinkle.get();
    if (!tw) co_return;
    tw->SetAnimation(0, "get_twinkle", false);
    // Queued behind the one-shot burst, so the loop begins once the burst has played.
    tw->AddAnimation(0, "idle", true, 0);
    co_return;
}

// A helmet is unlocked and returns early; every other outcome becomes a coin amount credited
// through GameMgr. If the helmets have run out, the helmet prize pays kAllHelmetsCoins, matching
// the amount shown on the slot.
void UIRoulette::GetPrize(PRIZE prize, int iPrizeIdx) {
    int coins = 0;
    switch (prize) {
        case PRIZE::TIER1: coins = kTier1Coins; break;
        case PRIZE::TIER2: coins = kTier2Coins; break;
        case PRIZE::TIER3: coins = kTier3Coins; break;
        case PRIZE::SKIN: {
            SkinManager* skins = SkinManager::getInstance();
            if (skins && skins->GetNextHelmetIdx() != -1) {
                skins->UnlockNewHelmet();
                Log::Info("Roulette: helmet {} unlocked", skins->_UnlockedHelmet() - 1);
                return;
            }
            coins = kAllHelmetsCoins;
            break;
        }
    }
    // The coins start from the prize picture; the zero point stands in when the slot has no
    // picture.
    Vector3 from{0, 0, 0};
    if (iPrizeIdx >= 0 && iPrizeIdx < kSlotCount) {
        GameObject* face = SlotChild(iPrizeIdx, kFace);
        Transform* pic = face && face->transform().childCount() > 0 ? face->transform().GetChild(0) : nullptr;
        if (pic) from = UICollectEffect::WorldPoint(pic->gameObject());
    }
    GameMgr* gm = GameMgr::getInstance();
    if (!gm) {
        Log::Error("Roulette: no GameMgr to credit the prize of {} coins", coins);
        return;
    }
    gm->AddCoinEffect(coins, from);
}

void UIRoulette::Next() {
    if (m_bLeaving) return;
    // Set before anything else, so a second press cannot claim twice and a video that ends now is
    // owed instead of starting a spin.
    m_bLeaving = true;
    if (Transform* next = m_transform_nextButton.get()) next->gameObject().SetActive(false);
    if (Transform* group = m_transform_buttons.get()) group->gameObject().SetActive(false);
    // The stage's own clear reward is paid here, at the plain rate: an epic stage is the
    // longest climb and must not pay less than a normal one to a player who spins nothing.
    // The claim is the clear panel's: credited once, then the return to the lobby.
    MasterUIManager* ui = m_uiManager.get();
    if (!ui) {
        Log::Error("Roulette: no panel switcher to claim the clear; the roulette cannot be left");
        return;
    }
    Vector3 from{0, 0, 0};
    // The coins start from the reward text if there is one, otherwise from the zero point.
    if (Text* t = m_text_clearReward.get()) from = UICollectEffect::WorldPoint(t->gameObject());
    ui->ClaimClear(1, from);
}
