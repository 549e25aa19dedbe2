#pragma once
// The server's door for the components (not for game code). Sources are known by id.
#include "platform/audio/AudioClip.h"

namespace AudioServer {

int NewSource(float volume, bool mute);
void ReleaseSource(int source);  // stops its sounds and forgets it
void SetSourceMix(int source, float volume, bool mute);

void PlayMain(int source, const AudioClipPtr& clip, bool loop, bool paused);
void PlayOneShot(int source, const AudioClipPtr& clip, float scale, bool paused);
void StopSource(int source);
void SetSourcePaused(int source, bool paused);
bool IsSourcePlaying(int source);

// Listeners enabled now; the second one is warned about.
void ListenerEnabled();
void ListenerDisabled();
int ListenerCount();

}  // namespace AudioServer
