/*
 * Turns each formatted line of a document into calls on virtual operations, which a subclass fills
 * with output. convert fetches the lines and renderLine splits each at its control codes: text
 * gathers in pending_, flushText hands it over before a code takes effect, and openElement and
 * closeElement keep open_ as the stack of attributes now written. That state starts afresh with
 * each line.
 */
#include "api/convert/importfileconverter.h"

#include "import/textformatdef.h"
#include "import/textline.h"
#include "objects/messages/debuglog.h"

#include <algorithm>

ImportFileConverter::ImportFileConverter(const trvFileConvertJob &job) : FileConverter(job)
{
    const char *name = text(job_.inputFile);
    if (document_.openLinked(name, hits_.isEmpty() ? nullptr : &hits_) != 0) {
        debugLog("ImportFileConverter: unable to open ", name);
        return;
    }
    CharWidthTable widths;
    widths.setLineWidth(TextFormatDef::rightMarginSetting());
    document_.setCharWidths(widths);
    ok_ = true;
}

ImportFileConverter::~ImportFileConverter() = default;

int ImportFileConverter::convert()
{
    if (!ok_)
        return failUnreadable();
    writeHeader();
    TextLine line;
    while (!document_.atEnd()) {
        line.clear();
        // The line is rendered before the result is tested, so text that comes with the last
        // result is not lost.
        const int more = document_.getLine(line);
        renderLine(line);
        // An importer that ends without setting the end flag ends here too.
        if (more != 0)
            break;
    }
    writeFooter();
    return 0;
}

void ImportFileConverter::beginHit()
{
    // The mark is itself bold and would not show in bold text, so none is opened there.
    if (!bold_)
        openElement(kHitMark);
}

void ImportFileConverter::endHit()
{
    // Asks the stack and not bold_, since bold may have changed after the hit began.
    if (isOpen(kHitMark))
        closeElement(kHitMark);
}

void ImportFileConverter::renderLine(const TextLine &line)
{
    bold_ = false;
    hit_ = false;
    open_.clear();
    if (line.endState == LineEnd::kPageBreak) {
        pageBreak();
        return;
    }
    // The record is packed: its fields are read by value.
    const int32_t indent = line.indent;
    const int32_t length = line.length;
    pending_.assign(static_cast<std::size_t>(std::max(indent, 0)), ' ');
    const uint8_t *t = line.text;
    // A length outside the buffer is pulled into range: -3 gives 0, and too large a one gives
    // kTextSize - 1.
    const int32_t n = std::min(std::max(length, 0), TextLine::kTextSize - 1);
    // Runs one step past the text, where c is 0; treated as a control code, it makes flushText
    // hand over the last stretch.
    for (int32_t i = 0; i <= n; ++i) {
        const uint8_t c = i < n ? t[i] : 0;
        if (c >= TextCode::kFirstText) {
            pending_ += static_cast<char>(c);
            continue;
        }
        if (c == TextCode::kLiteral) {
            // The byte after kLiteral is text even when it has the value of a code, so it is taken
            // here and never reaches the switch.
            if (i + 1 < n)
                pending_ += static_cast<char>(t[++i]);
            continue;
        }
        flushText();
        switch (c) {
        case TextCode::kHighlight:
            hit_ = !hit_;
            if (hit_)
                beginHit();
            else
                endHit();
            break;
        case TextCode::kHidden:
            // Stops just before the closing code, and the step below lands on it: for codes at 4
            // and 9, i goes to 8 and then 9. With no closing code the rest of the line is skipped.
            while (i + 1 < n && t[i + 1] != TextCode::kHidden)
                ++i;
            ++i;
            break;
        case TextCode::kBoldOn:
            if (!bold_)
                openElement(kBold);
            bold_ = true;
            break;
        case TextCode::kBoldOff:
            if (bold_)
                closeElement(kBold);
            bold_ = false;
            break;
        case TextCode::kUnderlineOn:
            if (!isOpen(kUnderline))
                openElement(kUnderline);
            break;
        case TextCode::kUnderlineOff:
            if (isOpen(kUnderline))
                closeElement(kUnderline);
            break;
        case TextCode::kItalicOn:
            if (!isOpen(kItalic))
                openElement(kItalic);
            break;
        case TextCode::kItalicOff:
            if (isOpen(kItalic))
                closeElement(kItalic);
            break;
        default:
            break;
        }
    }
    if (hit_)
        endHit();
    hit_ = false;
    while (!open_.empty()) {
        const Element last = open_.back();
        open_.pop_back();
        writeClose(last);
    }
    bold_ = false;
    if (line.endState == LineEnd::kParagraph)
        paragraphEnd();
    else if (line.endState == LineEnd::kWrapped)
        wrappedLineEnd();
}

void ImportFileConverter::flushText()
{
    if (pending_.empty())
        return;
    writeText(pending_.data(), pending_.size());
    pending_.clear();
}

bool ImportFileConverter::isOpen(Element element) const
{
    return std::find(open_.begin(), open_.end(), element) != open_.end();
}

void ImportFileConverter::openElement(Element element)
{
    open_.push_back(element);
    writeOpen(element);
}

void ImportFileConverter::closeElement(Element element)
{
    const auto at = std::find(open_.begin(), open_.end(), element);
    if (at == open_.end())
        return;
    // With bold, italic and underline open, closing bold ends underline, italic and bold, then
    // opens italic and underline again. inner is a copy because the erase below removes those
    // entries before openElement pushes them back.
    const std::vector<Element> inner(at + 1, open_.end());
    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
        writeClose(*it);
    writeClose(element);
    open_.erase(at, open_.end());
    for (const Element again : inner)
        openElement(again);
}

void ImportFileConverter::writeOpen(Element element)
{
    switch (element) {
    case kBold:
    case kHitMark:
        boldOn();
        break;
    case kItalic:
        italicOn();
        break;
    case kUnderline:
        underlineOn();
        break;
    }
}

void ImportFileConverter::writeClose(Element element)
{
    switch (element) {
    case kBold:
    case kHitMark:
        boldOff();
        break;
    case kItalic:
        italicOff();
        break;
    case kUnderline:
        underlineOff();
        break;
    }
}
