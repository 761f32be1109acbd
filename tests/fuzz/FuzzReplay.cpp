// Runs a fuzz target without libFuzzer, for every normal build: each file of a seed corpus,
// then a fixed number of mutations of them (bit flips, byte changes, cuts, repeats, inserts and
// splices) drawn from a fixed seed, so a run is bounded and the same every time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the fuzz target linked with this main. The name, C linkage and signature must match
// the target's definition, as libFuzzer expects the same entry point.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct SplitMix {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 0 it returns 0 without advancing the state, so callers must still
    // guard an index into something empty.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

// Works on its own copy of the seed, so the corpus stays unchanged for later rounds. Applies one
// to four steps, each to the result of the one before; corpus must not be empty, since the splice
// indexes it.
std::vector<uint8_t> Mutate(std::vector<uint8_t> b, const std::vector<std::vector<uint8_t>>& corpus, SplitMix& r) {
    static const uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFE, 0x20, 0xC0, 0xE0, 0xF0};
    const int steps = 1 + static_cast<int>(r.Below(4));
    for (int s = 0; s < steps; ++s) {
        switch (r.Below(7)) {
            case 0:
                if (!b.empty()) b[r.Below(b.size())] ^= static_cast<uint8_t>(1u << r.Below(8));
                break;
            case 1:
                if (!b.empty()) b[r.Below(b.size())] = interesting[r.Below(sizeof interesting)];
                break;
            case 2:
                // The new length is at most size - 1, so this always shortens and may leave
                // nothing. Later steps can grow an empty input again only by inserting or
                // splicing.
                if (!b.empty()) b.resize(r.Below(b.size()));
                break;
            case 3: {
                if (b.empty()) break;
                // The run stays inside the buffer: with 10 bytes and at = 7, n is 1 to 3.
                size_t at = r.Below(b.size()), n = 1 + r.Below(std::min<size_t>(b.size() - at, 16));
                // Copied out first, because a vector's insert must not be given a range of its own
                // elements.
                std::vector<uint8_t> chunk(b.begin() + static_cast<std::ptrdiff_t>(at),
                                           b.begin() + static_cast<std::ptrdiff_t>(at + n));
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(r.Below(b.size() + 1)), chunk.begin(), chunk.end());
                break;
            }
            case 4:
                for (size_t n = 1 + r.Below(8); n > 0; --n)
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(r.Below(b.size() + 1)),
                             static_cast<uint8_t>(r.Next()));
                break;
            case 5: {
                const auto& other = corpus[r.Below(corpus.size())];
                // Either part may be empty. Keeping 4 bytes and joining a 6-byte seed from 5 gives
                // 5 bytes.
                size_t keep = r.Below(b.size() + 1), from = r.Below(other.size() + 1);
                b.resize(keep);
                b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
            case 6:
                if (b.size() >= 4) {  // a length or count field made large
                    size_t at = r.Below(b.size());
                    b[at] = 0xFF;
                }
                break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
        return 2;
    }
    const long mutations = argc > 2 ? std::atol(argv[2]) : 20000;
    std::vector<std::vector<uint8_t>> corpus;
    std::error_code error;
    // With the error code a folder that cannot be opened gives no entries instead of throwing; the
    // check after the loop reports it.
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An empty corpus has to stop here, as the mutation loop would index its first element.
    if (error || corpus.empty()) {
        std::fprintf(stderr, "no seed corpus in %s\n", argv[1]);
        return 2;
    }
    std::sort(corpus.begin(), corpus.end());  // directory order is not fixed
    // Seeds run unmodified first. The result is ignored: a target signals failure by ending the
    // process.
    for (const auto& seed : corpus) LLVMFuzzerTestOneInput(seed.data(), seed.size());
    // One generator serves the whole loop, so adding or changing a seed can alter the mutations
    // that follow.
    SplitMix r{0x7475626C6572756Eull};
    for (long i = 0; i < mutations; ++i) {
        std::vector<uint8_t> input = Mutate(corpus[r.Below(corpus.size())], corpus, r);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("replayed %zu seeds and %ld mutations\n", corpus.size(), mutations);
    return 0;
}
