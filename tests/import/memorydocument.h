// A document held in memory and read through a registry factory, for the
// tests of the format readers: the importer over the bytes, and its lines
// in a compact form that a table of cases can state.
#ifndef TESTS_IMPORT_MEMORYDOCUMENT_H
#define TESTS_IMPORT_MEMORYDOCUMENT_H

#include "import/importbase.h"
#include "import/textline.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace importtest {

template <class Importer>
class MemoryDocument {
public:
    MemoryDocument(std::string bytes, void *(*make)(trvInputSource *)) : bytes_(std::move(bytes))
    {
        source_.name = "memory.doc";
        source_.size = static_cast<int32_t>(bytes_.size());
        source_.userData = this;
        source_.seek = seek;
        source_.read = read;
        importer_ = static_cast<Importer *>(static_cast<ImportBase *>(make(&source_)));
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
    static int32_t seek(void *data, int32_t position)
    {
        static_cast<MemoryDocument *>(data)->position_ = position;
        return 0;
    }
    static int32_t read(void *data, void *buffer, int32_t count)
    {
        MemoryDocument &m = *static_cast<MemoryDocument *>(data);
        const int32_t left = static_cast<int32_t>(m.bytes_.size()) - m.position_;
        const int32_t n = m.position_ < 0 ? 0 : (count < left ? count : (left > 0 ? left : 0));
        if (n > 0)
            std::memcpy(buffer, m.bytes_.data() + m.position_, static_cast<size_t>(n));
        m.position_ += n;
        return n;
    }

    std::string bytes_;
    int32_t position_ = 0;
    trvInputSource source_;
    Importer *importer_;
};

} // namespace importtest

#endif
