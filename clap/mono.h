// The mono flanger as a CLAP plug-in: the VST 3 module's engine, parameters,
// mapping and 12-byte state behind the plug-in object of clap/plugin_of.h.
// Its CLAP ids 0, 1, 2 are the records' positions (Rate, Amount, Feedback).
//
// Names: MonoClap is the mono CLAP plug-in's kind (clap/plugin_of.h).
#pragma once

#include "clap/plugin_of.h"
#include "clap_abi/audio_ports.h"
#include "clap_abi/factory.h"
#include "data/parameters.h"
#include "data/state_codec.h"
#include "dsp/engine.h"
#include "dsp/engine_block.h"

struct MonoClap {
    using Engine = ::engine;
    static constexpr std::size_t parameterCount = ::parameterCount;
    static constexpr std::uint32_t channels = 1;
    static constexpr const char* portType = clap::CLAP_PORT_MONO;
    static const ParameterTable& table() { return parameterTable; }
    static clap::clap_id idAt(std::size_t position) { return static_cast<clap::clap_id>(position); }
    static int positionOf(clap::clap_id id) { return id < parameterCount ? static_cast<int>(id) : -1; }
    static const clap::clap_plugin_descriptor_t& descriptor();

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
    static void engineProcess(Engine* e, const float* const* x, float* const* y, std::uint32_t n) {
        engine_process_block(e, x, y, n);
    }
};

// The mono plug-in's place in the factory.
extern const clap::clap_plugin_descriptor_t monoDescriptor;
const clap::clap_plugin_t* monoCreate(const clap::clap_host_t* host);
