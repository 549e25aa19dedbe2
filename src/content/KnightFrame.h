#pragma once
// The knight's proportions and his first look's colours, shared by the rig and the
// wardrobe that dresses it (knight frame, units; see Knight.h).
#include "platform/base/Math.h"

namespace content::knight {

// ---- proportions ----
inline constexpr float kHipHeight = 0.45f;  // the rig's height above the feet
inline constexpr float kLegLength = 0.42f;
inline constexpr float kLegSpread = 0.09f;
inline constexpr float kChestAboveHips = 0.08f;
inline constexpr float kNeckAboveChest = 0.38f;
inline constexpr float kShoulderHeight = 0.32f;
inline constexpr float kShoulderSpread = 0.23f;
inline constexpr float kArmLength = 0.38f;
inline constexpr float kHelmetHeight = 0.34f;
inline constexpr float kShieldRadius = 0.36f;
inline constexpr float kShieldThickness = 0.07f;
inline constexpr float kShieldBeyondHand = 0.11f;  // the strap holds the shield's centre past the fist

// ---- palette of the first look ----
inline constexpr Color kSteel{0.80f, 0.84f, 0.92f};
inline constexpr Color kSteelDark{0.42f, 0.46f, 0.58f};
inline constexpr Color kGold{0.98f, 0.78f, 0.25f};
inline constexpr Color kTabard{0.90f, 0.24f, 0.22f};
inline constexpr Color kPlume{0.98f, 0.36f, 0.26f};
inline constexpr Color kSkin{0.98f, 0.80f, 0.65f};
inline constexpr Color kEye{0.12f, 0.12f, 0.16f};
inline constexpr Color kBoot{0.45f, 0.28f, 0.16f};
inline constexpr Color kBelt{0.36f, 0.22f, 0.12f};
inline constexpr Color kShieldFace{0.22f, 0.47f, 0.88f};
inline constexpr Color kBlade{0.93f, 0.95f, 1.0f};

}  // namespace content::knight
