/*
 * Turns clip names into one-shot plays on the caller's source or, without one, on the AudioSource
 * of the master scene's "SFX" object, which is looked up anew for each such call.
 */
#include "stage/Sounds.h"

#include <fmt/format.h>

#include "core/ParroxUtils.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"

namespace {
AudioSource* EffectsSource() {
    Transform* sfx = ParroxUtils::FindMasterObject("SFX");
    return sfx ? sfx->gameObject().GetComponent<AudioSource>() : nullptr;
}
}  // namespace

namespace StageSounds {

void PlaySound(const std::string& name, float volume, AudioSource* source) {
    if (!source) source = EffectsSource();
    if (!source) {
        // Once: every throw would say it again.
        static bool s_warned = false;
        if (!s_warned) Log::Warning("{} not played: no effects source \"SFX\" in the master scene", name);
        s_warned = true;
        return;
    }
    AudioClipPtr clip = Audio::GetClip(name);
    // Unlike the missing source, an unknown clip name is logged on each call.
    if (!clip) {
        Log::Warning("{} is not Contained audioClipsDic", name);
        return;
    }
    source->PlayOneShot(clip, volume);
}

void PlayRandomSound(const std::string& name, int count, float volume) {
    // Variants count from zero: a count of 3 gives _00 to _02, and zero or less still asks for
    // _00.
    const int k = Random::Range(0, count > 0 ? count : 1);
    PlaySound(fmt::format("{}_{:02}", name, k), volume);
}

}  // namespace StageSounds
