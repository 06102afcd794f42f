// A document held in memory and handed to an importer through a
// trvInputSource record, and the lines an importer makes of it; shared by
// the tests and fuzz targets of the word-processor readers. Damaged copies
// of a document come from damagedcopies.h.
#ifndef TESTS_IMPORT_MEMORYDOCUMENT_H
#define TESTS_IMPORT_MEMORYDOCUMENT_H

#include "import/importbase.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace memorydoc {

struct Memory {
    const uint8_t *data;
    int32_t size;
    int32_t position;
};

inline int32_t memSeek(void *user, int32_t position)
{
    static_cast<Memory *>(user)->position = position;
    return 0;
}

inline int32_t memRead(void *user, void *buffer, int32_t count)
{
    Memory &m = *static_cast<Memory *>(user);
    const int32_t left = m.size - m.position;
    const int32_t n = m.position < 0 ? 0 : (count < left ? count : (left > 0 ? left : 0));
    if (n > 0)
        std::memcpy(buffer, m.data + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}

// A record reading `memory`, which must outlive every reader of it.
inline trvInputSource sourceOver(Memory &memory, const char *name = "memory.doc")
{
    trvInputSource source;
    source.name = name;
    source.size = memory.size;
    source.userData = &memory;
    source.seek = memSeek;
    source.read = memRead;
    return source;
}

struct Line {
    std::string raw;        // the stored bytes, codes included
    int32_t endState;
    int32_t indent;
    int32_t page;
};

// Every line of the document from where the importer stands, the last one
// (delivered with -1) included; at most `limit` lines.
inline std::vector<Line> linesOf(ImportBase &importer, int32_t limit = 100000)
{
    std::vector<Line> out;
    TextLine line;
    for (int32_t i = 0; i < limit; ++i) {
        const int r = importer.readLine();
        importer.getLine(line);
        out.push_back({std::string(line.getTextPointer(), static_cast<size_t>(line.length)), line.endState,
                       line.indent, line.page});
        if (r != 0)
            break;
    }
    return out;
}

// The lines' bytes joined by '|'.
inline std::string joined(const std::vector<Line> &lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i > 0 ? "|" : "") + lines[i].raw;
    return out;
}

// Reads the bytes through a new importer of `make` the way the engine does:
// its header check, then word by word, then back to a saved position and
// line by line, then a rewind and line by line again.
enum class Outcome {
    kRefused,   // no importer was made, or its header check refused the bytes
    kEnded,     // every pass reached the end of the document
    kRunaway,   // a pass went on beyond maxLines lines
};

inline Outcome readToEnd(void *(*make)(trvInputSource *), const std::string &bytes, int32_t maxLines)
{
    Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    trvInputSource source = sourceOver(memory);
    // Owned so that an ImportFileException thrown by a reader of damaged
    // documents reaches the caller without a leak.
    std::unique_ptr<ImportBase> importer(static_cast<ImportBase *>(make(&source)));
    if (importer == nullptr)
        return Outcome::kRefused;
    if (importer->checkHeader() != 0)
        return Outcome::kRefused;
    bool ended = false;
    WordBuffer words;
    ImportPosition saved;
    for (int32_t lines = 0; lines < maxLines; ++lines) {
        words.clear();
        if (importer->getWords(words, nullptr) < 1) {
            ended = true;
            break;
        }
        if (lines == 3)
            importer->getPosition(saved);
    }
    TextLine line;
    const auto readAll = [&]() {
        for (int32_t lines = 0; lines < maxLines; ++lines) {
            const int r = importer->readLine();
            importer->getLine(line);
            if (r != 0)
                return true;
        }
        return false;
    };
    importer->setPosition(saved);
    ended = readAll() && ended;
    importer->rewind();
    ended = readAll() && ended;
    return ended ? Outcome::kEnded : Outcome::kRunaway;
}

} // namespace memorydoc

namespace importtest {

// One importer of a reader's class over bytes held in memory.
template <class Importer>
class MemoryDocument {
public:
    MemoryDocument(std::string bytes, void *(*make)(trvInputSource *))
        : bytes_(std::move(bytes)),
          memory_{reinterpret_cast<const uint8_t *>(bytes_.data()), static_cast<int32_t>(bytes_.size()), 0},
          source_(memorydoc::sourceOver(memory_)),
          importer_(static_cast<Importer *>(static_cast<ImportBase *>(make(&source_))))
    {
    }
    ~MemoryDocument() { delete importer_; }
    MemoryDocument(const MemoryDocument &) = delete;
    MemoryDocument &operator=(const MemoryDocument &) = delete;

    Importer &operator*() { return *importer_; }
    Importer *operator->() { return importer_; }

    // Every line's text without its indent, '|' after each, "<P>" before
    // that after a page break; "<no end>" after maxLines lines.
    std::string lines(int maxLines = 2000)
    {
        std::string out;
        TextLine line;
        for (int i = 0; i < maxLines; ++i) {
            const int r = importer_->readLine();
            importer_->getLine(line);
            XString text(2048);
            line.getText(text);
            std::string t = text.c_str();
            const size_t first = t.find_first_not_of(' ');
            t.erase(0, first == std::string::npos ? t.size() : first);
            out += t;
            if (line.endState == LineEnd::kPageBreak)
                out += "<P>";
            out += "|";
            if (r != 0)
                return out;
        }
        return out + "<no end>";
    }

private:
    std::string bytes_;
    memorydoc::Memory memory_;
    trvInputSource source_;
    Importer *importer_;
};

} // namespace importtest

#endif
