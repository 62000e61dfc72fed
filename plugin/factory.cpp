// The mono module's factory: its two classes over FactoryOf
// (plugin/factory_of.h).
#include "plugin/factory.h"

#include "data/descriptions.h"
#include "plugin/controller.h"
#include "plugin/factory_of.h"
#include "plugin/plugin.h"

using namespace vst3;

namespace {

// Supplies the class records and object creation behind FactoryOf. A record's position in classes
// is the index createInstance passes to create, so both must keep one order: 0 processor, 1
// controller.
struct MonoProduct {
    static constexpr ClassText classes[2] = {
        {&dataPluginCID, dataAudioEffectCategory, dataProductName, &dataProductNameW, kDistributable,
         dataSubCategories},
        {&dataControllerCID, dataControllerCategory, dataControllerName, &dataVST3ControllerNameW, 0, ""},
    };
    static tresult create(int index, FIDString iid, void** obj) {
        return index == 0 ? ProcessorOf<plugin>::create(iid, obj) : ControllerOf<controller>::create(iid, obj);
    }
};

}  // namespace

// Initialized from a constant address, so it is ready before any dynamic initializer runs.
IPluginFactory3 factory = {&FactoryOf<MonoProduct>::vtbl};
