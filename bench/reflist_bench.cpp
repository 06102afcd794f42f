// Document-id lists: writing and reading ten million document ids in lists
// of realistic lengths (1 to 100,000 ids, log-uniformly spread, so that most
// lists are short and most ids sit in long ones), every id with 1 to 16 hit
// positions, through IOFile with 64 KiB blocks. Reading is measured three
// ways: reading the hit positions into a cite table, skipping them, and
// reading the same lists written without them.
// Each prints ids_per_s and, for the written file, bits_per_id (cite blocks
// included) and id_bits_per_id (the same lists written without hits).
//
// Beside each figure stand two peers measured in the same run over the same
// ids and positions, in memory: a frame-of-reference codec (blocks of 128
// ids, each id less the block's smallest in the bits of the largest
// difference, packed into 64-bit words; the hit counts and positions of a
// block packed the same way in a stream of their own) and a variable-byte
// codec (7 bits a byte; per id the gap to the previous id, then the byte
// length of its hits, their count and the gaps between positions). Skipping
// hits, the first reads its id stream alone and the second jumps over each
// id's hits by their length. Each figure prints for_ids_per_s and
// vbyte_ids_per_s and the ratios vs_for and vs_vbyte (ours over the peer's;
// above 1 is ours faster), three passes each; the write also prints the
// peers' bits per id with and without hits.
//
// Run: cmake --workflow --preset bench && build/bench/bench_reflist_bench
// The list file is written into TMPDIR (else /tmp) and deleted at the end.
#include "io/iofile.h"
#include "io/openmode.h"
#include "trie/citetable.h"
#include "trie/refreader.h"
#include "trie/refwriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kTotalIds = 10 * 1000 * 1000;
constexpr int32_t kDocuments = 2 * 1000 * 1000;   // id space of the index
constexpr int32_t kLongestList = 100 * 1000;
constexpr int32_t kBlock = 64 * 1024;

struct Corpus {
    std::vector<int32_t> listStart;   // index of each list's first id; one extra at the end
    std::vector<int32_t> ids;
    std::vector<int32_t> citeStart;   // per id, index of its first position; one extra
    std::vector<int32_t> cites;
};

const Corpus &corpus() {
    static const Corpus built = [] {
        Corpus c;
        std::mt19937 random(20261221);
        std::uniform_real_distribution<double> logLength(0.0, std::log(static_cast<double>(kLongestList)));
        c.ids.reserve(kTotalIds);
        while (static_cast<int64_t>(c.ids.size()) < kTotalIds) {
            int32_t length = static_cast<int32_t>(std::exp(logLength(random)));
            if (length < 1) length = 1;
            const int64_t left = kTotalIds - static_cast<int64_t>(c.ids.size());
            if (length > left) length = static_cast<int32_t>(left);
            c.listStart.push_back(static_cast<int32_t>(c.ids.size()));
            // Distinct, strictly decreasing ids spread over the id space.
            const double stride = static_cast<double>(kDocuments) / length;
            for (int32_t k = 0; k < length; ++k) {
                const int32_t jitter = stride > 1.0 ? static_cast<int32_t>(random() % static_cast<uint32_t>(stride)) : 0;
                c.ids.push_back(kDocuments - static_cast<int32_t>(k * stride) - jitter);
            }
        }
        c.listStart.push_back(static_cast<int32_t>(c.ids.size()));
        c.citeStart.reserve(c.ids.size() + 1);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            c.citeStart.push_back(static_cast<int32_t>(c.cites.size()));
            int32_t n = 1;
            while (n < 16 && (random() & 1u) != 0) ++n;
            int32_t position = 1 + static_cast<int32_t>(random() % 20000);
            for (int32_t k = 0; k < n && position > 0; ++k) {
                c.cites.push_back(position);
                position -= 1 + static_cast<int32_t>(random() % 200);
            }
        }
        c.citeStart.push_back(static_cast<int32_t>(c.cites.size()));
        return c;
    }();
    return built;
}

