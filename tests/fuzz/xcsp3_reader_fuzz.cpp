// libFuzzer target: the XCSP3 reader alone on arbitrary bytes (the dictionary gives it the
// format's elements, compact lists and expressions). What it converts must round-trip as
// cspconv_exercise.h checks, and its map must name each declared variable exactly once, the
// converter's own variables apart. A fault aborts with its text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "cspconv_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Xcsp3Conversion c;
    std::string error, fault;
    if (convert_xcsp3(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml", c, error,
                      cspconv_exercise::MEMORY_LIMIT)) {
        fault = cspconv_exercise::fault(c.problem, c.map);
        std::map<std::string, int> named;
        for (const MappedVariable& v : c.map) {
            if (!is_converter_name(v.name)) ++named[v.name];
            for (const MappedAlias& a : v.also)
                ++named[a.name];
        }
        for (const std::string& name : c.names)
            if (named[name] != 1)
                fault = "the map names " + name + " " + std::to_string(named[name]) + " times";
        if (named.size() != c.names.size())
            fault = "the map names a variable the instance does not have";
    } else if (error.empty()) {
        fault = "refused without a reason";
    }
    if (!fault.empty()) {
        std::fprintf(stderr, "xcsp3_reader_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
