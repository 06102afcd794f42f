/*
 * Presents a compound file as one document by importing its member streams in list order. For each
 * member ViewerTable chooses an importer, which reads through a CF_ISource over file_; readLine()
 * and getWords() forward to it and nextDocument() moves on when it is used up. The document type
 * is first guessed from directory names, then refined by the first member importer that reports a
 * known Office type. Damage arrives as a CompoundFileError or as a mark on the member's source and
 * becomes an ImportFileException, after which error_ blocks further reading. Teardown runs
 * importer, member source, compound file, input.
 */
#include "import/office/importcf.h"

#include "import/builtinviewer.h"
#include "import/office/cfisource.h"
#include "import/office/compoundfile.h"
#include "import/importfileexception.h"
#include "import/inputfromisource.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/cstrings.h"

#include <cstring>
#include <new>

namespace {

constexpr int32_t kTypeNameLength = 39;

// The code tells where damage surfaced: [e1] while reading a line, [e3] when a CompoundFileError
// left the constructor, [e2] in the other steps.
void formDamage(XString &out, const char *code, const char *name, const char *message)
{
    out.clear();
    out << code << " Compound file \"" << (name != nullptr ? name : "") << "\" appears to be damaged: "
        << (message != nullptr ? message : "");
}

} // namespace

ImportCF::ImportCF(InputBuffer *source, int32_t level)
    : error_(0), file_(nullptr), source_(source), current_(-1), inner_(nullptr), innerSource_(nullptr),
      hasWidths_(false), totalSize_(0), typeCode_(TypeCode::kCompoundDocument), typeName_("OLE 2.0 Compound Doc"),
      titleComplete_(0), level_(level), refined_(false), innerEnded_(false)
{
    // Done before the early returns, so that info names a type even when the file cannot be read.
    applyType();
    if (source_ == nullptr) {
        error_ = 1;
        return;
    }
    source_->seek(0);
    // A CompoundFileError from the header or directory leaves to the
    // factory, which owns the source again then.
    file_ = new CompoundFile(*source_);
    if (!file_->isOk()) {
        error_ = 1;
        return;
    }
    try {
        // Must come before the sizes are summed and member 0 is started: it may remove members,
        // which moves the later ones to lower numbers.
        detectType();
        for (int32_t k = 0; k < file_->getMemberCount(); ++k)
            totalSize_ += file_->getMemberSize(k) > 0 ? file_->getMemberSize(k) : 0;
        startDocImp(0);
        probeType();
        checkDamage("[e2]");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so everything made so far is
        // freed here, the importer before the file it reads. source_ is left alone because the
        // factory deletes it.
        dropInner();
        delete file_;
        file_ = nullptr;
        throw;
    }
}

ImportCF::~ImportCF()
{
    // The members are closed while file_ still exists, and file_ goes before source_, which it
    // uses but does not own.
    ImportCF::close();
    delete file_;
    delete source_;
}

// Callers rely on this not returning: after their catch blocks the result of the failed read would
// be unset.
[[noreturn]] void ImportCF::raise(const char *code, const char *message)
{
    error_ = 1;
    const char *name = source_ != nullptr ? source_->getName() : "";
    XString text(ImportFileException::kMessageSize);
    formDamage(text, code, name, message);
    throw ImportFileException(name, text.c_str());
}

// Asked after calls into the inner importer, because a normal return from it does not show that
// the member was read without damage.
void ImportCF::checkDamage(const char *code)
{
    if (innerSource_ != nullptr && innerSource_->isDamaged())
        raise(code, innerSource_->stream().damage());
}

void ImportCF::applyType()
{
    info.typeId = static_cast<uint32_t>(typeCode_);
    // Cleared first so that a shorter name leaves no rest of a longer one, as when "Microsoft
    // Word" replaces "OLE 2.0 Compound Doc".
    std::memset(info.typeName, 0, sizeof info.typeName);
    typeName_.copyTo(info.typeName, kTypeNameLength + 1);
}

