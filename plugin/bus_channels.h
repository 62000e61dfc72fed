// The channel buffers of one process call, as the host hands them over: the
// main bus in each direction is the first bus that has a channel, further
// buses are ignored, and a pointer the host left out reads as none.
#pragma once

#include "vst3/processor.h"

// The first bus with a channel, or null when there is none.
inline const vst3::AudioBusBuffers* firstBus(const vst3::AudioBusBuffers* buses, vst3::int32 count) {
    if (buses == nullptr) return nullptr;
    for (vst3::int32 b = 0; b < count; ++b) {
        if (buses[b].numChannels >= 1) return &buses[b];
    }
    return nullptr;
}

// Channel c of the first bus with a channel; null when that bus has fewer
// channels or the host left its pointers out.
inline float* busChannel(const vst3::AudioBusBuffers* buses, vst3::int32 count, vst3::int32 c) {
    const vst3::AudioBusBuffers* bus = firstBus(buses, count);
    if (bus == nullptr || bus->numChannels <= c || bus->channelBuffers32 == nullptr) return nullptr;
    return bus->channelBuffers32[c];
}

inline float* firstChannel(const vst3::AudioBusBuffers* buses, vst3::int32 count) {
    return busChannel(buses, count, 0);
}
