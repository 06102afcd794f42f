// The file forms of a string set. They sit above the file layer, which
// itself keeps string sets in its records, so they are apart from the
// in-memory set.
#include "objects/containers/stringset.h"

#include "io/iofile.h"
#include "objects/strings/xstring.h"

int32_t StringSet::readFromFile(const char *name)
{
    clear();
    IOFile file;
    if (file.open(name, kModeRead) != 0)
        return 0;
    XString line(4096);
    while (file.readLine(line) >= 0) {
        line.trim();
        if (!line.isEmpty())
            append(line.c_str());
    }
    file.close();
    return count();
}

int StringSet::writeToFile(const char *name) const
{
    IOFile file;
    if (file.open(name, kModeCreateTruncate) != 0)
        return -1;
    int result = 0;
    for (int32_t i = 0; i < count(); ++i)
        if (file.writeLine(getString(i)) != 0)
            result = -1;
    if (file.close() != 0)
        result = -1;
    return result;
}
