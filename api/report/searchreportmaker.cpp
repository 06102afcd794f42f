/*
 * Appends the readable text of a report behind the records of the same file. run walks the record
 * offsets, and reportDocument opens each document, resets the line state, sorts the hit positions
 * and gives them one by one to the word or the paragraph passage. Both passages take their lines
 * from readLine and move only forward; when more text follows they leave the next unwritten line
 * in line_, so that neighbouring passages join without repeating text. Failed writes are only
 * remembered on the way and turn up in the result of run.
 */
#include "api/report/searchreportmaker.h"

#include "import/containerfilename.h"
#include "import/importfile.h"
#include "import/importposition.h"
#include "import/textlink.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/xstringf.h"
#include "trie/citetable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kBufferedLines = 100;
constexpr int32_t kSeekDistance = 500;   // words beyond which a checkpoint is used
constexpr int32_t kNameLength = 180;
constexpr char kLinkCode = 2;
constexpr char kHiddenCode = 3;

// Fills the numbered message with the values. A braced list is evaluated from left to right, so
// the values reach the text in argument order.
template <typename... Values> std::string messageText(int32_t number, const Values &...values)
{
    XStringf text;
    text.reserve(MessageHandler::kFormatSize);
    text.setFormat(messageHandler.messageText(number));
    (void)std::initializer_list<int>{((void)(text << values), 0)...};
    return text.c_str();
}

} // namespace

SearchReportMaker::SearchReportMaker(const char *path, int32_t context, int32_t titleMessage, uint32_t flags)
    : flags_(flags), buffer_((flags & ReportFlag::kParagraphs) != 0 ? kBufferedLines : 1),
      wait_(0, 2, msgHaltSearchReport, messageHandler.messageText(titleMessage), "WB_SMALL")
{
    // A paragraph context counts the starting paragraph itself, so it is at least 1; a word
    // context may be 0.
    if ((flags_ & ReportFlag::kParagraphs) != 0)
        paragraphContext_ = std::max<int32_t>(context, 1);
    else
        wordContext_ = std::max<int32_t>(context, 0);
    pageUnit_ = messageHandler.messageText(msgUnitPage);
    paragraphUnit_ = messageHandler.messageText(msgUnitParagraph);
    if (out_.open(path, kModeReadWrite) != 0)
        return;
    // The records are read through the handle that out_ has opened. ok_ turns true only after all
    // three steps have worked, and run refuses to start without it.
    if (reportReader_.attach(out_.file()) != 0 || report_.attach(&reportReader_) != 0)
        return;
    ok_ = true;
}

SearchReportMaker::~SearchReportMaker()
{
    if (document_)
        document_->close();
    // report_ reads through the file of out_, so it is closed first.
    if (report_.isOpen())
        report_.close();
    out_.close();
}

void SearchReportMaker::put(const char *text) { put(text, std::strlen(text)); }

// A failed write sets a flag that stays set; the callers go on, and run answers -1 at its end.
void SearchReportMaker::put(const char *text, std::size_t n)
{
    if (n > 0 && out_.write(text, static_cast<int32_t>(n)) != 0)
        writeFailed_ = true;
}

int SearchReportMaker::run(const std::vector<int32_t> &items)
{
    if (!ok_)
        return -1;
    out_.seek(out_.getLength());
    const SearchResultsHeader &header = report_.header();
    put(messageText(msgReportRequest, header.request).c_str());
    put(messageText(msgReportRetrieved, header.fileCount).c_str());
    documentCount_ = static_cast<int32_t>(items.size());
    bool cancelled = false;
    // A cancel does not end this loop. The remaining items are still visited, and each asks
    // checkAbort again before its passages.
    for (const int32_t offset : items)
        if (reportDocument(offset) != 0)
            cancelled = true;
    // The flush comes before the result is formed, so that its failure counts as well.
    if (out_.flush() != 0)
        writeFailed_ = true;
    return cancelled || writeFailed_ ? -1 : 0;
}

