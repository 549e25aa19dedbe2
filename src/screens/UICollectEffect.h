#pragma once
// The collect fly-in on "EffectPanel": a burst of pooled tokens that fly on Bézier curves
// from where a reward was claimed to the coin counter ("CoinSprite") or the population
// counter ("CastlePop"). The first token carries the whole amount and credits it when it
// lands (UICollectToken). Positions are canvas points (logical pixels, y up).
#include <array>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/render/Sprite.h"
#include "screens/CollectCategory.h"

class UICollectEffect : public Behaviour<UICollectEffect> {
public:
    static constexpr int kMaxTokens = 50;
    static constexpr float kLaunchSpan = 0.5f;   // the whole burst leaves within this
    static constexpr float kFlightTime = 1.0f;
    static constexpr float kControlReach = 300;  // how far the curve swings out
    static constexpr int kPathResolution = 10;

    COLLECT_CATEGORY m_collectCategory = COLLECT_CATEGORY::COIN;  // not used by a burst
    std::array<SpritePtr, 2> m_sprite_category;  // [COIN], [POPULATION]
    Handle<GameObject> m_tokenTemplate;          // an image and a UICollectToken

    // One burst, started at once; several may fly together.
    void CollectStart(int iAmount, COLLECT_CATEGORY collectCategory, Vector3 startPos);

    // Tokens of a burst for an amount: the amount below 10, else a tenth of it within 10..50.
    static int TokenCount(int iAmount);
    // The canvas point at the centre of a UI element (the world position of UI objects).
    static Vector3 WorldPoint(const GameObject& element);

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_tokenTemplate); }

private:
    // The curves' swing is looks only: its draws come from a stream of its own, so a
    // claim never shifts the seeded draws of the run (the enemies' waits).
    std::minstd_rand m_swing{0x5EED};
    float Swing();
    Routine CollectRoutine(int iAmount, COLLECT_CATEGORY collectCategory, Vector3 startPos);
};
