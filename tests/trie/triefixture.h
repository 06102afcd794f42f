// Shared by the trie key file tests: a capture of the error channel, the
// word list and a check of a whole key file; their scratch folders are
// io/iotestdir.h's.
#ifndef TESTS_TRIE_TRIEFIXTURE_H
#define TESTS_TRIE_TRIEFIXTURE_H

#include "io/iotestdir.h"
#include "objects/messages/messagehandler.h"
#include "trie/triefile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace triefixture {

// Keys ordered by unsigned bytes, as the key file orders them.
struct ByteOrder {
    bool operator()(const std::string &a, const std::string &b) const
    {
        return trieCompareKeys(reinterpret_cast<const uint8_t *>(a.data()), static_cast<int32_t>(a.size()),
                               reinterpret_cast<const uint8_t *>(b.data()), static_cast<int32_t>(b.size())) < 0;
    }
};
using KeyMap = std::map<std::string, int32_t, ByteOrder>;

// Records what reaches the error channel while it lives.
class ErrorCapture {
public:
    ErrorCapture()
    {
        errorHandler.getCallbacks(saved_);
        MessageCallbacks callbacks = saved_;
        callbacks.showError = &ErrorCapture::record;
        callbacks.showInfo = &ErrorCapture::record;
        callbacks.callbackData = this;
        errorHandler.setCallbacks(callbacks);
    }
    ~ErrorCapture() { errorHandler.setCallbacks(saved_); }
    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

    bool saw(const std::string &part) const
    {
        for (const std::string &text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> texts;

private:
    static void record(void *data, const char *textList)
    {
        static_cast<ErrorCapture *>(data)->texts.emplace_back(textList != nullptr ? textList : "");
    }
    MessageCallbacks saved_;
};

inline std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The Debian word list, each word once (cut to what a key can hold).
inline std::vector<std::string> dictionaryWords()
{
    std::vector<std::string> words;
    std::ifstream in("/usr/share/dict/words");
    std::string line;
    KeyMap seen;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.size() > 500 || seen.count(line) != 0)
            continue;
        seen[line] = 0;
        words.push_back(line);
    }
    return words;
}

// Walks the whole file with first/next and compares it with `expected`
// (sentinels included); checks the header counts against what it saw.
inline void expectWholeFile(TrieFile &file, const KeyMap &expected)
{
    KeyMap all = expected;
    all["\x01"] = 1;
    all["\xFF"] = -1;
    EXPECT_EQ(file.keyCount(), static_cast<int32_t>(expected.size()));
    auto it = all.begin();
    int32_t visited = 0;
    char key[kTrieKeyBufferSize + 1];
    int step = file.first();
    (void)step;
    for (;;) {
        ASSERT_NE(it, all.end()) << "walk passes the last key";
        ASSERT_EQ(file.getKey(key, sizeof key), 0);
        ASSERT_EQ(std::string(key), it->first) << "at key " << visited;
        ASSERT_EQ(file.getValue(), it->second) << it->first;
        ++it;
        ++visited;
        if (file.next() != 0)
            break;
    }
    EXPECT_EQ(it, all.end());
    EXPECT_EQ(visited, static_cast<int32_t>(all.size()));
    EXPECT_EQ(file.pageCount(), 1 + file.interiorCount() + file.leafCount());
    EXPECT_EQ(file.getError(), kTrieErrorNone);
}

} // namespace triefixture

#endif
