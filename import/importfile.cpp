/*
 * Opens a document from a name, a link, a container member or a caller's record and hands its
 * lines and words to the engine. Each successful route ends in buildImporter, which lets the
 * viewer registry pick the importer and copies that importer's file information here. The flags
 * then steer reading: getLine sets kAtEnd, rewind and setPosition clear it, and kHighlight keeps
 * the hit cursor in step with the text. The hook table that decides about container paths and
 * extraction is shared by all objects.
 */
#include "import/importfile.h"

#include "import/containerfilename.h"
#include "import/containerreader.h"
#include "import/extractedfile.h"
#include "import/extractor.h"
#include "import/importbase.h"
#include "import/importfromcontainer.h"
#include "import/importposition.h"
#include "import/inputsourceex.h"
#include "import/textline.h"
#include "import/textlink.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// '>' is an ordinary character of Linux file names: a name is a container
// path only when no file has that whole name.
bool isContainerPath(const char *name)
{
    // The name test comes first, so stat runs only for names that look like container paths. Any
    // failure of stat counts as no such file.
    struct stat st;
    return ContainerFilename::isContainerName(name) && stat(name, &st) != 0;
}

InputSourceEx *extractPath(const char *name)
{
    Extractor extractor;
    return extractor.extract(name);
}

InputSourceEx *extractMemberByIndex(ImportFile &parent, int32_t index, XString &memberName)
{
    ImportFromContainer *container = asContainerImporter(parent.importer());
    if (container == nullptr || container->getReader() == nullptr)
        return nullptr;
    ContainerReader &reader = *container->getReader();
    trvContainerItemInfo item;
    if (reader.getInfoByIndex(index, item) < 0)
        return nullptr;
    memberName = item.itemName;
    return reader.extract(item);
}

ImportFileHooks makeDefaultHooks()
{
    ImportFileHooks hooks;
    hooks.isContainerName = &isContainerPath;
    hooks.extract = &extractPath;
    hooks.displayName = &ContainerFilename::displayNameOf;
    hooks.extractMember = &extractMemberByIndex;
    return hooks;
}

ImportFileHooks gHooks = makeDefaultHooks();

bool looksLikeContainerName(const char *name)
{
    if (gHooks.isContainerName != nullptr)
        return gHooks.isContainerName(name);
    // Without a hook the name alone decides, so even an existing plain file called "a>b" is taken
    // for a container path here.
    return std::strchr(name, '>') != nullptr || std::strstr(name, " -> ") != nullptr;
}

} // namespace

const ImportFileHooks &ImportFile::hooks() { return gHooks; }

void ImportFile::setContainerNameHook(ImportFileHooks::ContainerName hook) { gHooks.isContainerName = hook; }

void ImportFile::setExtractHook(ImportFileHooks::Extract hook) { gHooks.extract = hook; }

void ImportFile::setDisplayNameHook(ImportFileHooks::DisplayName hook) { gHooks.displayName = hook; }

void ImportFile::setExtractMemberHook(ImportFileHooks::ExtractMember hook) { gHooks.extractMember = hook; }

ImportFile::ImportFile() : info_(new ImportFileInfo) {}

ImportFile::~ImportFile()
{
    if (isOpen())
        ImportFile::close();
    delete info_;
}

int ImportFile::openFile(const char *name)
{
    errorText_.clear();
    if (name == nullptr) {
        errorText_ = "Unable to create viewer";
        return -1;
    }
    debugLog("ImportFile::openFile... ", name);
    InputSourceEx *source = nullptr;
    if (looksLikeContainerName(name)) {
        source = gHooks.extract != nullptr ? gHooks.extract(name) : nullptr;
        if (source == nullptr) {
            errorText_ = "Unable to extract file";
            return -1;
        }
    } else {
        // Until it is stored in inputSource_ the source belongs to this function, so a failed open
        // deletes it here, after its error text has been read.
        source = new InputSourceEx;
        if (source->open(name) != 0) {
            errorText_ = source->errorText();
            delete source;
            return -1;
        }
    }
    name_ = name;
    inputSource_ = source;
    reader_.attach(*source->getSource());
    const int result = buildImporter(source->isMember());
    debugLog("ImportFile::openFile... Done");
    return result;
}

int ImportFile::openLinked(const char *fileName, const CiteTable *hits)
{
    if (hits != nullptr) {
        // The hits are loaded and the cursor restarted before the file opens, so buildImporter
        // finds kHighlight set and records it. Null hits leave the highlight flag as it was.
        if (hits_.table().copyFrom(*hits) != 0) {
            errorText_ = "Unable to create viewer";
            return -1;
        }
        setHighlight(true);
    }
    return openFile(fileName);
}

ImportFile *ImportFile::openItem(const char *fileName, const CiteTable *hits, XString &errorText)
{
    auto *file = new (std::nothrow) ImportFile;
    if (file == nullptr)
        return nullptr;
    int opened;
    // A damaged document may throw here. By then buildImporter has freed the source, so only the
    // new object is left to delete.
    try {
        opened = file->openLinked(fileName, hits);
    } catch (...) {
        delete file;
        throw;
    }
    if (opened != 0) {
        errorText = file->errorText();
        delete file;
        return nullptr;
    }
    return file;
}

