/*
 * Defines the constants the header declares extern: class IDs packed from their words, UTF-16
 * texts and the two mono buses.
 */
#include "data/descriptions.h"

using namespace vst3;

const Uid dataPluginCID =
    makeUid(dataPluginCIDWords[0], dataPluginCIDWords[1], dataPluginCIDWords[2], dataPluginCIDWords[3]);
const Uid dataControllerCID =
    makeUid(dataControllerCIDWords[0], dataControllerCIDWords[1], dataControllerCIDWords[2], dataControllerCIDWords[3]);

// The literal fills 26 units and the other 38 are zero. The header repeats the names and product
// version as 8-bit text, so change both together.
const char16 dataProductNameW[64] = u"Dravenholt flanger example";
const char16 dataVST3ControllerNameW[64] = u"Dravenholt flanger example Controller";
const char16 dataProductVersionW[64] = u"1.3.0.1";
const char16 dataVST3SDKVersionW[64] = u"VST 3.7.12";

const BusInfo busInfoAudioInput = {
    .mediaType = kAudio,
    .direction = kInput,
    .channelCount = 1,
    .name = u"Input",
    .busType = kMain,
    .flags = kDefaultActive,
};

const BusInfo busInfoAudioOutput = {
    .mediaType = kAudio,
    .direction = kOutput,
    .channelCount = 1,
    .name = u"Output",
    .busType = kMain,
    .flags = kDefaultActive,
};
