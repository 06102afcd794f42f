// The RTF reader's speed: about 20 MB of RtfMaker output made of words of
// Debian's wamerican list (with paragraphs and some bold and field-marked
// runs), read word by word as the indexer reads it, beside the same text
// read as a plain Windows text by the ANSI importer. Each reports words per
// second ("words/s"); the last lines give both and their ratio.
//
// Run: cmake --workflow --preset bench && build/bench/bench_rtf_bench
// Needs /usr/share/dict/american-english (package wamerican).
#include "import/text/importascii.h"
#include "import/importrtf.h"
#include "import/inputfromisource.h"
#include "import/inputsourceex.h"
#include "import/rtfmaker.h"
#include "import/wordbuffer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRtfBytes = 20 * 1000 * 1000;
const char *const kWordList = "/usr/share/dict/american-english";

struct Documents {
    std::string plain;
    std::string rtf;
    bool ok = false;
};

// Built once: the text and its RTF form.
const Documents &documents()
{
    static const Documents docs = [] {
        Documents d;
        std::vector<std::string> words;
        std::ifstream in(kWordList);
        for (std::string w; std::getline(in, w);)
            if (!w.empty())
                words.push_back(w);
        if (words.empty())
            return d;
        std::mt19937 random(212);
        RtfMaker maker;
        maker.begin();
        int32_t inLine = 0;
        std::string paragraph;
        for (int32_t n = 0; maker.length() < kRtfBytes; ++n) {
            const std::string &w = words[random() % words.size()];
            if (n % 97 == 0) {
                maker.append("{\\b ");
                maker.putText(w.c_str());
                maker.append("}");
            } else if (n % 1009 == 0) {
                maker.beginField("Subject");
                maker.putText(w.c_str());
                maker.endField();
            } else {
                maker.putText(w.c_str());
            }
            d.plain += w;
            if (++inLine == 12) {
                maker.putChar('\n');
                d.plain += "\r\n";
                inLine = 0;
            } else {
                maker.putChar(' ');
                d.plain += ' ';
            }
        }
        maker.append("}");
        d.rtf.assign(maker.text(), static_cast<size_t>(maker.length()));
        d.ok = true;
        return d;
    }();
    return docs;
}

// Reads the bytes through a fresh importer each iteration and counts words.
template <class Importer>
void readWords(benchmark::State &state, const std::string &bytes)
{
    if (!documents().ok) {
        state.SkipWithError("no word list (install wamerican)");
        return;
    }
    InputSourceEx memory;
    if (memory.openMemory(static_cast<int32_t>(bytes.size()), "bench") != 0) {
        state.SkipWithError("no memory");
        return;
    }
    std::memcpy(memory.memoryData(), bytes.data(), bytes.size());
    int64_t words = 0;
    for (auto _ : state) {
        Importer importer(new InputFromISource(*memory.getSource()));
        importer.rewind();
        WordBuffer buffer;
        int32_t n;
        while ((n = importer.getWords(buffer, nullptr)) > 0) {
            words += n;
            buffer.clear();
        }
    }
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_RtfReader(benchmark::State &state) { readWords<ImportRTF>(state, documents().rtf); }

void BM_PlainText(benchmark::State &state) { readWords<ImportAnsi>(state, documents().plain); }

// The console report, then the words per second of both and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto rate = run.counters.find("words/s");
            if (rate != run.counters.end())
                rates_[run.benchmark_name()] = rate->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double rtf = 0;
        double plain = 0;
        for (const auto &[name, rate] : rates_) {
            std::printf("%s: %.0f words/s\n", name.c_str(), rate);
            if (name.rfind("BM_RtfReader", 0) == 0)
                rtf = rate;
            if (name.rfind("BM_PlainText", 0) == 0)
                plain = rate;
        }
        if (rtf > 0 && plain > 0)
            std::printf("RTF reader / plain text: %.2f\n", rtf / plain);
    }

private:
    std::map<std::string, double> rates_;
};

BENCHMARK(BM_RtfReader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
