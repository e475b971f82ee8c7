// The application whose windows these tests drive, made once as main makes it, with the help
// texts and the manual of the source tree.
#pragma once

class VorixApp;

// The application, made at the first call; null when there is no display.
VorixApp* dialog_app();
