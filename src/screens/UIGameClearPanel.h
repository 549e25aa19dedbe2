#pragma once
// The clear panel: the title of a stage or challenge clear, the run's time (or, for a
// height-limited clear, its height) with the best-time and best-height records, and the
// screenshot share with its card that slides in.
#include "platform/engine/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"

class MasterManager;
class RawImage;
class Text;

class UIGameClearPanel : public Behaviour<UIGameClearPanel> {
public:
    static constexpr float kCardSlide = 400;  // to the left, from where the card waits
    static constexpr float kCardSlideTime = 0.5f;
    static constexpr float kCardTurnDelay = 0.3f;
    static constexpr float kCardTurnTime = 0.2f;
    static constexpr const char* kShareEvent = "stage-clear";

    Handle<Text> titleTxt;
    Handle<Text> timekeepingTxt;
    Handle<GameObject> stageObj;
    Handle<GameObject> getRewardObj;
    Handle<GameObject> getVideoRewardObj;
    Handle<MasterManager> masterManager;
    Handle<Transform> screenshotContent;
    Handle<RawImage> showScreenshotImg;
    SequenceRef screenShotSequence;
    SpritePtr screenShot;

    void OnShareScreenShotBtnClick();
    void ShareScreenshot();

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void BuildScreenshotSequence();
    void SetUpTovikClear(MasterManager& master, int mode);

    bool m_bSequenceBuilt = false;
    bool m_bSharing = false;  // from the press to the sheet's answer
    Vector2 m_cardPos{0, 0};
    Quaternion m_cardRot{1, 0, 0, 0};
};
