/*
 * Copies the document token by token while a word counter runs beside the copy, so that marks land
 * at the words whose numbers were given. Text goes through textStep and markup through tagStep;
 * both feed the same counter and end an open hit before they write what ends it. isNextHit
 * compares the count with the next hit, beginHit uses that hit up, and endHit closes it. open and
 * setHits come before run.
 */
#include "api/convert/htmlhighlighter.h"

#include "import/html/htmlparser.h"
#include "objects/strings/xstring.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

namespace {

// An empty text is blank too. Codes 9 to 13 are tab through carriage return.
bool isBlank(const std::string &text)
{
    for (const char c : text)
        if (c != ' ' && (c < 9 || c > 13))
            return false;
    return true;
}

// The parser hands values over decoded into the engine's code page,
// whatever the document's own encoding; as character references the
// letters beyond ASCII read the same in any page.
void appendAttributeValue(std::string &out, const char *value)
{
    for (const char *p = value; *p != '\0'; ++p) {
        // Plain char may be signed; a byte such as 0xE9 would then be negative and miss the test
        // for 0x80 and above.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            out += "&#" + std::to_string(ansiToUnicode(c)) + ";";
            continue;
        }
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p; break;
        }
    }
}

// A word of a declaration (<!DOCTYPE ...>) goes in quotes unless it is a
// plain name.
void appendDeclarationWord(std::string &out, const char *word)
{
    // An empty word starts as not plain, so it comes out as a pair of quotes instead of vanishing.
    // A word with a slash or a blank in it is quoted as well.
    bool plain = *word != '\0';
    for (const char *p = word; *p != '\0'; ++p)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-'))
            plain = false;
    if (plain) {
        out += word;
        return;
    }
    out += '"';
    appendAttributeValue(out, word);
    out += '"';
}

} // namespace

HtmlHighlighter::HtmlHighlighter(std::ostream &out, const char *beforeHit, const char *afterHit,
                                 const char *header, const char *footer)
    : out_(out), before_(beforeHit != nullptr ? beforeHit : ""), after_(afterHit != nullptr ? afterHit : ""),
      header_(header != nullptr ? header : ""), footer_(footer != nullptr ? footer : "")
{
    // The marks are replaced as a pair: a blank before-text drops even an after-text that was
    // given.
    if (isBlank(before_)) {
        before_ = "<B>";
        after_ = "</B>";
    }
}

HtmlHighlighter::~HtmlHighlighter() { close(); }

int HtmlHighlighter::open(const char *path)
{
    close();
    // On failure parser_ stays null, which is why run needs a successful open.
    if (file_.open(path) != 0)
        return -1;
    parser_.reset(new HtmlParser(*file_.source().getSource()));
    // textStep takes this log to put entities back as their source, so logging is on before any
    // token is read.
    parser_->entityLogging = 1;
    return 0;
}

void HtmlHighlighter::close()
{
    // The parser was built on the file's source, so it goes before the file closes.
    parser_.reset();
    file_.close();
}

void HtmlHighlighter::setHits(const std::vector<int32_t> &hits)
{
    hits_ = hits;
    // The smallest position sits at the back: for 40, 12, 5 the index starts at 2 and the next hit
    // is word 5. Zero can stand for no hit because the first word counted is 1.
    nextIndex_ = static_cast<int32_t>(hits_.size()) - 1;
    nextHit_ = nextIndex_ >= 0 ? hits_[static_cast<std::size_t>(nextIndex_)] : 0;
    numbers_.setCount(static_cast<int32_t>(hits_.size()));
}

void HtmlHighlighter::run()
{
    counter_.reset();
    while (!parser_->atEnd()) {
        const int32_t token = parser_->nextToken();
        if (token == HtmlCode::kEnd)
            break;
        if (token == HtmlCode::kText)
            textStep();
        else
            tagStep(token);
    }
    // A hit word at the very end has no separator after it, so its after-text is written here,
    // ahead of the footer.
    endHit();
    if (!footerWritten_ && !isBlank(footer_)) {
        out_ << footer_;
        footerWritten_ = true;
    }
}

