#pragma once
// The game-over panel: the stage title, or the result line of a challenge run.
#include "platform/engine/Engine.h"

class MasterManager;
class Text;

class UIGameOverPanel : public Behaviour<UIGameOverPanel> {
public:
    Handle<MasterManager> masterManager;
    Handle<Text> stageTitleTxt;
    Handle<Text> tovikGameOverTxt;

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(masterManager, stageTitleTxt, tovikGameOverTxt); }

protected:
    void OnEnable() override;
};