// Later checks override earlier ones: "WordDocument" wins over "Book", and "Book" over "PowerPoint
// Document". refined_ stays false, so a member importer can still replace the result.
void ImportCF::detectType()
{
    typeCode_ = TypeCode::kCompoundDocument;
    typeName_ = "OLE 2.0 Compound Doc";
    if (file_ == nullptr)
        return;
    if (file_->findEntry("PowerPoint Document") >= 0) {
        typeCode_ = TypeCode::kPresentation;
        typeName_ = "Microsoft PowerPoint";
        // A file that carries its text apart reads it from there.
        if (file_->findEntry("Text_Content") >= 0)
            file_->removeMemberByName("PowerPoint Document");
    }
    // Only the name of the last user: no text of the document.
    file_->removeMemberByName("Current User");
    if (file_->findEntry("Book") >= 0) {
        typeCode_ = TypeCode::kSpreadsheet;
        typeName_ = "Microsoft Excel";
    }
    if (file_->findEntry("WordDocument") >= 0) {
        typeCode_ = TypeCode::kWordProcessor;
        typeName_ = "Microsoft Word";
    }
    applyType();
}

// The first known code wins and sets refined_; unknown codes return early and leave the choice
// open for later members. Both older Word codes are recorded as kWordForWindows6.
void ImportCF::refineType(int32_t code)
{
    if (refined_)
        return;
    switch (code) {
    case TypeCode::kWordForWindows2:
    case TypeCode::kWordForWindows6:
        typeCode_ = TypeCode::kWordForWindows6;
        typeName_ = "Microsoft Word 6.x";
        break;
    case TypeCode::kSpreadsheet:
        typeCode_ = code;
        typeName_ = "Microsoft Excel";
        break;
    case TypeCode::kWordProcessor:
        typeCode_ = code;
        typeName_ = "Microsoft Word 97";
        break;
    case TypeCode::kSpreadsheet2:
        typeCode_ = code;
        typeName_ = "Microsoft Excel 97";
        break;
    case TypeCode::kPresentation:
        typeCode_ = code;
        typeName_ = "Microsoft PowerPoint";
        break;
    default:
        return;
    }
    refined_ = true;
    applyType();
}

// Runs after startDocImp(0), so it begins with member 1 and does nothing if member 0 already
// settled the type. Each importer is built only to ask its type; inner_ and current_ stay as they
// are.
void ImportCF::probeType()
{
    // The first member whose importer names an Office format names the
    // document (in many files a summary stream comes before the main one).
    for (int32_t k = current_ + 1; !refined_ && file_ != nullptr && k < file_->getMemberCount(); ++k) {
        CF_ISource *source = nullptr;
        ImportBase *importer = makeMemberImporter(k, source);
        if (importer == nullptr)
            continue;
        refineType(importer->getTypeCode());
        const bool damaged = source->isDamaged();
        // The message is copied because its stream is deleted before raise() needs it, and raise()
        // would skip any later cleanup.
        XString message(source->stream().damage());
        delete importer;
        delete source;
        if (damaged)
            raise("[e2]", message.c_str());
    }
}

// Returns an importer together with the source it reads, both then owned by the caller, who must
// delete the importer first. On null, source is null too, and it is also reset before an exception
// leaves.
ImportBase *ImportCF::makeMemberImporter(int32_t k, CF_ISource *&source)
{
    source = new (std::nothrow) CF_ISource(*file_, level_);
    if (source == nullptr)
        return nullptr;
    ImportBase *importer = nullptr;
    try {
        if (source->openMember(k) == 0) {
            // A member no other importer claims is filtered for its text.
            source->record().sourceFlags = trvSourceFilterBinary;
            importer = ViewerTable::global().findViewer(&source->record());
        }
    } catch (const CompoundFileError &e) {
        delete source;
        source = nullptr;
        raise("[e2]", e.getMessage());
    } catch (...) {
        // Other exceptions, such as the ImportFileException of a nested compound file, pass on
        // unchanged, but this document is marked failed as well.
        delete source;
        source = nullptr;
        error_ = 1;
        throw;
    }
    if (importer == nullptr) {
        delete source;
        source = nullptr;
    }
    return importer;
}

void ImportCF::dropInner()
{
    delete inner_;
    inner_ = nullptr;
    delete innerSource_;
    innerSource_ = nullptr;
    innerEnded_ = false;
}