// ---- the peers -------------------------------------------------------------

constexpr int32_t kForBlock = 128;

int32_t bitsOf(uint32_t n) { return n == 0 ? 0 : 32 - __builtin_clz(n); }

// Appends count values of width bits, least significant first, to 64-bit words.
void packInto(std::vector<uint64_t> &words, const uint32_t *values, int32_t count, int32_t width) {
    if (width == 0) return;
    uint64_t word = 0;
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        word |= static_cast<uint64_t>(values[i]) << used;
        used += width;
        if (used >= 64) {
            words.push_back(word);
            used -= 64;
            word = used > 0 ? static_cast<uint64_t>(values[i]) >> (width - used) : 0;
        }
    }
    if (used > 0) words.push_back(word);
}

// Reads them back; returns the words used.
size_t unpackFrom(const uint64_t *words, uint32_t *values, int32_t count, int32_t width) {
    if (width == 0) {
        std::fill(values, values + count, 0u);
        return 0;
    }
    const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
    size_t at = 0;
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint64_t value = words[at] >> used;
        used += width;
        if (used >= 64) {
            ++at;
            used -= 64;
            if (used > 0) value |= words[at] << (width - used);
        }
        values[i] = static_cast<uint32_t>(value & mask);
    }
    return at + (used > 0 ? 1 : 0);
}

// Frame of reference. Per block of ids: a word with the base (low 32 bits),
// the width (next 8) and the id count, then the packed differences. Per
// block of hits: a word with the count width and the position width, the
// packed counts, the packed positions.
struct ForLists {
    std::vector<uint64_t> ids;
    std::vector<uint64_t> hits;
    std::vector<size_t> idStart;    // per list, then one extra
    std::vector<size_t> hitStart;

    void write(const Corpus &c, bool withHits) {
        ids.clear();
        hits.clear();
        idStart.clear();
        hitStart.clear();
        uint32_t values[kForBlock];
        std::vector<uint32_t> positions;
        for (size_t l = 0; l + 1 < c.listStart.size(); ++l) {
            idStart.push_back(ids.size());
            hitStart.push_back(hits.size());
            for (int32_t b = c.listStart[l]; b < c.listStart[l + 1]; b += kForBlock) {
                const int32_t n = std::min(kForBlock, c.listStart[l + 1] - b);
                const uint32_t base = static_cast<uint32_t>(c.ids[static_cast<size_t>(b + n - 1)]);
                uint32_t spread = 0;
                for (int32_t i = 0; i < n; ++i) {
                    values[i] = static_cast<uint32_t>(c.ids[static_cast<size_t>(b + i)]) - base;
                    spread |= values[i];
                }
                const int32_t width = bitsOf(spread);
                ids.push_back(base | (static_cast<uint64_t>(width) << 32) | (static_cast<uint64_t>(n) << 40));
                packInto(ids, values, n, width);
                if (!withHits) continue;
                uint32_t countBits = 0;
                uint32_t positionBits = 0;
                positions.clear();
                for (int32_t i = 0; i < n; ++i) {
                    const size_t id = static_cast<size_t>(b + i);
                    values[i] = static_cast<uint32_t>(c.citeStart[id + 1] - c.citeStart[id]);
                    countBits |= values[i];
                    for (int32_t k = c.citeStart[id]; k < c.citeStart[id + 1]; ++k) {
                        positions.push_back(static_cast<uint32_t>(c.cites[static_cast<size_t>(k)]));
                        positionBits |= positions.back();
                    }
                }
                hits.push_back(static_cast<uint64_t>(bitsOf(countBits)) | (static_cast<uint64_t>(bitsOf(positionBits)) << 8) |
                               (static_cast<uint64_t>(positions.size()) << 16));
                packInto(hits, values, n, bitsOf(countBits));
                packInto(hits, positions.data(), static_cast<int32_t>(positions.size()), bitsOf(positionBits));
            }
        }
        idStart.push_back(ids.size());
        hitStart.push_back(hits.size());
    }

