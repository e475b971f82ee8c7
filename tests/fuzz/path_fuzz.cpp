// libFuzzer target: the file chooser's path joins (ChooserPaths::absolute with an arbitrary current
// directory and name, copy_path), checked by path_oracle.h.
#include <cstdio>
#include <cstdlib>

#include "path_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = path_oracle::path_join_fault(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "path fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
