#include "index/noisetable.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/strings/xstring.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for the longest word with trailing blanks and a line end.
constexpr int32_t kLineCapacity = 1024;

}  // namespace

NoiseTable::NoiseTable()
{
    std::memset(words_, 0, sizeof words_);
}

void NoiseTable::clear()
{
    count_ = 0;
    matcher_.clear();
}

int NoiseTable::load(const char *path)
{
    clear();
    strings_.release();
    if (path == nullptr || path[0] == '\0')
        return -1;
    IOFile file;
    if (file.open(path, kModeRead) != 0)
        return -1;
    const int32_t length = file.getLength();
    if (length < 0 || strings_.allocate(length + 1) != 0) {
        file.close();
        return -1;
    }
    // Every kept line takes its length plus a NUL from the block, never
    // more than the line's bytes and its line end: the block holds them all.
    XString line(kLineCapacity);
    while (count_ < kMaxFileWords) {
        const int32_t start = file.position();
        if (file.readLine(line) < 0)
            break;
        const int32_t consumed = file.position() - start;
        if (consumed <= 0)
            break;
        // A line cut by the buffer would name another word: it is skipped,
        // as is one whose word is too long for the matcher.
        if (consumed >= kLineCapacity || line.length() > NoiseWordMatcher::kMaxEntryLength)
            continue;
        if (line.isBlank())
            continue;
        char *copy = strings_.strdup(line.c_str());
        if (copy == nullptr)
            break;
        words_[count_++] = copy;
    }
    file.close();
    return 0;
}

bool NoiseTable::add(const char *word)
{
    if (word == nullptr || word[0] == '\0' || count_ + 1 >= kSlots)
        return false;
    words_[count_++] = word;
    return true;
}

int NoiseTable::prepare()
{
    if (count_ == 0)
        return 0;
    // Ascending byte order puts every word before the longer words it is a
    // prefix of, and an equal pattern right behind its twin.
    std::sort(words_, words_ + count_,
              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    int result = 0;
    for (int32_t i = 0; i < count_; ++i)
        if (!matcher_.insert(words_[i]))
            result = -1;
    return result;
}

bool NoiseTable::isNoise(const char *word) const
{
    return count_ != 0 && matcher_.match(word);
}

void NoiseTable::release()
{
    count_ = 0;
    strings_.release();
    matcher_.release();
}
