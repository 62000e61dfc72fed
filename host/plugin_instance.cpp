/*
 * Drives a plug-in through its vtables in the order a host must keep: create, initialize, set up
 * buses, activate, process, and the way back on destruction. findAudioEffectClass yields the class
 * ID for Processor::create, and controllerClassId the one for Controller::create. The flags
 * initialized and active record how far the module got, so that a destructor undoes just the steps
 * that succeeded. Audio and parameter changes pass through the buffers in Blocks, which activate
 * makes.
 */
#include "host/plugin_instance.h"

#include "host/host_context.h"

#include <cstring>

#include "host/memory_stream.h"
#include "host/param_changes.h"
#include "host/process_data.h"

using namespace vst3;

namespace host {

namespace {

FUnknown* context() { return &hostContext; }

// Null when the object refuses the interface. A successful queryInterface adds a reference, so the
// result has to go through release once.
template <typename Face>
Face* query(void* object, const Uid& iid) {
    void* out = nullptr;
    auto* unknown = static_cast<FUnknown*>(object);
    if (unknown->vtbl->queryInterface(object, iid.bytes, &out) != kResultOk) return nullptr;
    return static_cast<Face*>(out);
}

// Takes the pointer by reference and nulls it after dropping the reference, so a second call on it
// does nothing.
template <typename Face>
void release(Face*& f) {
    if (f != nullptr) f->vtbl->release(f);
    f = nullptr;
}

// A fixed-size text field may be full with no terminator; strnlen stops at n, where strlen could
// run on.
std::string fixedText(const char* s, std::size_t n) { return std::string(s, strnlen(s, n)); }

}  // namespace

std::string utf8(const char16* text, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n && text[i] != 0; ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one within n makes one code point: D83D DE00 gives
        // 10000 + (3D << 10) + 200 = 1F600 in hex. The extra ++i steps over the low half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        // The first byte's high bits tell the length, and each later byte carries six bits: B0 hex
        // becomes C2 B0, and 1F600 becomes F0 9F 98 80.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool findAudioEffectClass(IPluginFactory3* factory, char cid[16], std::string& name, std::string& error) {
    int32 n = factory->vtbl->countClasses(factory);
    // The cap bounds the loop when a factory reports an absurd count, and a negative count skips
    // it. A class whose info is refused is passed over.
    for (int32 i = 0; i < n && i < 4096; ++i) {
        PClassInfo info{};
        if (factory->vtbl->getClassInfo(factory, i, &info) != kResultOk) continue;
        if (fixedText(info.category, sizeof info.category) == "Audio Module Class") {
            std::memcpy(cid, info.cid, 16);
            name = fixedText(info.name, sizeof info.name);
            return true;
        }
    }
    error = "the module's factory has no audio effect class (category \"Audio Module Class\") among its " +
            std::to_string(n < 0 ? 0 : n) + " classes";
    return false;
}

// ---------------------------------------------------------------- processor

std::unique_ptr<Processor> Processor::create(IPluginFactory3* factory, const char cid[16], std::string& error) {
    // The constructor is private, out of reach of make_unique. From here on the destructor cleans
    // up after each early return: it releases what was obtained and calls terminate only once
    // initialized is set.
    std::unique_ptr<Processor> p(new Processor());
    void* obj = nullptr;
    if (factory->vtbl->createInstance(factory, cid, Steinberg_Vst_IComponent_iid.bytes, &obj) != kResultOk ||
        obj == nullptr) {
        error = "the factory did not create the audio effect's processor";
        return nullptr;
    }
    p->component = static_cast<IComponent*>(obj);
    if (p->component->vtbl->initialize(p->component, context()) != kResultOk) {
        error = "the processor refused initialize";
        return nullptr;
    }
    p->initialized = true;
    p->audio = query<IAudioProcessor>(p->component, Steinberg_Vst_IAudioProcessor_iid);
    if (p->audio == nullptr) {
        error = "the processor has no IAudioProcessor face";
        return nullptr;
    }
    return p;
}

// The order matters: stop processing, deactivate, terminate, then release. After a failed create
// audio may still be null, which release accepts; the active branch needs no such test, since
// create hands out no processor without audio.
Processor::~Processor() {
    if (component != nullptr) {
        if (active) {
            audio->vtbl->setProcessing(audio, 0);
            component->vtbl->setActive(component, 0);
        }
        if (initialized) component->vtbl->terminate(component);
    }
    release(audio);
    release(component);
}

bool Processor::activate(double sampleRate, int32 maxBlock, std::string& error, int32 channels, int32 outputs) {
    // Outputs 0 follows the input, and any other count but 2 means mono: channels 2 gives stereo
    // both ways, channels 1 with outputs 2 gives mono in and stereo out.
    const int32 inChannels = channels == 2 ? 2 : 1;
    const int32 outChannels = outputs == 0 ? inChannels : outputs == 2 ? 2 : 1;
    SpeakerArrangement in = inChannels == 2 ? kStereo : kMono, out = outChannels == 2 ? kStereo : kMono;
    if (audio->vtbl->setBusArrangements(audio, &in, 1, &out, 1) != kResultTrue) {
        auto name = [](int32 n) { return n == 2 ? std::string("stereo") : std::string("mono"); };
        error = "the processor refused one " + name(inChannels) + " input and one " + name(outChannels) + " output";
        return false;
    }
    if (audio->vtbl->canProcessSampleSize(audio, kSample32) != kResultTrue) {
        error = "the processor cannot process 32-bit samples";
        return false;
    }
    component->vtbl->activateBus(component, kAudio, kInput, 0, 1);
    component->vtbl->activateBus(component, kAudio, kOutput, 0, 1);
    // The module must get its setup while inactive, so this comes before setActive. maxBlock is a
    // promise that processChannels keeps by turning larger blocks away.
    ProcessSetup setup{kOffline, kSample32, maxBlock, sampleRate};
    if (audio->vtbl->setupProcessing(audio, &setup) != kResultOk) {
        error = "the processor refused processing at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    if (component->vtbl->setActive(component, 1) != kResultOk) {
        error = "the processor could not be activated at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    active = true;
    blocks = std::make_unique<Blocks>(maxBlock, inChannels, outChannels);
    audio->vtbl->setProcessing(audio, 1);  // optional for this module; hosts call it
    return true;
}

bool Processor::reactivate(std::string& error) {
    if (!active) {
        error = "the processor is not active";
        return false;
    }
    // The setup, bus layout and blocks from activate stay in use. If the second setActive fails,
    // active remains false and processChannels returns without calling the module.
    audio->vtbl->setProcessing(audio, 0);
    component->vtbl->setActive(component, 0);
    active = false;
    if (component->vtbl->setActive(component, 1) != kResultOk) {
        error = "the processor could not be activated again";
        return false;
    }
    active = true;
    audio->vtbl->setProcessing(audio, 1);
    return true;
}

// The host's side of a block: one bus each way and the changes list.
struct Processor::Blocks {
    // Each braced count makes a list of one bus with that many channels, not that many buses.
    Blocks(int32 size, int32 in, int32 out) : buffers({in}, {out}, size), capacity(size), inputs(in), outputs(out) {}
    ProcessBuffers buffers;
    ParameterChanges changes;
    int32 capacity;
    int32 inputs;
    int32 outputs;
};

void Processor::process(const float* in, float* out, int32 n, const std::vector<ParamChange>& changes) {
    // One pointer stands for both channels: a stereo input bus gets the same samples twice, and
    // with a stereo output the second channel is copied last, so out ends up holding that one.
    const float* ins[2] = {in, in};
    float* outs[2] = {out, out};
    processChannels(ins, outs, n, changes);
}

void Processor::processChannels(const float* const* in, float* const* out, int32 n,
                                const std::vector<ParamChange>& changes) {
    // active is tested first because blocks is null until activate has succeeded. A refused block
    // leaves out untouched; n of 0 passes, which delivers changes without audio.
    if (!active || n < 0 || n > blocks->capacity) return;
    Blocks& b = *blocks;
    b.changes.clear();
    for (const ParamChange& c : changes) b.changes.add(c.id).add(0, c.normalized);
    const auto bytes = sizeof(float) * static_cast<std::size_t>(n);
    // Input is copied before the module runs and output after it, so in and out may be the same
    // memory.
    for (int c = 0; c < b.inputs && n > 0; ++c) std::memcpy(b.buffers.in(0, c), in[c], bytes);
    ProcessData& data = b.buffers.block(n, changes.empty() ? nullptr : b.changes.changes());
    // ProcessBuffers starts out with kRealtime; the mode here has to match the one given to
    // setupProcessing.
    data.processMode = kOffline;
    audio->vtbl->process(audio, &data);
    for (int c = 0; c < b.outputs && n > 0; ++c) std::memcpy(out[c], b.buffers.out(0, c), bytes);
}

bool Processor::getState(std::vector<std::uint8_t>& bytes) {
    MemoryStream s;
    // bytes is replaced only after the module reports success, so a failed call leaves the
    // caller's old state in place.
    if (component->vtbl->getState(component, s.stream()) != kResultOk) return false;
    bytes = std::move(s.data);
    return true;
}

bool Processor::setState(const std::vector<std::uint8_t>& bytes) {
    MemoryStream s(bytes);
    return component->vtbl->setState(component, s.stream()) == kResultOk;
}

bool Processor::controllerClassId(char cid[16]) {
    return component->vtbl->getControllerClassId(component, cid) == kResultOk;
}

// --------------------------------------------------------------- controller

std::unique_ptr<Controller> Controller::create(IPluginFactory3* factory, const char cid[16], std::string& error) {
    std::unique_ptr<Controller> c(new Controller());
    void* obj = nullptr;
    if (factory->vtbl->createInstance(factory, cid, Steinberg_Vst_IEditController_iid.bytes, &obj) != kResultOk ||
        obj == nullptr) {
        error = "the factory did not create the edit controller the processor names";
        return nullptr;
    }
    c->edit = static_cast<IEditController*>(obj);
    if (c->edit->vtbl->initialize(c->edit, context()) != kResultOk) {
        error = "the edit controller refused initialize";
        return nullptr;
    }
    c->initialized = true;
    return c;
}

Controller::~Controller() {
    if (edit != nullptr && initialized) edit->vtbl->terminate(edit);
    release(edit);
}

int32 Controller::parameterCount() { return edit->vtbl->getParameterCount(edit); }

bool Controller::parameterInfo(int32 index, ParameterInfo& info) {
    return edit->vtbl->getParameterInfo(edit, index, &info) == kResultOk;
}

double Controller::plainToNormalized(ParamID id, double plain) {
    return edit->vtbl->plainParamToNormalized(edit, id, plain);
}

double Controller::normalizedToPlain(ParamID id, double normalized) {
    return edit->vtbl->normalizedParamToPlain(edit, id, normalized);
}

std::string Controller::text(ParamID id, double normalized) {
    String128 s{};
    if (edit->vtbl->getParamStringByValue(edit, id, normalized, s) != kResultOk) return "";
    // Ends the text even if the controller filled all 128 units, so at most 127 are converted.
    s[127] = 0;
    return utf8(s, 128);
}

double Controller::normalized(ParamID id) { return edit->vtbl->getParamNormalized(edit, id); }

bool Controller::setNormalized(ParamID id, double normalized) {
    return edit->vtbl->setParamNormalized(edit, id, normalized) == kResultOk;
}

bool Controller::setComponentState(const std::vector<std::uint8_t>& bytes) {
    MemoryStream s(bytes);
    // Stricter than setState below: kNotImplemented counts as a failure here.
    return edit->vtbl->setComponentState(edit, s.stream()) == kResultOk;
}

bool Controller::getState(std::vector<std::uint8_t>& bytes) {
    MemoryStream s;
    if (edit->vtbl->getState(edit, s.stream()) != kResultOk) return false;
    bytes = std::move(s.data);
    return true;
}

bool Controller::setState(const std::vector<std::uint8_t>& bytes) {
    MemoryStream s(bytes);
    tresult r = edit->vtbl->setState(edit, s.stream());
    return r == kResultOk || r == kNotImplemented;
}

}  // namespace host
