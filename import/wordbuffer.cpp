/*
 * Keeps a line's words as records whose text pointers lead into one heap block, with used_ marking
 * where the next word's text goes. Words enter through add(), addMapped() or the bulk
 * addLineWords(); each first asks reserveText() for room, writes the text at used_ and then moves
 * used_ and count_ on. Because growText() may move the block, pointers into it are taken after the
 * reservation. normalize() and setField() change stored words in place, while tagFields() fills
 * one buffer from another.
 */
#include "import/wordbuffer.h"

#include "import/textline.h"
#include "objects/text/alphabet.h"
#include "objects/memory/enginealloc.h"
#include "objects/strings/xstring.h"

#include <cstring>

// The text block and the vector come with the first word: of the three
// buffers of a word reader, two are used by options only.
WordBuffer::WordBuffer() : WordBuffer(64) {}

// A capacity_ of 0 sends the first reserveText() on to growText(), since even an empty word asks
// for 2 bytes.
WordBuffer::WordBuffer(int32_t delta)
    : hasFields_(0), words_(0, delta), textBlock_(nullptr), capacity_(0), used_(0), count_(0)
{
}

WordBuffer::WordBuffer(const WordBuffer &other) : WordBuffer(5)
{
    words_.resize(other.count_);
    *this = other;
}

WordBuffer::~WordBuffer()
{
    engineFree(textBlock_);
}

// The words are copied through add(), so an alphabet set here by mapWhileAdding() stays set but
// does not map them a second time.
WordBuffer &WordBuffer::operator=(const WordBuffer &other)
{
    // Without this test clear() would empty `other` before its words are read.
    if (this == &other)
        return *this;
    clear();
    for (int32_t i = 0; i < other.count_; ++i)
        addWord(other.at(i));
    hasFields_ = other.hasFields_;
    return *this;
}

bool WordBuffer::growText(int64_t needed)
{
    // The extra 4096 bytes keep growth rare: a first word of 5 bytes asks for 7 and gets a block
    // of 4103.
    const int64_t size = needed + kInitialTextSize;
    if (size > INT32_MAX)
        return false;
    char *block = static_cast<char *>(engineAlloc(static_cast<std::size_t>(size), "import\\WORDBUF", __LINE__));
    if (block == nullptr)
        return false;
    if (textBlock_ != nullptr) {
        std::memcpy(block, textBlock_, static_cast<std::size_t>(used_));
        // Each pointer keeps its distance from the block's start. That distance is measured from
        // the old block, so this comes before the old block is freed.
        for (int32_t i = 0; i < count_; ++i) {
            InputWord &word = words_.at(i);
            word.text = block + (word.text - textBlock_);
        }
        engineFree(textBlock_);
    }
    textBlock_ = block;
    capacity_ = static_cast<int32_t>(size);
    return true;
}

int WordBuffer::add(const char *text, int32_t length, int32_t position, int32_t field)
{
    if (length < 0 || text == nullptr)
        length = 0;
    if (!reserveText(static_cast<int64_t>(used_) + length + 2))
        return -1;
    char *start = textBlock_ + used_;
    if (length > 0)
        std::memcpy(start, text, static_cast<std::size_t>(length));
    start[length] = '\0';
    return append(length, position, field);
}

int WordBuffer::addMapped(const char *text, int32_t length, int32_t position, int32_t field)
{
    if (length < 0 || text == nullptr)
        length = 0;
    if (!reserveText(static_cast<int64_t>(used_) + length + 2))
        return -1;
    return append(mapping_->mapWord(textBlock_ + used_, text, length), position, field);
}

