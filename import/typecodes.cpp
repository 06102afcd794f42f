/*
 * Translates between document type codes and the format names in one fixed table, by a linear
 * search in either direction.
 */
#include "import/typecodes.h"

#include "objects/strings/xstring.h"

namespace {

struct TypeName {
    int32_t code;
    const char *name;
};

// In the order the file type table lists them.
const TypeName kTypes[] = {
    {201, "Ami Pro"},
    {203, "Ascii"},
    {202, "Ansi"},
    {204, "Binary"},
    {212, "Microsoft RTF"},
    {209, "Microsoft Word"},
    {216, "Microsoft Word for Windows 1.x/2.x"},
    {217, "Microsoft Word for Windows 6.x/7.x"},
    {210, "Microsoft Works"},
    {215, "Microsoft Write"},
    {211, "Multimate"},
    {218, "WordPerfect 4.2"},
    {219, "WordPerfect 5.x"},
    {220, "WordPerfect 6.x"},
    {213, "WordStar 2000"},
    {214, "WordStar 5 or later"},
    {221, "WordStar (older)"},
    {222, "XyWrite"},
    {206, "dBASE"},
    {207, "Binary (Filtered)"},
    {205, "Windows Compound Document"},
    {1, "Any"},
};

} // namespace

// Codes outside the table give null even when they are defined constants, such as 208 or 226, so
// callers must check the result.
const char *typeNameOf(int32_t code)
{
    for (const TypeName &t : kTypes)
        if (t.code == code)
            return t.name;
    return nullptr;
}

// Returns 0 for null or an unlisted name, which is unambiguous because no entry uses code 0;
// "ansi" gives 202.
int32_t typeCodeOf(const char *name)
{
    if (name == nullptr)
        return 0;
    const XString text(name);
    for (const TypeName &t : kTypes)
        if (text.compareNoCase(t.name) == 0)
            return t.code;
    return 0;
}
