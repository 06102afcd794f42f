/*
 * Turns HTML tokens into RTF-like hypertext and hands it out block by block. readTextBlock first
 * delivers what is left in output_; otherwise it has readTokens pull tokens from parser_ and act
 * translate them, until output_ is nearly full or the document ends. After the document comes the
 * meta data gathered in meta_, then length 0. Line breaks are counted in pendingBreaks_ and
 * written when content follows, so neighbouring tags share them. The viewer functions at the end
 * recognize HTML and create the reader.
 */
#include "import/html/htmlreader.h"

#include "import/builtinviewer.h"
#include "import/engineservices.h"
#include "import/html/htmltag.h"
#include "import/textencoding.h"
#include "import/textlink.h"
#include "import/typecodes.h"
#include "objects/messages/debuglog.h"
#include "objects/memory/trvinputsourcereader.h"
#include "objects/strings/cstrings.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kRoomToRead = 1024;
constexpr int32_t kMaxIndent = 100 * HtmlReader::kIndentStep;
constexpr int32_t kTitleSize = 511;
constexpr int32_t kFieldNameSize = 34;
constexpr const char *kListItem = "\\fi-576\\bullet\\tab ";
constexpr const char *kDefinitionLine = "\\fi-576\\tab ";
constexpr const char *kCellSeparator = "\\tab ";
constexpr const char *kFieldEnd = "{\\TextrovaField }";

bool isAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isBlank(const std::string &text)
{
    for (char c : text)
        if (!isAsciiBlank(c))
            return false;
    return true;
}