// Returns -1 only for a cancel. An offset without an item and a document that cannot be opened
// both give 0, and both have already raised documentNumber_.
int SearchReportMaker::reportDocument(int32_t offset)
{
    ++documentNumber_;
    TextLink link;
    if (report_.getItemLink(link, offset) != 0)
        return 0;
    const RetrDocInfo &item = link.record();
    XString display(4 * XFilename::kCapacity);
    if (ContainerFilename::isContainerName(item.FileName.c_str()))
        ContainerFilename(item.FileName.c_str()).getDisplayName(display);
    else
        display = item.FileName.c_str();
    wait_.setLinef(0, "File %5ld of %5ld: %s", static_cast<long>(documentNumber_), static_cast<long>(documentCount_),
                   display.c_str());

    XString error;
    document_.reset(ImportFile::openItem(link.fileName().c_str(), &item.hits(), error));
    if (!document_) {
        put(messageText(msgReportFileNotFound, display.c_str()).c_str());
        put(("     (" + std::string(error.c_str()) + ")\n").c_str());
        return 0;
    }
    std::string name = display.c_str();
    DateTime fileDate;
    if (document_->fileInfo() != nullptr)
        fileDate.fromPacked(document_->fileInfo()->modified);
    // Checkpoints are used only when the map holds some and accepts the file's present date.
    // Otherwise the name gets the suffix and the document is read line by line; an empty map has
    // the same effect.
    hasMap_ = !item.map().isEmpty() && item.map().checkDate(fileDate) != 0;
    if (hasMap_)
        map_.copy(item.map());
    else
        name += " (modified)";

    // These members outlive a document, so they start over here. An ended_ left from the previous
    // one would make readLine refuse the first line.
    currentWord_ = 0;
    paragraphs_ = 0;
    hasText_ = false;
    lastHitParagraph_ = 0;
    lineRead_ = false;
    ended_ = false;
    buffering_ = false;
    line_.clear();
    // Borrowed by writePositionHeading; the object is local to this method, so the pointer is
    // cleared again below.
    link_ = &link;
    writeHeading(link, item, name);

    std::vector<int32_t> positions;
    CiteTable hits;
    hits.copyFrom(item.hits());
    for (int32_t p = hits.getFirst(); p > 0; p = hits.getNext())
        positions.push_back(p);
    // The passages cannot go back, so the hits have to ascend: if 90 came before 20, the lines
    // around 20 would be gone by then.
    std::sort(positions.begin(), positions.end());
    // Word 1 in front gives a passage for the document's beginning, whether or not a hit is there.
    if ((flags_ & ReportFlag::kFromFirstHit) == 0)
        positions.insert(positions.begin(), 1);

    int result = 0;
    for (const int32_t w : positions) {
        if (wait_.checkAbort() != 0) {
            result = -1;
            break;
        }
        if ((flags_ & ReportFlag::kParagraphs) != 0)
            paragraphPassage(w);
        else
            wordPassage(w);
    }
    link_ = nullptr;
    document_->close();
    document_.reset();
    hasMap_ = false;
    map_.reset();
    return result;
}

void SearchReportMaker::writeLinkLine(const std::string &visible, const TextLink &link, int32_t word)
{
    // The target: the document at the word (setting a position clears a
    // link, so the names come after it).
    TextLink target;
    target.setPosition(word);
    target.fileName() = link.fileName().c_str();
    target.altName() = link.altName().c_str();
    XString encoded(4 * XFilename::kCapacity);
    target.format(encoded);
    put(kLinkCode);
    put(visible.c_str());
    put(kLinkCode);
    put(kHiddenCode);
    put(encoded.c_str());
    put(kHiddenCode);
    put('\n');
}

void SearchReportMaker::writeHeading(const TextLink &link, const RetrDocInfo &item, const std::string &name)
{
    XString shortName(4 * XFilename::kCapacity);
    shortName = name.c_str();
    // Shortened before the hit count is added, so a long name cannot push the count out.
    shortName.shortenTo(kNameLength);
    const std::string nameLine = std::string(shortName.c_str()) + " (" + std::to_string(item.HitCount) + ")";
    if ((flags_ & ReportFlag::kShortHeading) != 0) {
        put('\n');
        writeLinkLine(nameLine, link, 0);
        put('\n');
        return;
    }
    const std::string rule(60, '=');
    char date[64];
    char time[64];
    item.ModDate.formatShortDate(date, sizeof date);
    item.ModDate.formatTime(time, sizeof time);
    writeLinkLine(rule, link, 0);
    writeLinkLine(nameLine, link, 0);
    writeLinkLine(std::string(date) + " " + time, link, 0);
    writeLinkLine(rule, link, 0);
}

