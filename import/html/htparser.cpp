#include "import/html/htparser.h"

#include "import/builtinviewer.h"
#include "import/typecodes.h"
#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"

#include <cstring>
#include <new>

namespace {

constexpr char kSignature[] = "TEXTROVA HYPERTEXT";
constexpr int16_t kSignatureLength = sizeof kSignature - 1;
constexpr char kTitleKeyword[] = ".title";
constexpr int32_t kTitleStart = 7;   // the title begins with the line's eighth character
constexpr uint32_t kMaxBlock = 1u << 30;   // keeps a host's block size within 32-bit arithmetic

bool isBlankByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// True when the `n` bytes at `text` begin with `keyword`, ignoring case.
bool startsWithNoCase(const char *text, int32_t n, const char *keyword)
{
    const int32_t length = static_cast<int32_t>(std::strlen(keyword));
    if (n < length)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (CaseTable::upper(text[i]) != CaseTable::upper(keyword[i]))
            return false;
    return true;
}

} // namespace

HtParser::HtParser(const trvInputSource &source)
    : GenericViewer(&source), input_(source, kInputSize), rtf_(), title_(kTitleSize), line_(kLineSize)
{
    findTitle();
    if (!title_.isBlank()) {
        title_.copyTo(fileInfo_.displayName, static_cast<int32_t>(sizeof fileInfo_.displayName));
        title_.copyTo(fileInfo_.title, static_cast<int32_t>(sizeof fileInfo_.title));
    }
    ViewerBookMark start;
    gotoBookMark(start);
}

HtParser::~HtParser() = default;

bool HtParser::isUsable() const
{
    return input_.capacity() > 0 && rtf_.capacity() > 0 && line_.capacity() == kLineSize
           && title_.capacity() == kTitleSize;
}

bool HtParser::readPiece()
{
    line_.clear();
    const int32_t room = line_.capacity() - 1;
    while (line_.length() < room) {
        if (input_.atEnd())
            return true;
        const int c = input_.getc();
        if (c == '\n' || c == '\r' || c == 0) {
            // CR LF and LF CR end one line; CR CR ends two.
            if (c != 0 && !input_.atEnd()) {
                const int next = input_.getc();
                if (!((next == '\n' || next == '\r') && next != c))
                    input_.ungetc();
            }
            return true;
        }
        line_.addChar(static_cast<char>(c));
    }
    return input_.atEnd();
}

void HtParser::findTitle()
{
    title_.clear();
    if (!isUsable())
        return;
    bool lineStart = true;
    while (!input_.atEnd()) {
        const bool ended = readPiece();
        if (lineStart) {
            // Only a line's first piece is its start: the rest of a long
            // line is never taken for a title line.
            const char *text = line_.c_str();
            int32_t n = line_.length();
            while (n > 0 && isBlankByte(*text)) {
                ++text;
                --n;
            }
            while (n > 0 && isBlankByte(text[n - 1]))
                --n;
            if (startsWithNoCase(text, n, kTitleKeyword)) {
                if (n > kTitleStart)
                    title_.append(text + kTitleStart, n - kTitleStart);   // cut after its start
                title_.trimRight();
                break;
            }
        }
        lineStart = ended;
    }
    input_.rewind();
}

void HtParser::gotoBookMark(const ViewerBookMark &)
{
    input_.rewind();
    rtf_.begin();
    rtf_.append("\\TextrovaHyper ");
    sent_ = 0;
    inLink_ = 0;
    inTarget_ = 0;
    // A document read again reads as it did the first time: the commands
    // met on the way to the end must not change how its start reads.
    linkMark_ = kLinkMark;
    targetMark_ = kTargetMark;
    commandChar_ = kCommandChar;
    oem_ = 0;
    lineState_ = LineState::kStart;
    command_ = Command::kNone;
    lastChar_ = '\0';
}

HtParser::Command HtParser::commandOf() const
{
    const char *text = line_.c_str() + 1;
    const int32_t n = line_.length() - 1;
    if (startsWithNoCase(text, n, "LinkMark"))
        return Command::kLinkMark;
    if (startsWithNoCase(text, n, "TargMark"))
        return Command::kTargMark;
    if (startsWithNoCase(text, n, "Ascii"))
        return Command::kAscii;
    if (startsWithNoCase(text, n, "Ansi"))
        return Command::kAnsi;
    return Command::kNone;
}

