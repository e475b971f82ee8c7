#pragma once

// Start-up of vorix up to the event loop: HELPPATH, the network, the energy ring, every
// window in order, the hooks through which the engine and the display reach the windows,
// the random seed, and the windows shown at start. main then runs the loop on `frame`.
void start_vorix();
