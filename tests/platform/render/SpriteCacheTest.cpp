// Sprites made at run time (a played-back GIF's frames, screenshots) come and go: their
// textures must not pile up for the life of the renderer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"

namespace {

TEST(SpriteCacheTest, TexturesOfManySpritesStayWithinABudgetAndRedrawAfterEviction) {
    auto ctx = RenderContext::CreateOffscreen();
    ASSERT_NE(ctx, nullptr);
    const Rect r{0, 0, 64, 64};
    constexpr int kSide = 1024;  // 4 MB a texture
    auto make = [](float red) { return std::make_shared<Sprite>(Image2D(kSide, kSide, Color(red, 0, 0, 1))); };
    SpritePtr first = make(1);
    ctx->DrawSprite(*first, r, Color::White());
    std::vector<SpritePtr> later;
    for (int i = 0; i < 120; ++i) {  // 480 MB if every texture were kept
        later.push_back(make(0.25f));
        ctx->DrawSprite(*later.back(), r, Color::White());
        later.erase(later.begin(), later.end() - 1);  // the frame before is gone, as a player drops it
    }
    EXPECT_LE(ctx->spriteTextureBytes(), size_t{192} << 20);
    EXPECT_GE(ctx->spriteTextureBytes(), size_t{kSide} * kSide * 4) << "the one just drawn is kept";
    // The first one was evicted long ago; drawn again, it is uploaded again and right.
    ctx->DrawSprite(*first, r, Color::White());
    EXPECT_EQ(UnpackColor(ctx->Capture().At(10, 10)).r, 1.0f);
}

}  // namespace
