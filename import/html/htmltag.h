// HtmlTag: the tag the HTML parser (import/html/htmlparser.h) read last, with its
// attributes, and htmlTagMap, the process-wide table of the 34 tag names
// the readers act on. The HTML reader and the engine's HTML copy read tags
// through it; operator<< writes one back as HTML text.
#ifndef IMPORT_HTMLTAG_H
#define IMPORT_HTMLTAG_H

#include "objects/containers/nametoidmap.h"
#include "objects/containers/stringset.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class XString;

// Tag codes, and the parser's token codes around them.
namespace HtmlCode {
constexpr int32_t kText = 0;     // a text run is ready (also the name NONE)
constexpr int32_t kA = 1;
constexpr int32_t kB = 2;
constexpr int32_t kBody = 3;
constexpr int32_t kBr = 4;
constexpr int32_t kCenter = 5;
constexpr int32_t kDd = 6;
constexpr int32_t kDir = 7;
constexpr int32_t kDl = 8;
constexpr int32_t kDt = 9;
constexpr int32_t kEm = 10;
constexpr int32_t kHead = 11;
constexpr int32_t kH1 = 12;
constexpr int32_t kH2 = 13;
constexpr int32_t kH3 = 14;
constexpr int32_t kH4 = 15;
constexpr int32_t kH5 = 16;
constexpr int32_t kH6 = 17;
constexpr int32_t kHtml = 18;
constexpr int32_t kHr = 19;
constexpr int32_t kI = 20;
constexpr int32_t kImg = 21;
constexpr int32_t kLi = 22;
constexpr int32_t kMenu = 23;
constexpr int32_t kMeta = 24;
constexpr int32_t kOl = 26;
constexpr int32_t kP = 27;
constexpr int32_t kPre = 28;
constexpr int32_t kStrong = 29;
constexpr int32_t kTitle = 30;
constexpr int32_t kTd = 31;
constexpr int32_t kTr = 32;
constexpr int32_t kU = 33;
constexpr int32_t kUl = 34;
constexpr int32_t kEnd = 35;     // end of input, no text pending
constexpr int32_t kCleared = 36; // the code of a cleared tag
constexpr int32_t kUnknown = -1; // a name not in the map
} // namespace HtmlCode

// The map of tag names to codes, ignoring case; built once, thread-safely,
// on first use and only read afterwards.
const INameToIdMap &htmlTagMap();

class HtmlTag : public SafeObject {
public:
    static constexpr int32_t kNameSize = 73; // 72 characters and the NUL

    HtmlTag();

    // Empty name, code 36, no end-tag flag, no attributes.
    void clear();
    // 0 when an attribute of exactly that (upper-case) name exists, else -1.
    int32_t hasAttribute(const char *name) const;
    // Copies the value of the first attribute of that name (cut at the
    // string's capacity) and gives 0; -1 with the string unchanged when
    // there is none.
    int32_t getAttribute(const char *name, XString &value) const;
    int32_t attributeCount() const { return names_.count(); }
    // Name and value of attribute i; both emptied when i is out of range.
    void getAttributeAt(int32_t i, XString &name, XString &value) const;

    // Used by the parser while it reads the tag.
    void setName(const char *name);
    void addAttribute(const char *name, const char *value);
    void setCode(int32_t code) { code_ = code; }
    void setEndTag(bool on) { endTag_ = on ? 1 : 0; }

    // True for a null, empty or white-space-only text (ASCII blanks).
    static bool isBlankText(const char *text);

    const char *name() const { return name_; }
    char *nameBuffer() { return name_; }
    int32_t code() const { return code_; }
    bool isEndTag() const { return endTag_ != 0; }
    const StringSet &names() const { return names_; }
    const StringSet &values() const { return values_; }

private:
    char name_[kNameSize]; // upper case, without the '/' of an end tag
    int32_t code_;
    int32_t endTag_;
    StringSet names_;      // upper case
    StringSet values_;     // as written, entities decoded; "" kept as " "
};

// The code the HTML reader acts on for a tag: its own, or for a few names
// outside the map the code of what they stand for (a header cell is a cell;
// DIV, TABLE, CAPTION and BLOCKQUOTE are rows), so that whatever counts the
// reader's words parts them at the same tags.
int32_t readerCode(const HtmlTag &tag);

// Appends the tag as HTML text: "<!-- Comment -->" for a comment, else
// '<', '/' for an end tag, the name, each attribute as a blank and its
// name and, when the value is not blank, " = " and the value in double
// quotes, then '>'.
XString &operator<<(XString &out, const HtmlTag &tag);

#endif
