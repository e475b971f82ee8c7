#include <gtest/gtest.h>

#include "tests/dialogs/dialogs_fixture.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "display/graph_window.h"
#include "engine/globals.h"
#include "engine/vorix.h"
#include "windows/help_windows.h"
#include "windows/toolkit/toolkit.h"

// The main window is not part of these tests; the windows it would own have no owner here.
tk::Frame* frame = nullptr;

bool build_dialog_windows() {
    if (!tk::display_available()) return false;
    static bool built = false;
    if (built) return true;
    built = true;
    const std::string data = std::string(VORIX_SOURCE_DIR) + "/data";
    setenv("HELPPATH", data.c_str(), 1);
    // The manual window reads "manual.doc" from the working directory, as vorix does.
    if (chdir(data.c_str()) != 0) ADD_FAILURE() << "cannot enter " << data;
    if (!Network) Network = new VORIX;
    createGraphWindow();
    createIndexWindow();
    createManualWindow();
    createAboutWindow();
    createExplWindow();
    return true;
}
