// mkprob: the random CSP generator's window.
#include <cstdlib>

#include "generator/generator.h"
#include "windows/toolkit/toolkit.h"

int main() {
    // Spot help finds mkprob.info in the working directory.
    setenv("HELPPATH", ".", 1);
    createGeneratorWindow();
    tk::run_main_loop(*frame);
    return 0;
}
