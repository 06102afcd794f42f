#include "search/wordnet/wnfile.h"

#include "io/openmode.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/debuglog.h"
#include "search/wordnet/wnindexentry.h"
#include "search/wordnet/wnsynset.h"

#include <cstring>

namespace {

const char kModule[] = "search/WNFILE";

const char *fileStem(char letter)
{
    switch (letter) {
    case 'n': return "noun";
    case 'v': return "verb";
    case 'a':
    case 's': return "adj";
    case 'r': return "adv";
    default: return "Unknown";
    }
}

}  // namespace

wnFile::wnFile()
    : file_(8192), line_(static_cast<char *>(engineAlloc(kLineCapacity, kModule, __LINE__))),
      length_(0), cut_(false), open_(false), size_(0)
{
    if (line_ != nullptr)
        line_[0] = '\0';
}

wnFile::~wnFile()
{
    close();
    engineFree(line_);
}

int wnFile::makeName(XFilename &out, const char *folder, char letter, const char *extension,
                     wnFileNames names)
{
    XString file;
    const char *ext = extension != nullptr ? extension : "";
    if (names == wnFileNames::kUnix) {
        // ".dat" -> "data.noun", ".idx" -> "index.noun".
        file << (std::strcmp(ext, ".idx") == 0 ? "index." : "data.") << fileStem(letter);
    } else {
        file << fileStem(letter) << ext;
    }
    out = folder != nullptr ? folder : "";
    if (out.isEmpty() && folder != nullptr && folder[0] != '\0')
        return -1;
    return out.append(file.c_str());
}

int wnFile::open(const char *folder, char letter, const char *extension, wnFileNames names)
{
    close();
    if (line_ == nullptr || makeName(name_, folder, letter, extension, names) != 0)
        return -1;
    if (file_.open(name_.c_str(), kModeReadShared) != 0)
        return -1;
    size_ = file_.getLength();
    open_ = true;
    return 0;
}

void wnFile::close()
{
    if (open_)
        file_.close();
    open_ = false;
    size_ = 0;
    length_ = 0;
    cut_ = false;
}

int wnFile::seek(int32_t position)
{
    if (!open_ || position < 0 || position > size_)
        return -1;
    return file_.seek(position);
}

int32_t wnFile::readLine()
{
    length_ = 0;
    cut_ = false;
    if (!open_ || line_ == nullptr)
        return -1;
    if (file_.position() >= size_)
        return -1;
    // The file's size bounds the loop: a line without an end runs to it.
    for (int32_t at = file_.position(); at < size_; ++at) {
        const int c = file_.getc();
        if (c == 0 && file_.atEnd())
            break;
        if (c == '\n')
            break;
        if (length_ < kLineCapacity - 1)
            line_[length_++] = static_cast<char>(c);
        else
            cut_ = true;
    }
    while (length_ > 0 && line_[length_ - 1] == '\r')
        --length_;
    line_[length_] = '\0';
    return length_;
}

int wnFile::readSynset(int32_t offset, Synset &out)
{
    if (!open_ || offset < 0 || offset >= size_)
        return -1;
    if (seek(offset) != 0 || readLine() < 0)
        return -1;
    if (cut_) {
        debugLog("WordNet: line longer than the buffer in ", name_.c_str());
        return -1;
    }
    if (out.parse(line_, length_) != 0 || out.offset != offset)
        return -1;
    return 0;
}

int wnFile::findIndexEntry(const char *word, wnIndexEntry &entry)
{
    if (!open_ || word == nullptr || word[0] == '\0')
        return -1;
    // The key is the word and the blank that ends it on its line.
    const size_t keyLength = std::strlen(word) + 1;
    if (keyLength >= static_cast<size_t>(kLineCapacity))
        return -1;
    auto compareKey = [&]() {
        // Byte order over the key's length; a shorter line compares as
        // its bytes and the terminator.
        for (size_t i = 0; i < keyLength; ++i) {
            const unsigned char k = i + 1 < keyLength ? static_cast<unsigned char>(word[i]) : ' ';
            const unsigned char l = i < static_cast<size_t>(length_) ? static_cast<unsigned char>(line_[i]) : 0;
            if (k != l)
                return k < l ? -1 : 1;
        }
        return 0;
    };

    int64_t low = 0;
    int64_t high = size_;
    int64_t middle = size_ / 2;
    bool readZero = false;
    int found = -1;
    for (;;) {
        if (seek(static_cast<int32_t>(middle)) != 0)
            return -1;
        if (middle != 0)
            readLine();            // the rest of the line middle falls in
        else
            readZero = true;
        // Nothing after the position: the key's line, if any, starts at or
        // before it, so the search goes left.
        const int c = readLine() < 0 ? -1 : compareKey();
        if (c == 0) {
            found = 0;
            break;
        }
        int64_t step;
        if (c > 0) {
            low = middle;
            step = (high - middle) / 2;
            middle += step;
        } else {
            high = middle;
            step = (middle - low) / 2;
            middle = low + step;
        }
        if (step == 0)
            break;
    }
    // Halving never lands on 0 itself, where a first line needs no
    // skipping: a file that begins with the key's line is read there.
    if (found != 0 && low == 0 && !readZero && seek(0) == 0 && readLine() >= 0 && compareKey() == 0)
        found = 0;
    if (found != 0)
        return -1;
    if (cut_) {
        debugLog("WordNet: index line longer than the buffer in ", name_.c_str());
        return -1;
    }
    return entry.parse(line_, length_) == 0 ? 0 : -1;
}
