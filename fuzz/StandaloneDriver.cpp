// Runs a fuzz target without libFuzzer: every seed, then a fixed number of inputs made
// by mutating the seeds with a fixed-seed generator, so a run is repeatable. Files named
// on the command line are replayed instead (to re-run a crash that libFuzzer found).
//
//   replay_<target> [-runs=N] [-seed=S] [file...]
//
// When an input crashes the process, it is left in ./crash-standalone-<pid> first.
#include "FuzzCommon.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Set by run for the length of each call, and null between inputs, so a crash outside a run writes
// no file.
const std::string *g_current = nullptr;

// After writing the input, restoring the default action and raising the signal again makes the
// process still end by that same signal.
void dumpCurrent(int sig)
{
    if (g_current) {
        char name[64];
        std::snprintf(name, sizeof name, "crash-standalone-%d", int(::getpid()));
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            // The result of write is not used; the process is ending either way.
            ssize_t ignored = ::write(fd, g_current->data(), g_current->size());
            (void)ignored;
            ::close(fd);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Reads the whole file in 64 KiB chunks; it returns false only when the file cannot be opened.
bool readFile(const char *path, std::string &out)
{
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t n;
    out.clear();
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return true;
}

void run(const std::string &input)
{
    // Set before and cleared after the call, so the handler writes out exactly the input that was
    // running.
    g_current = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
    g_current = nullptr;
}

// Byte values that mutation case 1 writes over a randomly chosen position.
const std::uint8_t kInteresting[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF, '{', '}', '\\',
                                     '0', '9', 'A', 'F', 'f', '=', '[', ']', '\n', '?'};

std::string mutate(std::string s, const std::vector<std::string> &seeds, std::mt19937 &rng)
{
    // Each input gets from 1 to 8 mutations.
    const int steps = 1 + int(rng() % 8);
    for (int k = 0; k < steps; ++k) {
        const std::size_t n = s.size();
        switch (rng() % 8) {
        case 0:   // flip one bit
            if (n)
                s[rng() % n] ^= char(1u << (rng() % 8));
            break;
        case 1:   // an interesting byte
            if (n)
                s[rng() % n] = char(kInteresting[rng() % sizeof kInteresting]);
            break;
        case 2: { // insert random bytes
            std::string ins(1 + rng() % 16, '\0');
            for (auto &c : ins)
                c = char(rng());
            // Inserts 1 to 16 random bytes at any position, the end included; an empty string
            // inserts at 0, so no modulo by zero happens.
            s.insert(n ? rng() % (n + 1) : 0, ins);
            break;
        }
        case 3:   // erase a range
            if (n) {
                const std::size_t at = rng() % n;
                // Since at < n, between 1 and min(n - at, 64) bytes are erased, never past the
                // end. With n = 10 and at = 7, that is 1 to 3 bytes.
                s.erase(at, 1 + rng() % std::min<std::size_t>(n - at, 64));
            }
            break;
        case 4:   // duplicate a range
            if (n) {
                const std::size_t at = rng() % n;
                const std::string part = s.substr(at, 1 + rng() % std::min<std::size_t>(n - at, 64));
                // The insert position uses the current size, so the copied part can also go at the
                // end.
                s.insert(rng() % (s.size() + 1), part);
            }
            break;
        case 5:   // truncate
            if (n)
                s.resize(rng() % n);
            break;
        case 6: { // splice with another seed
            if (!seeds.empty()) {
                const std::string &o = seeds[rng() % seeds.size()];
                if (!o.empty()) {
                    const std::size_t at = rng() % o.size();
                    // substr stops at the end of the other seed, so the splice adds at most 256
                    // bytes.
                    s.insert(n ? rng() % (n + 1) : 0, o.substr(at, 1 + rng() % 256));
                }
            }
            break;
        }
        default:  // overwrite a 4-byte word with a boundary value
            if (n >= 4) {
                static const std::uint32_t words[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 65500, 65536};
                const std::uint32_t w = words[rng() % (sizeof words / sizeof *words)];
                // Because n >= 4, the offset runs from 0 to n - 4 and all four bytes stay inside
                // the string. They are written in the host's byte order.
                std::memcpy(&s[rng() % (n - 3)], &w, 4);
            }
            break;
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // ORLIK_FUZZ_RUNS overrides the default count, and -runs= overrides both because the arguments
    // are read afterwards.
    long runs = 2000;
    unsigned seed = 20261215;
    if (const char *e = std::getenv("ORLIK_FUZZ_RUNS"))
        runs = std::atol(e);
    std::vector<const char *> files;
    for (int i = 1; i < argc; ++i) {
        // Every argument that is neither -runs= nor -seed= is taken as a file to replay, even one
        // that begins with '-'.
        if (std::strncmp(argv[i], "-runs=", 6) == 0)
            runs = std::atol(argv[i] + 6);
        else if (std::strncmp(argv[i], "-seed=", 6) == 0)
            seed = unsigned(std::strtoul(argv[i] + 6, nullptr, 10));
        else
            files.push_back(argv[i]);
    }
    orlikFuzzInit(&argc, &argv);
    // The handlers are installed before the first input, so any crashing input gets saved.
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, dumpCurrent);

    // When files are given, only they run; seeds and mutation are skipped. An unreadable file ends
    // the program with status 2.
    if (!files.empty()) {
        for (const char *f : files) {
            std::string input;
            if (!readFile(f, input)) {
                std::fprintf(stderr, "cannot read %s\n", f);
                return 2;
            }
            run(input);
        }
        std::printf("replayed %zu inputs\n", files.size());
        return 0;
    }

    const std::vector<std::string> seeds = orlikFuzzSeeds();
    for (const std::string &s : seeds)
        run(s);
    // A fixed generator seed gives the same mutated inputs on every run with the same seeds and
    // -seed.
    std::mt19937 rng(seed);
    for (long i = 0; i < runs; ++i) {
        std::string base;
        // Seven inputs in eight start from a seed. The others, and every input when there are no
        // seeds, start as 0 to 255 random bytes.
        if (!seeds.empty() && rng() % 8 != 0)
            base = seeds[rng() % seeds.size()];
        else {
            base.resize(rng() % 256);
            for (auto &c : base)
                c = char(rng());
        }
        run(mutate(std::move(base), seeds, rng));
    }
    // Reached only when every input returned normally.
    std::printf("%zu seeds and %ld mutated inputs: no crash\n", seeds.size(), runs);
    return 0;
}
