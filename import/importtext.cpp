/*
 * Turns the lines that a derived importer's readLine builds into words, hit marks, a title and
 * positions. Bytes come from source_ through getChar, with pushback_ read first, and the finished
 * line waits in format_ for the other methods. getWords repeats readLine until a line yields words
 * or the document ends, so it returns 0 only at the end, which wordsEnded_ remembers between
 * calls.
 */
#include "import/importtext.h"

#include "import/hitcursor.h"
#include "import/importposition.h"
#include "import/importwords.h"
#include "io/inputbuffer.h"
#include "objects/strings/cstrings.h"

ImportText::ImportText(InputBuffer *source, int32_t pushbackCapacity)
    : source_(source), pushback_(pushbackCapacity)
{
}

// The derived part is already gone here, so this class's own close is named. After an earlier
// close source_ is null and nothing happens.
ImportText::~ImportText() { ImportText::close(); }

void ImportText::close()
{
    if (source_ == nullptr)
        return;
    source_->close();
    delete source_;
    source_ = nullptr;
}

int32_t ImportText::progress()
{
    if (source_ == nullptr)
        return 1;
    return scaledMulDiv(source_->position(), source_->getLength(), 1000);
}

int ImportText::getPosition(ImportPosition &position)
{
    position.wordCount = format_.getWordCount();
    position.pointer = source_ != nullptr ? static_cast<uint32_t>(source_->position()) : 0;
    position.lineCount = format_.getLineCount() + 1;
    position.line = format_.getLineInPage();
    position.page = format_.getPage();
    position.format.pack(format_);
    return (format_.hasIndent() || format_.hasPending()) ? -1 : 0;
}

void ImportText::setPosition(const ImportPosition &position)
{
    wordsEnded_ = 0;
    // The stored line count is one ahead of the formatter's.
    const int32_t lineCount = position.lineCount > 0 ? position.lineCount - 1 : 0;
    // Offset 0 goes through the virtual rewind so that a derived reader resets its own state too;
    // the counters are set afterwards, or a reset in there could undo them.
    if (position.pointer == 0) {
        rewind();
        format_.setCounters(position.page, position.line, lineCount, position.wordCount);
        return;
    }
    // Pushed-back bytes belong to the old place and would be read ahead of the byte at the new
    // offset.
    pushback_.clear();
    format_.reset();
    position.format.unpack(format_);
    format_.setCounters(position.page, position.line, lineCount, position.wordCount);
    if (source_ != nullptr)
        source_->seek(static_cast<int32_t>(position.pointer));
}

void ImportText::markHits(HitCursor &hits)
{
    const TextLine &line = format_.getLine();
    const int32_t first = line.firstWord;
    const int32_t n = line.wordCount;
    // With firstWord 10 and three words, w runs from 11 to 13 and word 12 has index 1. Hits must
    // come in ascending order: lower numbers are passed over, and 0 means none are left.
    for (int32_t w = first + 1; w <= first + n; ++w) {
        while (hits.current() != 0 && hits.current() < w)
            hits.advance();
        if (hits.current() != w)
            continue;
        const int32_t index = w - first - 1;
        const int32_t start = line.wordStart[index];
        const int32_t length = line.wordLength[index];
        // A hit that ends in a hyphen also lights the next word of the line. The test against
        // line.length keeps the look at the last character inside the text.
        const bool hyphenEnd = length > 0 && start + length - 1 < line.length &&
                               TextFormat::charClass(line.text[start + length - 1]) == TextFormat::kClassHyphen;
        format_.highlightWord(index);
        if (hyphenEnd && index + 1 < n)
            format_.highlightWord(index + 1);
        hits.advance();
    }
}

int32_t ImportText::getLine(TextLine &line)
{
    line.copy(format_.getLine());
    return format_.getWordCount();
}

void ImportText::setCharWidths(const CharWidthTable &table) { format_.setCharWidths(table); }

int32_t ImportText::getWords(ImportWordSink &words, ImportFieldHook *fields)
{
    fieldMarker_ = fields;
    int32_t n = 0;
    if (fields != nullptr)
        fields->newLine(format_.getLineCount());
    if (wordsEnded_ && format_.getLineCount() == 0 && !format_.lineDone())
        wordsEnded_ = 0; // the importer was rewound
    while (n == 0 && !wordsEnded_) {
        // The last line of a document comes with -1 and may still hold
        // words; after it nothing more is read.
        if (readLine() == -1)
            wordsEnded_ = 1;
        if (!titleDone_) {
            XString text(TextLine::kTextSize + 1);
            format_.getLine().getText(text);
            text.packSpaces();
            title_ << text << " ";
            if (title_.length() > kTitleLength)
                titleDone_ = 1;
        }
        n += format_.takeWords(kMaxWordBytes, words);
        if (fields != nullptr) {
            if (n == 0) {
                fields->newLine(format_.getLineCount());
            } else {
                // The boundaries must be scanned before markWords can number the words, which
                // takeWords has already put in the sink.
                fields->scanLine(format_.getLine());
                fields->markWords(format_.getLine(), words);
            }
        }
    }
    return n;
}

// A code that was carried out, such as kFixedWidth, also returns -1, so that value is no sign of
// failure.
int32_t ImportText::control(int32_t code, int32_t, int32_t)
{
    if (source_ == nullptr)
        return -1;
    if (code == ImportControl::kSourcePosition)
        return source_->position();
    if (code == ImportControl::kFixedWidth)
        format_.setWidthMode(0);
    return -1;
}

void ImportText::getTitle(XString &title)
{
    XString text(title_);
    text.trim();
    title = text;
}

int ImportText::getChar()
{
    if (pushback_.count() > 0)
        return pushback_.pop();
    return source_ != nullptr ? source_->getc() : 0;
}