// White-space runs become one blank, none at the ends.
std::string collapsed(const std::string &text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (isAsciiBlank(c)) {
            // A blank is noted here and written before the next visible character, which drops the
            // runs at both ends: " a  b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The parser stores names in upper case, so callers pass them that way. A missing attribute and an
// empty one both give an empty string.
std::string attribute(const HtmlTag &tag, const char *name)
{
    const int32_t i = tag.names().find(name);
    return i < 0 ? std::string() : std::string(tag.values().getString(i));
}

std::string slashes(std::string text)
{
    for (char &c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// "Html" and the tag's name with its first letter in upper case (HtmlH1,
// HtmlTitle).
std::string headerFieldName(const char *tagName)
{
    std::string name = "Html";
    for (std::size_t i = 0; tagName[i] != '\0'; ++i) {
        char c = tagName[i];
        if (i == 0 && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (i > 0 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        name += c;
    }
    return name;
}

} // namespace

// Backslash and braces would be read as RTF syntax, so they get a backslash; other control codes
// become hex, such as \'07 for byte 7. Tab, CR and LF pass through, as do bytes from 80 hex up.
void appendHypertextEscaped(std::string &out, const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
}

HtmlReader::HtmlReader(const trvInputSource &source) : GenericViewer(&source), parser_(source), meta_(512)
{
    output_.reserve(kOutputCapacity);
    // findTitle runs the parser through the document, up to its title or to the end, so rewind has
    // to follow it.
    findTitle();
    rewind();
}

void HtmlReader::findTitle()
{
    title_ = fileInfo_.filename;
    parser_.rewind();
    int32_t code = parser_.nextToken();
    while (code != HtmlCode::kEnd && code != HtmlCode::kTitle)
        code = parser_.nextToken();
    if (code != HtmlCode::kTitle || parser_.tag().isEndTag())
        return;
    // A title longer than one run is joined, so that it keeps its start.
    std::string title;
    XString piece(HtmlParser::kPendingSize);
    for (code = parser_.nextToken(); code != HtmlCode::kEnd; code = parser_.nextToken()) {
        if (code == HtmlCode::kTitle && parser_.tag().isEndTag())
            break;
        if (code != HtmlCode::kText)
            continue;
        while (parser_.hasText()) {
            parser_.getText(piece);
            // Text past this bound is skipped while the scan goes on to the end tag. The bound is
            // four times the final size, since collapsing white space can shorten the text.
            if (static_cast<int32_t>(title.size()) < 4 * kTitleSize)
                title.append(piece.c_str(), static_cast<std::size_t>(piece.length()));
        }
    }
    title = collapsed(title);
    if (!title.empty())
        title_ = title.substr(0, kTitleSize);
}

void HtmlReader::getFileInfo(trvFileInfo &info)
{
    GenericViewer::getFileInfo(info);
    if (importSwitches().HtmlUseTitleAsName && !isBlank(title_)) {
        strCopy(info.displayName, title_.c_str(), sizeof info.displayName);
        strCopy(info.title, title_.c_str(), sizeof info.title);
    }
}

// deliver hands out cleared bookmarks, so there is no position to go back to but the start.
void HtmlReader::gotoBookMark(const ViewerBookMark &) { rewind(); }

void HtmlReader::rewind()
{
    debugLog("HtmlRewind::rewind()");
    parser_.rewind();
    // A second reading gives the first one's text: nothing of a reading
    // broken off carries over.
    parser_.setPreformatted(false);
    meta_.clear();
    output_.clear();
    finished_ = 0;
    inLink_ = 0;
    linkTarget_.clear();
    atStart_ = 1;
    indent_ = 0;
    pendingBreaks_ = 0;
    lastDefinition_ = 0;
    firstDefinition_ = 0;
    stop_ = 0;
    cellOpen_ = 0;
}

bool HtmlReader::headerFields() const { return importSwitches().HtmlIndexHeadersAsFields != 0; }

void HtmlReader::readTextBlock(ViewerTextBlock &block)
{
    if (parser_.progress() > 900)
        debugLog("...");
    if (!output_.empty()) {
        deliver(block);
        return;
    }
    if (finished_) {
        if (meta_.count() == 0) {
            block.length = 0;
            return;
        }
        writeMetaBlock();
        // Emptied so that the call after this block, once output_ has run out, finds nothing and
        // returns length 0.
        meta_.clear();
        deliver(block);
        return;
    }
    if (atStart_) {
        output_ += "{\\rtf1\\ansi\\TextrovaHyper";
        // Ten tab stops follow, one indent step apart, for the \tab of list items, definitions and
        // table cells.
        for (int32_t n = 1; n <= 10; ++n)
            output_ += "\\tx" + std::to_string(n * kIndentStep) + " ";
        atStart_ = 0;
    }
    readTokens(block);
    debugLogValue("readTextBlock -- thumb = ", parser_.progress());
    deliver(block);
}

void HtmlReader::readTokens(ViewerTextBlock &)
{
    stop_ = 0;
    bool exhausted = false;
    while (!stop_) {
        if (parser_.atEnd()) {
            exhausted = true;
            break;
        }
        // The limit is tested between tokens, not inside one, so a long token can carry output_
        // past it; the string just grows, and deliver splits the text.
        if (static_cast<int32_t>(output_.size()) > kOutputCapacity - 1 - kRoomToRead)
            break;
        const int32_t code = parser_.nextToken();
        if (code == HtmlCode::kEnd) {
            exhausted = true;
            break;
        }
        act(code);
    }
    // A BODY or HTML end tag has already set finished_ and seen to the last \par, so the closing
    // mark is not repeated.
    if (exhausted && !finished_) {
        output_ += "\\par ";
        finished_ = 1;
    }
}

void HtmlReader::act(int32_t token)
{
    const HtmlTag &tag = parser_.tag();
    const bool end = tag.isEndTag();
    // A tag the parser's map does not hold gets a second lookup through readerCode before it falls
    // to the default.
    const int32_t code = token == HtmlCode::kUnknown ? readerCode(tag) : token;
    switch (code) {
    case HtmlCode::kText: {
        XString run(HtmlParser::kPendingSize);
        while (parser_.hasText()) {
            parser_.getText(run);
            // A blank run between block tags would turn pending breaks into paragraphs with
            // nothing in them. Between a P end tag and the next P it is dropped, and the two
            // breaks stay two. In preformatted text it is content and kept.
            if (pendingBreaks_ == 0 || !run.isBlank() || parser_.isPreformatted())
                emitText(run.c_str(), run.length(), false);
        }
        break;
    }
    case HtmlCode::kA:
        link();
        break;
    case HtmlCode::kB:
    case HtmlCode::kEm:
    case HtmlCode::kStrong:
        output_ += end ? "\\b0 " : "\\b ";
        break;
    case HtmlCode::kBody:
    case HtmlCode::kHtml:
        if (end) {
            if (!isBlank(output_))
                output_ += "\\par ";
            // Nothing after the end tag is read: stop_ ends this round of readTokens, finished_
            // the rounds to come.
            stop_ = 1;
            finished_ = 1;
        }
        break;
    case HtmlCode::kBr:
        // BR adds a break of its own, where atLeast raises the count to a minimum: a P followed by
        // two BR gives 4.
        if (pendingBreaks_ < INT32_MAX)
            ++pendingBreaks_;
        break;
    case HtmlCode::kCenter:
        if (end) {
            output_ += "\\ql ";
            paragraphMark();
        } else {
            output_ += "\\qc ";
        }
        break;
    case HtmlCode::kDd:
    case HtmlCode::kDt:
        // The kind met first in a list starts the lines and the other one follows after a tab.
        // With DT a, DD b, DT c, the texts a and c begin lines and b stands beside a; a second DD
        // in a row, equal to lastDefinition_, also gets a line of its own.
        if (firstDefinition_ == 0)
            firstDefinition_ = code;
        if (code == firstDefinition_ || code == lastDefinition_) {
            ++pendingBreaks_;
            if (!end)
                emitHypertext(kDefinitionLine);
        } else {
            emitHypertext(kCellSeparator);
        }
        lastDefinition_ = code;
        break;
    case HtmlCode::kDir:
    case HtmlCode::kDl:
    case HtmlCode::kMenu:
    case HtmlCode::kOl:
    case HtmlCode::kUl:
        // At least two breaks are pending after this, so paragraphMark runs, with the new indent,
        // before the next text.
        atLeast(2);
        if (end)
            indent_ = indent_ > kIndentStep ? indent_ - kIndentStep : 0;
        else if (indent_ < kMaxIndent)
            indent_ += kIndentStep;
        // A nested list, or the rest of an outer one, picks its leading kind afresh.
        firstDefinition_ = 0;
        lastDefinition_ = 0;
        break;
    case HtmlCode::kHead: {
        if (!end && tag.hasAttribute("META") == 0) {
            // meta_ holds name and content in turn, so the two are appended together;
            // writeMetaBlock reads them in pairs.
            meta_.append("Meta");
            meta_.append(attribute(tag, "META").c_str());
        }
        break;
    }
    case HtmlCode::kH1:
    case HtmlCode::kH2:
    case HtmlCode::kTitle:
        atLeast(2);
        if (end) {
            if (headerFields())
                output_ += kFieldEnd;
            output_ += "\\b0 \\ql ";
        } else {
            output_ += "\\b \\qc ";
            if (headerFields())
                fieldBegin(headerFieldName(tag.name()).c_str());
        }
        break;
    case HtmlCode::kH3:
    case HtmlCode::kH4:
    case HtmlCode::kH5:
    case HtmlCode::kH6:
        atLeast(1);
        output_ += end ? "\\b0 " : "\\b ";
        if (headerFields()) {
            if (end)
                output_ += kFieldEnd;
            else
                fieldBegin(headerFieldName(tag.name()).c_str());
        }
        break;
    case HtmlCode::kI:
        output_ += end ? "\\i0 " : "\\i ";
        break;
    case HtmlCode::kImg:
        if (!end)
            image();
        break;
    case HtmlCode::kLi:
        atLeast(1);
        if (!end)
            emitHypertext(kListItem);
        break;
    case HtmlCode::kMeta: {
        std::string name = tag.hasAttribute("NAME") == 0 ? attribute(tag, "NAME") : attribute(tag, "HTTP-EQUIV");
        if (isBlank(name))
            name = "Meta";
        const std::string content = attribute(tag, "CONTENT");
        if (!isBlank(content)) {
            meta_.append(name.c_str());
            meta_.append(content.c_str());
        }
        break;
    }
    case HtmlCode::kP:
        atLeast(2);
        break;
    case HtmlCode::kPre:
        output_ += end ? "\\htmlpre0 " : "\\htmlpre ";
        break;
    case HtmlCode::kTd:
        // A cell that begins while another is open ends that one, so the
        // words of cells never run together.
        if (end || cellOpen_)
            emitHypertext(kCellSeparator);
        // A missing end tag changes nothing: cells a and b get one tab between them whether it
        // comes from the first cell's end tag or from the second cell's start.
        cellOpen_ = end ? 0 : 1;
        break;
    case HtmlCode::kTr:
        atLeast(1);
        // A cell left open in the last row must not put a tab before the first cell of this one.
        cellOpen_ = 0;
        break;
    case HtmlCode::kU:
        output_ += end ? "\\ul0 " : "\\ul ";
        break;
    default:
        break;
    }
}

// Takes the greater value instead of adding, so a P end tag and the P after it, both asking for 2,
// leave 2 breaks and not 4.
void HtmlReader::atLeast(int32_t breaks)
{
    if (pendingBreaks_ < breaks)
        pendingBreaks_ = breaks;
}

void HtmlReader::paragraphMark()
{
    output_ += "\\par ";
    if (indent_ > 0)
        output_ += "\\li" + std::to_string(indent_) + " ";
}

// Writes the pending breaks first, then the text. With hypertext set the text goes out as markup,
// so a caller has to escape document text in it beforehand, as link and image do.
void HtmlReader::emitText(const char *text, int32_t length, bool hypertext)
{
    for (; pendingBreaks_ > 0; --pendingBreaks_)
        paragraphMark();
    if (hypertext)
        output_.append(text, static_cast<std::size_t>(length));
    else
        appendHypertextEscaped(output_, text, static_cast<std::size_t>(length));
}

void HtmlReader::fieldBegin(const char *name)
{
    output_ += "{\\TextrovaField ";
    appendHypertextEscaped(output_, name, std::strlen(name));
    output_ += "}";
}

// A link is struck-through text followed by its hidden target: the start tag writes the strike and
// keeps the target in linkTarget_, and the end tag writes the target behind the text. A tag with
// both HREF and NAME is treated as a link alone.
void HtmlReader::link()
{
    const HtmlTag &tag = parser_.tag();
    // An end tag with no link open comes this way too; without attributes it writes nothing.
    if (!tag.isEndTag() || !inLink_) {
        if (tag.hasAttribute("HREF") == 0) {
            inLink_ = 1;
            emitHypertext("\\strike ");
            linkTarget_ = slashes(attribute(tag, "HREF"));
        } else if (tag.hasAttribute("NAME") == 0) {
            std::string hidden = "{\\v ";
            const std::string name = attribute(tag, "NAME");
            appendHypertextEscaped(hidden, name.data(), name.size());
            emitHypertext(hidden + "}");
        }
        return;
    }
    std::string text = "\\strike0 ";
    if (!isBlank(linkTarget_)) {
        TextLink target;
        // "page.htm#top" splits into the file page.htm and the jump name top; "#top" leaves the
        // file blank, a jump inside this document, and the flag is not set.
        const std::size_t hash = linkTarget_.find('#');
        if (hash == std::string::npos) {
            target.fileName() = linkTarget_.c_str();
            target.setCFlag();
        } else {
            InternalJumpLinkInfo jump;
            jump.jumpName = linkTarget_.substr(hash + 1).c_str();
            jump.file = linkTarget_.substr(0, hash).c_str();
            target.setJump(jump.jumpName.c_str(), jump.file.c_str());
            if (!jump.file.isBlank())
                target.setCFlag();
        }
        XString encoded(4 * XFilename::kCapacity);
        target.format(encoded);
        text += "{\\v ";
        appendHypertextEscaped(text, encoded.c_str(), static_cast<std::size_t>(encoded.length()));
        text += "}";
    }
    emitHypertext(text);
    linkTarget_.clear();
    inLink_ = 0;
}

void HtmlReader::image()
{
    const HtmlTag &tag = parser_.tag();
    const std::string source = slashes(attribute(tag, "SRC"));
    std::string alt = attribute(tag, "ALT");
    if (isBlank(alt))
        alt = "[Image]";
    std::string text = " ";
    // Outside a link the picture becomes one itself, with ALT as its text and SRC as its hidden
    // target. Inside a link it adds just the ALT text, because a \strike0 here would end the outer
    // link's marking.
    if (!inLink_) {
        text += "\\strike ";
        appendHypertextEscaped(text, alt.data(), alt.size());
        text += "\\strike0 {\\v ";
        appendHypertextEscaped(text, source.data(), source.size());
        text += "} ";
    } else {
        appendHypertextEscaped(text, alt.data(), alt.size());
        text += " ";
    }
    emitHypertext(text);
}

void HtmlReader::writeMetaBlock()
{
    output_ += "\\pard \\margl0 \\plain \\li0 \\fi0 \\par";
    output_ += "--------------------------------- ";
    // Entries lie in pairs, name at even and content at odd positions; testing i + 1 keeps the
    // second read inside the set.
    for (int32_t i = 0; i + 1 < meta_.count(); i += 2) {
        const std::string name = meta_.getString(i);
        const std::string content = meta_.getString(i + 1);
        output_ += "\\par\\li" + std::to_string(kIndentStep) + "\\fi0\\b ";
        appendHypertextEscaped(output_, name.data(), name.size());
        output_ += ": \\plain ";
        fieldBegin(name.substr(0, kFieldNameSize).c_str());
        appendHypertextEscaped(output_, content.data(), content.size());
        output_ += "\\par";
        output_ += kFieldEnd;
    }
}

void HtmlReader::deliver(ViewerTextBlock &block)
{
    std::size_t n = 0;
    // A missing buffer, or one with room for the NUL alone, takes nothing, and output_ keeps its
    // text.
    if (block.buffer != nullptr && block.bufferSize > 1) {
        // One byte is kept for the NUL: with 2500 characters waiting and a buffer of 1001 bytes,
        // three calls give 1000, 1000 and 500. The cut goes by length alone and can fall inside a
        // control word, so the blocks form one continuous text.
        n = output_.size() < block.bufferSize - 1 ? output_.size() : block.bufferSize - 1;
        std::memcpy(block.buffer, output_.data(), n);
        block.buffer[n] = '\0';
    }
    block.length = static_cast<uint32_t>(n);
    block.bookMark.clear();
    block.progress = static_cast<uint32_t>(parser_.progress());
    output_.erase(0, n);
}

// ---- registration ---------------------------------------------------------

void makeHtmlViewerInfo(trvViewerInfo &info)
{
    fillBuiltinRecord(info, "HTML", TypeCode::kHtml, trvViewerHypertext | trvViewerRTF, nullptr);
    GenericViewer::setApi(info);
    info.recognize = recognizeHtml;
    info.makeViewer = makeHtmlReader;
}

void registerHtmlViewer()
{
    trvViewerInfo info;
    makeHtmlViewerInfo(info);
    _trvRegisterViewer(&info);
}

trvViewerHandle makeHtmlReader(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    HtmlReader *reader = new (std::nothrow) HtmlReader(*source);
    // The handle is the address of the GenericViewer part; a failed allocation stays null through
    // the cast.
    return static_cast<GenericViewer *>(reader);
}

// Gives a score from 0 to 100 out of the first 255 bytes and the source's name. The text has to
// begin with '<' after a mark and blanks; then a name holding .HTM decides before the content is
// looked at further.
int32_t recognizeHtml(trvInputSource *source)
{
    if (source == nullptr)
        return 0;
    trvInputSourceReader reader(*source);
    char bytes[256];
    reader.seek(0);
    const int32_t n = reader.read(bytes, 255);
    std::string text(bytes, static_cast<std::size_t>(n > 0 ? n : 0));
    reader.seek(0);
    const SniffedEncoding marked =
        sniffEncoding(reinterpret_cast<const unsigned char *>(text.data()), text.size(), false);
    if (marked.encoding == TextEncoding::kUtf16LE || marked.encoding == TextEncoding::kUtf16BE) {
        // The markup is ASCII: one byte a character is enough to judge it.
        std::string narrow;
        const bool little = marked.encoding == TextEncoding::kUtf16LE;
        // Starts behind the two bytes of the mark. 255 bytes give 126 characters, and the odd last
        // byte is left out.
        for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
            const unsigned char a = static_cast<unsigned char>(text[i]);
            const unsigned char b = static_cast<unsigned char>(text[i + 1]);
            const int32_t u = utf16Unit(a, b, little);
            narrow += u < 0x80 ? static_cast<char>(u) : '?';
        }
        text = narrow;
    } else {
        // The mark goes before the blanks are skipped, as it is not one of them and would hide the
        // '<'.
        text.erase(0, static_cast<std::size_t>(marked.markLength));
    }
    std::size_t first = 0;
    while (first < text.size() && isAsciiBlank(text[first]))
        ++first;
    text.erase(0, first);
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (text.empty() || text[0] != '<')
        return 0;
    std::string name = source->name != nullptr ? source->name : "";
    for (char &c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (name.find(".HTM") != std::string::npos)
        return 100;
    if (text.substr(0, 39).find("<HTML>") != std::string::npos)
        return 100;
    if (text.compare(0, 4, "<!--") == 0)
        return 99;
    std::string pieces[2];
    int found = 0;
    std::size_t at = 0;
    // Cuts out the first two words between blanks and markup characters, so a document type line
    // gives DOCTYPE and HTML. strchr also finds the NUL that ends its list, so a NUL byte
    // separates words too.
    while (found < 2 && at < text.size()) {
        while (at < text.size() && std::strchr(" \t\n\r><!", text[at]) != nullptr)
            ++at;
        const std::size_t start = at;
        while (at < text.size() && std::strchr(" \t\n\r><!", text[at]) == nullptr)
            ++at;
        if (at > start)
            pieces[found++] = text.substr(start, at - start);
    }
    return found == 2 && pieces[0] == "DOCTYPE" && pieces[1] == "HTML" ? 100 : 0;
}
