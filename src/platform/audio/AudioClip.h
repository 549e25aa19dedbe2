#pragma once
// A sound: mono 16-bit samples at one rate, known by a name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<int16_t> samples;  // mono

    float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

// Clips are shared: a source keeps its clip alive even after the table lets it go.
using AudioClipPtr = std::shared_ptr<const AudioClip>;
