// mkprob: the random CSP generator's window.
#include <cstdlib>

#include "generator/generator.h"
#include "windows/toolkit/toolkit.h"
#include "vorix_version.h"

int main(int argc, char** argv) {
    if (version_asked(argc, argv, "mkprob")) return 0;
    // Spot help finds mkprob.info in the working directory.
    setenv("HELPPATH", ".", 1);
    createGeneratorWindow();
    tk::run_main_loop(*frame);
    return 0;
}