    // Every id (and with hits every position); returns a checksum and the ids seen.
    int64_t read(bool withHits, int64_t &seen) const {
        int64_t sum = 0;
        seen = 0;
        uint32_t values[kForBlock];
        uint32_t counts[kForBlock];
        std::vector<uint32_t> positions(16 * kForBlock);
        for (size_t l = 0; l + 1 < idStart.size(); ++l) {
            size_t at = idStart[l];
            size_t hitAt = hitStart[l];
            while (at < idStart[l + 1]) {
                const uint64_t head = ids[at++];
                const uint32_t base = static_cast<uint32_t>(head);
                const int32_t width = static_cast<int32_t>((head >> 32) & 0xFF);
                const int32_t n = static_cast<int32_t>(head >> 40);
                at += unpackFrom(ids.data() + at, values, n, width);
                if (withHits) {
                    const uint64_t hitHead = hits[hitAt++];
                    const int32_t total = static_cast<int32_t>(hitHead >> 16);
                    hitAt += unpackFrom(hits.data() + hitAt, counts, n, static_cast<int32_t>(hitHead & 0xFF));
                    if (positions.size() < static_cast<size_t>(total)) positions.resize(static_cast<size_t>(total));
                    hitAt += unpackFrom(hits.data() + hitAt, positions.data(), total,
                                        static_cast<int32_t>((hitHead >> 8) & 0xFF));
                    for (int32_t i = 0; i < n; ++i) sum += counts[i];
                    sum += positions[0];
                }
                for (int32_t i = 0; i < n; ++i) sum += base + values[i];
                seen += n;
            }
        }
        return sum;
    }
};

void putVarint(std::vector<uint8_t> &out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

inline uint32_t getVarint(const uint8_t *&p) {
    uint32_t value = *p & 0x7F;
    int32_t shift = 7;
    while ((*p++ & 0x80) != 0) {
        value |= static_cast<uint32_t>(*p & 0x7F) << shift;
        shift += 7;
    }
    return value;
}

// Variable bytes: per id the gap to the previous id (the first id itself),
// then (with hits) the byte length of its hits, their count and the gaps
// between its positions (the first position itself).
struct VbyteLists {
    std::vector<uint8_t> bytes;
    std::vector<size_t> start;   // per list, then one extra

    void write(const Corpus &c, bool withHits) {
        bytes.clear();
        start.clear();
        std::vector<uint8_t> hit;
        for (size_t l = 0; l + 1 < c.listStart.size(); ++l) {
            start.push_back(bytes.size());
            uint32_t previous = 0;
            for (int32_t i = c.listStart[l]; i < c.listStart[l + 1]; ++i) {
                const uint32_t id = static_cast<uint32_t>(c.ids[static_cast<size_t>(i)]);
                putVarint(bytes, previous == 0 ? id : previous - id);
                previous = id;
                if (!withHits) continue;
                hit.clear();
                const size_t k0 = static_cast<size_t>(c.citeStart[static_cast<size_t>(i)]);
                const size_t k1 = static_cast<size_t>(c.citeStart[static_cast<size_t>(i) + 1]);
                putVarint(hit, static_cast<uint32_t>(k1 - k0));
                uint32_t last = 0;
                for (size_t k = k0; k < k1; ++k) {
                    const uint32_t position = static_cast<uint32_t>(c.cites[k]);
                    putVarint(hit, last == 0 ? position : last - position);
                    last = position;
                }
                putVarint(bytes, static_cast<uint32_t>(hit.size()));
                bytes.insert(bytes.end(), hit.begin(), hit.end());
            }
        }
        start.push_back(bytes.size());
    }

    // hits: 0 none written, 1 skipped, 2 decoded.
    int64_t read(int hits, int64_t &seen) const {
        int64_t sum = 0;
        seen = 0;
        uint32_t positions[64];
        for (size_t l = 0; l + 1 < start.size(); ++l) {
            const uint8_t *p = bytes.data() + start[l];
            const uint8_t *end = bytes.data() + start[l + 1];
            uint32_t id = 0;
            while (p < end) {
                const uint32_t gap = getVarint(p);
                id = id == 0 ? gap : id - gap;
                sum += id;
                ++seen;
                if (hits == 0) continue;
                const uint32_t length = getVarint(p);
                if (hits == 1) {
                    p += length;
                    continue;
                }
                const uint32_t count = getVarint(p);
                uint32_t position = 0;
                for (uint32_t k = 0; k < count; ++k) {
                    const uint32_t step = getVarint(p);
                    position = position == 0 ? step : position - step;
                    positions[k & 63] = position;
                }
                sum += count + positions[0];
            }
        }
        return sum;
    }
};

constexpr int32_t kPasses = 3;   // ours and each peer's

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ids a second over kPasses passes of work over the corpus.
template <typename Work>
double peerRate(Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) work();
    return static_cast<double>(corpus().ids.size()) * kPasses / secondsSince(start);
}