// Makes member k the current one. It returns -1 when there is no such member or no importer for
// it, which readLine() and getWords() take as the end of the document.
int ImportCF::startDocImp(int32_t k)
{
    debugLogValue("ImportCF::startDocImp ", 0);
    if (file_ == nullptr || k < 0 || k >= file_->getMemberCount())
        return -1;
    current_ = k;
    CF_ISource *source = nullptr;
    ImportBase *importer = makeMemberImporter(k, source);
    if (importer == nullptr)
        return -1;
    dropInner();
    inner_ = importer;
    innerSource_ = source;
    if (hasWidths_)
        inner_->setCharWidths(widths_);
    inner_->rewind();
    if (k > 0) {
        // Words, lines and pages go on from the previous member. The pointer is zeroed because
        // carried_.pointer counts the bytes of earlier members, while this importer starts at byte
        // 0 of its own.
        ImportPosition position = carried_;
        position.pointer = 0;
        inner_->setPosition(position);
    }
    refineType(inner_->getTypeCode());
    checkDamage("[e2]");
    return 0;
}

// The position has to be taken before dropInner() deletes the importer. Its counts are assigned,
// not added, since the importer was started from the carried ones. Only the pointer is summed:
// members of 4096 and 10000 bytes bring it to 14096.
int ImportCF::nextDocument()
{
    if (inner_ == nullptr || error_ != 0)
        return -1;
    ImportPosition position;
    inner_->getPosition(position);
    carried_.wordCount = position.wordCount;
    carried_.lineCount = position.lineCount;
    carried_.page = position.page;
    carried_.line = position.line;
    const int32_t size = file_->getMemberSize(current_);
    carried_.pointer += static_cast<uint32_t>(size > 0 ? size : 0);
    dropInner();
    return startDocImp(current_ + 1);
}

// Per mille of all member bytes. With members of 3000 and 1000 bytes and the second one half read
// (500), done is 500 + 3000 = 3500 of 4000, which gives 875.
int32_t ImportCF::progress()
{
    if (inner_ == nullptr || file_ == nullptr)
        return 1000;
    // Above 1000000 bytes the sizes are counted in units of 1024 to keep the numbers small.
    const int32_t d = totalSize_ > 1000000 ? 1024 : 1;
    int64_t done = mulDiv(inner_->progress(), file_->getMemberSize(current_) / d, 1000);
    for (int32_t k = 0; k < current_; ++k)
        done += file_->getMemberSize(k) / d;
    // Members without any data count as finished, which also avoids a division by zero.
    if (totalSize_ / d <= 0)
        return 1000;
    const int32_t result = scaledMulDiv(static_cast<int32_t>(done), totalSize_ / d, 1000);
    return result < 0 ? 0 : (result > 1000 ? 1000 : result);
}

int ImportCF::getPosition(ImportPosition &) { return -1; }

// getPosition() offers no position to come back to, so every request leads to the start.
void ImportCF::setPosition(const ImportPosition &) { rewind(); }

void ImportCF::setFileInfo(const ImportFileInfo &fileInfo)
{
    ImportBase::setFileInfo(fileInfo);
    // Applied after the base class has taken the caller's info, so the type found here stands.
    applyType();
}

// Returns 0 when getLine() has a line to give and -1 at the end of the last member. Members that
// end without text are passed over within one call.
int ImportCF::readLine()
{
    if (error_ != 0)
        return -1;
    while (inner_ != nullptr) {
        if (innerEnded_) {
            if (nextDocument() != 0)
                return -1;
            continue;
        }
        int r;
        try {
            r = inner_->readLine();
        } catch (const CompoundFileError &e) {
            raise("[e1]", e.getMessage());
        }
        checkDamage("[e1]");
        if (r == 0)
            return 0;
        // The last line of a member comes with -1 and may hold text.
        TextLine last;
        inner_->getLine(last);
        if (last.length > 0 || last.wordCount > 0) {
            // The final line still lives in the inner importer, and the caller fetches it through
            // getLine(). The switch to the next member therefore waits for the next readLine().
            innerEnded_ = true;
            return 0;
        }
        if (nextDocument() != 0)
            return -1;
    }
    return -1;
}

void ImportCF::markHits(HitCursor &hits)
{
    if (inner_ != nullptr)
        inner_->markHits(hits);
}

