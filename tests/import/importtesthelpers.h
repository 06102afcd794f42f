// Shared pieces of the import tests: a plain-text test importer registered
// like a built-in one, and a driver that feeds bytes to a formatter the way
// an importer does. Their scratch folders are io/iotestdir.h's.
#ifndef TESTS_IMPORT_IMPORTTESTHELPERS_H
#define TESTS_IMPORT_IMPORTTESTHELPERS_H

#include "import/importtext.h"
#include "import/inputfromisource.h"
#include "import/textformat.h"
#include "import/textline.h"
#include "import/viewertable.h"
#include "io/iotestdir.h"
#include "objects/strings/xstring.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace importtest {

// Reads the document byte by byte as plain text.
class PlainTestImporter : public ImportText {
public:
    explicit PlainTestImporter(const trvInputSource &source) : ImportText(new InputFromISource(source), 16) {}

    int readLine() override
    {
        if (format_.endReached())
            return -1;
        format_.startLine();
        while (!format_.lineDone()) {
            const int c = getChar();
            if (c == 0 && source_->atEnd())
                format_.putControl(TextCode::kEndOfDocument);
            else if (c == 9 || c == 10 || c == 12 || c == 13)
                format_.putControl(static_cast<uint8_t>(c));
            else if (c < 27)
                format_.putLiteral(static_cast<uint8_t>(c));
            else
                format_.putChar(static_cast<uint8_t>(c));
        }
        return format_.endReached() ? -1 : 0;
    }
    void rewind() override
    {
        pushback_.clear();
        source_->rewind();
        format_.reset();
    }
};

inline void *makePlainTestImporter(trvInputSource *source)
{
    return static_cast<ImportBase *>(new PlainTestImporter(*source));
}

// A built-in registration of the test importer: every name matching the
// pattern, at the confidence given.
inline void registerPlainTestImporter(const char *name, const char *patterns, int32_t confidence,
                                      int32_t typeId = 77)
{
    trvViewerInfo info;
    std::snprintf(info.name, sizeof info.name, "%s", name);
    info.typeId = typeId;
    info.patterns = patterns;
    info.patternConfidence = confidence;
    info.flags = trvViewerBuiltIn;
    info.makeImport = &makePlainTestImporter;
    _trvRegisterViewer(&info);
}

struct FormattedLine {
    std::string text;   // getText
    std::string raw;    // the stored bytes
    int32_t endState;
    int32_t firstWord;
    int32_t wordCount;
    int32_t page;
    int32_t lineInPage;
    int32_t indent;
    std::vector<std::string> words;
    std::vector<int32_t> numbers;
};

// Feeds the bytes as a plain-text importer would (9, 10, 12, 13 as codes,
// other bytes below 28 as controls too), ends with code 0, and collects
// every line. At most maxLines lines.
inline std::vector<FormattedLine> formatBytes(TextFormat &format, const std::string &input, size_t maxLines = 1000000)
{
    std::vector<FormattedLine> lines;
    size_t i = 0;
    while (lines.size() < maxLines) {
        format.startLine();
        while (!format.lineDone()) {
            if (i < input.size())
                format.putChar(static_cast<uint8_t>(input[i++]));
            else
                format.putControl(TextCode::kEndOfText);
        }
        FormattedLine line;
        const TextLine &t = format.getLine();
        XString text(2048);
        t.getText(text);
        line.text = text.c_str();
        line.raw.assign(reinterpret_cast<const char *>(t.text), static_cast<size_t>(t.length));
        line.endState = t.endState;
        line.firstWord = t.firstWord;
        line.wordCount = t.wordCount;
        line.page = t.page;
        line.lineInPage = t.lineInPage;
        line.indent = t.indent;
        char word[300];
        int32_t number = 0;
        while (format.nextWord(word, sizeof word, number) >= 0) {
            line.words.push_back(word);
            line.numbers.push_back(number);
        }
        lines.push_back(line);
        if (format.endReached())
            break;
    }
    return lines;
}

inline std::string readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace importtest

#endif
