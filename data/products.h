// The two flangers as every format sees them, MonoFlanger and StereoFlanger:
// the engine, the parameter table, the state codec and the engine's calls
// under the names the format templates use (ProcessorKind in
// plugin/processor.h, the CLAP kinds in clap/plugin_of.h). Each format's
// kind takes these and adds its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/parameters.h"
#include "data/state_codec.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "dsp/engine.h"
#include "dsp/engine_block.h"
#include "dsp/stereo_engine.h"

// The mono flanger: three parameters, the 12-byte state.
struct MonoFlanger {
    using Engine = ::engine;
    static constexpr std::size_t parameterCount = ::parameterCount;
    static const ParameterTable& table() { return parameterTable; }

    static constexpr std::size_t stateSize = ::stateSize;
    static void stateEncode(const float* values, unsigned char* bytes) { ::stateEncode(values, bytes); }
    static bool stateDecode(const unsigned char* bytes, std::size_t n, float* values) {
        return ::stateDecode(bytes, n, values);
    }

    static void engineInit(Engine* e) { engine_init(e); }
    static void engineSetSampleRate(Engine* e, float rate) { engine_set_sample_rate(e, rate); }
    static std::uint64_t engineMemReq(const Engine* e) { return engine_mem_req(e); }
    static void engineMemSet(Engine* e, void* block) { engine_mem_set(e, block); }
    static void engineReset(Engine* e) { engine_reset(e); }
    static void engineSetParameter(Engine* e, std::uint64_t index, float v) { engine_set_parameter(e, index, v); }
    static float engineFeedbackReach(const Engine* e) { return engine_feedback_reach(e); }
    static void engineProcess(Engine* e, const float* const* x, float* const* y, std::uint64_t n) {
        engine_process_block(e, x, y, n);
    }
};

// The stereo flanger: seven parameters, the versioned state.
struct StereoFlanger {
    using Engine = ::stereo_engine;
    static constexpr std::size_t parameterCount = stereoParameterCount;
    static const ParameterTable& table() { return stereoParameterTable; }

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
    static void engineProcess(Engine* e, const float* const* x, float* const* y, std::uint64_t n) {
        stereo_engine_process_block(e, x, y, n);
    }
};