// Reads the next line into line_ and updates the counters. The last line already gives -1 although
// line_ is filled, so the callers test ended_ and still write that line.
int SearchReportMaker::readLine()
{
    if (ended_)
        return -1;
    line_.clear();
    const int more = document_->getLine(line_);
    lineRead_ = true;
    if (more != 0 || document_->atEnd())
        ended_ = true;
    // A line with firstWord 40 and 8 words gives 48, the word at which the next line begins.
    currentWord_ = line_.firstWord + line_.wordCount;
    // The line keeps the number of its paragraph. It is set before the line is buffered, so that
    // the copy has it too, and before the counter may rise below.
    line_.spare = paragraphs_;
    if (buffering_)
        buffer_.add(line_);
    if (lineHasText(line_))
        hasText_ = true;
    // A paragraph end counts only when text came since the last counted one. Text, blank line,
    // text, each ending a paragraph, get the numbers 0, 1 and 1.
    if (line_.endState == LineEnd::kParagraph && hasText_) {
        ++paragraphs_;
        hasText_ = false;
    }
    if ((line_.flags & TextLine::kHasHighlight) != 0)
        lastHitParagraph_ = line_.spare;
    return ended_ ? -1 : 0;
}

void SearchReportMaker::seekToWord(int32_t w)
{
    if (hasMap_) {
        const ImportPosition &checkpoint = map_.findCheckpoint(w);
        // A jump has to save more than 500 words: from word 1000 a checkpoint at 1500 is passed
        // over and one at 1501 is taken. The paragraph count restarts after it, which wordPassage,
        // the one caller, does not depend on.
        if (checkpoint.wordCount > currentWord_ + kSeekDistance) {
            document_->setPosition(checkpoint);
            currentWord_ = checkpoint.wordCount;
            paragraphs_ = 0;
            hasText_ = false;
            ended_ = false;
        }
    }
    while (currentWord_ < w && !ended_)
        readLine();
}

// Writes the lines around word w. With w 120 and a context of 30 the range is 90 to 150; if line_
// already reaches 90 or beyond, the text simply runs on, otherwise the gap is marked by a reset
// and a position heading.
void SearchReportMaker::wordPassage(int32_t w)
{
    const int32_t start = w > wordContext_ ? w - wordContext_ : 0;
    bool jumped = false;
    if (currentWord_ < start) {
        seekToWord(start);
        jumped = true;
    } else if (!lineRead_) {
        readLine();
    }
    // Summed in 64 bits, since a large context could overflow 32.
    const int64_t last = static_cast<int64_t>(w) + wordContext_;
    // Nothing is left to write when line_ lies beyond the range, as after an overlapping passage,
    // or marks the end of the document.
    if (line_.firstWord > last || line_.endState == LineEnd::kEndOfDocument)
        return;
    if (jumped) {
        writeAttributeReset();
        // The first five lines of page 1 get no heading.
        if ((flags_ & ReportFlag::kNoPositions) == 0 && (line_.page > 1 || line_.lineInPage > 5))
            writePositionHeading(line_);
    }
    for (;;) {
        writeLine(line_, true);
        if (ended_)
            return;
        readLine();
        if (line_.firstWord > last)
            break;
    }
    // The first line beyond the range is written too; then the next one is read, so that line_ is
    // again unwritten.
    writeLine(line_, true);
    if (!ended_)
        readLine();
}

