// Key file load: one million distinct words inserted into a new key file,
// then each looked up, in the order the indexer gives them (sorted, at the
// 90 percent split it uses for bulk loads) and in random order (at 50).
// In the same run the same keys in the same orders go to the peers found
// at configure time: SQLite (a WITHOUT ROWID table with a cache of 50
// pages, like the key file's 50 slots, and no journal, so that both write
// pages only when the cache spills them and at the end) and LMDB (a
// memory-mapped B-tree, every page the system holds at hand). A std::map
// gives the scale of memory alone. Reports inserts and lookups per second
// of each and the key file's ratio to each peer, the file size and the
// peak of cache slots held locked.
#include "trie/triefile.h"

#include "io/openmode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef TRV_BENCH_SQLITE
#include <sqlite3.h>
#endif
#ifdef TRV_BENCH_LMDB
#include <lmdb.h>
#endif

namespace {

// Every store is loaded with this many distinct keys. A key's position in the word list is also
// the value stored under it, so each lookup can be checked without a second table.
constexpr size_t kWordCount = 1000000;

// Sorts by the key file's own comparison, so "sorted" input arrives in the order that comparison
// defines and not in that of std::string or the locale. Lengths are passed along, so the
// comparison does not depend on a terminating zero.
struct ByteOrder {
    bool operator()(const std::string &a, const std::string &b) const
    {
        return trieCompareKeys(reinterpret_cast<const uint8_t *>(a.data()), static_cast<int32_t>(a.size()),
                               reinterpret_cast<const uint8_t *>(b.data()), static_cast<int32_t>(b.size())) < 0;
    }
};

// One million distinct keys: the Debian word list, then the same words
// with numbers behind them (or made-up words when the list is missing).
const std::vector<std::string> &sortedWords()
{
    // Built on the first call and shared from then on, so reading the list and building the keys
    // falls outside the timed spans.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> base;
        std::ifstream in("/usr/share/dict/words");
        std::string line;
        // Empty lines and lines of 200 bytes or more are dropped; a line of 199 still passes,
        // before any number is put behind it.
        while (std::getline(in, line))
            if (!line.empty() && line.size() < 200)
                base.push_back(line);
        // Stands in for a missing or empty list. The multiplier scatters the numbers: i = 127
        // gives 1005713 % 1000003, hence "w5710". The modulus is a prime above 50000, so no two of
        // these words are equal.
        if (base.empty())
            for (int i = 0; i < 50000; ++i)
                base.push_back("w" + std::to_string(i * 7919 % 1000003));
        // The map both sorts the keys and drops duplicates, which can arise when a word with its
        // number equals another word.
        std::map<std::string, int, ByteOrder> distinct;
        // Runs until the map holds enough distinct keys, not for a fixed number of steps, because
        // a duplicate leaves the size unchanged.
        for (size_t i = 0; distinct.size() < kWordCount; ++i) {
            // Round 0 takes the words as they are, later rounds append the round number. With
            // 50000 base words, i = 100003 is round 2, word 3: "w23757" becomes "w237572".
            const size_t round = i / base.size();
            distinct[round == 0 ? base[i % base.size()] : base[i % base.size()] + std::to_string(round)] = 0;
        }
        std::vector<std::string> out;
        out.reserve(distinct.size());
        // Walking the map yields the keys in ByteOrder, so the vector needs no sort of its own.
        for (const auto &entry : distinct)
            out.push_back(entry.first);
        return out;
    }();
    return words;
}

std::vector<std::string> wordsInOrder(bool random)
{
    // A copy, since the shuffle below must not disturb the shared sorted list that later
    // benchmarks start from.
    std::vector<std::string> words = sortedWords();
    // The fixed seed repeats the same shuffle on each call, so the key file, its peers and the
    // std::map run get the keys in one and the same random order.
    if (random)
        std::shuffle(words.begin(), words.end(), std::mt19937(42));
    return words;
}

