#include "content/Art.h"
#include "scenes/Builders.h"
#include "platform/ui/UI.h"

namespace scenes {

void BuildMasterScene(Scene& scene) {
    GameObject& root = scene.CreateRoot("Root");
    GameObject& ui = root.CreateChild("UI");
    ui.AddComponent<Canvas>().sortingOrder = 0;
    GameObject& bg = UI::CreateElement(ui, "Background");
    bg.GetComponent<RectTransform>()->Stretch();
    bg.AddComponent<Image>().sprite = content::MasterBackdrop();
}

}  // namespace scenes
