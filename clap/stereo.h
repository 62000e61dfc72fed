// The stereo flanger as a CLAP plug-in: the stereo VST 3 module's engine,
// seven parameters (ids 0 to 6 in table order, as the mono CLAP plug-in
// numbers its three), mapping and versioned state behind the plug-in
// object of clap/plugin_of.h, on one stereo port each way. Bypass is CLAP's
// bypass parameter: the host's switch crossfades as the VST 3 one does.
#pragma once

#include "clap/plugin_of.h"
#include "clap_abi/audio_ports.h"
#include "clap_abi/factory.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "dsp/stereo_engine.h"

struct StereoClap {
    using Engine = ::stereo_engine;
    static constexpr std::size_t parameterCount = stereoParameterCount;
    static constexpr std::uint32_t channels = 2;
    static constexpr const char* portType = clap::CLAP_PORT_STEREO;
    static const ParameterTable& table() { return stereoParameterTable; }
    static clap::clap_id idAt(std::size_t position) { return static_cast<clap::clap_id>(position); }
    static int positionOf(clap::clap_id id) { return id < parameterCount ? static_cast<int>(id) : -1; }
    static const clap::clap_plugin_descriptor_t& descriptor();

    static constexpr std::size_t stateSize = stereoStateSize;
    static void stateEncode(const float* values, unsigned char* bytes) { stereoStateEncode(values, bytes); }
    static bool stateDecode(const unsigned char* bytes, std::size_t n, float* values) {
        return stereoStateDecode(bytes, n, values);
    }

    static void engineInit(Engine* e) { stereo_engine_init(e); }
    static void engineSetSampleRate(Engine* e, float rate) { stereo_engine_set_sample_rate(e, rate); }
    static std::uint64_t engineMemReq(const Engine* e) { return stereo_engine_mem_req(e); }
    static void engineMemSet(Engine* e, void* block) { stereo_engine_mem_set(e, block); }
    static void engineReset(Engine* e) { stereo_engine_reset(e); }
    static void engineSetParameter(Engine* e, std::uint64_t index, float v) {
        stereo_engine_set_parameter(e, index, v);
    }
    static float engineFeedbackReach(const Engine* e) { return stereo_engine_feedback_reach(e); }
    static void engineProcess(Engine* e, const float* const* x, float* const* y, std::uint32_t n) {
        stereo_engine_process_block(e, x, y, n);
    }
};

// The stereo plug-in's place in the factory.
extern const clap::clap_plugin_descriptor_t stereoDescriptor;
const clap::clap_plugin_t* stereoCreate(const clap::clap_host_t* host);
