/*
 * Defines the stereo plug-in's class IDs, UTF-16 names and main bus records as constants, the IDs
 * from the header's word arrays and the buses through one shared helper.
 */
#include "data/stereo_descriptions.h"

using namespace vst3;

const Uid dataStereoPluginCID = makeUid(dataStereoPluginCIDWords[0], dataStereoPluginCIDWords[1],
                                        dataStereoPluginCIDWords[2], dataStereoPluginCIDWords[3]);
const Uid dataStereoControllerCID = makeUid(dataStereoControllerCIDWords[0], dataStereoControllerCIDWords[1],
                                            dataStereoControllerCIDWords[2], dataStereoControllerCIDWords[3]);

// Repeats the header's narrow product name in UTF-16, so a change to either must be made in both.
const char16 dataStereoProductNameW[64] = u"Dravenholt flanger example (stereo)";
const char16 dataStereoControllerNameW[64] = u"Dravenholt flanger example (stereo) Controller";

namespace {

// Value-initialization zeroes the record and the copy stops after 127 units, so a name in the
// 128-unit field stays terminated.
constexpr BusInfo mainAudioBus(BusDirection direction, int32 channels, const char16_t* name) {
    BusInfo bus{};
    bus.mediaType = kAudio;
    bus.direction = direction;
    bus.channelCount = channels;
    for (int i = 0; name[i] != 0 && i < 127; ++i) bus.name[i] = name[i];
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    return bus;
}

}  // namespace

const BusInfo busInfoStereoInput = mainAudioBus(kInput, 2, u"Input");
const BusInfo busInfoStereoMonoInput = mainAudioBus(kInput, 1, u"Input");
const BusInfo busInfoStereoOutput = mainAudioBus(kOutput, 2, u"Output");
