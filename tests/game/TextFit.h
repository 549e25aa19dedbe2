#pragma once
// Every shown text of a subtree against its rectangle: no line wider, no more lines than
// its height holds, and the rectangle on the 720-wide screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace textfit {

inline void ExpectTextsFit(const Transform& t, const std::string& where) {
    const GameObject& g = t.gameObject();
    if (!g.activeInHierarchy()) return;
    if (const Text* text = g.GetComponent<Text>(); text && !text->text.empty()) {
        const Rect r = g.GetComponent<RectTransform>()->WorldRect();
        const int size = text->SizeFor(r);
        const auto lines = text->Layout(r.width, size);
        for (const auto& l : lines) EXPECT_LE(l.width, r.width + 0.5f) << where << ": \"" << l.text << "\" in " << g.name();
        EXPECT_LE(static_cast<float>(lines.size()) * text->LineStep(size), r.height + 0.5f)
            << where << ": " << lines.size() << " lines of \"" << text->text << "\" in " << g.name();
        EXPECT_GE(r.x, 0) << g.name();
        EXPECT_LE(r.x + r.width, 720) << g.name();
    }
    for (int i = 0; i < t.childCount(); ++i) ExpectTextsFit(*t.GetChild(i), where);
}

}  // namespace textfit
