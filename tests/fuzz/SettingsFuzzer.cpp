// The libFuzzer target of the settings text: built only by `make fuzz`
// (FUZZ_TARGET=settings), with clang, ASan and UBSan.
#include "tests/fuzz/SettingsFuzzEntry.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string finding = Marevane::Fuzzing::FeedSettingsText(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "settings fuzzer: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
