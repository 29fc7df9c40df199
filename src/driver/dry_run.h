// A dry run of an installation: the drives behind overlays, programs not started, and at the end the
// plan shown and recorded (dry_run_plan.h).
#pragma once

// Ends the process with status 2 and the reason when the trial cannot be set up.
void start_dry_run();
