#include "content/Art.h"
#include "core/SplashScene.h"
#include "platform/android/PublisherLayer.h"
#include "scenes/Builders.h"
#include "services/AdSDK.h"
#include "services/DorvoSDK.h"

namespace scenes {

void BuildSplashScene(Scene& scene) {
    // Tuning.
    const Vector2 kLogoSize{420, 440};
    const int kSplashSortingOrder = 1000;  // above everything the master scene draws

    // Black behind the logo; goes with the splash scene.
    GameObject& backdrop = scene.CreateRoot("SplashBackdrop");
    backdrop.AddComponent<Canvas>().sortingOrder = kSplashSortingOrder - 1;
    GameObject& backdropImage = UI::CreateElement(backdrop, "Backdrop");
    backdropImage.GetComponent<RectTransform>()->Stretch();
    Image& backdropFill = backdropImage.AddComponent<Image>();
    backdropFill.color = Color::Black();
    backdropFill.raycastTarget = false;  // decoration

    // The splash itself survives into the master scene.
    GameObject& root = scene.CreateRoot("SplashScene");
    root.AddComponent<Canvas>().sortingOrder = kSplashSortingOrder;
    GameObject& logoObj = UI::CreateElement(root, "Logo");
    logoObj.GetComponent<RectTransform>()->sizeDelta = kLogoSize;
    Image& logo = logoObj.AddComponent<Image>();
    logo.sprite = content::MakerLogo();
    logo.color = Color::Black();
    logo.raycastTarget = false;
    GameObject& blackObj = UI::CreateElement(root, "Black");
    blackObj.GetComponent<RectTransform>()->Stretch();
    Image& black = blackObj.AddComponent<Image>();
    black.color = Color::Black();  // catches presses while it covers the loading master scene

    // The bridges to the publisher's layer, which answers on this object by name; both
    // survive the scene loads.
    GameObject& bridge = scene.CreateRoot(PublisherLayer::kCallbackObject);
    bridge.AddComponent<DorvoSDK>();
    bridge.AddComponent<AdSDK>();

    SplashScene& splash = root.AddComponent<SplashScene>();
    splash.black = &black;
    splash.logo = &logo;
}

}  // namespace scenes
