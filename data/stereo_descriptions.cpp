#include "data/stereo_descriptions.h"

using namespace vst3;

const Uid dataStereoPluginCID = makeUid(dataStereoPluginCIDWords[0], dataStereoPluginCIDWords[1],
                                        dataStereoPluginCIDWords[2], dataStereoPluginCIDWords[3]);
const Uid dataStereoControllerCID = makeUid(dataStereoControllerCIDWords[0], dataStereoControllerCIDWords[1],
                                            dataStereoControllerCIDWords[2], dataStereoControllerCIDWords[3]);

const char16 dataStereoProductNameW[64] = u"Dravenholt flanger example (stereo)";
const char16 dataStereoControllerNameW[64] = u"Dravenholt flanger example (stereo) Controller";

const BusInfo busInfoStereoInput = {
    .mediaType = kAudio,
    .direction = kInput,
    .channelCount = 2,
    .name = u"Input",
    .busType = kMain,
    .flags = kDefaultActive,
};

const BusInfo busInfoStereoMonoInput = {
    .mediaType = kAudio,
    .direction = kInput,
    .channelCount = 1,
    .name = u"Input",
    .busType = kMain,
    .flags = kDefaultActive,
};

const BusInfo busInfoStereoOutput = {
    .mediaType = kAudio,
    .direction = kOutput,
    .channelCount = 2,
    .name = u"Output",
    .busType = kMain,
    .flags = kDefaultActive,
};
