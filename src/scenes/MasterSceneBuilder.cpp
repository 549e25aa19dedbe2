#include "content/Art.h"
#include "core/DataManager.h"
#include "core/GameMgr.h"
#include "platform/ui/UI.h"
#include "stage/LevelGenerator.h"
#include "scenes/Builders.h"

namespace scenes {

void BuildMasterScene(Scene& scene) {
    // Tuning.
    const bool kDebugOnlineSheet = false;  // designers: pull the current sheets first

    // Each scene has its own progress manager, which reads the stored progress again.
    scene.CreateRoot("GameMgr").AddComponent<GameMgr>();
    DataManager& data = scene.CreateRoot("DataManager").AddComponent<DataManager>();
    data.m_bDebugOnlineSheet = kDebugOnlineSheet;  // the shipped sheets: the default asset folder

    GameObject& root = scene.CreateRoot("Root");
    root.CreateChild("LevelGenerator").AddComponent<LevelGenerator>();  // loads the level scene beside this one
    GameObject& ui = root.CreateChild("UI");
    ui.AddComponent<Canvas>().sortingOrder = 0;
    GameObject& bg = UI::CreateElement(ui, "Background");
    bg.GetComponent<RectTransform>()->Stretch();
    Image& backdrop = bg.AddComponent<Image>();
    backdrop.sprite = content::MasterBackdrop();
    backdrop.raycastTarget = false;  // scenery: a press on it is a press on the game
}

}  // namespace scenes
