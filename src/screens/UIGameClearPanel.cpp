/*
 * Fills the clear panel each time it is enabled and runs the screenshot share. OnEnable reads the
 * finished run from the MasterManager, picks the texts by game mode and, for challenge modes,
 * stores a new record when there is one. The share is a chain of callbacks: the button captures
 * the screen, the picture restarts a prepared card animation, and the animation's last step opens
 * the share sheet. m_bSharing spans that chain, so that only one share runs at a time.
 */
#include "screens/UIGameClearPanel.h"

#include "core/MasterManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/base/Log.h"
#include "platform/format/Format.h"
#include "platform/mobile/MobileKit.h"
#include "platform/ui/UI.h"
#include "screens/RunTimeText.h"
#include "screens/ScriptLocalization.h"

void UIGameClearPanel::RemapReferences(const CloneMap& map) {
    map.RemapInPlace(titleTxt, timekeepingTxt, stageObj, getRewardObj, getVideoRewardObj, masterManager,
                     screenshotContent, showScreenshotImg);
}

void UIGameClearPanel::OnEnable() {
    // The flag is set only once the card has been found, so a failed build is tried again on the
    // next enable.
    if (!m_bSequenceBuilt) BuildScreenshotSequence();
    if (!masterManager)  // the run controller is built after the panels
        masterManager = MasterManager::Find();
    MasterManager* master = masterManager.get();
    if (!master) {
        Log::Error("Clear panel: no MasterManager to read the run from");
        return;
    }
    const int m = master->MasterGameMode;
    if (Text* t = titleTxt.get()) t->text = m != 0 ? ScriptLocalization::UITovikClear() : ScriptLocalization::UIStageClear();
    if (Text* t = timekeepingTxt.get()) t->gameObject().SetActive(m > 0);
    if (GameObject* s = stageObj.get()) s->SetActive(m == 0);
    if (m == 0) return;  // the stage's claim controls are SetClearUI's
    SetUpTovikClear(*master, m);
}

void UIGameClearPanel::SetUpTovikClear(MasterManager& master, int mode) {
    if (GameObject* g = getRewardObj.get()) g->SetActive(true);
    if (GameObject* g = getVideoRewardObj.get()) g->SetActive(false);
    const bool hell = master.IstovikHellMode;
    if (mode == 1) {
        // Only the time-keeping clock counts seconds: a height-limited clear shows its
        // height, and a height above the best becomes the best.
        const int h = master.TovikLimitedHeight;
        // Read before the store, so the text compares with the old record: against a best of 120,
        // a height of 150 is stored and shown as a record, while 90 shows both numbers.
        const int best = hell ? MasterManager::TovikLimitedMaxHeightHell() : MasterManager::TovikLimitedMaxHeight();
        if (best < h) {
            if (hell) MasterManager::TovikLimitedMaxHeightHell(h);
            else MasterManager::TovikLimitedMaxHeight(h);
        }
        if (Text* t = timekeepingTxt.get())
            t->text = h < best ? Format::Composite(ScriptLocalization::GameOver_TovikLimitedHeight(), h, best)
                               : Format::Composite(ScriptLocalization::GameOver_TovikLimitedNewRecord(), h);
        return;
    }
    const int t = master.TovikTimekeepingSeconds;
    const RunTimeText shown = RunTimeText::Of(t);
    if (Text* txt = timekeepingTxt.get())
        txt->text = Format::Composite(ScriptLocalization::UITovikCleartimekeeping(), shown.minutes, shown.seconds);
    const int best = hell ? MasterManager::TovikBestSecondsHell() : MasterManager::TovikBestSeconds();
    // A best of 0 means no record yet, so a first run of 95 s is stored, then 80 s replaces it and
    // 100 s does not. A time of 0 is never stored, as it would read as no record.
    if (t > 0 && (best == 0 || t < best)) {
        if (hell) MasterManager::TovikBestSecondsHell(t);
        else MasterManager::TovikBestSeconds(t);
    }
}

