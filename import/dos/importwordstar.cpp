/*
 * Turns a WordStar byte stream into formatted lines. readLine pulls bytes through getChar, strips
 * the soft flag and sends each to the formatter, to controlByte or, for a dot on an empty line, to
 * dotCommand; controlByte hands extended functions on. An open note is shared state:
 * extendedFunction records where it ends and queues its label in the pushback, and readLine closes
 * it once the source gets there. skipSource moves the source alone and leaves pushed-back text
 * waiting.
 */
#include "import/dos/importwordstar.h"

#include "import/cmdparser.h"
#include "io/inputbuffer.h"
#include "objects/containers/nametoidmap.h"

#include <cstring>

namespace {

constexpr uint8_t kSoftFlag = 0x80;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kExtended = 29;
constexpr uint8_t kSoftSpace = 0xA0;
constexpr uint8_t kHeader[4] = {0x1D, 0x7D, 0x00, 0x00};
constexpr int32_t kHeaderData = 124;
constexpr int32_t kNoteFrame = 5;     // bytes before and after a note's text
constexpr int32_t kColumnData = 9;

// Extended function types.
constexpr int kDocumentHeader = 0;
constexpr int kFootnote = 3;
constexpr int kEndnote = 4;
constexpr int kColumn = 9;

const INameIdPair kCommands[] = {
    {"LM", WordStarCommand::kLeftMargin}, {"RM", WordStarCommand::kRightMargin},
    {"RR", WordStarCommand::kRuler},      {"TB", WordStarCommand::kTabs},
    {"OC", WordStarCommand::kCentre},     {"PA", WordStarCommand::kPage},
    {"", 0},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int32_t clampColumn(int64_t n) { return n < -32768 ? -32768 : (n > 32767 ? 32767 : static_cast<int32_t>(n)); }

// The word the parser splits: the command's two characters and the first
// number after them, so that ".LM 10", ".lm10" and ".LM10" read alike.
void commandWord(const char *line, int32_t length, char *word, int32_t size)
{
    int32_t n = 0;
    for (int32_t i = 0; i < 2 && i < length && n < size - 1; ++i)
        word[n++] = line[i];
    // Only the first number is kept: "LM 10" gives "LM10" and "LM -5" gives "LM-5". Tab stops need
    // every number, so dotCommand reads those from the full line.
    for (int32_t i = 2; i < length; ++i) {
        const bool negative = line[i] == '-' && i + 1 < length && isDigit(line[i + 1]);
        if (!isDigit(line[i]) && !negative)
            continue;
        if (negative && n < size - 1)
            word[n++] = line[i++];
        for (; i < length && isDigit(line[i]) && n < size - 1; ++i)
            word[n++] = line[i];
        break;
    }
    word[n] = '\0';
}

} // namespace

const INameToIdMap &wordStarCommands()
{
    static const INameToIdMap table(kCommands);
    return table;
}

ImportWordStar::ImportWordStar(InputBuffer *source) : ImportText(source, kPushbackSize)
{
    ImportWordStar::checkHeader();
}

ImportWordStar::~ImportWordStar() = default;

int ImportWordStar::checkHeader()
{
    oldFormat_ = 1;
    if (source_ == nullptr)
        return 0;
    uint8_t first[sizeof kHeader];
    source_->seek(0);
    if (source_->read(first, sizeof first) == static_cast<int32_t>(sizeof first) &&
        std::memcmp(first, kHeader, sizeof kHeader) == 0)
        oldFormat_ = 0;
    // The header is not skipped here: it has the form of an extended function, so the first
    // readLine passes over all 1 + 2 + 1 + 124 = 128 bytes of it.
    source_->seek(0);
    return 0;
}

void ImportWordStar::rewind()
{
    pushback_.clear();
    format_.reset();
    noteOpen_ = 0;
    noteEnd_ = 0;
    columnSet_ = 0;
    checkHeader();
}

int ImportWordStar::getPosition(ImportPosition &position)
{
    const int result = ImportText::getPosition(position);
    return (noteOpen_ || pushback_.count() > 0) ? -1 : result;
}

void ImportWordStar::setPosition(const ImportPosition &position)
{
    // Positions are only handed out outside notes.
    noteOpen_ = 0;
    noteEnd_ = 0;
    ImportText::setPosition(position);
}

void ImportWordStar::skipSource(int64_t n)
{
    if (source_ == nullptr)
        return;
    // Byte by byte: a length from the file may point beyond its end, and
    // the source stops there.
    for (int64_t i = 0; i < n && !source_->atEnd(); ++i)
        source_->getc();
}

void ImportWordStar::closeNoteAtEnd()
{
    // The note's text is the source's; its label, still waiting in the
    // pushback, belongs before the close.
    if (!noteOpen_ || pushback_.count() > 0 || source_ == nullptr)
        return;
    const int32_t here = source_->position();
    if (here < noteEnd_)
        return;
    noteOpen_ = 0;
    format_.putChar(']');
    format_.putChar('\n');
    // An escape pair or a function may have carried the source past the
    // end; the frame after the text is skipped only as far as it reaches.
    skipSource(static_cast<int64_t>(noteEnd_) + kNoteFrame - here);
}

int ImportWordStar::readLine()
{
    format_.startLine();
    columnSet_ = 0;
    while (!format_.lineDone()) {
        if (noteOpen_) {
            // Checked before each byte, since what follows the note's text is frame data. The
            // closing bracket and newline can finish the line, hence the second lineDone test.
            closeNoteAtEnd();
            if (format_.lineDone())
                break;
        }
        const int c = getChar();
        const uint8_t b = static_cast<uint8_t>(c & ~kSoftFlag);
        if (b < 32)
            controlByte(b, (c & kSoftFlag) != 0);
        else if (b == '.' && format_.isLineEmpty())
            dotCommand();
        else
            format_.putChar(b);
    }
    return format_.endReached() ? -1 : 0;
}

void ImportWordStar::controlByte(uint8_t b, bool soft)
{
    switch (b) {
    case 0:
    case 26:
        format_.putChar(TextCode::kEndOfDocument);
        break;
    case 9:
        format_.putChar(TextCode::kTab);
        break;
    case 10:
        // A soft line feed right after a soft return never gets here, because case 13 skips it;
        // one that stands alone is a page break.
        format_.putChar(soft ? TextCode::kPageBreak : TextCode::kNewParagraph);
        break;
    case 12:
        format_.putChar(TextCode::kPageBreak);
        break;
    case 13:
        // A soft line end: its line feed goes, the words on either side
        // stay apart. A hard one leaves the newline to its line feed.
        if (soft) {
            skipSource(1);
            format_.putChar(' ');
        }
        break;
    case kEscape: {
        const int n = getChar();
        if (n == 0 && source_ != nullptr && source_->atEnd()) {
            format_.putChar(TextCode::kEndOfDocument);
        } else if (n < 32) {
            // Values below 32 go in as literals, apart from the formatter's own control codes.
            // From 32 up the byte keeps bit 7, which readLine strips from plain text.
            format_.putLiteral(static_cast<uint8_t>(n));
            skipSource(1);
        } else {
            format_.putChar(static_cast<uint8_t>(n));
        }
        break;
    }
    case kExtended:
        extendedFunction();
        break;
    default:
        break;
    }
}

void ImportWordStar::extendedFunction()
{
    // The length is unsigned: read as signed, a length such as 0xFFFD
    // would lead back onto this very function for ever.
    const int lo = getChar();
    const int hi = getChar();
    const int64_t length = static_cast<int64_t>(lo) | (static_cast<int64_t>(hi) << 8);
    const int type = getChar();
    // The length counts the type byte already read: a length of 5 leaves 4 bytes. A length of 0
    // leaves none rather than -1.
    const int64_t rest = length > 0 ? length - 1 : 0;
    switch (type) {
    case kDocumentHeader:
        skipSource(kHeaderData);
        return;
    case kFootnote:
    case kEndnote: {
        if (noteOpen_ || source_ == nullptr) {
            skipSource(rest);
            return;
        }
        pushback_.pushString(type == kFootnote ? "\n[Footnote: \n" : "\n[Endnote: \n");
        // Worked out before the leading frame is skipped, since the end is counted from the type
        // byte; the queued label does not move the source. With a length of 10 or less the end is
        // not past the start of the text, so the note closes right after its label.
        const int64_t end = static_cast<int64_t>(source_->position()) + length - kNoteFrame;
        noteEnd_ = static_cast<int32_t>(end > INT32_MAX ? INT32_MAX : (end < 0 ? 0 : end));
        noteOpen_ = 1;
        skipSource(kNoteFrame);
        return;
    }
    case kColumn: {
        uint8_t data[kColumnData];
        for (uint8_t &d : data)
            d = static_cast<uint8_t>(getChar());
        if (data[4] == kSoftSpace) {
            format_.putChar(' ');
            return;
        }
        // Byte 5 is a column for the first such function on an empty line and a count of blanks
        // after that: 10 moves the line to column 10, or adds ten blanks, fewer if the line fills
        // up. columnSet_ keeps a second function from moving a line that still holds no text.
        if (!columnSet_ && format_.isLineEmpty()) {
            format_.moveToColumn(data[5]);
        } else {
            for (int32_t i = 0; i < data[5] && !format_.lineDone(); ++i)
                format_.putChar(' ');
        }
        columnSet_ = 1;
        return;
    }
    default:
        skipSource(rest);
        return;
    }
}

void ImportWordStar::dotCommand()
{
    char line[kMaxDotLine + 1];
    int32_t length = 0;
    while (length < kMaxDotLine) {
        const int c = getChar();
        const uint8_t b = static_cast<uint8_t>(c & ~kSoftFlag);
        if (b == 0 || b == 10)
            break;
        // A function inside the line ends it. Its first byte goes back so that readLine runs the
        // function, instead of its data being taken as command text.
        if (b == kExtended) {
            pushBack(static_cast<uint8_t>(c));
            break;
        }
        line[length++] = static_cast<char>(b);
    }
    line[length] = '\0';
    char word[CmdParser::kMaxWord + 1];
    commandWord(line, length, word, sizeof word);
    CmdParser parser(&wordStarCommands());
    const int32_t command = parser.lookup(word);
    if (oldFormat_)
        return;
    const int64_t n = parser.number();
    switch (command) {
    case WordStarCommand::kLeftMargin:
        format_.setLeftMargin(clampColumn(n));
        break;
    case WordStarCommand::kRightMargin:
        // RM 65 sets 66, the same step of one that R takes in a ruler line.
        format_.setRightMargin(clampColumn(n + 1));
        break;
    case WordStarCommand::kRuler:
        // The ruler replaces the tab stops set so far. In "RR L---!---R" i is 1 at the L, 5 at the
        // ! and 9 at the R, which gives left margin 0, a tab at 4 and right margin 10.
        format_.clearTabs();
        for (int32_t i = 0; i + 2 < length; ++i) {
            const char ch = line[i + 2];
            if (ch == '!' && i > 0)
                format_.addTab(i - 1);
            else if (ch == 'L')
                format_.setLeftMargin(i - 1);
            else if (ch == 'R')
                format_.setRightMargin(i + 1);
        }
        break;
    case WordStarCommand::kTabs:
        format_.clearTabs();
        for (int32_t i = 2; i < length;) {
            if (!isDigit(line[i])) {
                ++i;
                continue;
            }
            // A number counts when it follows a blank, a tab or the command itself: "TB 5 #20 30"
            // sets 5 and 30. The test must come before the digit loop moves i.
            const bool token = line[i - 1] == ' ' || line[i - 1] == '\t' || i == 2;
            int64_t stop = 0;
            // The value stops growing at 32767, so a long run of digits cannot overflow, yet the
            // loop still consumes them all; clampColumn then cuts 99999 to 32767.
            for (; i < length && isDigit(line[i]); ++i)
                stop = stop < 32767 ? stop * 10 + (line[i] - '0') : stop;
            if (token)
                format_.addTab(clampColumn(stop));
        }
        break;
    case WordStarCommand::kCentre:
        // A toggle: one OC centres and the next goes back to left, whatever the justification was
        // before centring.
        format_.setJustification(format_.getJustification() == TextFormatDef::kJustifyCenter
                                     ? TextFormatDef::kJustifyLeft
                                     : TextFormatDef::kJustifyCenter);
        break;
    case WordStarCommand::kPage:
        format_.putChar(TextCode::kPageBreak);
        break;
    default:
        break;
    }
}
