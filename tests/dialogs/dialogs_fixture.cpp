#include <gtest/gtest.h>

#include "tests/dialogs/dialogs_fixture.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "windows/application.h"
#include "toolkit/toolkit.h"

VorixApp* dialog_app() {
    if (!tk::display_available()) return nullptr;
    static VorixApp* app = nullptr;
    if (app) return app;
    const std::string data = std::string(VORIX_SOURCE_DIR) + "/data";
    // The manual window reads "manual.doc" from the working directory, as vorix does.
    if (chdir(data.c_str()) != 0) ADD_FAILURE() << "cannot enter " << data;
    app = new VorixApp;
    setenv("HELPPATH", data.c_str(), 1);
    return app;
}
