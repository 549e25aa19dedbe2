/*
 * Each show restarts a coroutine that disables the button and hides the text for 3 s, then fades
 * the text in over 0.5 s, so presses count after 3.5 s.
 */
#include "screens/UINoThanks.h"

#include "platform/base/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"

void UINoThanks::OnEnable() {
    // A wait left from an earlier show would enable the button too soon.
    StopCoroutine("WaitForEnable");
    StartCoroutine("WaitForEnable", WaitForEnable());
}

Routine UINoThanks::WaitForEnable() {
    Button* button = GetComponent<Button>();
    Text* text = transform().childCount() > 0 ? transform().GetChild(0)->gameObject().GetComponent<Text>() : nullptr;
    if (!button || !text) {
        Log::Error("UINoThanks on \"{}\": {}", gameObject().name(), button ? "no text on the first child" : "no button");
        co_return;
    }
    Handle<Button> hb(*button);
    Handle<Text> ht(*text);
    button->interactable = false;
    Tweens::Kill(text);
    text->color = Color(kTextColor.r, kTextColor.g, kTextColor.b, 0);
    co_await WaitForSeconds(kHiddenTime);
    // The text may be destroyed during the wait; the handle then reads as empty.
    if (!ht) co_return;
    Tween::Color([ht] { return ht ? ht->color : Color::Clear(); },
                 [ht](const Color& c) {
                     if (ht) ht->color = c;
                 },
                 kTextColor, kFadeTime)
        .SetTarget(*ht);
    co_await WaitForSeconds(kFadeTime);
    if (hb) hb->interactable = true;
}
