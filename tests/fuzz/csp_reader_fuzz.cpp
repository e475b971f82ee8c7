// libFuzzer target: the CSP reader on arbitrary bytes, then the network on what loads
// (csp_exercise.h). A fresh network per input keeps every finding reproducible alone.
#include <cstddef>
#include <cstdint>

#include "csp_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VORIX net;
    csp_exercise::run(net, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