// The process id keeps two runs at the same time from using one file. An unset or empty TMPDIR
// falls back to /tmp.
std::string benchFile(const char *suffix)
{
    const char *base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/triefile_bench." +
           std::to_string(getpid()) + suffix;
}

// Uses the steady clock, so a change of the system time during a run cannot distort a rate.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Inserts and lookups per second of one store; 0 when it is not there.
struct Rates {
    double inserts = 0;
    double lookups = 0;
    double readsPerLookup = -1;  // pages the store read in, -1 unknown
};

// A run starts out as not sound, so a return before the final check counts as a failure.
struct TrieRun {
    Rates rates;
    double fileBytes = 0;
    int32_t pages = 0;
    int32_t peakLocked = 0;
    bool sound = false;
};

// Loads a new key file, looks each key up again in the same order, then measures and deletes the
// file. The rates come from separate clocks around the two loops, so creating, closing and
// deleting the file are not in them.
TrieRun trieRun(const std::vector<std::string> &words, int32_t percent)
{
    TrieRun run;
    const std::string name = benchFile(".ix");
    // The percentage is set on the class, not on one file, so it must be in place before the
    // inserts; it goes back to 50 after the run.
    TrieFile::setSplitPercent(percent);
    {
        // The inner block ends the file object's life before the file is measured and removed.
        TrieFile file;
        if (file.create(name.c_str(), 512) != 0)
            return run;
        const auto insertStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i)
            file.insert(words[i].c_str(), static_cast<int32_t>(i), nullptr);
        const double insertSeconds = secondsSince(insertStart);
        int64_t missing = 0;
        // Loads up to here belong to the inserts; taking the count now lets the difference cover
        // the lookups alone.
        const int64_t loadsBefore = file.cache().loadCount();
        const auto findStart = std::chrono::steady_clock::now();
        // A wrong value counts as missing just like an absent key, since each key must return its
        // own position.
        for (size_t i = 0; i < words.size(); ++i)
            missing += file.find(words[i].c_str()) != static_cast<int32_t>(i);
        const double findSeconds = secondsSince(findStart);
        // For example, 2500000 loads during 1000000 lookups give 2.50 reads per lookup.
        run.rates.readsPerLookup =
            static_cast<double>(file.cache().loadCount() - loadsBefore) / static_cast<double>(words.size());
        run.peakLocked = file.cache().peakLocked();
        run.pages = file.pageCount();
        // close() stands first so that it runs even when keys are missing; a failed close also
        // makes the run unsound.
        run.sound = file.close() == 0 && missing == 0;
        run.rates.inserts = static_cast<double>(words.size()) / insertSeconds;
        run.rates.lookups = static_cast<double>(words.size()) / findSeconds;
    }
    TrieFile::setSplitPercent(50);
    // Zeroed first, so that a failing stat reports a size of 0 and not a stray value.
    struct stat info {};
    stat(name.c_str(), &info);
    run.fileBytes = static_cast<double>(info.st_size);
    std::remove(name.c_str());
    return run;
}