void WordBuffer::addLineWords(const TextLine &line, int32_t from, int32_t to, int32_t maxLength)
{
    // The words lie apart in the line, so their text and terminators take
    // at most the line's length and a byte a word.
    const int32_t n = to - from;
    if (n <= 0)
        return;
    const int32_t text = line.length > 0 ? line.length : 0;
    // The two words in the 7 bytes of "cat dog" need 8 bytes with their terminators; 11 are asked
    // for beyond used_.
    const bool room = reserveText(static_cast<int64_t>(used_) + text + n + 2);
    if (room)
        words_.resize(count_ + n);
    // Nothing has been written yet, so handing the whole line to the base class enters no word
    // twice.
    if (!room || words_.capacity() < count_ + n) {
        ImportWordSink::addLineWords(line, from, to, maxLength);
        return;
    }
    // A word's text ends at a NUL; a line without one needs no test for it.
    const bool noNul = std::memchr(line.text, 0, static_cast<std::size_t>(text)) == nullptr;
    char *out = textBlock_ + used_;
    InputWord *word = words_.elements() + count_;
    for (int32_t i = from; i < to; ++i, ++word) {
        const int32_t length = line.wordBytes(i, maxLength);
        const char *in = reinterpret_cast<const char *>(line.text + line.wordStart[i]);
        int32_t written = length;
        if (mapping_ == nullptr) {
            std::memcpy(out, in, static_cast<std::size_t>(length));
            out[length] = '\0';
        } else if (noNul) {
            written = mapping_->mapBytes(out, in, length);
        } else {
            written = mapping_->mapWord(out, in, length);
        }
        word->text = out;
        word->position = line.firstWord + i + 1;
        word->length = written;
        word->field = 0;
        out += written + 1;
    }
    used_ = static_cast<int32_t>(out - textBlock_);
    count_ += n;
    words_.at(count_ - 1);   // the vector's count covers them
}

// used_ and count_ move on only once the vector holds the word; if it cannot grow, the next word
// overwrites the text left behind.
int WordBuffer::append(int32_t length, int32_t position, int32_t field)
{
    InputWord word;
    word.text = textBlock_ + used_;
    word.position = position;
    word.length = length;
    word.field = field;
    if (count_ < words_.count())
        words_.at(count_) = word;
    else if (words_.add(word) < 0)
        return -1;
    used_ += length + 1;
    ++count_;
    if (field > 0)
        hasFields_ = 1;
    return 0;
}

void WordBuffer::clear()
{
    count_ = 0;
    used_ = 0;
    hasFields_ = 0;
    words_.clear();
}

const InputWord &WordBuffer::at(int32_t i) const
{
    static const InputWord empty{"", 0, 0, 0};
    if (i < 0 || i >= count_)
        return empty;
    return words_.at(i);
}

void WordBuffer::setField(int32_t i, int32_t field)
{
    if (i < 0 || i >= count_)
        return;
    words_.at(i).field = field;
    // Setting a field back to 0 does not take this flag back; clear() does.
    if (field > 0)
        hasFields_ = 1;
}

void WordBuffer::shiftPositions(int32_t n)
{
    for (int32_t i = 0; i < count_; ++i)
        words_.at(i).position += n;
}

// used_ stays as it is, so the bytes a shortened word gives up are not used again before clear().
void WordBuffer::normalize(const Alphabet &alphabet)
{
    for (int32_t i = 0; i < count_; ++i) {
        InputWord &word = words_.at(i);
        // The mapped text is never longer, so it is written in place.
        char *text = const_cast<char *>(word.text);
        word.length = alphabet.mapWord(text, text, word.length);
    }
}

void WordBuffer::formatFieldTag(XString &out, const char *word, int32_t length, int32_t field)
{
    out.clear();
    out.append(word, length);
    out << kFieldTagByte;
    char hex[16];
    int32_t n = 0;
    uint32_t value = static_cast<uint32_t>(field);
    // Digits come out lowest first and are appended in reverse: field 26 yields 'a', then '1', and
    // is written as "1a". The loop runs at least once, so field 0 gives "0".
    do {
        hex[n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n > 0)
        out << hex[--n];
}

// `from` must be another buffer, since this one is emptied first. Every word is stored with field
// 0, so hasFieldWords() is 0 afterwards.
void WordBuffer::tagFields(const WordBuffer &from)
{
    clear();
    XString tagged(600);
    for (int32_t i = 0; i < from.count_; ++i) {
        const InputWord &word = from.at(i);
        if (word.field == 0) {
            addWord(word);
            continue;
        }
        formatFieldTag(tagged, word.text, word.length, word.field);
        add(tagged.c_str(), tagged.length(), word.position, 0);
    }
}
