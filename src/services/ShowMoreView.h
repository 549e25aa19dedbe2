#pragma once
// The publisher's more-games page in a web view over the game, in a landscape or a
// portrait layout; the page may open other games' store pages in the system browser.
// Nothing in this game opens it (the lobby uses the channel's leisure page).
//
// Settings: "moregames.server_url" (https; empty keeps the page off) and
// "moregames.home_url" (the publisher's home page, for the more-games button).
#include <string>

#include "platform/engine/Engine.h"

class RectTransform;
class WebView;
struct WebViewMessage;

class MoreGameWebView : public Behaviour<MoreGameWebView> {
public:
    Handle<WebView> webView;
    Handle<RectTransform> pageArea;  // the child of "BG" the page fills

    // Raised by the view's buttons: 0 close, 1 play, 2 more games.
    static Event<int>& OnMoreGameBtnClick();

    // Opens the page for the game and the device; the new view, or null when the page is off.
    static MoreGameWebView* ShowMoreView(int gameId, const std::string& unicode);

    void onMoreGame();
    void onClose();
    void onPlay();

    void RemapReferences(const CloneMap& map) override;

private:
    void OnMessage(const WebViewMessage& message);
};