#ifdef TRV_BENCH_SQLITE
// Does the same load and lookups as trieRun. Rates are filled in only if every insert, the commit
// and every lookup succeeded; otherwise they stay 0 and the peer drops out of the report.
Rates sqliteRun(const std::vector<std::string> &words)
{
    Rates rates;
    const std::string name = benchFile(".sqlite");
    // A file left under this name would already hold table k, and CREATE TABLE would fail.
    std::remove(name.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open(name.c_str(), &db) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return rates;
    }
    // Pages of 4096 bytes, 50 of them cached; no journal and no syncs, one
    // transaction: pages reach the file when the cache spills and at the end.
    sqlite3_exec(db,
                 "PRAGMA page_size=4096; PRAGMA cache_size=50; PRAGMA journal_mode=OFF;"
                 "PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                 "CREATE TABLE k(key BLOB PRIMARY KEY, value INTEGER) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    // A statement that cannot be prepared stays null, which skips the measurement below;
    // finalizing a null statement does nothing.
    sqlite3_stmt *put = nullptr;
    sqlite3_stmt *get = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO k VALUES (?1, ?2)", -1, &put, nullptr);
    sqlite3_prepare_v2(db, "SELECT value FROM k WHERE key = ?1", -1, &get, nullptr);
    if (put != nullptr && get != nullptr) {
        const auto insertStart = std::chrono::steady_clock::now();
        // One transaction around all inserts; without it each insert would commit on its own.
        // BEGIN and COMMIT both lie within the timed span.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        bool stored = true;
        for (size_t i = 0; i < words.size() && stored; ++i) {
            // Blobs compare by unsigned bytes, as the key file's keys do.
            sqlite3_bind_blob(put, 1, words[i].data(), static_cast<int>(words[i].size()), SQLITE_STATIC);
            sqlite3_bind_int(put, 2, static_cast<int>(i));
            stored = sqlite3_step(put) == SQLITE_DONE;
            // A statement must be reset before it can be bound and stepped again.
            sqlite3_reset(put);
        }
        // COMMIT comes before the test of stored, so the transaction is ended even after a failed
        // insert.
        stored = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && stored;
        const double insertSeconds = secondsSince(insertStart);
        int64_t missing = 0;
        int current = 0;
        int highest = 0;
        // The last argument, 1, resets the miss counter, so the reading after the lookups leaves
        // out the misses of the inserts.
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
        const auto findStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i) {
            sqlite3_bind_blob(get, 1, words[i].data(), static_cast<int>(words[i].size()), SQLITE_STATIC);
            // The column is read only when a row came back, as the left side of the || settles the
            // other case.
            missing += sqlite3_step(get) != SQLITE_ROW || sqlite3_column_int(get, 0) != static_cast<int>(i);
            sqlite3_reset(get);
        }
        const double findSeconds = secondsSince(findStart);
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        if (stored && missing == 0) {
            rates.inserts = static_cast<double>(words.size()) / insertSeconds;
            rates.lookups = static_cast<double>(words.size()) / findSeconds;
            rates.readsPerLookup = static_cast<double>(current) / static_cast<double>(words.size());
        }
    }
    // Statements go before the connection: sqlite3_close refuses to close while any are left.
    sqlite3_finalize(put);
    sqlite3_finalize(get);
    sqlite3_close(db);
    std::remove(name.c_str());
    return rates;
}
#endif

