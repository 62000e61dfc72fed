// The stereo processor and controller: every operation of their templates,
// compiled here once.
#include "plugin/controller_ops.h"
#include "plugin/processor_block.h"
#include "plugin/processor_faces.h"
#include "plugin/processor_setup.h"
#include "plugin/processor_state.h"
#include "plugin/stereo/stereo_controller.h"
#include "plugin/stereo/stereo_plugin.h"

template struct ProcessorOf<stereoPlugin>;
template struct ControllerOf<stereoController>;
