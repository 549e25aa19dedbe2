#include "content/Scenery.h"
#include "core/DataManager.h"
#include "core/GameMgr.h"
#include "platform/console/DebugConsole.h"
#include "platform/render/Camera.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UI.h"
#include "services/RemoteConfigManager.h"
#include "services/VelmorCrashReporter.h"
#include "stage/LevelGenerator.h"
#include "scenes/Builders.h"
#include "core/MasterManager.h"
#include "scenes/MasterUIBuilder.h"
#include "scenes/PlayerBuilder.h"
#include "scenes/ProjectileBuilder.h"
#include "scenes/SoundBuilder.h"
#include "stage/KeepWithView.h"
#include "stage/MainCam.h"

namespace scenes {

namespace {

// Camera tuning. The tower stands on y = 0; the cameras look along +z from z = -10.
constexpr Vector3 kMainCameraStart{0, 3.5f, -10};
constexpr float kFollowHorizontalDamping = 0.2f;
constexpr float kFollowVerticalDamping = 0.12f;
// The enemy inset: top right, a third of the screen wide, below the in-game display's top row.
constexpr int kInsetWidthPx = 240, kInsetHeightPx = 288, kInsetRightMarginPx = 16, kInsetTopMarginPx = 200;
constexpr float kInsetOrthographicSize = 1.5f;
constexpr float kInsetDepth = 1;           // over the main view
constexpr int kInsetFrameOverhangPx = 6;   // the frame's band reaches a little into the inset
constexpr int kInsetBorderCanvasOrder = -1;  // under every panel
constexpr Vector3 kEnemyCameraStart{-1.45f, 30, -10};  // the level places it for each enemy
constexpr int kFireAlertSortingOrder = 50;  // over the tower

Rect InsetRectPx() {
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    return {sw - kInsetRightMarginPx - kInsetWidthPx, sh - kInsetTopMarginPx - kInsetHeightPx,
            static_cast<float>(kInsetWidthPx), static_cast<float>(kInsetHeightPx)};
}

}  // namespace

GameObject& AddCameras(GameObject& parent) {
    GameObject& cameras = parent.CreateChild("Cameras");

    // Child 0: the two edge markers; the first is the enemies' shared fire alert.
    GameObject& markers = cameras.CreateChild("EdgeMarkers");
    markers.AddComponent<KeepWithView>();  // on screen while the view climbs
    GameObject& alert = markers.CreateChild("FireAlert");
    SpriteRenderer& alertSprite = alert.AddComponent<SpriteRenderer>();
    alertSprite.sprite = content::FireAlertPicture();
    alertSprite.pixelsPerUnit = content::kSceneryPixelsPerUnit * 1.6f;
    alertSprite.color = Color(1, 1, 1, 0);
    alertSprite.sortingOrder = kFireAlertSortingOrder;
    alert.transform().SetLocalScale(Vector3(0));
    markers.CreateChild("RightEdge");

    GameObject& mainObj = cameras.CreateChild("Main Camera");
    mainObj.SetTag("MainCamera");
    mainObj.transform().SetPosition(kMainCameraStart);
    Camera& main = mainObj.AddComponent<Camera>();
    main.orthographicSize = MainCam::kLobbyOrthographicSize;
    main.depth = 0;
    main.clearFlags = CameraClearFlags::Skybox;  // the level's sky material
    main.backgroundColor = content::SkyGradient(0).front();
    FollowCamera& follow = mainObj.AddComponent<FollowCamera>();
    follow.horizontalDamping = kFollowHorizontalDamping;
    follow.verticalDamping = kFollowVerticalDamping;
    Handle<Camera> mainHandle(main);
    follow.orthographicSizeHook = [mainHandle] { return mainHandle ? mainHandle->orthographicSize : 5.0f; };
    follow.aspectHook = [mainHandle] { return mainHandle ? mainHandle->aspect() : 9.0f / 16.0f; };
    MainCam& mainCam = mainObj.AddComponent<MainCam>();

    // The enemy inset: off until a run has climbed a second.
    GameObject& enemyObj = cameras.CreateChild("EnemyCamera");
    enemyObj.transform().SetPosition(kEnemyCameraStart);
    Camera& enemy = enemyObj.AddComponent<Camera>();
    const Rect px = InsetRectPx();
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    enemy.rect = {px.x / sw, px.y / sh, px.width / sw, px.height / sh};
    enemy.orthographicSize = kInsetOrthographicSize;
    enemy.depth = kInsetDepth;
    enemy.clearFlags = CameraClearFlags::Skybox;
    enemy.backgroundColor = main.backgroundColor;
    enemy.SetEnabled(false);
    enemyObj.SetActive(false);
    mainCam.m_enemyCam = &enemy;

    GameObject& border = cameras.CreateChild("EnemyCamBorder");
    border.AddComponent<Canvas>().sortingOrder = kInsetBorderCanvasOrder;
    GameObject& frame = UI::CreateElement(border, "Frame");
    RectTransform& rt = *frame.GetComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {px.x - kInsetFrameOverhangPx, px.y - kInsetFrameOverhangPx};
    rt.sizeDelta = {px.width + 2 * kInsetFrameOverhangPx, px.height + 2 * kInsetFrameOverhangPx};
    Image& frameImage = frame.AddComponent<Image>();
    frameImage.sprite = content::InsetFramePicture(kInsetWidthPx + 2 * kInsetFrameOverhangPx,
                                                   kInsetHeightPx + 2 * kInsetFrameOverhangPx);
    frameImage.raycastTarget = false;  // a press on the inset is a press on the game
    border.SetActive(false);
    mainCam.m_objEnemyCamBorder = &border;
    return cameras;
}

void BuildMasterScene(Scene& scene) {
    // Tuning.
    const bool kDebugOnlineSheet = false;  // designers: pull the current sheets first

    // Each scene has its own progress manager, which reads the stored progress again.
    scene.CreateRoot("GameMgr").AddComponent<GameMgr>();
    DataManager& data = scene.CreateRoot("DataManager").AddComponent<DataManager>();
    data.m_bDebugOnlineSheet = kDebugOnlineSheet;  // the shipped sheets: the default asset folder
    // Remote tuning values and the crash mailer live with this scene; the debug console
    // keeps the log from here on, so a remote switch shows what came before it.
    DebugConsole::KeepLog();
    scene.CreateRoot("RemoteConfigManager").AddComponent<RemoteConfigManager>();
    scene.CreateRoot("VelmorCrashReporter").AddComponent<VelmorCrashReporter>();

    // The day sky until the level scene sets the sky of its stage.
    RenderSettings::skybox() = content::SkyMaterial(0);

    GameObject& root = scene.CreateRoot("Root");
    AddCameras(root);
    AddProjectileHolders(root);
    AddPlayer(scene);
    AddSkinManager(scene);
    root.CreateChild("LevelGenerator").AddComponent<LevelGenerator>();  // loads the level scene beside this one
    GameObject& ui = root.CreateChild("UI");
    ui.AddComponent<Canvas>().sortingOrder = 0;
    AddSound(scene);
    AddMasterUI(scene);
    AddForChildrenManager(scene);  // the first master scene's survives; a reloaded one's removes itself
    // The run controller; it films the main camera's view of each run.
    MasterManager& master = root.CreateChild("MasterManager").AddComponent<MasterManager>();
    if (Transform* cam = root.transform().Find("Cameras/Main Camera")) master.gameCamera = cam->gameObject().GetComponent<Camera>();
}

}  // namespace scenes