#ifdef TRV_BENCH_LMDB
// The same load and check for LMDB. readsPerLookup stays at -1, since no page reads are counted
// here.
Rates lmdbRun(const std::vector<std::string> &words)
{
    Rates rates;
    const std::string name = benchFile(".mdb");
    std::remove(name.c_str());
    // With MDB_NOSUBDIR the name is the data file itself, and LMDB puts its lock file beside it
    // with "-lock" appended; both are removed before and after.
    std::remove((name + "-lock").c_str());
    MDB_env *env = nullptr;
    if (mdb_env_create(&env) != 0)
        return rates;
    // The map size, 1 GiB here, is the most the database can grow to. Past it mdb_put fails,
    // stored turns false and the rates stay 0.
    mdb_env_set_mapsize(env, size_t{1} << 30);
    // No syncs: like the others, written pages stay with the system.
    if (mdb_env_open(env, name.c_str(), MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOMETASYNC, 0644) == 0) {
        MDB_txn *txn = nullptr;
        MDB_dbi dbi = 0;
        // A null name opens the environment's main database. Once this transaction commits, the
        // handle stays valid for the read transaction below.
        bool stored = mdb_txn_begin(env, nullptr, 0, &txn) == 0 && mdb_dbi_open(txn, nullptr, 0, &dbi) == 0;
        const auto insertStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size() && stored; ++i) {
            int32_t value = static_cast<int32_t>(i);
            MDB_val key{words[i].size(), const_cast<char *>(words[i].data())};
            MDB_val data{sizeof value, &value};
            stored = mdb_put(txn, dbi, &key, &data, 0) == 0;
        }
        // Commits even after a failed put, because mdb_txn_commit also frees the transaction;
        // stored is tested last so that it cannot skip the call.
        stored = txn != nullptr && mdb_txn_commit(txn) == 0 && stored;
        const double insertSeconds = secondsSince(insertStart);
        int64_t missing = 0;
        MDB_txn *read = nullptr;
        const auto findStart = std::chrono::steady_clock::now();
        // One read transaction serves all lookups, so the cost of starting it is spread over the
        // whole loop.
        if (stored && mdb_txn_begin(env, nullptr, MDB_RDONLY, &read) == 0) {
            for (size_t i = 0; i < words.size(); ++i) {
                MDB_val key{words[i].size(), const_cast<char *>(words[i].data())};
                MDB_val data{};
                // No key has position -1, so a failed or wrongly sized result is counted as
                // missing.
                int32_t value = -1;
                // The data points into LMDB's map and may not be aligned for an int32_t, hence the
                // size check and the copy.
                if (mdb_get(read, dbi, &key, &data) == 0 && data.mv_size == sizeof value)
                    std::memcpy(&value, data.mv_data, sizeof value);
                missing += value != static_cast<int32_t>(i);
            }
            // Nothing was written, so aborting is simply how the read transaction is released.
            mdb_txn_abort(read);
        } else {
            stored = false;
        }
        const double findSeconds = secondsSince(findStart);
        if (stored && missing == 0) {
            rates.inserts = static_cast<double>(words.size()) / insertSeconds;
            rates.lookups = static_cast<double>(words.size()) / findSeconds;
        }
    }
    // Needed after a failed mdb_env_open too, as the environment was already created.
    mdb_env_close(env);
    std::remove(name.c_str());
    std::remove((name + "-lock").c_str());
    return rates;
}
#endif

// Above 1 means the key file is faster: 600000/s against 400000/s gives 1.50. A missing peer has
// rate 0, and the test avoids dividing by it.
double ratio(double ours, double theirs) { return theirs > 0 ? ours / theirs : 0; }

void line(const char *order, const char *what, double ours, double sqlite, double lmdb)
{
    std::printf("%-7s %-8s key file %10.0f/s", order, what, ours);
    // A peer with rate 0 was not built in or failed its check, and its column is left out.
    if (sqlite > 0)
        std::printf("   SQLite %10.0f/s (x%.2f)", sqlite, ratio(ours, sqlite));
    if (lmdb > 0)
        std::printf("   LMDB %10.0f/s (x%.2f)", lmdb, ratio(ours, lmdb));
    std::printf("\n");
}

// Pages each store read in from the system per lookup (LMDB reads none:
// the system's pages are its pages).
void reads(const char *order, double ours, double sqlite)
{
    std::printf("%-7s %-8s key file %10.2f   ", order, "reads", ours);
    // Tests for >= 0 and not > 0, because 0 reads per lookup is a real result while -1 means
    // unknown.
    if (sqlite >= 0)
        std::printf("   SQLite %10.2f", sqlite);
    std::printf("   pages read per lookup\n");
}

