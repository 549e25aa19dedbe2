// Every text of every master-scene panel fits its box and the screen: no line wider than
// its rectangle, no more lines than its height holds. A picture of each panel goes into
// the build folder (panels/) to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BuiltGameFixture.h"
#include "platform/app/App.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UI.h"
#include "screens/MasterUIManager.h"
#include "screens/UIFX.h"

namespace {

// Measures each visible text of the master scene against its own rectangle and the screen, and
// saves a picture of every panel. Misfit does the measuring and returns a short reason, or an
// empty string for a fit. The first test feeds it made-up boxes to prove that it finds each kind
// of fault, and the second runs it over the real panels, switched on one at a time.
class PanelTextFitTest : public BuiltGameFixture {};

// The search starts at the object itself and goes up to the root, so a mask at any height counts.
bool UnderMask(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent())
        if (p->gameObject().GetComponent<RectMask2D>()) return true;
    return false;
}

// What is wrong with a text's fit, or empty.
std::string Misfit(const Text& t) {
    const RectTransform* rt = t.gameObject().GetComponent<RectTransform>();
    if (!rt) return "no rect";
    const Rect r = rt->WorldRect();
    // Lays the text out at the size it would have in this box. The checks then run in order of
    // line width, total height and screen edges, and only the first failure is reported.
    const int size = t.SizeFor(r);
    const auto lines = t.Layout(r.width, size);
    for (const auto& line : lines)
        if (static_cast<float>(line.width) > r.width + 1)
            return "\"" + line.text + "\" is " + std::to_string(line.width) + " px wide in a box of " +
                   std::to_string(static_cast<int>(r.width));
    const float height = static_cast<float>(lines.size()) * t.LineStep(size);
    // Allows 5 percent and 4 pixels over: a box 40 high accepts lines that need up to 46.
    if (height > r.height * 1.05f + 4)
        return std::to_string(lines.size()) + " lines need " + std::to_string(static_cast<int>(height)) +
               " px in a box of " + std::to_string(static_cast<int>(r.height));
    // A text under a mask may lie outside the screen, as in a scrolled list, so only unmasked
    // boxes are held to the edges.
    if (!UnderMask(t.transform()) && (r.x < -1 || r.y < -1 || r.x + r.width > RenderContext::kLogicalWidth + 1 ||
                                      r.y + r.height > RenderContext::kLogicalHeight + 1))
        return "its box leaves the screen";
    return {};
}

TEST_F(PanelTextFitTest, TheCheckSeesEachWayATextCanMisfit) {
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.SetLayer(Layers::UI);
    canvas.AddComponent<Canvas>();
    struct Case {
        const char* name;
        Vector2 at, size;
        bool wrap;
        const char* says;  // empty: it fits
    } cases[] = {
        {"fits", {360, 640}, {400, 60}, false, ""},
        {"too wide", {360, 640}, {100, 60}, false, "wide"},
        {"too many lines", {360, 640}, {120, 40}, true, "lines need"},
        {"off the screen", {700, 640}, {400, 60}, false, "leaves the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& e = UI::CreateElement(canvas, c.name);
        RectTransform& rt = *e.GetComponent<RectTransform>();
        // With both anchors in the lower left corner, the position counts from there and sizeDelta
        // is the size of the box itself.
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.anchoredPosition = c.at;
        rt.sizeDelta = c.size;
        Text& t = e.AddComponent<Text>();
        t.text = "点击开始挑战";
        t.fontSize = 32;
        // Six characters at size 32 need about 192 pixels. Without wrapping they stay on one line,
        // too wide for a box of 100. Wrapped at 120 they break into two lines, too high for a box
        // of 40.
        t.horizontalOverflow = c.wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
        const std::string got = Misfit(t);
        if (std::string(c.says).empty()) EXPECT_EQ(got, "");
        else EXPECT_NE(got.find(c.says), std::string::npos) << got;
    }
}

TEST_F(PanelTextFitTest, EveryTextOfEveryPanelFitsItsBox) {
    ASSERT_NE(SceneManager::LoadScene("Master"), nullptr);
    Engine::RunFrames(2);
    MasterUIManager* ui = Object::FindObjectOfType<MasterUIManager>();
    ASSERT_NE(ui, nullptr);
    Transform& panels = ui->m_uiFx->transform();
    ASSERT_GE(panels.childCount(), 20);
    const std::filesystem::path out = std::filesystem::path(PARROX_BINARY_DIR) / "panels";
    std::filesystem::create_directories(out);
    int checked = 0;
    for (int i = 0; i < panels.childCount(); ++i) {
        // Switches the panels directly, without ChangePanel and its fades, so that only one is
        // active when texts are collected and the picture is drawn.
        for (int k = 0; k < panels.childCount(); ++k) panels.GetChild(k)->gameObject().SetActive(k == i);
        Engine::RunFrames(3);
        GameObject& panel = panels.GetChild(i)->gameObject();
        SCOPED_TRACE("panel " + std::to_string(i) + " " + panel.name());
        for (Text* t : panel.GetComponentsInChildren<Text>()) {
            // Texts that are hidden or empty draw nothing, so they are neither measured nor
            // counted.
            if (!t->isActiveAndEnabled() || t->text.empty()) continue;
            ++checked;
            EXPECT_EQ(Misfit(*t), "") << t->gameObject().name() << ": " << t->text;
        }
        auto ctx = RenderContext::CreateOffscreen();
        ASSERT_NE(ctx, nullptr);
        App::DrawFrame(*ctx);
        char name[32];
        // Two digits keep the pictures in panel order when sorted by name, as in panel_03.png
        // before panel_10.png.
        std::snprintf(name, sizeof name, "panel_%02d.png", i);
        EXPECT_TRUE(ctx->SavePNG(out / name).ok());
    }
    EXPECT_GT(checked, 10);  // the panels do hold texts
}

}  // namespace
