// libFuzzer target: see FuzzEntries::crossPromotionBody.
#include "FuzzEntries.h"

// libFuzzer calls this once before the first input; the assets path is a macro set at build time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sunnyside_fuzz::FuzzEntries::setAssets(SUNNYSIDE_FUZZ_ASSETS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return sunnyside_fuzz::FuzzEntries::crossPromotionBody(data, size);
}