// Runs the key file first and the peers after it on the same vector. The benchmark's own time
// spans all stores together with their setup; the rates to compare are those in the counters and
// printed lines.
void trieLoad(benchmark::State &state, bool random, int32_t percent)
{
    const std::vector<std::string> words = wordsInOrder(random);
    for (auto _ : state) {
        const TrieRun trie = trieRun(words, percent);
        // An unsound run ends the benchmark before the peers start, so no figures appear for a
        // file that lost keys.
        if (!trie.sound) {
            state.SkipWithError("the key file lost keys");
            return;
        }
        // Without the matching build option these keep their defaults, which the code below treats
        // as an absent peer.
        Rates sqlite;
        Rates lmdb;
#ifdef TRV_BENCH_SQLITE
        sqlite = sqliteRun(words);
#endif
#ifdef TRV_BENCH_LMDB
        lmdb = lmdbRun(words);
#endif
        state.counters["inserts_per_s"] = trie.rates.inserts;
        state.counters["lookups_per_s"] = trie.rates.lookups;
        state.counters["file_bytes"] = trie.fileBytes;
        state.counters["pages"] = trie.pages;
        state.counters["peak_locked_slots"] = trie.peakLocked;
        state.counters["cache_slots"] = TrieFile::kCacheSlots;
        if (sqlite.inserts > 0) {
            state.counters["sqlite_inserts_per_s"] = sqlite.inserts;
            state.counters["sqlite_lookups_per_s"] = sqlite.lookups;
            state.counters["x_sqlite_inserts"] = ratio(trie.rates.inserts, sqlite.inserts);
            state.counters["x_sqlite_lookups"] = ratio(trie.rates.lookups, sqlite.lookups);
        }
        if (lmdb.inserts > 0) {
            state.counters["lmdb_inserts_per_s"] = lmdb.inserts;
            state.counters["lmdb_lookups_per_s"] = lmdb.lookups;
            state.counters["x_lmdb_inserts"] = ratio(trie.rates.inserts, lmdb.inserts);
            state.counters["x_lmdb_lookups"] = ratio(trie.rates.lookups, lmdb.lookups);
        }
        const char *order = random ? "random" : "sorted";
        line(order, "inserts", trie.rates.inserts, sqlite.inserts, lmdb.inserts);
        line(order, "lookups", trie.rates.lookups, sqlite.lookups, lmdb.lookups);
        reads(order, trie.rates.readsPerLookup, sqlite.readsPerLookup);
        state.counters["reads_per_lookup"] = trie.rates.readsPerLookup;
        if (sqlite.readsPerLookup >= 0)
            state.counters["sqlite_reads_per_lookup"] = sqlite.readsPerLookup;
        // Pushes the printed lines out now, so they do not sit in the buffer while the next
        // benchmark runs.
        std::fflush(stdout);
    }
}

// The same two timed loops on a std::map under the key file's ordering. Copying the words and
// destroying the map fall outside both clocks.
void mapLoad(benchmark::State &state, bool random)
{
    const std::vector<std::string> words = wordsInOrder(random);
    for (auto _ : state) {
        std::map<std::string, int32_t, ByteOrder> map;
        const auto insertStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i)
            map.emplace(words[i], static_cast<int32_t>(i));
        const double insertSeconds = secondsSince(insertStart);
        int64_t missing = 0;
        const auto findStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < words.size(); ++i) {
            const auto it = map.find(words[i]);
            missing += it == map.end() || it->second != static_cast<int32_t>(i);
        }
        const double findSeconds = secondsSince(findStart);
        // Nothing else uses the count, so this keeps the compiler from dropping the lookups as
        // dead code.
        benchmark::DoNotOptimize(missing);
        state.counters["inserts_per_s"] = static_cast<double>(words.size()) / insertSeconds;
        state.counters["lookups_per_s"] = static_cast<double>(words.size()) / findSeconds;
    }
}

void BM_TrieFileSorted90(benchmark::State &state) { trieLoad(state, false, 90); }
void BM_TrieFileRandom50(benchmark::State &state) { trieLoad(state, true, 50); }
void BM_StdMapSorted(benchmark::State &state) { mapLoad(state, false); }
void BM_StdMapRandom(benchmark::State &state) { mapLoad(state, true); }

} // namespace

// One iteration is already a full load and lookup of all the keys. The counters are assigned, not
// summed, so with more iterations just the last one's figures would remain.
BENCHMARK(BM_TrieFileSorted90)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrieFileRandom50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapSorted)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapRandom)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
