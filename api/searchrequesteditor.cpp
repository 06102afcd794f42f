/*
 * Edits the request text around the caret of a bound edit control. Each edit first reads text and
 * caret from the control, builds the new text from the part before the caret and the part after
 * it, writes it back and reads the control again. The cached text_ and caret_ are therefore only
 * as fresh as the last read. addNot hands its words to addConnector unless only blanks precede the
 * caret.
 */
#include "api/searchrequesteditor.h"

#include "platform/editcontrol.h"
#include "search/connectortable.h"

#include <cctype>
#include <string>

namespace {

// The cast matters for characters above 127: isspace is undefined for negative values other than
// EOF.
bool isBlankChar(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The start of the word that ends at `end` (blanks before `end` skipped);
// `end` itself when no word stands there.
int32_t wordStart(const std::string &text, int32_t end)
{
    while (end > 0 && isBlankChar(text[static_cast<std::size_t>(end - 1)]))
        --end;
    // For "cat and " and end 8, the blank is skipped to 7 and the scan stops at 4, the start of
    // "and".
    int32_t start = end;
    while (start > 0 && !isBlankChar(text[static_cast<std::size_t>(start - 1)]))
        --start;
    return start;
}

bool isConnector(const std::string &text, int32_t start)
{
    std::size_t end = static_cast<std::size_t>(start);
    while (end < text.size() && !isBlankChar(text[end]))
        ++end;
    const std::string word = text.substr(static_cast<std::size_t>(start), end - static_cast<std::size_t>(start));
    // The word is empty when only blanks precede the caret, since wordStart then returns 0, where
    // a blank stands.
    return !word.empty() && ConnectorTable::global().lookup(word.c_str()) != connWord;
}

} // namespace

void SearchRequestEditor::readControl()
{
    if (control_ == nullptr) {
        text_.clear();
        caret_ = 0;
        return;
    }
    text_ = control_->text().c_str();
    caret_ = control_->caret();
    // addConnector uses caret_ as a substr position, which throws beyond the end, so it is held
    // between 0 and the length.
    if (caret_ > text_.length())
        caret_ = text_.length();
    if (caret_ < 0)
        caret_ = 0;
}

void SearchRequestEditor::setText(const char *text)
{
    if (control_ == nullptr)
        return;
    work_ = text;
    control_->setText(work_.c_str());
    readControl();
}

void SearchRequestEditor::getText(XString &out)
{
    readControl();
    out = text_;
    // Trims the caller's copy only, so text_ and caret_ still belong together.
    out.trimLeft();
}

void SearchRequestEditor::addConnector(const char *connector)
{
    if (control_ == nullptr || connector == nullptr)
        return;
    readControl();
    const std::string text = text_.c_str();
    const std::string after = text.substr(static_cast<std::size_t>(caret_));
    // The last word before the caret, and the one before it, when connectors.
    int32_t cut = caret_;
    // With "cat and not " and the caret at 12, last is 8 and before is 4. If both words are
    // connectors, cut becomes 4 and "cat" remains.
    const int32_t last = wordStart(text, caret_);
    if (last < caret_ && isConnector(text, last)) {
        cut = last;
        const int32_t before = wordStart(text, last);
        if (before < last && isConnector(text, before))
            cut = before;
    }
    std::string left = text.substr(0, static_cast<std::size_t>(cut));
    while (!left.empty() && isBlankChar(left.back()))
        left.pop_back();
    std::size_t first = 0;
    while (first < left.size() && isBlankChar(left[first]))
        ++first;
    // Also reached when the cut removed everything, as when a connector was the only word.
    if (first == left.size())
        left = kMissingSide;
    replaceBeforeCaret(left + " " + connector + " ", after);
}

void SearchRequestEditor::addNot()
{
    if (control_ == nullptr)
        return;
    readControl();
    ConnectorTable &table = ConnectorTable::global();
    int32_t i = 0;
    while (i < caret_ && isBlankChar(text_.c_str()[i]))
        ++i;
    if (i < caret_) {
        std::string words = table.nameOf(connAnd);
        words += " ";
        words += table.nameOf(connNot);
        addConnector(words.c_str());
        return;
    }
    // Nothing before the caret: NOT opens the request.
    replaceBeforeCaret(std::string(table.nameOf(connNot)) + " ", text_.c_str() + caret_);
}

void SearchRequestEditor::replaceBeforeCaret(const std::string &head, const std::string &after)
{
    std::size_t rest = 0;
    while (rest < after.size() && isBlankChar(after[rest]))
        ++rest;
    work_ = (head + after.substr(rest)).c_str();
    // Both callers have checked control_ for null. The text goes in before the caret, whose
    // position counts in the new text: the head "cat or " puts it at 7.
    control_->setText(work_.c_str());
    control_->setCaret(static_cast<int32_t>(head.size()));
    readControl();
}