void SearchReportMaker::paragraphPassage(int32_t w)
{
    // The line with this word has been read already, by the passage of an earlier hit.
    if (w < currentWord_)
        return;
    buffer_.clear();
    buffering_ = true;
    // This line was read but not written by the previous passage, so it opens the buffer.
    if (lineRead_ && lineHasText(line_))
        buffer_.add(line_);
    int32_t before = line_.spare;
    while (!ended_) {
        const int32_t previous = line_.spare;
        readLine();
        if (line_.containsWord(w) || currentWord_ >= w || ended_) {
            before = previous;
            break;
        }
    }
    // before is the paragraph of the line read ahead of the stopping one. With before 4 and a
    // context of 3 the passage starts at paragraph 2.
    const int32_t firstParagraph = std::max<int32_t>(before - (paragraphContext_ - 1), 0);
    int32_t first = buffer_.findParagraph(firstParagraph);
    if (first < 0)
        first = 0;
    // Buffered lines are being left out, so the gap is marked; with first at 0 the text runs on.
    if (first > 0) {
        writeAttributeReset();
        if ((flags_ & ReportFlag::kNoPositions) == 0) {
            const TextLine &shown = buffer_.get(first);
            if (shown.page > 1 || shown.lineInPage > 5)
                writePositionHeading(shown);
        }
    }
    for (int32_t i = first; i < buffer_.count(); ++i) {
        TextLine copy = buffer_.get(i);
        const bool current = i + 1 == buffer_.count();
        // The newest buffer entry repeats line_, so line_ itself is written and marked in its
        // place.
        writeLine(current ? line_ : copy, current);
    }
    buffering_ = false;
    while (!ended_) {
        readLine();
        // readLine raises lastHitParagraph_ at each further hit, which extends the passage. With
        // the last hit in paragraph 4 and a context of 2, paragraph 5 is still written and the
        // first line of 6 stops the loop.
        if (line_.spare >= lastHitParagraph_ + paragraphContext_)
            break;
        writeLine(line_, true);
    }
}

void SearchReportMaker::writeLine(TextLine &line, bool current)
{
    const bool prefixes = (flags_ & ReportFlag::kNoPrefixes) == 0;
    const char *prefix = !prefixes ? "" : ((line.flags & TextLine::kHasHighlight) != 0 ? "* " : "  ");
    // The record is packed: its fields are read by value.
    const int32_t length = line.length;
    const int32_t n = std::min(std::max(length, 0), TextLine::kTextSize);
    std::string text(reinterpret_cast<const char *>(line.text), static_cast<std::size_t>(n));
    text = text.substr(0, text.find('\0'));
    switch (line.endState) {
    case LineEnd::kWrapped:
    case LineEnd::kParagraph:
        put(prefix);
        // Without prefixes a wrapped line runs into the next one: its trailing blanks are replaced
        // by a single one and no line end follows.
        if (!prefixes && line.endState == LineEnd::kWrapped) {
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.pop_back();
            put(text.data(), text.size());
            put(' ');
        } else {
            put(text.data(), text.size());
            put('\n');
        }
        break;
    case LineEnd::kPageBreak:
        put((std::string(36, '-') + "\n").c_str());
        break;
    case LineEnd::kDamaged:
        put((std::string(36, '?') + "\n").c_str());
        break;
    case LineEnd::kEndOfDocument:
        put("[EOF]\n");
        break;
    default:
        messageHandler.show("ERROR: Unknown line type");
        put("  [???]\n");
        break;
    }
    if (current) {
        static const char kWritten[] = "[Written]";
        // The marker is copied with its NUL, while the length, 9, leaves it out.
        std::memcpy(line.text, kWritten, sizeof kWritten);
        line.length = static_cast<int16_t>(sizeof kWritten - 1);
    }
}

void SearchReportMaker::writePositionHeading(const TextLine &line)
{
    // A copy: the packed line's field may not be aligned for a reference.
    const int32_t page = line.page;
    const std::string visible = "[" + std::string(pageUnit_.c_str()) + " " + std::to_string(std::max(page, 1)) +
                                " " + paragraphUnit_.c_str() + " " + std::to_string(line.lineInPage) + " ]";
    put('\n');
    writeLinkLine(visible, *link_, line.firstWord);
}

void SearchReportMaker::writeAttributeReset() { put("\x10\x0F\x11"); }
