// Scripts for the script tests: a text written to a scratch file and read
// back through the import layer, as the runner reads it.
#ifndef TESTS_API_SCRIPT_SCRIPTTESTHELP_H
#define TESTS_API_SCRIPT_SCRIPTTESTHELP_H

#include "api/script/scriptparser.h"
#include "import/builtin/builtinviewers.h"
#include "import/importfile.h"
#include "import/textformatdef.h"
#include "io/iotestdir.h"

#include <string>
#include <vector>

inline void registerScriptViewers()
{
    static const bool done = [] {
        registerViewers();
        return true;
    }();
    (void)done;
}

// One logical line as the parser gave it.
struct ParsedLine {
    std::vector<std::string> words;
    std::vector<int32_t> codes;
    std::string text;
};

// Every logical line of the file, read as the runner reads a script.
inline std::vector<ParsedLine> parseScriptFile(const std::string &path)
{
    registerScriptViewers();
    std::vector<ParsedLine> lines;
    ImportFile reader;
    if (reader.openFile(path.c_str()) != 0)
        return lines;
    CharWidthTable widths;
    widths.setLineWidth(ScriptParser::kReaderColumns);
    reader.setCharWidths(widths);
    ScriptParser parser(&reader);
    while (parser.readLine() == 0) {
        ParsedLine line;
        for (int32_t i = 0; i < parser.count(); ++i) {
            line.words.push_back(parser.word(i));
            line.codes.push_back(parser.code(i));
        }
        line.text = parser.line().c_str();
        lines.push_back(line);
        if (lines.size() > 100000)
            break;
    }
    return lines;
}

#endif