int32_t ImportCF::getLine(TextLine &line)
{
    if (inner_ != nullptr)
        return inner_->getLine(line);
    line.clear();
    line.endState = LineEnd::kEndOfDocument;
    return -1;
}

// The title is asked for again after each getWords() until it is longer than kTitleLength; from
// then on it is kept.
void ImportCF::takeTitle()
{
    if (titleComplete_ == 0 && inner_ != nullptr) {
        inner_->getTitle(title_);
        if (title_.length() > kTitleLength)
            titleComplete_ = 1;
    }
}

int32_t ImportCF::getWords(ImportWordSink &words, ImportFieldHook *fields)
{
    if (inner_ == nullptr || error_ != 0)
        return -1;
    for (;;) {
        int32_t n;
        try {
            n = inner_->getWords(words, fields);
        } catch (const CompoundFileError &e) {
            raise("[e2]", e.getMessage());
        }
        checkDamage("[e2]");
        // Must precede nextDocument(), which deletes the importer holding the title.
        takeTitle();
        if (n > 0)
            return n;
        // A member that yields no more words is left behind, and the loop asks the next one.
        if (nextDocument() != 0)
            return -1;
    }
}

// A failed or closed document stays as it is. Otherwise the first member's importer is reused if
// it is still there, and built anew if reading has moved past it or ended.
void ImportCF::rewind()
{
    debugLog("ImportCF::rewind()");
    if (error_ != 0)
        return;
    carried_.clear();
    applyType();
    innerEnded_ = false;
    if (current_ == 0 && inner_ != nullptr) {
        if (hasWidths_)
            inner_->setCharWidths(widths_);
        inner_->rewind();
        checkDamage("[e2]");
    } else {
        dropInner();
        startDocImp(0);
    }
}

// The inner importer and its source go first, because the members of a compound file must be
// closed before the file is. Setting error_ makes readLine(), getWords() and rewind() refuse from
// here on.
void ImportCF::close()
{
    dropInner();
    if (file_ != nullptr)
        file_->close();
    // Nothing is read from a closed file.
    error_ = 1;
}

int ImportCF::checkHeader() { return file_ != nullptr && file_->isOk() ? 0 : -1; }

void ImportCF::setCharWidths(const CharWidthTable &table)
{
    // A copy is kept because each further member gets a new importer, which startDocImp() has to
    // give the same widths.
    widths_ = table;
    hasWidths_ = true;
    if (inner_ != nullptr)
        inner_->setCharWidths(table);
}

int32_t ImportCF::control(int32_t code, int32_t a, int32_t b)
{
    return inner_ != nullptr ? inner_->control(code, a, b) : -1;
}

void ImportCF::refineTypeName(XString &name) { name = typeName_; }

void ImportCF::getTitle(XString &title) { title = title_; }

void *makeImportCF(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    // A source that belongs to a CF_ISource is a member of another compound file and lies one
    // level deeper. With the limit at 4, a file inside a level 4 file would be level 5 and is
    // refused.
    int32_t level = 1;
    if (const CF_ISource *parent = CF_ISource::fromUserData(source->userData))
        level = parent->level() + 1;
    // Deeper members are data to the other importers.
    if (level > kCompoundNestingLimit)
        return nullptr;
    InputFromISource *input = new (std::nothrow) InputFromISource(*source);
    if (input == nullptr)
        return nullptr;
    try {
        // On success the ImportCF owns input; each failure path below deletes it. The cast matters
        // because the result becomes a void pointer, which has to be turned back into an
        // ImportBase pointer.
        return static_cast<ImportBase *>(new ImportCF(input, level));
    } catch (const CompoundFileError &e) {
        // Copied before input, which supplies the name, is deleted.
        XString name(input->getName());
        delete input;
        XString text(ImportFileException::kMessageSize);
        formDamage(text, "[e3]", name.c_str(), e.getMessage());
        throw ImportFileException(name.c_str(), text.c_str());
    } catch (const std::bad_alloc &) {
        delete input;
        return nullptr;
    } catch (...) {
        delete input;
        throw;
    }
}

void registerCompoundDocViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "OLE 2.0 Compound Doc", TypeCode::kCompoundDocument, trvViewerBuiltIn, makeImportCF);
    setBuiltinSignature(info, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8, 0, 100);
    _trvRegisterViewer(&info);
}
