/*
 * Gives a record a readable type name and turns a text atom's raw bytes into ANSI text. Both
 * methods work on fields filled in beforehand: setName() needs the type, makeText() the type and
 * the data. Neither touches the stream.
 */
#include "import/office/pprecord.h"

#include "platform/codepage.h"

#include <cstdio>
#include <cstring>

namespace {

struct TypeName {
    uint16_t type;
    const char *name;
};

constexpr TypeName kNames[] = {
    {1000, "Document"},          {1001, "DocumentAtom"},       {1002, "EndDocument"},
    {1003, "SlidePersist"},      {1005, "SlideBaseAtom"},      {1006, "Slide"},
    {1007, "SlideAtom"},         {1008, "Notes"},              {1010, "Environment"},
    {1011, "SlidePersistAtom"},  {2000, "List"},               {2030, "ArrayElementAtom"},
    {2031, "Int4ArrayAtom"},     {3999, "TextHeaderAtom"},     {4000, "TextCharsAtom"},
    {4008, "TextBytesAtom"},     {4026, "CString"},            {4041, "HandoutMaster"},
    {4057, "HeadersFooters"},    {4058, "HeadersFootersAtom"}, {4066, "CharFormatAtom"},
    {4067, "ParaFormatAtom"},    {4080, "SlideListWithText"},  {4085, "UserEditAtom"},
    {4086, "CurrentUserAtom"},   {6002, "PersistPtrIncrementalBlock"},
};

} // namespace

void PPRecord::setName()
{
    for (const TypeName &n : kNames) {
        if (n.type == type) {
            std::snprintf(typeName, sizeof typeName, "%s", n.name);
            return;
        }
    }
    // A type that is not in the table is named by its number, such as "Type 1234".
    std::snprintf(typeName, sizeof typeName, "Type %d", static_cast<int>(type));
}

void PPRecord::makeText()
{
    text.clear();
    if (type != pp::kTextCharsAtom && type != pp::kTextBytesAtom)
        return;
    if (data.empty())
        return;
    if (type == pp::kTextBytesAtom) {
        text.appendBytes(data.data(), static_cast<int32_t>(data.size()));
    } else {
        // An odd last byte is dropped: 5 bytes give 2 units. The extra element keeps the buffer
        // from being empty when there is only one byte.
        const size_t units = data.size() / 2;
        std::vector<char> out(units + 1);
        const size_t n = utf16ToAnsi(data.data(), units, out.data(), units);
        text.appendBytes(out.data(), static_cast<int32_t>(n));
    }
    // Replaced in place, so the length stays the same; a NUL left inside would end the text early
    // for code that reads it as a C string.
    char *bytes = text.buffer();
    for (int32_t i = 0; i < text.length(); ++i) {
        if (bytes[i] == '\0')
            bytes[i] = ' ';
    }
}
