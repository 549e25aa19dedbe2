#pragma once
// The roulette after an epic stage: four slots hold three coin prizes and the next
// helmet in a random order; each spin (a rewarded video, free on stage 10) runs a
// highlight around the free slots that slows down and stops on one, whose prize is
// granted at once. It ends after a helmet is won (while more remain locked) or after the
// third spin; its next button pays the stage's clear reward and returns to the lobby.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Sprite.h"

class MasterUIManager;
class SkeletonAnimation2D;
class Text;

class UIRoulette : public Behaviour<UIRoulette> {
public:
    enum class PRIZE { TIER1 = 0, TIER2 = 1, TIER3 = 2, SKIN = 3 };

    static constexpr int kSlotCount = 4;
    static constexpr int kMaxTries = 3;
    static constexpr int kScriptedStage = 10;
    static constexpr const char* kVideoId = "WatchVideo_RouletteSpin";
    static constexpr int kTier1Coins = 300, kTier2Coins = 600, kTier3Coins = 1000, kAllHelmetsCoins = 1500;
    // The spin: a tick every 0.1 s for roll seconds, then pauses that grow by 0.1 s
    // for 2 s more, then the stop.
    static constexpr float kTickTime = 0.1f;
    static constexpr float kSlowStep = 0.1f;
    static constexpr float kSlowDownTime = 2.0f;
    static constexpr float kScriptedRoll = 1.2f;  // stage 10's first spin lands on the helmet
    // The prizes' pop while the roulette waits.
    static constexpr float kPopPause = 0.75f, kPopGap = 0.1f, kPopTime = 0.2f;
    static constexpr float kPopPunch = 0.1f;
    static constexpr int kPopVibrato = 10;
    static constexpr float kPictureAloneScale = 1.3f;
    // A spin paid by a video and lost to a closed panel: offered free next time.
    static constexpr const char* kOwedSpinKey = "RouletteOwedSpins";

    // Tuning of the random spin length (scene data).
    float m_fRollMin = 1.0f;
    float m_fRollMax = 1.5f;

    std::vector<PRIZE> m_prizeList;
    // Each slot's children: 0 the highlight, 1 the face (0 picture, 1 amount), 2 the won mark.
    std::array<Handle<Transform>, kSlotCount> m_prizeTransform;
    SpritePtr m_sprite_coin;
    std::vector<SpritePtr> m_sprite_skins;  // by helmet index
    Handle<Transform> m_transform_buttons;  // child 0: the spin button, its child 0 the video mark
    Handle<Transform> m_transform_nextButton;
    Handle<SkeletonAnimation2D> m_skeleton_twinkle;
    std::array<SpritePtr, kMaxTries> m_sprites_button;  // by spins made
    int iTryCount = 0;
    int iSelectedIdx = -1;
    std::vector<int> iEmptyPrizeIdx;
    bool m_bForceGetPrize = false;

    // The stage's clear reward, shown on the panel and paid when the roulette is left.
    Handle<MasterUIManager> m_uiManager;
    Handle<Text> m_text_clearReward;

    void SetRoulette();
    void RouletteGo();
    void GetPrize(PRIZE prize, int iPrizeIdx);
    // The next button (and the skip of a spin by video): the clear reward, then the lobby.
    void Next();

    bool IsSpinning() const { return m_bSpinning; }
    bool IsOver() const { return m_bOver; }
    // Spins paid by a video and never granted, kept in the store.
    static int OwedSpins();

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Routine PopingPrizes();
    Routine RouletteGo_Routine();
    Routine TwinkleAnimation();
    void StartSpin(bool bPaid);
    void OnSpinVideoComplete(int iEnable);
    static void OweSpin(const char* why);
    void ShowSpinButton(int iPicture);
    void SetHighlight(int iSlot, bool bOn);
    GameObject* SlotChild(int iSlot, int iChild) const;

    std::array<Vector2, kSlotCount> m_picturePlace{};
    bool m_bPicturePlaceKept = false;
    std::string m_strRewardSeen;  // the panel switcher's reward text last shown
    bool m_bSpinning = false;
    bool m_bPaidSpin = false;  // the running spin was bought with a video
    bool m_bGranted = false;   // the running spin's prize is out
    bool m_bOver = false;
    bool m_bLeaving = false;
    int m_iEnable = 0;  // counts enables: a late video answer knows it is for an earlier one
};
