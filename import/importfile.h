// ImportFile: the front end through which the engine reads any document.
// It opens a document by name (a plain file, or a member of a container)
// or from a caller's trvInputSource, lets the viewer registry choose and
// build the importer, owns it together with the document's file
// information and hit list, and hands out lines, words, positions, the
// title and the type name. The index, search, conversion and report code
// open documents only through it.
//
// Failures are results: open functions return -1 with the reason in
// errorText() ("Unable to extract file", the system's text for a file that
// does not open, "Unable to create viewer"). ImportFileException from a
// damaged document passes through the open functions (which leave the
// object closed, the source freed), getLine and getWords to the caller.
#ifndef IMPORT_IMPORTFILE_H
#define IMPORT_IMPORTFILE_H

#include "import/hitcursor.h"
#include "import/importfileinfo.h"
#include "io/file.h"
#include "objects/memory/safenew.h"
#include "objects/memory/trvinputsourcereader.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class CharWidthTable;
class ImportBase;
class ImportFile;
class ImportFieldHook;
class ImportPosition;
class ImportWordSink;
class InputSourceEx;
class TextLine;
class TextLink;

// Container paths and member extraction. The defaults are the engine's own
// (import/extractor.h, import/importfromcontainer.h): a name is a container
// path when it holds '>' or " -> " and no file has that whole name. Each
// hook can be replaced on its own (tests put back what they replace); a
// null hook leaves the framework's bare behaviour (no extraction).
struct ImportFileHooks {
    // True when the name is a path into a container.
    using ContainerName = bool (*)(const char *name);
    // The member's source (owned by the caller from then on), or null.
    using Extract = InputSourceEx *(*)(const char *name);
    // The display form of a container path.
    using DisplayName = void (*)(const char *name, XString &out);
    // The source of member `index` of the container open in `parent`, with
    // the member's name; null when the parent holds no open container or
    // the member cannot be extracted.
    using ExtractMember = InputSourceEx *(*)(ImportFile &parent, int32_t index, XString &memberName);

    ContainerName isContainerName = nullptr;
    Extract extract = nullptr;
    DisplayName displayName = nullptr;
    ExtractMember extractMember = nullptr;
};

class ImportFile : public SafeObject {
public:
    // Flag bits.
    static constexpr uint8_t kOpen = 0x01;
    static constexpr uint8_t kAtEnd = 0x02;
    static constexpr uint8_t kHighlight = 0x04;

    ImportFile();
    virtual ~ImportFile();
    ImportFile(const ImportFile &) = delete;
    ImportFile &operator=(const ImportFile &) = delete;

    // The hooks in force.
    static const ImportFileHooks &hooks();
    static void setContainerNameHook(ImportFileHooks::ContainerName hook);
    static void setExtractHook(ImportFileHooks::Extract hook);
    static void setDisplayNameHook(ImportFileHooks::DisplayName hook);
    static void setExtractMemberHook(ImportFileHooks::ExtractMember hook);

    // 0, or -1 with errorText() set. REQUIRES: not open (close first).
    int openFile(const char *name);
    // Reads the document through the caller's record, which must stay
    // usable until close. 0 or -1.
    int openInputSource(const trvInputSource &source);
    // Opens the document a link names (the text link supplies its fields):
    // with hits, they are copied in and marked while the lines are read.
    int openLinked(const char *fileName, const CiteTable *hits);
    // Opens the document the link names; a link to word positions brings
    // its hit list, which is marked while the lines are read. 0 or -1.
    int open(const TextLink &link);
    // A new ImportFile over member `index` of the container open in
    // `parent`, its display name the container path "parent -> member", its
    // name the path in internal form (when the member's name holds no '>'); null
    // with "Unable to extract file" in errorText when the member cannot be
    // had, or with the new object's error text when it cannot be opened.
    // ImportFileException from a damaged member passes, nothing kept.
    static ImportFile *openMember(ImportFile &parent, int32_t index, XString &errorText);
    // Takes the source of an extracted member (owned from now on, deleted
    // also on failure) and builds its importer as a member's: the display
    // name is the display form of `name`. 0, or -1 with errorText() set.
    // REQUIRES: not open.
    int attachSource(InputSourceEx *source, const char *name);
    // A new ImportFile over a plain document with its hits; null with the
    // reason in errorText. ImportFileException passes, nothing kept.
    static ImportFile *openItem(const char *fileName, const CiteTable *hits, XString &errorText);
    // A new ImportFile over what the link names: a member of the container
    // open in `parent` when the link carries a member number (as
    // openMember; "Unable to extract file" when parent is null), else the
    // document through open(link). Null with the reason in errorText;
    // nothing is left allocated.
    static ImportFile *openItem(ImportFile *parent, const TextLink &link, XString &errorText);
    virtual void close();
    bool isOpen() const { return (flags_ & kOpen) != 0; }
    bool atEnd() const { return (flags_ & kAtEnd) != 0; }

    virtual void rewind();
    // The next line. 0, or -1 after the last one (the last line itself
    // comes with -1); -1 without touching the line once at the end.
    virtual int getLine(TextLine &line);
    int getPosition(ImportPosition &position);
    // Back to a saved position; with a hit list, the hits before it are
    // skipped.
    void setPosition(const ImportPosition &position);
    int32_t getWords(ImportWordSink &words, ImportFieldHook *fields);
    int32_t control(int32_t code, int32_t a, int32_t b);
    void setCharWidths(const CharWidthTable &table);
    int32_t progress();

    // The hit list to mark (fill before opening, then setHighlight()).
    CiteTable &hitTable() { return hits_.table(); }
    void setHighlight(bool on);
    // The word number under the hit cursor, 0 when none.
    int32_t currentHit() const { return hits_.current(); }

    int32_t isBinary() const;
    // The type name of the file information, "Unknown" without one.
    const char *getTypeName() const;
    // The name of the type code in the table of type codes, "Unknown" for a
    // code the table lacks.
    void getTypeNameByCode(XString &out) const;
    // The title field of the file information when not blank, else the
    // importer's own title; appended.
    void getTitle(XString &out);
    int32_t getTypeCode() const { return typeCode_; }
    bool isContainer() const { return info_ != nullptr && info_->isContainer != 0; }

    const XString &errorText() const { return errorText_; }
    const XFilename &name() const { return name_; }
    ImportFileInfo *fileInfo() { return info_; }
    ImportBase *importer() { return importer_; }

private:
    int buildImporter(bool member);

    uint8_t flags_ = 0;
    ImportBase *importer_ = nullptr;
    InputSourceEx *inputSource_ = nullptr;
    trvInputSourceReader reader_;
    HitCursor hits_;
    XFilename name_;
    File file_;
    ImportFileInfo *info_;
    int32_t typeCode_ = 0;
    XString errorText_;
};

#endif