int ImportFile::open(const TextLink &link)
{
    return openLinked(link.fileName().c_str(), link.hasPosition() ? &link.hits() : nullptr);
}

ImportFile *ImportFile::openItem(ImportFile *parent, const TextLink &link, XString &errorText)
{
    // The link's file name is not consulted on this path: a member number has a meaning only
    // within the parent's container.
    if (link.hasItemNumber()) {
        if (parent == nullptr) {
            errorText = "Unable to extract file";
            return nullptr;
        }
        return openMember(*parent, link.getItemNumber(), errorText);
    }
    auto *file = new (std::nothrow) ImportFile;
    if (file == nullptr)
        return nullptr;
    if (file->open(link) != 0) {
        errorText = file->errorText();
        delete file;
        return nullptr;
    }
    return file;
}

ImportFile *ImportFile::openMember(ImportFile &parent, int32_t index, XString &errorText)
{
    XString memberName;
    InputSourceEx *source = nullptr;
    // The source stays null for a closed parent, a parent that is no container or a null hook, so
    // all of these share the failure below.
    if (parent.isOpen() && parent.isContainer() && gHooks.extractMember != nullptr)
        source = gHooks.extractMember(parent, index, memberName);
    if (source == nullptr) {
        errorText = "Unable to extract file";
        return nullptr;
    }
    auto *file = new (std::nothrow) ImportFile;
    if (file == nullptr) {
        delete source;
        errorText = "Unable to extract file";
        return nullptr;
    }
    XString display(1024);
    // Nested members read as one chain: a parent shown as "a.zip -> b.zip" with the member "c.txt"
    // gives "a.zip -> b.zip -> c.txt".
    display << (parent.info_->displayName[0] != '\0' ? parent.info_->displayName : parent.name_.c_str()) << " -> "
            << memberName;
    // The member's own name is its container path, when one can name it.
    ContainerFilename path(parent.name_);
    // A '>' inside the member's name would read as a further path level, so such a member goes by
    // its display form, as does one for which appendLevel fails.
    const bool named = std::strchr(memberName.c_str(), '>') == nullptr &&
                       path.appendLevel(static_cast<uint32_t>(index), memberName.c_str()) == 0;
    int attached;
    try {
        // From this call on the new object is responsible for the source, also on failure, so the
        // cleanup below must not delete it again.
        attached = file->attachSource(source, named ? path.c_str() : display.c_str());
    } catch (...) {
        delete file;
        throw;
    }
    if (attached != 0) {
        errorText = file->errorText();
        delete file;
        return nullptr;
    }
    // Has to follow attachSource, because buildImporter fills displayName from the name it was
    // given and would overwrite this text.
    display.copyTo(file->info_->displayName, 512);
    return file;
}

int ImportFile::attachSource(InputSourceEx *source, const char *name)
{
    errorText_.clear();
    if (source == nullptr) {
        errorText_ = "Unable to extract file";
        return -1;
    }
    name_ = name != nullptr ? name : "";
    inputSource_ = source;
    reader_.attach(*source->getSource());
    return buildImporter(true);
}

int ImportFile::openInputSource(const trvInputSource &source)
{
    errorText_.clear();
    if (!source.isValid()) {
        errorText_ = "Unable to create viewer";
        return -1;
    }
    // inputSource_ stays null on this route, so close and the failure paths of buildImporter free
    // nothing that belongs to the caller.
    reader_.attach(source);
    name_ = source.name != nullptr ? source.name : "";
    return buildImporter(false);
}

int ImportFile::buildImporter(bool member)
{
    try {
        importer_ = ViewerTable::global().findViewer(reader_.getSource());
    } catch (...) {
        // A damaged document (ImportFileException) leaves this closed.
        importer_ = nullptr;
        // Freed here because kOpen is not set yet: neither close nor the destructor would release
        // the source of an object that never opened.
        delete inputSource_;
        inputSource_ = nullptr;
        throw;
    }
    if (importer_ == nullptr) {
        errorText_ = "Unable to create viewer";
        delete inputSource_;
        inputSource_ = nullptr;
        return -1;
    }
    flags_ |= kOpen;
    flags_ &= static_cast<uint8_t>(~kAtEnd);
    *info_ = importer_->fileInfo();
    // The copy above replaced the whole record, including what setHighlight had stored, so the
    // flag is written into it again.
    info_->highlighted = (flags_ & kHighlight) ? 1 : 0;
    info_->isContainerMember = member ? 1 : 0;
    if (member) {
        XString display(1024);
        if (gHooks.displayName != nullptr)
            gHooks.displayName(name_.c_str(), display);
        else
            display = name_.c_str();
        display.copyTo(info_->displayName, 512);
        // The registry saw only the source's record: a member's name there
        // may be its temporary file, its dates that file's. The member is
        // its container path, with the size and dates its container gave.
        if (inputSource_ != nullptr) {
            trvFileInfo own;
            inputSource_->getFileInfo(own);
            info_->size = own.size;
            info_->modified = own.modified;
            info_->created = own.created;
            info_->itemFlags = own.itemFlags;
        }
        // A path that does not fit with its terminating NUL is not cut, since a shortened path
        // would name something else; the registry's file name then stays.
        if (name_.length() < static_cast<int32_t>(sizeof info_->filename))
            name_.copyTo(info_->filename, static_cast<int32_t>(sizeof info_->filename));
    }
    typeCode_ = static_cast<int32_t>(info_->typeId);
    if (flags_ & kHighlight)
        hits_.restart();
    return 0;
}

