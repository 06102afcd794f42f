// ImportBase: the interface every document format implements. An importer
// turns one document into formatted lines (readLine / getLine) and, when
// indexing, into numbered words (getWords); it can save and restore its
// position, mark hits, and answer a few control requests. ImportFile owns
// the importer of an open document; container importers and converters own
// theirs.
//
// Importers raise ImportFileException for damaged documents; it is caught
// by the indexer and the unindexed-file scanner, never inside import code.
#ifndef IMPORT_IMPORTBASE_H
#define IMPORT_IMPORTBASE_H

#include "import/importfileinfo.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class CharWidthTable;
class HitCursor;
class ImportFieldHook;
class ImportPosition;
class ImportWordSink;
class TextLine;
class XString;

// Codes of ImportBase::control.
namespace ImportControl {
constexpr int32_t kSourcePosition = 6;   // the source's read position
constexpr int32_t kFixedWidth = 15;      // the formatter to fixed-width mode
constexpr int32_t kGotoPosition = 17;    // viewer importers: a = input offset
} // namespace ImportControl

class ImportBase : public SafeObject {
public:
    // Type code 0, type name "Unknown".
    ImportBase();
    virtual ~ImportBase();
    ImportBase(const ImportBase &) = delete;
    ImportBase &operator=(const ImportBase &) = delete;

    // Progress through the document in thousandths (0 to 1000).
    virtual int32_t progress() = 0;
    // Fills the position; 0 when it can be restored exactly, else -1
    // (this base: no positions).
    virtual int getPosition(ImportPosition &position);
    virtual void setPosition(const ImportPosition &position);
    virtual void setFileInfo(const ImportFileInfo &fileInfo);
    // 0 when a line was produced, -1 when the document is exhausted (the
    // last line may come with -1).
    virtual int readLine() = 0;
    // Highlights the hits that fall in the current line.
    virtual void markHits(HitCursor &hits) = 0;
    // Copies the current line; returns the running word count.
    virtual int32_t getLine(TextLine &line) = 0;
    virtual void rewind() = 0;
    virtual void close() = 0;
    // 0 accepts the document, non-zero rejects it.
    virtual int checkHeader() = 0;
    virtual int32_t getTypeCode() { return static_cast<int32_t>(info.typeId); }
    // The widths to format lines with; an importer keeps a copy, so the
    // table need not outlive the call.
    virtual void setCharWidths(const CharWidthTable &table);
    // The words of the next line that has words; 0 at the end (this base:
    // -1, no words).
    virtual int32_t getWords(ImportWordSink &words, ImportFieldHook *fields);
    virtual int32_t control(int32_t code, int32_t a, int32_t b);
    // May replace the registered viewer name by a more specific type name.
    virtual void refineTypeName(XString &name);
    virtual void getTitle(XString &title) = 0;

    ImportFileInfo &fileInfo() { return info; }
    const ImportFileInfo &fileInfo() const { return info; }

protected:
    ImportFileInfo info;
};

// True for the bytes importers pass as control codes (below 27).
bool isImportControl(uint8_t byte);
// Replaces every byte below 28 of a NUL-terminated text by a blank.
void stripControlCodes(char *text);

#endif
