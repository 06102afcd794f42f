// ImportWordPerfect6: the reader of WordPerfect 6 documents (viewer
// "WordPerfect 6.x", type 220). WP6_File delivers the document summary, the
// characters and the decoded function codes, with notes, headers and
// footers inline; this importer passes the characters to the formatter and
// turns the functions it knows into formatting: tabs and indents, the left
// margin, tab stops, justification, extended characters through the
// WordPerfect character map, bold, italic and underline. A damaged function
// throws ImportFileException ("WordPerfect file is damaged (RV)") out of
// readLine, to the caller that reads the document.
#ifndef IMPORT_IMPORTWORDPERFECT6_H
#define IMPORT_IMPORTWORDPERFECT6_H

#include "import/importtext.h"
#include "import/wordperfect/wp6file.h"
#include "trvdll.h"

#include <cstdint>

class InputBuffer;

class ImportWordPerfect6 : public ImportText {
public:
    // Takes ownership of the source and attaches the file stream to it.
    explicit ImportWordPerfect6(InputBuffer *source);
    ~ImportWordPerfect6() override;

    // 0 when the version number is 6x, else -1.
    int checkHeader() override;
    // The stream opened afresh, a fresh formatter (margins 10 and 80).
    void rewind() override;
    // 0 when a line is ready, -1 once the document has ended (the last line
    // comes with -1). Throws ImportFileException for a damaged function.
    int readLine() override;
    // -1 inside a sub-document, the summary or pushed-back text.
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;

    WP6_File &file() { return file_; }

private:
    void function(int c);

    WP6_File file_;
};

// 100 when the first 16 bytes are a WordPerfect 6 document's header
// (signature, product type 1, file type 10, no encryption, major version
// 2), else 0.
int32_t recognizeWordPerfect6(trvInputSource *source);
// Registers the "WordPerfect 6.x" viewer (type 220): signature "\xffWPC" at
// offset 0, confidence 100, recognizeWordPerfect6.
void registerWordPerfect6Viewer();
// The registry's factory: an ImportWordPerfect6 over a new InputFromISource
// of the document, or null when memory runs out (or the source is null).
void *makeWordPerfect6Import(trvInputSource *source);

#endif
