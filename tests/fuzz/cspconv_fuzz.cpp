// libFuzzer target: cspconv's two readers, DIMACS colouring and XCSP3, on arbitrary bytes,
// with the round trip of what they convert (cspconv_exercise.h). A fault aborts with its text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cspconv_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cspconv_exercise::Outcome o =
        cspconv_exercise::run(std::string(reinterpret_cast<const char*>(data), size));
    if (!o.fault.empty()) {
        std::fprintf(stderr, "cspconv_fuzz: %s\n", o.fault.c_str());
        std::abort();
    }
    return 0;
}