void UIGameClearPanel::BuildScreenshotSequence() {
    Transform* card = screenshotContent.get();
    if (!card) {
        Log::Error("Clear panel: no screenshot card; the share shows no picture");
        return;
    }
    RectTransform* rt = card->gameObject().GetComponent<RectTransform>();
    if (!rt) {
        Log::Error("Clear panel: the screenshot card has no RectTransform");
        return;
    }
    m_bSequenceBuilt = true;
    // Each play starts by putting the card back here. The slide is relative: from x = 300 it ends
    // at -100.
    m_cardPos = rt->anchoredPosition;
    m_cardRot = card->localRotation();
    Handle<RectTransform> hrt(*rt);
    Handle<UIGameClearPanel> self(this);
    // Built once and kept paused without auto-kill, so each share can restart it. The card is
    // placed and turned before it is shown, and the handles let each step pass over a card or
    // panel that is gone. The separate turn ends at 0.3 + 0.2 s, together with the 0.5 s slide.
    screenShotSequence = Sequence::Create()
        .AppendCallback([self, hrt] {
            if (self && hrt) hrt->anchoredPosition = self->m_cardPos;
        })
        .AppendCallback([self, hrt] {
            if (self && hrt) hrt->transform().SetLocalRotation(self->m_cardRot);
        })
        .AppendCallback([hrt] {
            if (hrt) hrt->gameObject().SetActive(true);
        })
        .AppendCallback([hrt] {
            // Runs by itself beside the sequence.
            if (hrt) Tween::LocalRotate(hrt->transform(), {0, 0, 0}, kCardTurnTime).SetDelay(kCardTurnDelay);
        })
        .Append(Tween::Float([hrt] { return hrt ? hrt->anchoredPosition.x : 0.0f; },
                             [hrt](float x) {
                                 if (hrt) hrt->anchoredPosition.x = x;
                             },
                             -kCardSlide, kCardSlideTime)
                    .SetRelative()
                    .SetTarget(*rt))
        .AppendCallback([self] {
            if (self) self->ShareScreenshot();
        })
        .SetAutoKill(false)
        .SetTarget(*this)
        .Pause();
}

// With auto-kill off the sequence does not end itself, so it goes with the panel.
void UIGameClearPanel::OnDestroy() { screenShotSequence.Kill(); }

void UIGameClearPanel::OnShareScreenShotBtnClick() {
    // One share at a time: a second press while the card flies or the sheet is up would
    // restart the card and open a second sheet.
    if (m_bSharing) return;
    // Released when no picture arrives or when the share answers; a new early exit in between must
    // release it too, or the button stays dead.
    m_bSharing = true;
    Handle<UIGameClearPanel> self(this);
    Mobile::CaptureScreenshot(
        [self](SpritePtr shot) {
            if (!self) return;
            // No picture: the card stays hidden and the sequence paused (the kit logged why).
            if (!shot) {
                self->m_bSharing = false;
                return;
            }
            // Kept in the member because ShareScreenshot reads it only after the card has slid in.
            self->screenShot = shot;
            if (RawImage* img = self->showScreenshotImg.get()) img->texture = shot;
            self->screenShotSequence.Restart();
        },
        *this);
}

void UIGameClearPanel::ShareScreenshot() {
    Handle<UIGameClearPanel> self(this);
    Mobile::Share({"", "", screenShot},
                  [self](Mobile::ShareResult result) {
                      const bool ok = result == Mobile::ShareResult::Success;
                      Mobile::ShowMessage("分享", ok ? "分享成功" : "分享失败");
                      // The message shows even if the panel is gone; the steps below are skipped
                      // then.
                      if (!self) return;
                      self->m_bSharing = false;
                      if (Transform* card = self->screenshotContent.get()) card->gameObject().SetActive(false);
                      // Only a share that went out counts as one.
                      if (ok) Analytics::SocialShare(kShareEvent);
                      else Log::Info("Screenshot share not sent ({})", result == Mobile::ShareResult::Cancelled ? "cancelled" : "failed");
                  },
                  *this);
}