// Measures the peers for one figure and sets their counters beside ours.
// what: 0 write with hits, 1 read with hits, 2 read skipping hits, 3 read
// lists written without hits.
void addPeers(benchmark::State &state, int what, double ours) {
    const Corpus &c = corpus();
    ForLists forLists;
    VbyteLists vbyteLists;
    forLists.write(c, what != 3);
    vbyteLists.write(c, what != 3);
    int64_t seen = 0;
    int64_t sum = 0;
    double forRate;
    double vbyteRate;
    if (what == 0) {
        forRate = peerRate([&] { forLists.write(c, true); });
        vbyteRate = peerRate([&] { vbyteLists.write(c, true); });
        state.counters["for_bits_per_id"] =
            static_cast<double>(forLists.ids.size() + forLists.hits.size()) * 64.0 / static_cast<double>(c.ids.size());
        state.counters["vbyte_bits_per_id"] =
            static_cast<double>(vbyteLists.bytes.size()) * 8.0 / static_cast<double>(c.ids.size());
        forLists.write(c, false);
        vbyteLists.write(c, false);
        state.counters["for_id_bits_per_id"] =
            static_cast<double>(forLists.ids.size()) * 64.0 / static_cast<double>(c.ids.size());
        state.counters["vbyte_id_bits_per_id"] =
            static_cast<double>(vbyteLists.bytes.size()) * 8.0 / static_cast<double>(c.ids.size());
    } else {
        forRate = peerRate([&] { sum += forLists.read(what == 1, seen); });
        if (seen != static_cast<int64_t>(c.ids.size())) state.SkipWithError("the frame-of-reference peer lost ids");
        vbyteRate = peerRate([&] { sum += vbyteLists.read(what == 1 ? 2 : what == 2 ? 1 : 0, seen); });
        if (seen != static_cast<int64_t>(c.ids.size())) state.SkipWithError("the variable-byte peer lost ids");
    }
    benchmark::DoNotOptimize(sum);
    state.counters["for_ids_per_s"] = forRate;
    state.counters["vbyte_ids_per_s"] = vbyteRate;
    state.counters["vs_for"] = ours / forRate;
    state.counters["vs_vbyte"] = ours / vbyteRate;
}

// Ids a second of the state's iterations, which took seconds.
double ourRate(const benchmark::State &state, double seconds) {
    return static_cast<double>(corpus().ids.size()) * static_cast<double>(state.iterations()) / seconds;
}

std::string listFile() {
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trv_reflist_bench.ix";
}

