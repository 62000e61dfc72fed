// The signals that stop a render cleanly: every one whose default action
// ends the process, save those that report a fault in the process itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP). Each sets
// renderStop, so the run stops at the next block, removes its temporary
// files and exits with exitInterrupted. A signal the caller set to be
// ignored (nohup, a background job) stays ignored. A fault or SIGKILL
// cannot be handled: such a run leaves its part file, plainly named.
#pragma once

namespace render {

void catchStopSignals();

}  // namespace render
