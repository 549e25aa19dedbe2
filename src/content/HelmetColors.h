#pragma once
// The colours of the knight's helmet skins, shared by their meshes (KnightSkins.cpp) and
// the roulette's pictures of them (RouletteArt.cpp): a prize shows what it unlocks. The
// first helmet wears the first look's palette (KnightFrame.h).
#include "content/KnightFrame.h"

namespace content::helmet {

namespace viking {  // 1
inline constexpr Color kIron{0.58f, 0.6f, 0.66f}, kIronDark{0.36f, 0.38f, 0.44f}, kLeather{0.52f, 0.32f, 0.17f};
inline constexpr Color kIvory{0.97f, 0.93f, 0.8f}, kBeard{0.93f, 0.5f, 0.18f};
}  // namespace viking

namespace crusader {  // 2
inline constexpr Color kSteel{0.86f, 0.88f, 0.92f}, kTop{0.6f, 0.63f, 0.7f}, kSlot{0.08f, 0.08f, 0.11f};
inline constexpr Color kBrass{0.96f, 0.74f, 0.26f}, kMantle{0.88f, 0.16f, 0.16f};
}  // namespace crusader

namespace king {  // 3: a crown of the first look's gold over its steel
inline constexpr Color kVelvet{0.52f, 0.2f, 0.68f}, kRuby{0.95f, 0.16f, 0.22f}, kSapphire{0.2f, 0.45f, 1.0f};
}  // namespace king

namespace samurai {  // 4: its crest in the first look's gold
inline constexpr Color kBlack{0.17f, 0.16f, 0.2f}, kLace{0.86f, 0.18f, 0.15f}, kMask{0.74f, 0.13f, 0.11f};
}  // namespace samurai

namespace hoplite {  // 5
inline constexpr Color kBronze{0.88f, 0.6f, 0.28f}, kBronzeDark{0.62f, 0.38f, 0.18f}, kCrest{0.9f, 0.14f, 0.12f};
}  // namespace hoplite

namespace dark {  // 6
inline constexpr Color kBlack{0.22f, 0.2f, 0.27f}, kDark{0.34f, 0.31f, 0.4f}, kGlow{1.0f, 0.22f, 0.16f};
inline constexpr Color kHorn{0.45f, 0.22f, 0.5f};
}  // namespace dark

namespace valkyrie {  // 7: its band in the first look's gold
inline constexpr Color kSilver{0.92f, 0.94f, 0.98f}, kWhite{1, 1, 1}, kShade{0.8f, 0.86f, 0.98f}, kGem{0.25f, 0.55f, 1.0f};
}  // namespace valkyrie

namespace dragon {  // 8
inline constexpr Color kGreen{0.3f, 0.64f, 0.32f}, kGreenDark{0.17f, 0.42f, 0.22f}, kFin{1.0f, 0.55f, 0.15f};
inline constexpr Color kCream{0.98f, 0.93f, 0.78f}, kYellow{1.0f, 0.9f, 0.2f};
}  // namespace dragon

namespace sun {  // 9
inline constexpr Color kGold{1.0f, 0.8f, 0.28f}, kGoldDeep{0.92f, 0.6f, 0.14f}, kWhite{1.0f, 0.98f, 0.94f};
inline constexpr Color kRuby{0.95f, 0.18f, 0.25f};
}  // namespace sun

}  // namespace content::helmet
