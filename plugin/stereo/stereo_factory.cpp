// The stereo module's factory: its own two classes over FactoryOf
// (plugin/factory_of.h), in the same category as the mono module's.
#include "plugin/stereo/stereo_factory.h"

#include "data/stereo_descriptions.h"
#include "plugin/factory_of.h"
#include "plugin/stereo/stereo_controller.h"
#include "plugin/stereo/stereo_plugin.h"

using namespace vst3;

namespace {

struct StereoProduct {
    static constexpr ClassText classes[2] = {
        {&dataStereoPluginCID, dataAudioEffectCategory, dataStereoProductName, &dataStereoProductNameW, kDistributable,
         dataSubCategories},
        {&dataStereoControllerCID, dataControllerCategory, dataStereoControllerName, &dataStereoControllerNameW, 0, ""},
    };
    static tresult create(int index, FIDString iid, void** obj) {
        return index == 0 ? ProcessorOf<stereoPlugin>::create(iid, obj)
                          : ControllerOf<stereoController>::create(iid, obj);
    }
};

}  // namespace

IPluginFactory3 stereoFactory = {&FactoryOf<StereoProduct>::vtbl};
