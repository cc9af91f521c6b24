// libFuzzer start-up: the target's own initialisation, and with ORLIK_WRITE_SEEDS=<dir>
// the target writes its starting inputs into dir and ends (scripts/fuzz.sh seeds
// each corpus folder this way).
#include "FuzzCommon.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    orlikFuzzInit(argc, argv);
    if (const char *dir = std::getenv("ORLIK_WRITE_SEEDS")) {
        int i = 0;
        for (const std::string &s : orlikFuzzSeeds()) {
            const std::string p = std::string(dir) + "/seed_" + std::to_string(i++);
            if (!fuzz::writeBytes(p, reinterpret_cast<const std::uint8_t *>(s.data()), s.size()))
                std::fprintf(stderr, "cannot write %s\n", p.c_str());
        }
        std::exit(0);
    }
    return 0;
}
