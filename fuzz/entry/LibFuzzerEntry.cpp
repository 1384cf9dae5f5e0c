// One libFuzzer program per entry point of FuzzTargets.h, chosen by
// PREC_FUZZ_ENTRY when it is compiled.
#include "FuzzTargets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PREC_FUZZ_ENTRY(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