// Writes every list of the corpus; fills the list offsets. The file length,
// or -1 on failure.
int64_t writeLists(const std::string &path, bool withCites, std::vector<int32_t> &offsets) {
    const Corpus &c = corpus();
    IOFile file(kBlock);
    if (file.open(path.c_str(), kModeCreateTruncate) != 0) return -1;
    RefWriter writer;
    writer.attach(&file);
    CiteTable table;
    offsets.clear();
    for (size_t l = 0; l + 1 < c.listStart.size(); ++l) {
        const int32_t at = file.position();
        offsets.push_back(at);
        writer.open(at);
        for (int32_t i = c.listStart[l]; i < c.listStart[l + 1]; ++i) {
            writer.putId(c.ids[static_cast<size_t>(i)]);
            if (!withCites) continue;
            table.clear();
            for (int32_t k = c.citeStart[static_cast<size_t>(i)]; k < c.citeStart[static_cast<size_t>(i) + 1]; ++k)
                table.add(c.cites[static_cast<size_t>(k)]);
            writer.writeCites(table);
        }
        writer.endList(0);
    }
    const int64_t length = file.getLength();
    if (file.close() != 0) return -1;
    return length;
}

void BM_WriteLists(benchmark::State &state) {
    const Corpus &c = corpus();
    const std::string path = listFile();
    std::vector<int32_t> offsets;
    int64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bytes = writeLists(path, true, offsets);
        if (bytes < 0) {
            state.SkipWithError("cannot write the list file");
            return;
        }
    }
    const double ours = ourRate(state, secondsSince(start));
    std::vector<int32_t> idOnlyOffsets;
    const int64_t idBytes = writeLists(path, false, idOnlyOffsets);
    const double ids = static_cast<double>(c.ids.size());
    state.counters["ids_per_s"] = benchmark::Counter(ids, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits_per_id"] = static_cast<double>(bytes) * 8.0 / ids;
    state.counters["id_bits_per_id"] = static_cast<double>(idBytes) * 8.0 / ids;
    state.counters["lists"] = static_cast<double>(offsets.size());
    state.counters["cites_per_id"] = static_cast<double>(c.cites.size()) / ids;
    std::remove(path.c_str());
    addPeers(state, 0, ours);
}

enum class Hits { kRead, kSkipped, kNone };

void readLists(benchmark::State &state, Hits hits) {
    const Corpus &c = corpus();
    const std::string path = listFile();
    std::vector<int32_t> offsets;
    if (writeLists(path, hits != Hits::kNone, offsets) < 0) {
        state.SkipWithError("cannot write the list file");
        return;
    }
    IOFile file(kBlock);
    if (file.open(path.c_str(), kModeReadShared) != 0) {
        state.SkipWithError("cannot open the list file");
        return;
    }
    RefReader reader;
    reader.attach(&file);
    CiteTable table;
    int64_t seen = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        seen = 0;
        int64_t sum = 0;
        for (const int32_t offset : offsets) {
            reader.open(offset);
            for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
                if (hits == Hits::kRead) {
                    table.clear();
                    reader.readCites(table);
                    sum += table.count();
                } else if (hits == Hits::kSkipped) {
                    reader.skipCites();
                }
                sum += id;
                ++seen;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    const double ours = ourRate(state, secondsSince(start));
    if (seen != static_cast<int64_t>(c.ids.size())) state.SkipWithError("ids lost on the way back");
    state.counters["ids_per_s"] =
        benchmark::Counter(static_cast<double>(c.ids.size()), benchmark::Counter::kIsIterationInvariantRate);
    file.close();
    std::remove(path.c_str());
    addPeers(state, hits == Hits::kRead ? 1 : hits == Hits::kSkipped ? 2 : 3, ours);
}

void BM_ReadListsWithCites(benchmark::State &state) { readLists(state, Hits::kRead); }
void BM_ReadListsSkippingCites(benchmark::State &state) { readLists(state, Hits::kSkipped); }
void BM_ReadListsWithoutCites(benchmark::State &state) { readLists(state, Hits::kNone); }

}  // namespace

BENCHMARK(BM_WriteLists)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kPasses);
BENCHMARK(BM_ReadListsWithCites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kPasses);
BENCHMARK(BM_ReadListsSkippingCites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kPasses);
BENCHMARK(BM_ReadListsWithoutCites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kPasses);

BENCHMARK_MAIN();
