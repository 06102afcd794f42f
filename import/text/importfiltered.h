// ImportFiltered: the importer of binary files read for their text: the
// bytes pass through a BinaryFilter, which keeps only runs of readable
// characters, and the rest is formatted as ANSI text. Positions are the
// filter's own, so a saved position resumes inside the same run.
#ifndef IMPORT_IMPORTFILTERED_H
#define IMPORT_IMPORTFILTERED_H

#include "import/text/binaryfilter.h"
#include "import/text/importascii.h"

#include <cstdint>

class ImportFiltered : public ImportAscii {
public:
    // Takes ownership of the source; the filter reads it.
    explicit ImportFiltered(InputBuffer *source);
    ~ImportFiltered() override;

    void rewind() override;
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;

protected:
    int nextByte() override;
    bool bytesRemain() override;
    // Literals, unless the viewer is container-like: then as they are.
    void putControl(uint8_t byte) override;

private:
    BinaryFilter filter_;
};

#endif
