#include "toolkit/trace.h"

#include <cstdio>
#include <cstdlib>

namespace tk {

void trace(const std::string& kind, const std::string& text) {
    const char* path = std::getenv("VORIX_TRACE");
    if (!path || !*path) return;
    // Opened per line so that every line is on disk before the program goes on.
    std::FILE* file = std::fopen(path, "a");
    if (!file) return;
    std::fprintf(file, "%s: %s\n", kind.c_str(), text.c_str());
    std::fclose(file);
}

} // namespace tk
