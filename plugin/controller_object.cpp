// The mono edit controller: every operation of ControllerOf<controller>,
// compiled here once (its differences are ControllerKind<controller>,
// plugin/controller.h).
#include "plugin/controller.h"
#include "plugin/controller_ops.h"

template struct ControllerOf<controller>;
