#include <gtest/gtest.h>

#include "platform/locale/Localization.h"

namespace {

TEST(LocalizationTest, TranslatesInTheCurrentLanguage) {
    EXPECT_EQ(Localization::CurrentLanguage(), "Simplified Chinese");
    EXPECT_EQ(Localization::Translate("Lobby/Start"), std::nullopt);  // nothing loaded yet

    Localization::LoadTerms("Simplified Chinese", {{"Lobby/Start", "开始"}, {"Shop/Buy", "购买"}});
    Localization::LoadTerms("English", {{"Lobby/Start", "Start"}});
    Localization::LoadTerms("Simplified Chinese", {{"Shop/Buy", "买"}});  // a later load wins

    EXPECT_EQ(Localization::Translate("Lobby/Start"), "开始");
    EXPECT_EQ(Localization::Translate("Shop/Buy"), "买");
    EXPECT_EQ(Localization::Translate("lobby/start"), std::nullopt);

    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    EXPECT_EQ(Localization::Translate("Lobby/Start"), "Start");
    EXPECT_EQ(Localization::Translate("Shop/Buy"), std::nullopt);  // no fallback to another language

    Localization::SetCurrentLanguage("Korean");
    EXPECT_EQ(Localization::Translate("Lobby/Start"), std::nullopt);
    Localization::SetCurrentLanguage("Simplified Chinese");
}

}  // namespace