void HtmlHighlighter::textStep()
{
    // The whole run, however long, so that the entity log's offsets hold.
    std::string text;
    XString piece(HtmlParser::kPendingSize);
    while (parser_->hasText()) {
        parser_->getText(piece);
        text.append(piece.c_str(), static_cast<std::size_t>(piece.length()));
    }
    HtmlEntityLog log;
    parser_->takeEntityLog(log);
    int32_t entity = 0;
    const auto n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n;) {
        // Entries that start behind i, for instance within the length of the entity just written,
        // are dropped; otherwise they would block the entries after them.
        while (entity < log.count() && log.startAt(entity) < i)
            ++entity;
        if (entity < log.count() && log.startAt(entity) == i) {
            const char *source = log.textAt(entity);
            // At least 1, so that the loop moves on, and at most what is left of the run: with n =
            // 10, i = 8 and a logged length of 5 the step is 2.
            const int32_t length = std::max<int32_t>(1, std::min(log.lengthAt(entity), n - i));
            // The old hit closes before the entity is counted, so its after-text comes out in
            // front of the entity and a new hit can open at the same place.
            if (inHit_ && counter_.isSeparator(static_cast<unsigned char>(text[i])))
                endHit();
            if (!readerDone_ && counter_.addText(text.data() + i, static_cast<std::size_t>(length)) > 0 &&
                isNextHit())
                beginHit();
            out_ << source;
            // An entity goes back with exactly one ';'; a UTF-8 sequence as
            // its bytes.
            if (source[0] == '&')
                out_ << ';';
            i += length;
            ++entity;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (readerDone_) {
            // Nothing here has a word number.
        } else if (counter_.addChar(c) > 0) {
            // addChar gives 1 just for the letter that starts a word, so the hit is looked up once
            // a word, and the mark goes out before the letter is written below.
            if (isNextHit())
                beginHit();
        } else if (inHit_ && counter_.isSeparator(c)) {
            endHit();
        }
        // A character of a UTF-8 document the log did not keep (it holds a
        // run's first few thousand) goes back as a character reference.
        if (c >= 0x80 && parser_->isUtf8())
            out_ << "&#" << ansiToUnicode(c) << ';';
        else
            out_ << static_cast<char>(c);
        ++i;
    }
}

void HtmlHighlighter::tagStep(int32_t token)
{
    HtmlTag &tag = parser_->tag();
    // In preformatted text the parser hands each line end over as a BR
    // token without reading a tag; the cleared tag tells the two apart.
    if (token == HtmlCode::kBr && tag.code() != HtmlCode::kBr) {
        if (inHit_)
            endHit();
        // breakWord ends the word even if the tables do not class the line end as a separator.
        // There is no tag to write, so the step ends here.
        counter_.addChar('\n');
        counter_.breakWord();
        out_ << '\n';
        return;
    }
    // tagBreaksWord also moves the link and cell state on, so it runs exactly once for each real
    // tag, and before the tag is written, since the after-text belongs in front of it.
    if (tagBreaksWord(tag)) {
        if (inHit_)
            endHit();
        counter_.breakWord();
    }
    const std::string written = serialize(tag);
    out_ << written;
    const bool end = tag.isEndTag();
    switch (tag.code()) {
    case HtmlCode::kImg: {
        if (end || readerDone_)
            break;
        XString alt(4 * XString::kDefaultCapacity);
        std::string words;
        if (tag.getAttribute("ALT", alt) == 0 && !alt.isBlank())
            words = alt.c_str();
        else
            words = "[Image]";
        // The reader sets the text apart with blanks either way.
        counter_.addText(" ");
        // The words just advance the count: after 4 words, an ALT of "red barn" takes numbers 5
        // and 6, and the next word of the text is 7.
        counter_.addText(words.data(), words.size());
        counter_.addText(" ");
        break;
    }
    case HtmlCode::kA:
        // Changed only after the endHit above, so a hit ended by the link's own end tag still has
        // its mark set outside the link.
        inAnchor_ = !end;
        if (!end)
            openAnchor_ = written;
        break;
    case HtmlCode::kBody:
        if (!end && !headerWritten_) {
            out_ << header_;
            headerWritten_ = true;
        }
        // Once set it stays set: a second BODY does not start the numbering again.
        readerDone_ = readerDone_ || end;
        break;
    case HtmlCode::kHtml:
        readerDone_ = readerDone_ || end;
        if (end && !footerWritten_) {
            out_ << footer_;
            // Keeps run from writing the footer a second time.
            footerWritten_ = true;
        }
        break;
    case HtmlCode::kTitle:
        // Falls after the endHit above, so a hit that ends with the title has its after-text held
        // back just like its before-text.
        inTitle_ = !end;
        break;
    default:
        break;
    }
    // tagStep tells a bare line end from a real BR by the tag's code; a BR left here would turn
    // the line ends after it into BR tags.
    tag.clear();
}

