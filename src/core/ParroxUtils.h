#pragma once
// Lookups across the loaded scenes and the distinct random draws the level choice needs.
#include <string>
#include <vector>

#include "platform/base/Math.h"

class Transform;
class LevelMgr;

class ParroxUtils {
public:
    // First root of the first loaded "Level" scene that has roots; null when none.
    static Transform* GetLevelSceneRoot();
    // The LevelMgr on that root; null when the scene is not loaded, has no root, or its
    // first root has none.
    static LevelMgr* GetLevelMgr();
    static bool IsSceneLoaded(const std::string& strSceneName);
    // The "Root" object of the "Master" scene; logs an error and returns null when missing.
    static Transform* GetMasterRoot();
    // A child by name or path under the master root; null when the root or child is missing.
    static Transform* FindMasterObject(const std::string& strObjName);
    // length distinct integers from [min, max). Asked for more than the range holds, it
    // returns the whole range in random order (and warns) instead of drawing forever.
    static std::vector<int> GetRandomInt(int length, int min, int max);
    // A unit vector in the positive octant; the (rare) zero draw stays zero.
    static Vector3 RandomNormalVector();
};
