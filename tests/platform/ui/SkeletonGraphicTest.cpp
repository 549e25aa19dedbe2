#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/UI.h"

namespace {

class SkeletonGraphicTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    // A skeleton of a root and an arm bone, a red block on the root, a green one on the arm.
    static SkeletonData2DPtr Data() {
        auto d = std::make_shared<SkeletonData2D>();
        d->AddBone("root");
        const int arm = d->AddBone("arm", "root", {1, 0});
        d->AddAttachment({"body", 0, {0, 0}, 0, {0.6f, 0.6f}, Color(1, 0, 0, 1)});
        d->AddAttachment({"hand", arm, {0, 0}, 0, {0.4f, 0.4f}, Color(0, 1, 0, 1)});
        d->AddAnimation("lift", 1).TranslateKey(arm, 0, {0, 0}).TranslateKey(arm, 1, {0, 2});
        return d;
    }
    // The graphic centred on the canvas at (360, 640), 100 pixels a unit.
    static SkeletonAnimation2D& Make() {
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& e = UI::CreateElement(canvas, "Hand");
        e.GetComponent<RectTransform>()->sizeDelta = {400, 400};
        auto& anim = e.AddComponent<SkeletonAnimation2D>();
        anim.SetSkeletonData(Data());
        e.AddComponent<SkeletonGraphic>().pixelsPerUnit = 100;
        return anim;
    }
    static uint32_t PixelAt(float x, float yUp) {
        auto ctx = RenderContext::CreateOffscreen();
        if (!ctx) return 0xdeadbeef;
        ctx->Clear(Color::Black());
        UI::DrawAll(*ctx);
        Image2D img = ctx->Capture();
        return img.At(static_cast<int>(x), RenderContext::kLogicalHeight - 1 - static_cast<int>(yUp)) & 0xffffffu;
    }
};

constexpr uint32_t kRed = 0x0000ff, kGreen = 0x00ff00, kBlack = 0;

TEST_F(SkeletonGraphicTest, AttachmentsDrawOnTheirBonesAndFollowTheAnimation) {
    SkeletonAnimation2D& anim = Make();
    EXPECT_EQ(PixelAt(360, 640), kRed);    // the root in the middle of the element
    EXPECT_EQ(PixelAt(460, 640), kGreen);  // the arm one unit to the right
    EXPECT_EQ(PixelAt(460, 840), kBlack);
    anim.SetAnimation(0, "lift", false);
    anim.Step(1);
    EXPECT_EQ(PixelAt(460, 640), kBlack);
    EXPECT_EQ(PixelAt(460, 840), kGreen);  // skeleton y up is canvas y up
    Vector2 c[4];
    ASSERT_TRUE(anim.GetComponent<SkeletonGraphic>()->AttachmentCorners(1, {160, 440, 400, 400}, c));
    EXPECT_NEAR(c[0].x, 440, 1e-3);  // screen pixels, y down
    EXPECT_NEAR(c[0].y, 640 - 200 + 20, 1e-3);
}

TEST_F(SkeletonGraphicTest, GroupsFadeItAndItNeverCatchesThePointer) {
    SkeletonAnimation2D& anim = Make();
    EXPECT_FALSE(UI::IsOverGraphic({360, 640}));
    anim.transform().parent()->gameObject().AddComponent<CanvasGroup>().alpha = 0;
    EXPECT_EQ(PixelAt(360, 640), kBlack);
}

TEST_F(SkeletonGraphicTest, WithoutASkeletonItDrawsNothing) {
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& e = UI::CreateElement(canvas, "Empty");
    e.AddComponent<SkeletonGraphic>();
    Vector2 c[4];
    EXPECT_FALSE(e.GetComponent<SkeletonGraphic>()->AttachmentCorners(0, {0, 0, 10, 10}, c));
    EXPECT_EQ(PixelAt(360, 640), kBlack);
    e.AddComponent<SkeletonAnimation2D>();  // no data either
    EXPECT_EQ(PixelAt(360, 640), kBlack);
}

}  // namespace
