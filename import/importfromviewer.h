// ImportFromViewer: the text importer over a viewer's text blocks
// (InputFromViewer), for viewers that deliver plain text in the OEM or the
// ANSI character set. Positions of viewer documents are not stored in
// position maps: getPosition fills the record but reports -1.
#ifndef IMPORT_IMPORTFROMVIEWER_H
#define IMPORT_IMPORTFROMVIEWER_H

#include "import/importposition.h"
#include "import/importtext.h"

#include <cstdint>

class InputFromViewer;

class ImportFromViewer : public ImportText {
public:
    // Takes ownership of the input; `ansi` is the viewer's ANSI flag.
    ImportFromViewer(InputFromViewer *input, int32_t ansi);
    ~ImportFromViewer() override;

    int readLine() override;
    void rewind() override;
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;
    int32_t progress() override;
    int32_t control(int32_t code, int32_t a, int32_t b) override;

private:
    InputFromViewer *input_;
    int32_t ansi_;
    ImportPosition saved_;
};

#endif