void ImportFile::close()
{
    if (!isOpen())
        return;
    if (file_.isOpen())
        file_.close();
    // The importer reads through the source and therefore goes first. File information, type code,
    // name and hits survive closing, and kHighlight carries over to the next open.
    delete importer_;
    importer_ = nullptr;
    delete inputSource_;
    inputSource_ = nullptr;
    flags_ &= static_cast<uint8_t>(~(kOpen | kAtEnd));
}

void ImportFile::setHighlight(bool on)
{
    if (on)
        flags_ |= kHighlight;
    else
        flags_ &= static_cast<uint8_t>(~kHighlight);
    if (info_ != nullptr)
        info_->highlighted = on ? 1 : 0;
    // The cursor returns to the start of the list whatever the reading position; only setPosition
    // skips the hits that lie before it.
    hits_.restart();
}

void ImportFile::rewind()
{
    if (importer_ == nullptr)
        return;
    flags_ &= static_cast<uint8_t>(~kAtEnd);
    importer_->rewind();
    // Text and hit cursor must start over together, or hits already passed would stay unmarked on
    // the second reading.
    if (flags_ & kHighlight)
        hits_.restart();
}

int ImportFile::getLine(TextLine &line)
{
    if ((flags_ & kAtEnd) || importer_ == nullptr)
        return -1;
    const int r = importer_->readLine();
    // Marking comes before the copy below, so that the caller's line is taken after its hits are
    // highlighted.
    if (flags_ & kHighlight)
        importer_->markHits(hits_);
    // Runs even when r is -1, because the last line may come with that result; it is the next call
    // that stops at kAtEnd.
    importer_->getLine(line);
    if (r == -1)
        flags_ |= kAtEnd;
    return r;
}

int ImportFile::getPosition(ImportPosition &position)
{
    return importer_ != nullptr ? importer_->getPosition(position) : -1;
}

void ImportFile::setPosition(const ImportPosition &position)
{
    if (importer_ == nullptr)
        return;
    flags_ &= static_cast<uint8_t>(~kAtEnd);
    importer_->setPosition(position);
    if (flags_ & kHighlight) {
        hits_.restart();
        // Moves to the first hit not before the saved word count: with hits at 5, 12 and 40 and a
        // wordCount of 12, it skips 5 and stops at 12. A current hit of 0 means none is left and
        // ends the loop.
        while (hits_.current() != 0 && hits_.current() < position.wordCount)
            hits_.advance();
    }
}

int32_t ImportFile::getWords(ImportWordSink &words, ImportFieldHook *fields)
{
    return importer_ != nullptr ? importer_->getWords(words, fields) : -1;
}

int32_t ImportFile::control(int32_t code, int32_t a, int32_t b)
{
    return importer_ != nullptr ? importer_->control(code, a, b) : -1;
}

void ImportFile::setCharWidths(const CharWidthTable &table)
{
    if (importer_ != nullptr)
        importer_->setCharWidths(table);
}

int32_t ImportFile::progress() { return importer_ != nullptr ? importer_->progress() : 0; }

int32_t ImportFile::isBinary() const
{
    return (info_ != nullptr && info_->viewer != nullptr && (info_->viewer->flags() & trvViewerBinary)) ? 1 : 0;
}

const char *ImportFile::getTypeName() const
{
    if (info_ == nullptr || info_->typeName[0] == '\0')
        return "Unknown";
    return info_->typeName;
}

void ImportFile::getTypeNameByCode(XString &out) const
{
    // Looks up the code that buildImporter stored, whereas getTypeName reads the name kept in the
    // file information, so the two can differ.
    const char *name = typeNameOf(typeCode_);
    out = name != nullptr ? name : "Unknown";
}

void ImportFile::getTitle(XString &out)
{
    if (info_ != nullptr) {
        XString title(info_->title);
        // A title of nothing but blanks does not count, and the importer is asked instead. After
        // close there is no importer, and out then stays as it was.
        if (!title.isBlank()) {
            out << title;
            return;
        }
    }
    if (importer_ != nullptr) {
        // Collected in a local string first, so the text already in out is kept however the
        // importer fills its argument.
        XString title(1024);
        importer_->getTitle(title);
        out << title;
    }
}
