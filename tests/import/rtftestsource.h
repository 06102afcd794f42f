// An RTF importer over bytes in memory, for the RTF reader's tests, fuzz
// target and benchmark, and the reader's lines in a comparable form.
#ifndef TESTS_IMPORT_RTFTESTSOURCE_H
#define TESTS_IMPORT_RTFTESTSOURCE_H

#include "import/importrtf.h"
#include "import/inputfromisource.h"
#include "import/inputsourceex.h"
#include "import/textline.h"
#include "objects/strings/xstring.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace rtftest {

class RtfText {
public:
    explicit RtfText(const std::string &bytes)
    {
        memory_.openMemory(static_cast<int32_t>(bytes.size()), "memory.rtf");
        if (!bytes.empty() && memory_.memoryData() != nullptr)
            std::memcpy(memory_.memoryData(), bytes.data(), bytes.size());
        importer_ = std::make_unique<ImportRTF>(new InputFromISource(*memory_.getSource()));
    }
    ImportRTF &importer() { return *importer_; }
    InputSourceEx &memory() { return memory_; }

private:
    InputSourceEx memory_;
    std::unique_ptr<ImportRTF> importer_;
};

struct Line {
    std::string text;   // getText, without the indent
    std::string raw;    // the stored bytes, codes included
    int32_t endState = 0;
    int32_t indent = 0;
};

// Every line up to the end of the document (at most maxLines).
inline std::vector<Line> readLines(ImportBase &importer, size_t maxLines = 100000)
{
    std::vector<Line> lines;
    TextLine line;
    for (int r = 0; r == 0 && lines.size() < maxLines;) {
        r = importer.readLine();
        importer.getLine(line);
        Line out;
        XString text(TextLine::kTextSize + 1);
        line.getText(text);
        out.text = text.c_str();
        out.text.erase(0, out.text.find_first_not_of(' ') == std::string::npos ? out.text.size()
                                                                                : out.text.find_first_not_of(' '));
        out.raw.assign(reinterpret_cast<const char *>(line.text), static_cast<size_t>(line.length));
        out.endState = line.endState;
        out.indent = line.indent;
        lines.push_back(out);
    }
    return lines;
}

// The lines' texts joined by '|', empty lines left out.
inline std::string visibleText(const std::vector<Line> &lines)
{
    std::string out;
    for (const Line &l : lines) {
        if (l.text.empty())
            continue;
        if (!out.empty())
            out += '|';
        out += l.text;
    }
    return out;
}

} // namespace rtftest

#endif
