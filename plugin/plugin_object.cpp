// The mono processor: every operation of ProcessorOf<plugin>, compiled here
// once (the product's differences are ProcessorKind<plugin>, plugin/plugin.h).
#include "plugin/plugin.h"
#include "plugin/processor_block.h"
#include "plugin/processor_faces.h"
#include "plugin/processor_setup.h"
#include "plugin/processor_state.h"

template struct ProcessorOf<plugin>;
