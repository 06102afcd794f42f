// ImportCF: the importer of compound documents (Word 6 and later, Excel,
// PowerPoint and any other file in the compound file format). It reads no
// stream itself: it walks the member streams in order, lets the viewer
// registry choose an importer for each as for a file (the Office readers,
// the "Properties" viewer for the summary streams, the plain-text importers
// for anything else) and chains them into one document whose lines, words
// and positions run on from one member to the next. The document's type is
// named after the streams found ("Microsoft Word", "Microsoft Excel", ...)
// and refined by the first member whose importer names an Office format
// ("Microsoft Word 97", ...).
//
// A member that is itself a compound file is read as one down to
// kCompoundNestingLimit levels; deeper ones go to the other importers.
//
// Damage met in the compound file ends the document with
// ImportFileException, whose message is
//   "[eN] Compound file \"NAME\" appears to be damaged: " + the reader's text
// with [e1] while lines are read, [e2] while words are read or a member is
// started, [e3] while makeImportCF builds the importer. After it every
// reading operation returns -1.
#ifndef IMPORT_IMPORTCF_H
#define IMPORT_IMPORTCF_H

#include "import/importbase.h"
#include "import/importposition.h"
#include "import/textformatdef.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class CF_ISource;
class CompoundFile;
class InputBuffer;

class ImportCF : public ImportBase {
public:
    static constexpr int32_t kTitleLength = 80;   // the title is complete past this

    // Takes ownership of the source (deleted by the destructor, not when
    // the constructor throws). A source that is no sound compound file
    // gives an importer whose checkHeader() refuses it. `level` is the
    // nesting level of this file (the outer file is 1). Throws
    // CompoundFileError when the header or directory is damaged and
    // ImportFileException ("[e2]") when the first member is.
    explicit ImportCF(InputBuffer *source, int32_t level = 1);
    ~ImportCF() override;

    int32_t progress() override;
    // Always -1: positions inside a compound document cannot be restored.
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;   // rewinds
    // The framework's record, keeping the type this importer found.
    void setFileInfo(const ImportFileInfo &fileInfo) override;
    int readLine() override;
    void markHits(HitCursor &hits) override;
    int32_t getLine(TextLine &line) override;
    void rewind() override;
    void close() override;
    int checkHeader() override;
    // Keeps its own copy for the members still to come: the caller's table
    // may be gone by then (the formatter copies it too).
    void setCharWidths(const CharWidthTable &table) override;
    int32_t getWords(ImportWordSink &words, ImportFieldHook *fields) override;
    int32_t control(int32_t code, int32_t a, int32_t b) override;
    void refineTypeName(XString &name) override;
    void getTitle(XString &title) override;

    // Starts member k: 0, or -1 when there is none or no importer takes it.
    // Throws ImportFileException ("[e2]") for damage.
    int startDocImp(int32_t k);
    // Carries the counters on and starts the member after the current one:
    // 0, or -1 at the end (or after an error).
    int nextDocument();
    // The type from the stream names; drops "Current User" and, beside
    // "Text_Content", "PowerPoint Document" from the members.
    void detectType();

    int32_t memberIndex() const { return current_; }
    bool hasError() const { return error_ != 0; }

private:
    [[noreturn]] void raise(const char *code, const char *message);
    // Throws (code) when the current member's stream met damage.
    void checkDamage(const char *code);
    // The importer of member k over a new source, or null (source freed).
    ImportBase *makeMemberImporter(int32_t k, CF_ISource *&source);
    void refineType(int32_t code);
    void probeType();
    void applyType();
    void dropInner();
    void takeTitle();

    int32_t error_;               // set when unusable or damaged
    ImportPosition carried_;      // counters carried from finished members
    CompoundFile *file_;          // owned
    InputBuffer *source_;         // the whole file, owned
    int32_t current_;             // current member, -1 before the first
    ImportBase *inner_;           // importer of the current member, owned
    CF_ISource *innerSource_;     // its source, owned
    CharWidthTable widths_;       // the caller's table, for every member
    bool hasWidths_;              // widths_ was given
    int32_t totalSize_;           // sum of the member sizes
    int32_t typeCode_;
    XString typeName_;
    XString title_;
    int32_t titleComplete_;
    int32_t level_;               // nesting level of this file
    bool refined_;                // a member's importer named the type
    bool innerEnded_;             // the inner importer's last line is the current one
};

// The factory of the "OLE 2.0 Compound Doc" registration: an ImportCF over
// the source, or null when the source is null, memory is short or the
// source is a member nested deeper than kCompoundNestingLimit. Throws
// ImportFileException ("[e3]") when the compound file is damaged, having
// freed what it built.
void *makeImportCF(trvInputSource *source);

// Registers "OLE 2.0 Compound Doc" (type 205): bytes D0 CF 11 E0 A1 B1 1A
// E1 at offset 0.
void registerCompoundDocViewer();

#endif
