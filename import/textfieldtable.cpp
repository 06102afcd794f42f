/*
 * Reads field definitions from a text file and narrows a table of them to those that apply to one
 * document. load passes each line to parseLine, which splits it with nextField, and add stores a
 * copy whose search function follows from its flags. The table is then cut down by selectForFile,
 * given ids by assignFieldIds and thinned by dropPastLimit as the line count grows. A removal
 * fills the gap with the last item, so the order of the items is not kept.
 */
#include "import/textfieldtable.h"

#include "import/indexfieldtable.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/strings/cstrings.h"
#include "objects/text/regularexpression.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdlib>
#include <cstring>

namespace {

const char *plainFind(const char *text, const char *pattern)
{
    if (text == nullptr || pattern == nullptr)
        return nullptr;
    return std::strstr(text, pattern);
}

const char *noCaseFind(const char *text, const char *pattern)
{
    return strFindNoCase(text, pattern);
}

const char *regexFind(const char *text, const char *pattern)
{
    return regexSearch(text, pattern);
}

// Leading-digit conversion: text that is no number gives 0.
int32_t leadingNumber(const char *text)
{
    // long may be wider than 32 bits, so the value is clamped: "3000000000" gives INT32_MAX.
    // "12ab" gives 12.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The next comma-separated field of a definition line into out (cut to
// size - 1). A field that begins with a double quote runs to the next one
// and may hold commas; what follows the closing quote up to the comma is
// kept too. Unlike token splitting, an empty field keeps its place. Returns
// the position after the field's comma, or null after the last field.
const char *nextField(const char *p, char *out, int32_t size)
{
    XString field(out, size);
    // The line "a,b"c,d puts a,bc into out and returns the position of d. A quote left open takes
    // the rest of the line, commas included, so no field follows it.
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"')
            field << *p++;
        if (*p == '"')
            ++p;
    }
    while (*p != '\0' && *p != ',')
        field << *p++;
    // After a trailing comma the result points at the final 0, so the next call reads an empty
    // field and returns null.
    return *p == ',' ? p + 1 : nullptr;
}

} // namespace

TextFieldItem::TextFieldItem()
    : fieldId(0), lineLimit(0), caseInsensitive(0), useRegex(0), stored(0), find(plainFind)
{
    // Setting the first bytes is enough to make the texts empty; the rest of each array is not
    // initialised.
    name[0] = startText[0] = endText[0] = filePatterns[0] = '\0';
}

void TextFieldItem::chooseFind()
{
    if (caseInsensitive)
        find = noCaseFind;
    else if (useRegex)
        find = regexFind;
    else
        find = plainFind;
}

bool TextFieldItem::isEndOfLine() const
{
    return std::strcmp(endText, "$$$") == 0;
}

TextFieldTable::TextFieldTable() : ArrayAsVector<TextFieldItem>(20, 5) {}

TextFieldTable::TextFieldTable(const TextFieldTable &other) : ArrayAsVector<TextFieldItem>(20, 5)
{
    *this = other;
}

TextFieldTable::~TextFieldTable() = default;

TextFieldTable &TextFieldTable::operator=(const TextFieldTable &other)
{
    // Without this test clear would empty the very table being copied.
    if (this == &other)
        return *this;
    clear();
    for (int32_t i = 0; i < other.count(); ++i)
        add(other.getItem(i));
    return *this;
}

void TextFieldTable::parseLine(const char *line, TextFieldItem &item)
{
    // The defaults stay for fields that the line lacks, since the loop ends when nextField returns
    // null.
    item = TextFieldItem();
    char number[32];
    char *texts[4] = {item.name, item.startText, item.endText, nullptr};
    const char *p = line;
    for (int32_t i = 0; i < 6 && p != nullptr; ++i) {
        switch (i) {
        case 0:
        case 1:
        case 2:
            p = nextField(p, texts[i], TextFieldItem::kTextSize);
            break;
        case 3:
            p = nextField(p, number, sizeof number);
            item.lineLimit = leadingNumber(number);
            break;
        case 4:
            p = nextField(p, item.filePatterns, TextFieldItem::kTextSize);
            break;
        case 5: {
            p = nextField(p, number, sizeof number);
            // Flags 10 (2 + 8) set caseInsensitive and stored. Flags 6 set caseInsensitive and
            // useRegex, and chooseFind then takes the search without case.
            const int32_t flags = leadingNumber(number);
            item.caseInsensitive = (flags & TextFieldItem::kFlagNoCase) ? 1 : 0;
            item.useRegex = (flags & TextFieldItem::kFlagRegex) ? 1 : 0;
            item.stored = (flags & TextFieldItem::kFlagStored) ? 1 : 0;
            break;
        }
        }
    }
    item.chooseFind();
}

int TextFieldTable::load(const char *fileName)
{
    clear();
    IOFile file;
    if (fileName == nullptr || file.open(fileName, kModeReadShared) != 0)
        return -1;
    XString line(kLineSize);
    while (file.readLine(line) >= 0) {
        if (line.isBlank() || line.compareNoCase(kHeader) == 0)
            continue;
        TextFieldItem item;
        parseLine(line.c_str(), item);
        add(item);
    }
    file.close();
    return 0;
}

void TextFieldTable::add(const TextFieldItem &item)
{
    // Copied first, so that an item of this same table can be passed even if adding moves the
    // elements.
    TextFieldItem copy = item;
    copy.chooseFind();
    ArrayAsVector<TextFieldItem>::add(copy);
}

void TextFieldTable::removeAt(int32_t i)
{
    const int32_t n = count();
    if (i < 0 || i >= n)
        return;
    if (i != n - 1)
        elements()[i] = elements()[n - 1];
    shrinkTo(n - 1);
}

void TextFieldTable::selectForFile(const char *fileName)
{
    XString name(fileName);
    name.toLower();
    for (int32_t i = 0; i < count();) {
        const TextFieldItem &item = getItem(i);
        XString patternText(item.filePatterns);
        if (patternText.isBlank())
            patternText = "*";
        const StringSet patterns(patternText.c_str(), " ,;", '\'');
        bool matches = false;
        for (int32_t p = 0; p < patterns.count() && !matches; ++p) {
            XString pattern(patterns.getString(p));
            pattern.toLower();
            matches = !pattern.isBlank() && wildcardMatch(name.c_str(), pattern.c_str());
        }
        // After a removal i stays, because the former last item now sits there and has not been
        // tested yet.
        if (matches)
            ++i;
        else
            removeAt(i);
    }
}

void TextFieldTable::assignFieldIds(IndexFieldTable &table)
{
    for (int32_t i = 0; i < count(); ++i) {
        TextFieldItem &item = getItem(i);
        int32_t id = table.findField(item.name);
        if (id < 0)
            id = table.addField(item.name);
        item.fieldId = id;
    }
}

void TextFieldTable::dropPastLimit(int32_t lineCount)
{
    for (int32_t i = 0; i < count();) {
        const TextFieldItem &item = getItem(i);
        // With a limit of 50 the item is kept while lineCount is 50 and goes at 51; a limit of 0
        // or below keeps it throughout.
        if (item.lineLimit > 0 && item.lineLimit < lineCount)
            removeAt(i);
        else
            ++i;
    }
}
