#pragma once
// The coin counter: shows the balance and counts up (or down) to it over 0.75 s whenever
// it changes. Its number is the text on the first child of its first child.
#include "platform/engine/Engine.h"

class GameMgr;
class Text;

class UICoin : public Behaviour<UICoin> {
public:
    static constexpr float kCountTime = 0.75f;

    Handle<Text> m_textCoin;
    int m_iUICoin = 0;
    int m_iTweenTargetCoin = 0;

    void RemapReferences(const CloneMap& map) override { map.RemapInPlace(m_textCoin); }

protected:
    void OnEnable() override;

private:
    Routine CoinRefresh();
};