void HtParser::finishCommand()
{
    const bool markable = !isBlankByte(lastChar_) && !isDigitByte(lastChar_) && !CaseTable::isLetter(lastChar_)
                          && lastChar_ != '\0';
    switch (command_) {
    case Command::kLinkMark:
        if (markable)
            linkMark_ = lastChar_;
        break;
    case Command::kTargMark:
        if (markable)
            targetMark_ = lastChar_;
        break;
    case Command::kAscii:
        oem_ = 1;
        break;
    case Command::kAnsi:
        oem_ = 0;
        break;
    case Command::kNone:
        break;
    }
    command_ = Command::kNone;
    lastChar_ = '\0';
}

void HtParser::putCharacter(char c)
{
    if (oem_)
        c = CaseTable::oemToAnsi(c);
    if (c == linkMark_) {
        inLink_ = !inLink_;
        inLink_ ? rtf_.beginLink() : rtf_.endLink();
    } else if (c == targetMark_) {
        inTarget_ = !inTarget_;
        inTarget_ ? rtf_.beginHidden() : rtf_.endHidden();
    } else {
        rtf_.putChar(c);
    }
}

void HtParser::putPiece()
{
    const char *text = line_.c_str();
    for (int32_t i = 0; i < line_.length(); ++i)
        putCharacter(text[i]);
}

void HtParser::readTextBlock(ViewerTextBlock &block)
{
    block.length = 0;
    if (block.buffer == nullptr || block.bufferSize < 2 || !isUsable())
        return;
    const uint32_t bufferSize = block.bufferSize < kMaxBlock ? block.bufferSize : kMaxBlock;
    const int32_t half = static_cast<int32_t>(bufferSize / 2);
    // What is left of the RTF moves to the front only when little is left,
    // so a small block never costs a move of much text.
    if (sent_ > 0 && rtf_.length() - sent_ <= half) {
        rtf_.remove(0, sent_);
        sent_ = 0;
    }
    while (rtf_.length() - sent_ <= half && !input_.atEnd()) {
        const bool ended = readPiece();
        if (lineState_ == LineState::kStart) {
            if (line_.length() > 0 && line_.c_str()[0] == commandChar_) {
                lineState_ = LineState::kCommand;
                command_ = commandOf();
            } else {
                lineState_ = LineState::kText;
            }
        }
        if (lineState_ == LineState::kText) {
            putPiece();
            if (ended)
                rtf_.putPar();
        } else if (line_.length() > 0) {
            lastChar_ = line_.c_str()[line_.length() - 1];
        }
        if (ended) {
            if (lineState_ == LineState::kCommand)
                finishCommand();
            lineState_ = LineState::kStart;
        }
    }
    const int32_t room = static_cast<int32_t>(bufferSize) - 1;
    const int32_t pending = rtf_.length() - sent_;
    const int32_t n = pending < room ? pending : room;
    // The end of the document leaves the buffer as it was: the reader may
    // still seek back into the bytes of the last block.
    if (n > 0) {
        std::memcpy(block.buffer, rtf_.c_str() + sent_, static_cast<size_t>(n));
        block.buffer[n] = '\0';
    }
    block.length = static_cast<uint32_t>(n);
    // What did not fit goes first into the next block.
    sent_ += n;
    if (sent_ == rtf_.length()) {
        rtf_.clear();
        sent_ = 0;
    }
    if (rtf_.length() == 0 && input_.atEnd())
        block.progress = 1000;
    else
        block.progress = static_cast<uint32_t>(scaledMulDiv(input_.tell(), input_.reader().getSize(), 1000));
}

// ------------------------------------------------------- registration ---

void makeHtViewerInfo(trvViewerInfo &info)
{
    fillBuiltinRecord(info, "Textrova Hypertext", TypeCode::kHypertext, trvViewerRTF, nullptr);
    setBuiltinSignature(info, kSignature, kSignatureLength, 0, 100);
    info.sig.signatureUpper = 1;
    info.makeViewer = &makeHtParser;
    GenericViewer::setApi(info);
}

void registerHtViewer()
{
    trvViewerInfo info;
    makeHtViewerInfo(info);
    _trvRegisterViewer(&info);
}

trvViewerHandle makeHtParser(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    HtParser *parser = new (std::nothrow) HtParser(*source);
    if (parser != nullptr && !parser->isUsable()) {
        delete parser;
        parser = nullptr;
    }
    return parser;
}
