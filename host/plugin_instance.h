// One plug-in as a host holds it: the processor of the module's audio effect
// class and the edit controller that the processor names, created through
// the factory, initialized, and told the processor's state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "vst3/controller.h"
#include "vst3/processor.h"

namespace host {

using vst3::IAudioProcessor;
using vst3::IComponent;
using vst3::IEditController;

struct ParamChange {
    vst3::ParamID id;
    vst3::ParamValue normalized;
};

// The processor side: one bus in, one bus out, mono or stereo (or a mono
// input with a stereo output, as the stereo module takes).
class Processor {
public:
    // Creates and initializes a processor of class cid.
    static std::unique_ptr<Processor> create(vst3::IPluginFactory3* factory, const char cid[16], std::string& error);
    ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    // Mono buses (or, with channels 2, stereo ones, for the stereo module;
    // with outputs 2 as well, a mono input and a stereo output), 32-bit
    // samples, offline mode; then active and processing.
    bool activate(double sampleRate, std::int32_t maxBlock, std::string& error, std::int32_t channels = 1,
                  std::int32_t outputs = 0);
    // Off and on again, as hosts do before a bounce: the engine starts anew
    // (empty memory, LFO at phase 0) on the values it was last given.
    bool reactivate(std::string& error);
    // One block; the changes become one point each at offset 0.
    void process(const float* in, float* out, std::int32_t n, const std::vector<ParamChange>& changes);
    // The same with one buffer per channel of the buses activate set up
    // (in and out each as many as their bus has).
    void processChannels(const float* const* in, float* const* out, std::int32_t n,
                         const std::vector<ParamChange>& changes);

    bool getState(std::vector<std::uint8_t>& bytes);
    bool setState(const std::vector<std::uint8_t>& bytes);
    // The controller class this processor names.
    bool controllerClassId(char cid[16]);

private:
    Processor() = default;
    IComponent* component = nullptr;
    IAudioProcessor* audio = nullptr;
    bool initialized = false;
    bool active = false;
    struct Blocks;
    std::unique_ptr<Blocks> blocks;
};

// The edit controller side.
class Controller {
public:
    static std::unique_ptr<Controller> create(vst3::IPluginFactory3* factory, const char cid[16], std::string& error);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    std::int32_t parameterCount();
    bool parameterInfo(std::int32_t index, vst3::ParameterInfo& info);
    double plainToNormalized(vst3::ParamID id, double plain);
    double normalizedToPlain(vst3::ParamID id, double normalized);
    // The controller's own text for a normalized value; empty if refused.
    std::string text(vst3::ParamID id, double normalized);
    double normalized(vst3::ParamID id);
    bool setNormalized(vst3::ParamID id, double normalized);
    bool setComponentState(const std::vector<std::uint8_t>& bytes);
    // kResultOk with bytes, or false: this controller keeps nothing of its own.
    bool getState(std::vector<std::uint8_t>& bytes);
    // Accepts kNotImplemented as hosts do.
    bool setState(const std::vector<std::uint8_t>& bytes);

private:
    Controller() = default;
    IEditController* edit = nullptr;
    bool initialized = false;
};

// Finds the factory's first class of category "Audio Module Class".
bool findAudioEffectClass(vst3::IPluginFactory3* factory, char cid[16], std::string& name, std::string& error);

// UTF-16 to UTF-8 for titles and units (stops at the terminator or n units).
std::string utf8(const vst3::char16* text, std::size_t n);

}  // namespace host
