/*
 * Searches the loaded scenes by name and draws random integers and vectors. The scene lookups walk
 * the scenes in load-list order on every call and cache nothing, so a result reflects what is
 * loaded at that moment. A scene that is listed but not yet loaded is passed over.
 * FindMasterObject builds on GetMasterRoot and so shares its error log.
 */
#include "core/ParroxUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Engine.h"
#include "stage/LevelMgr.h"

Transform* ParroxUtils::GetLevelSceneRoot() {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (!scene || !scene->isLoaded() || scene->name() != "Level") continue;
        auto roots = scene->GetRootGameObjects();
        // A loaded "Level" scene without roots does not end the search here: the loop goes on to
        // the next scene.
        if (!roots.empty()) return &roots.front()->transform();
    }
    return nullptr;
}

LevelMgr* ParroxUtils::GetLevelMgr() {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (!scene || !scene->isLoaded() || scene->name() != "Level") continue;
        // The first such scene only, with roots or not.
        auto roots = scene->GetRootGameObjects();
        return roots.empty() ? nullptr : roots.front()->GetComponent<LevelMgr>();
    }
    return nullptr;
}

bool ParroxUtils::IsSceneLoaded(const std::string& strSceneName) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (scene && scene->isLoaded() && scene->name() == strSceneName) return true;
    }
    return false;
}

Transform* ParroxUtils::GetMasterRoot() {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (!scene || !scene->isLoaded() || scene->name() != "Master") continue;
        for (GameObject* root : scene->GetRootGameObjects())
            if (root->name() == "Root") return &root->transform();
    }
    Log::Error("Can't Find Master Root!");
    return nullptr;
}

Transform* ParroxUtils::FindMasterObject(const std::string& strObjName) {
    Transform* root = GetMasterRoot();
    return root ? root->Find(strObjName) : nullptr;
}

std::vector<int> ParroxUtils::GetRandomInt(int length, int min, int max) {
    if (length <= 0) return {};
    // Widened to 64 bits because max - min can overflow an int: -2000000000 to 2000000000 spans
    // 4000000000. A reversed range counts as empty.
    const int64_t span = std::max<int64_t>(0, int64_t{max} - int64_t{min});
    if (length > span) {
        // Redrawing until distinct could never finish here: hand back the whole range.
        Log::Warning("GetRandomInt: {} distinct values asked from [{}, {}), which holds {}", length, min, max, span);
        std::vector<int> all;
        all.reserve(static_cast<size_t>(span));
        for (int64_t v = min; v < max; ++v) all.push_back(static_cast<int>(v));
        // Shuffles from the back: each slot swaps with one at or below it, so j is drawn from [0,
        // i). For [5, 8) the list 5, 6, 7 takes two swaps, at i = 3 and i = 2.
        for (size_t i = all.size(); i > 1; --i) {
            size_t j = static_cast<size_t>(Random::Range(0, static_cast<int>(i)));
            std::swap(all[i - 1], all[j]);
        }
        return all;
    }
    // From here length is at most span, so an unused value is always left and the redraw can end.
    // Each slot is compared only with the filled part before it: after 2, another 2 is drawn
    // again.
    std::vector<int> list(static_cast<size_t>(length));
    for (size_t i = 0; i < list.size(); ++i) {
        do {
            list[i] = Random::Range(min, max);
        } while (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) !=
                 list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return list;
}

Vector3 ParroxUtils::RandomNormalVector() {
    float x = Random::Value();
    float y = Random::Value();
    float z = Random::Value();
    Vector3 v(x, y, z);
    float len = std::sqrt(x * x + y * y + z * z);
    // Draws 0.3, 0.4 and 0 have length 0.5 and give (0.6, 0.8, 0); the test keeps a zero length
    // out of the division.
    return len > 0 ? v / len : v;
}
