// ImportMSWorks: the reader of Works word-processor documents, the Word for
// DOS reader over another header: byte 0 is 6 in a Windows (ANSI) file and
// another value in a DOS (OEM) file; offsets 34 and 38 hold the 32-bit start
// and end of the text.
#ifndef IMPORT_IMPORTMSWORKS_H
#define IMPORT_IMPORTMSWORKS_H

#include "import/dos/importmsword.h"

class ImportMSWorks : public ImportMSWord {
public:
    // Takes ownership of the source; checks the header.
    explicit ImportMSWorks(InputBuffer *source);
    ~ImportMSWorks() override;

    void rewind() override;
    // 0 and the input at the text's start, or -1 unless
    // 128 <= start <= end <= the file length.
    int checkHeader() override;
};

void *makeImportMSWorks(trvInputSource *source);
// Registers "Microsoft Works" (type 210) four times, with the signatures
// 01 FE 01, 06 FE 01, 04 FE 01 and 04 FE 0D.
void registerMSWorksViewer();

#endif
