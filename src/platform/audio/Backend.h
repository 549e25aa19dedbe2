#pragma once
// What the server asks of a backend. Voices are addressed by the handle Start returns.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

class AudioBackendImpl {
public:
    virtual ~AudioBackendImpl() = default;
    virtual bool silent() const = 0;
    // Starts a clip at a volume (0..1), possibly held from the first sample. Returns a
    // handle, or -1 when it cannot play (then the server drops the voice).
    virtual int Start(const AudioClipPtr& clip, bool loop, float volume, bool paused) = 0;
    virtual void Stop(int handle) = 0;
    virtual void SetPaused(int handle, bool paused) = 0;
    virtual void SetVolume(int handle, float volume) = 0;
    // The voice on handle has run out (the silent backend never says so: the server
    // ends its voices by the clock).
    virtual bool Finished(int handle) = 0;
};

// SDL2_mixer on the default device; null (and the reason in error) when none opens.
std::unique_ptr<AudioBackendImpl> OpenMixerBackend(std::string& error);