bool HtmlHighlighter::isNextHit()
{
    // With hits 9, 5, 3 and a count of 7, hits 3 and 5 are dropped and the answer is false until
    // the count reaches 9. A repeated position is dropped the same way.
    const int32_t count = counter_.count();
    // Positions no word reached (inside an image's text, say) are passed
    // over, so they do not hold up the hits behind them.
    while (nextHit_ != 0 && nextHit_ < count) {
        --nextIndex_;
        nextHit_ = nextIndex_ >= 0 ? hits_[static_cast<std::size_t>(nextIndex_)] : 0;
    }
    return nextHit_ != 0 && nextHit_ == count;
}

void HtmlHighlighter::beginHit()
{
    if (inHit_)
        return;
    inHit_ = true;
    // nextIndex_ still points at this hit: of three hits the smallest has index 2 and gets number
    // 1. Counting down first would make each number one too high.
    numbers_.setHit(static_cast<int32_t>(hits_.size()) - nextIndex_);
    --nextIndex_;
    nextHit_ = nextIndex_ >= 0 ? hits_[static_cast<std::size_t>(nextIndex_)] : 0;
    writeMark(numbers_.apply(before_.c_str()));
}

void HtmlHighlighter::endHit()
{
    if (!inHit_)
        return;
    inHit_ = false;
    // The hit number was last set in beginHit, so both marks of a hit are made with the same
    // number.
    writeMark(numbers_.apply(after_.c_str()));
}

void HtmlHighlighter::writeMark(const std::string &mark)
{
    if (inTitle_)
        return;
    if (inAnchor_)
        out_ << "</A>" << mark << openAnchor_;
    else
        out_ << mark;
}

std::string HtmlHighlighter::serialize(const HtmlTag &tag)
{
    std::string out;
    const char *name = tag.name();
    if (std::strcmp(name, "!--") == 0)
        return "<!-- Comment -->";
    XString attributeName(4 * XString::kDefaultCapacity);
    out += '<';
    if (name[0] == '!') {
        out += name;
        for (int32_t i = 0; i < tag.attributeCount(); ++i) {
            out += ' ';
            appendDeclarationWord(out, tag.names().getString(i));
            const char *value = tag.values().getString(i);
            if (!HtmlTag::isBlankText(value)) {
                out += ' ';
                appendDeclarationWord(out, value);
            }
        }
        return out + '>';
    }
    if (tag.isEndTag())
        out += '/';
    out += name;
    for (int32_t i = 0; i < tag.attributeCount(); ++i) {
        out += ' ';
        out += tag.names().getString(i);
        const char *value = tag.values().getString(i);
        // An attribute with a blank value is written as its bare name.
        if (!HtmlTag::isBlankText(value)) {
            out += " = \"";
            appendAttributeValue(out, value);
            out += '"';
        }
    }
    return out + '>';
}

bool HtmlHighlighter::tagBreaksWord(const HtmlTag &tag)
{
    const bool end = tag.isEndTag();
    switch (readerCode(tag)) {
    case HtmlCode::kB:
    case HtmlCode::kEm:
    case HtmlCode::kStrong:
    case HtmlCode::kU:
        // Bold and underline begin with codes that end a word; their ends
        // and italics do not.
        return !end;
    case HtmlCode::kA:
        // A start tag, or an end tag with no link open, is judged by its attributes, where 0 means
        // found. NAME alone breaks the word but leaves the link state as it was.
        if (!end || !readerLink_) {
            if (tag.hasAttribute("HREF") == 0) {
                readerLink_ = true;
                return true;
            }
            return tag.hasAttribute("NAME") == 0;
        }
        readerLink_ = false;
        return true;
    case HtmlCode::kBody:
    case HtmlCode::kHtml:
    case HtmlCode::kCenter:
        return end;
    case HtmlCode::kImg:
        return !end;
    case HtmlCode::kTd: {
        // A start tag breaks only while an earlier cell is open: in a row of TD a TD b, the first
        // TD does not break but the second does.
        const bool breaks = end || readerCell_;
        readerCell_ = !end;
        return breaks;
    }
    case HtmlCode::kTr:
        readerCell_ = false;
        return true;
    case HtmlCode::kBr:
    case HtmlCode::kDd:
    case HtmlCode::kDt:
    case HtmlCode::kDir:
    case HtmlCode::kDl:
    case HtmlCode::kMenu:
    case HtmlCode::kOl:
    case HtmlCode::kUl:
    case HtmlCode::kH1:
    case HtmlCode::kH2:
    case HtmlCode::kH3:
    case HtmlCode::kH4:
    case HtmlCode::kH5:
    case HtmlCode::kH6:
    case HtmlCode::kTitle:
    case HtmlCode::kLi:
    case HtmlCode::kP:
        return true;
    default:
        return false;
    }
}
