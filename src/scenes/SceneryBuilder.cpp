#include "scenes/SceneryBuilder.h"

#include <array>

#include "content/Scenery.h"
#include "platform/render/SpriteRenderer.h"
#include "stage/BackgroundObj.h"
#include "stage/Cloud.h"

namespace scenes {

namespace {

// Tuning. The tower stands on y = 0 at x = 0; the cameras look along +z from z = -10,
// so a larger z lies farther back. Sorting orders keep the scenery under the tower.
struct LayerPlace {
    content::BackdropLayer layer;
    const char* name;
    Vector3 position;  // of the picture's pivot
    Vector2 pivot;
    int sortingOrder;
};
constexpr std::array<LayerPlace, content::kBackdropLayers> kLayers{{
    {content::BackdropLayer::SkyDecor, "SkyDecor", {0, 5.0f, 40}, {0.5f, 0.5f}, -40},
    {content::BackdropLayer::FarMountains, "FarMountains", {0, -1.0f, 30}, {0.5f, 0}, -30},
    {content::BackdropLayer::NearHills, "NearHills", {0, -1.2f, 20}, {0.5f, 0}, -20},
}};

constexpr int kCloudCount = 16;
constexpr float kFirstCloudY = 4.5f;
constexpr float kCloudSpacingY = 6.5f;   // one cloud a little more than two floors up
constexpr float kCloudZ = 12;
constexpr int kCloudSortingOrder = -10;
constexpr Color kCloudTint{1, 1, 1, 1};
// Across-the-screen start positions, cycled; mostly random speeds, a few fixed ones.
constexpr std::array<float, 5> kCloudX{-1.6f, 1.3f, -0.4f, 2.0f, -2.2f};
constexpr std::array<float, 4> kCloudScale{1.0f, 0.8f, 1.15f, 0.9f};
constexpr std::array<float, 4> kCloudSpeed{0, 0, 0.25f, 0};

}  // namespace

void AddScenery(GameObject& backgroundObj, GameObject& levelRoot) {
    for (const LayerPlace& place : kLayers) {
        GameObject& layer = backgroundObj.CreateChild(place.name);
        layer.transform().SetPosition(place.position);
        SpriteRenderer& sr = layer.AddComponent<SpriteRenderer>();
        sr.pixelsPerUnit = content::kSceneryPixelsPerUnit;
        sr.pivot = place.pivot;
        sr.sortingOrder = place.sortingOrder;
        BackgroundObj& bg = layer.AddComponent<BackgroundObj>();
        for (int look = 0; look < content::kSceneryLooks; ++look)
            bg.m_sprite_Image.push_back(content::BackdropPicture(place.layer, look));
        sr.sprite = bg.m_sprite_Image.front();  // the day look until the tower announces its own
    }

    GameObject& clouds = levelRoot.CreateChild("Clouds");
    for (int i = 0; i < kCloudCount; ++i) {
        GameObject& cloud = clouds.CreateChild("Cloud");
        float scale = kCloudScale[static_cast<size_t>(i) % kCloudScale.size()];
        cloud.transform().SetPosition(
            {kCloudX[static_cast<size_t>(i) % kCloudX.size()], kFirstCloudY + kCloudSpacingY * static_cast<float>(i), kCloudZ});
        cloud.transform().SetLocalScale(Vector3(scale));
        // The renderer first: the cloud measures its sprite at creation.
        SpriteRenderer& sr = cloud.AddComponent<SpriteRenderer>();
        sr.sprite = content::CloudPicture(i);
        sr.pixelsPerUnit = content::kSceneryPixelsPerUnit;
        sr.sortingOrder = kCloudSortingOrder;
        sr.color = kCloudTint;
        Cloud& c = cloud.AddComponent<Cloud>();
        c.m_bMoveRight = i % 2 == 1;
        c.m_fSpecifySpeed = kCloudSpeed[static_cast<size_t>(i) % kCloudSpeed.size()];
    }
}

}  // namespace scenes
