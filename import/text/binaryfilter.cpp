/*
 * Pulls readable text out of a binary byte stream, using a class for each byte value. While inside
 * a run, getChar delivers bytes and counts consecutive class-2 bytes; enough of them end the run,
 * and findRun then searches for the next one. What findRun reads ahead goes onto the pushback
 * stack, which rawByte empties before it touches the source. The class table is shared by all
 * filters, so changing it also affects those already reading.
 */
#include "import/text/binaryfilter.h"

#include "io/inputbuffer.h"
#include "objects/text/alphabet.h"
#include "objects/strings/xstring.h"

#include <cstring>
#include <mutex>

namespace {

// Zero-filled until built, and 0 is kWordChar, so the table must not be consulted before
// ensureTable has run.
uint8_t classTable[256];

// The C character classes of the "C" locale, so that no process locale
// changes what counts as text.
bool isSpaceC(int b) { return b == ' ' || (b >= 9 && b <= 13); }
bool isAlnumC(int b)
{
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}
bool isPunctC(int b) { return b > ' ' && b < 0x7F && !isAlnumC(b); }
std::once_flag defaultBuilt;

void buildDefaultTable()
{
    const Alphabet &alphabet = Alphabet::global();
    // Byte 0 is kOther here and in setTextCharacters alike, so getChar never delivers it as text
    // and a returned 0 can stand for the end.
    classTable[0] = BinaryFilter::kOther;
    for (int b = 1; b < 256; ++b) {
        uint8_t cls = BinaryFilter::kOther;
        // Bytes from 0x80 up stay kOther by default; they count as text only once
        // setTextCharacters lists them.
        if (b < 0x80) {
            if (alphabet.isLetter(static_cast<char>(b)))
                cls = BinaryFilter::kWordChar;
            else if (isPunctC(b) || isSpaceC(b))
                cls = BinaryFilter::kTextChar;
        }
        classTable[b] = cls;
    }
}

void ensureTable()
{
    std::call_once(defaultBuilt, buildDefaultTable);
}

} // namespace

BinaryFilter::BinaryFilter()
    : end_(0), otherCount_(0), source_(nullptr), pushback_(kPushbackSize), inRun_(1),
      minRun_(5), maxOther_(2), lastWasBlank_(true)
{
    ensureTable();
    reset();
}

BinaryFilter::~BinaryFilter() = default;

void BinaryFilter::reset()
{
    inRun_ = 1;
    end_ = 0;
    otherCount_ = 0;
    pushback_.clear();
    lastWasBlank_ = true;
}

int BinaryFilter::seek(int32_t offset)
{
    reset();
    if (source_ == nullptr)
        return -1;
    return source_->seek(offset);
}

int32_t BinaryFilter::tell() const
{
    if (source_ == nullptr)
        return 0;
    // Bytes pushed back were read from the source but not yet delivered, so they are taken off its
    // position.
    const int32_t position = source_->position() - pushback_.count();
    return position < 0 ? 0 : position;
}

int BinaryFilter::rawByte()
{
    if (pushback_.count() > 0)
        return pushback_.pop();
    if (source_ == nullptr)
        return -1;
    // A 0 byte is data unless the read did not move: that is the end.
    const int32_t before = source_->position();
    const int byte = source_->getc();
    if (byte == 0 && source_->atEnd() && source_->position() == before)
        return -1;
    return byte;
}

bool BinaryFilter::findRun()
{
    uint8_t collected[16];
    int32_t used = 0;
    int32_t words = 0;
    for (;;) {
        const int byte = rawByte();
        if (byte < 0) {
            end_ = 1;
            return false;
        }
        const uint8_t cls = classTable[byte];
        if (cls == kWordChar) {
            collected[used++] = static_cast<uint8_t>(byte);
            // With minRun_ 5 a text character is accepted only while fewer than 2 bytes are held:
            // a run may open with a quote, but the blank in "ab cdefg" drops "ab" and the run
            // starts at "c". At most 2 text and 5 word characters collect, which fits the 16
            // bytes; a larger minRun_ needs that size checked again.
            ++words;
        } else if (cls == kTextChar && used < minRun_ / 2) {
            collected[used++] = static_cast<uint8_t>(byte);
        } else {
            used = 0;
            words = 0;
        }
        if (words >= minRun_)
            break;
    }
    pushback_.pushBytes(collected, used);
    // The run is set off from what came before by one blank, unless a blank
    // was just delivered (a stretch of binary bytes already gave one).
    if (!lastWasBlank_)
        pushback_.push(' ');
    otherCount_ = 0;
    inRun_ = 1;
    return true;
}

char BinaryFilter::getChar()
{
    for (;;) {
        if (end_)
            return 0;
        if (!inRun_ && !findRun())
            return 0;
        const int byte = rawByte();
        if (byte < 0) {
            end_ = 1;
            return 0;
        }
        char out;
        // With maxOther_ 2, a lone class-2 byte becomes a blank and the run goes on; a second in a
        // row is dropped and ends it. "Hello", bytes 1 and 2, then "world" gives "Hello world":
        // the blank came from byte 1, so findRun adds none.
        if (classTable[byte] == kOther) {
            ++otherCount_;
            if (otherCount_ >= maxOther_) {
                inRun_ = 0;
                continue;
            }
            out = ' ';
        } else {
            otherCount_ = 0;
            if (byte == '\r' || byte == '\n') {
                const int partner = byte == '\r' ? '\n' : '\r';
                const int next = rawByte();
                // Only the other half of a pair is swallowed. In LF LF the second LF goes back and
                // gives a line end of its own, so empty lines survive.
                if (next >= 0 && next != partner)
                    pushback_.push(static_cast<uint8_t>(next));
                out = '\n';
            } else {
                out = static_cast<char>(byte);
            }
        }
        lastWasBlank_ = out == ' ';
        return out;
    }
}

void BinaryFilter::setTextCharacters(const char *text)
{
    // Uses up the one-time default build first; otherwise the first filter created later would
    // overwrite the user's list with the default.
    ensureTable();
    if (text == nullptr || std::strlen(text) < static_cast<size_t>(kMinTextCharacters)) {
        buildDefaultTable();
        return;
    }
    for (int b = 0; b < 256; ++b)
        classTable[b] = isSpaceC(b) ? kTextChar : kOther;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        classTable[*p] = (*p >= 0x80 || isAlnumC(*p)) ? kWordChar : kTextChar;
}

void BinaryFilter::getTextCharacters(XString &out)
{
    ensureTable();
    out.clear();
    for (int b = 1; b < 256; ++b)
        if (classTable[b] != kOther)
            out << static_cast<char>(b);
}

uint8_t BinaryFilter::classOf(uint8_t byte)
{
    ensureTable();
    return classTable[byte];
}
