/*
 * Keeps the list of registered document viewers and picks and builds the importer for an input
 * source. Registration copies the caller's record into a node, fills unset functions with stubs
 * and puts the node at the head of the list. findViewer() rates each node by name pattern,
 * signature and recognizer: a rating of 100 or more is built at once, and lower ones are collected
 * and tried from the best down. build() turns a chosen node into an importer along one of three
 * paths, built-in, container or viewer input, and attaches the file information. The container and
 * RTF paths go through replaceable process-wide hooks.
 */
#include "import/viewertable.h"

#include "import/importbase.h"
#include "import/importfromcontainer.h"
#include "import/importfromviewer.h"
#include "import/importrtf.h"
#include "import/importfileinfo.h"
#include "import/inputfromisource.h"
#include "import/inputfromviewer.h"
#include "import/inputsourceex.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/messages/messagetexts.h"
#include "objects/setup/setupbase.h"
#include "objects/memory/trvinputsourcereader.h"
#include "platform/codepage.h"
#include "platform/memprobe.h"

#include <dlfcn.h>

#include <cstring>

namespace {

ViewerTable *gTable = nullptr;
ViewerBuildHooks makeDefaultBuildHooks()
{
    ViewerBuildHooks hooks;
    hooks.makeContainerImport = &makeContainerImport;
    hooks.makeRtfImport = &makeRtfViewerImport;
    return hooks;
}

// The hooks lie outside the table, so clearing or destroying it leaves them set. A null hook makes
// build() give up on the viewers that need it.
ViewerBuildHooks gHooks = makeDefaultBuildHooks();

// Signatures longer than this are not copied at registration, and confidence() rates a viewer with
// such a length 0.
constexpr int32_t kMaxSignature = 255;
constexpr std::size_t kMaxPatternText = 4096;
constexpr std::size_t kMaxUnitText = 40;

// Reports a call that reached a stub, naming the function the registration left unset.
void warnNull(const char *function)
{
    XString text;
    text << "WARNING: Null viewer api function called -- " << function;
    errorHandler.show(text.c_str());
}

// Stubs for the functions a registration leaves unset.
trvViewerHandle stubMakeViewer(trvInputSource *)
{
    warnNull("makeViewer");
    return reinterpret_cast<trvViewerHandle>(static_cast<intptr_t>(-1));
}
void stubDestroyViewer(trvViewerHandle) { warnNull("destroyViewer"); }
int32_t stubReadTextBlock(trvViewerHandle, ViewerTextBlock *)
{
    warnNull("readTextBlock");
    return 0;
}
// Answers 0 without a warning, unlike the other stubs.
int32_t stubGotoBookMark(trvViewerHandle, ViewerBookMark *) { return 0; }
int32_t stubGetFileInfo(trvViewerHandle, trvFileInfo *)
{
    warnNull("getFileInfo");
    return 0;
}
int32_t stubGetCount(trvViewerHandle)
{
    warnNull("getCount");
    return 0;
}
int32_t stubGetFirst(trvViewerHandle, trvContainerItemInfo *)
{
    warnNull("getFirst");
    return -1;
}
int32_t stubGetNext(trvViewerHandle, trvContainerItemInfo *)
{
    warnNull("getNext");
    return -1;
}
int32_t stubGetInfoByName(trvViewerHandle, const char *, trvContainerItemInfo *)
{
    warnNull("getInfoByName");
    return -1;
}
int32_t stubGetInfoByIndex(trvViewerHandle, int32_t, trvContainerItemInfo *)
{
    warnNull("getInfoByIndex");
    return -1;
}
int32_t stubExtractToMem(trvViewerHandle, trvContainerItemInfo *, void *, uint32_t)
{
    warnNull("extractToMem");
    return -1;
}
int32_t stubExtractToFile(trvViewerHandle, trvContainerItemInfo *, const char *)
{
    warnNull("extractToFile");
    return -1;
}
void *stubMakeImport(trvInputSource *)
{
    warnNull("makeImport");
    return nullptr;
}

// A text a record points to, when it can be read (at most maxLength bytes).
void copyText(XString &out, const char *text, std::size_t maxLength)
{
    out.clear();
    if (text == nullptr || !stringReadable(text, maxLength))
        return;
    // strnlen() bounds the copy, so a text longer than maxLength is cut there rather than refused.
    const std::size_t n = strnlen(text, maxLength);
    out.append(text, static_cast<int32_t>(n));
}

// A pattern holding a '/' is matched against the whole path, any other against the part after the
// last '/'. For "/docs/a.doc" the pattern "*.doc" is therefore compared with "a.doc".
bool nameMatches(const char *path, const char *pattern)
{
    if (path == nullptr || pattern == nullptr)
        return false;
    if (std::strchr(pattern, '/') != nullptr)
        return wildcardMatch(path, pattern);
    const char *slash = std::strrchr(path, '/');
    return wildcardMatch(slash != nullptr ? slash + 1 : path, pattern);
}

// The candidates of one choice.
class TypeTable {
public:
    // capacity_ is declared before the arrays, so the allocations already see the corrected value;
    // an empty viewer list still asks for one entry.
    explicit TypeTable(int32_t capacity)
        : capacity_(capacity > 0 ? capacity : 1),
          confidence_(static_cast<int16_t *>(engineAlloc(sizeof(int16_t) * capacity_, "import/VIEWERTABLE", __LINE__))),
          nodes_(static_cast<ViewerNode **>(engineAlloc(sizeof(ViewerNode *) * capacity_, "import/VIEWERTABLE", __LINE__)))
    {
        // With a capacity of 0, add() drops every candidate and takeBest() finds none, so a failed
        // allocation needs no further checks.
        if (confidence_ == nullptr || nodes_ == nullptr)
            capacity_ = 0;
    }
    ~TypeTable()
    {
        engineFree(confidence_);
        engineFree(nodes_);
    }
    TypeTable(const TypeTable &) = delete;
    TypeTable &operator=(const TypeTable &) = delete;

    void add(ViewerNode *node, int32_t confidence)
    {
        if (added_ >= capacity_)
            return;
        nodes_[added_] = node;
        // Ratings are stored in 16 bits, so larger ones are capped instead of wrapping to a
        // negative number.
        confidence_[added_] = static_cast<int16_t>(confidence > 32767 ? 32767 : confidence);
        ++added_;
    }
    // The best remaining candidate (the first added among equals); it is
    // removed from the table. Null when none is left.
    ViewerNode *takeBest()
    {
        // The strict comparison keeps the first of equal ratings: with 80, 90 and 90 the calls
        // give the second, the third, then the first. Taken entries are set to null in place, so
        // the order of the others does not change.
        int32_t best = -1;
        for (int32_t i = 0; i < added_; ++i)
            if (nodes_[i] != nullptr && (best < 0 || confidence_[i] > confidence_[best]))
                best = i;
        if (best < 0)
            return nullptr;
        ViewerNode *node = nodes_[best];
        nodes_[best] = nullptr;
        ++removed_;
        return node;
    }

private:
    int32_t capacity_;
    int16_t added_ = 0;
    int16_t removed_ = 0;
    int16_t *confidence_;
    ViewerNode **nodes_;
};

} // namespace

// ----------------------------------------------------------------- node ---

ViewerNode::ViewerNode() : patterns(20), signature(nullptr), owner(nullptr), next(nullptr) {}

ViewerNode::~ViewerNode() { engineFree(signature); }

// ---------------------------------------------------------------- table ---

ViewerTable::ViewerTable() = default;

ViewerTable::~ViewerTable() { clear(); }

ViewerTable &ViewerTable::global()
{
    // Created on first use; after destroyGlobal() the next call makes a new, empty table.
    if (gTable == nullptr)
        gTable = new ViewerTable;
    return *gTable;
}

void ViewerTable::destroyGlobal()
{
    delete gTable;
    gTable = nullptr;
}

const ViewerBuildHooks &ViewerTable::buildHooks() { return gHooks; }

void ViewerTable::setContainerImportHook(ViewerBuildHooks::ContainerImport hook) { gHooks.makeContainerImport = hook; }

void ViewerTable::setRtfImportHook(ViewerBuildHooks::RtfImport hook) { gHooks.makeRtfImport = hook; }

// Deletes every node. build() puts the address of its node into the importer's file information,
// so that pointer must not be followed once the node is gone; the same holds for removeOwner().
void ViewerTable::clear()
{
    while (head_ != nullptr) {
        ViewerNode *next = head_->next;
        delete head_;
        head_ = next;
    }
    count_ = 0;
}

bool ViewerTable::isDuplicate(const ViewerNode &node, const trvViewerInfo &info, const char *patterns) const
{
    // The comparison uses the record as it was registered, because node.info has since been given
    // stubs, default values and pointers to the node's own copies. Fields not tested here, such as
    // the version text, do not make a registration a new one.
    const trvViewerInfo &a = node.registered;
    if (node.owner != currentOwner_ || std::strncmp(a.name, info.name, sizeof a.name) != 0 ||
        a.typeId != info.typeId || a.flags != info.flags || a.makeImport != info.makeImport ||
        a.makeViewer != info.makeViewer || a.recognize != info.recognize ||
        a.readTextBlock != info.readTextBlock || a.getFileInfo != info.getFileInfo ||
        a.setCallbacks != info.setCallbacks || a.blockSize != info.blockSize ||
        a.sig.signatureOffset != info.sig.signatureOffset || a.sig.signatureLength != info.sig.signatureLength ||
        a.sig.signatureConfidence != info.sig.signatureConfidence || a.patternConfidence != info.patternConfidence)
        return false;
    // Patterns are compared by content, since the caller may pass the same text at another
    // address.
    if (node.patternText.compare(patterns != nullptr ? patterns : "") != 0)
        return false;
    const int32_t n = info.sig.signatureLength;
    if (n > 0 && n <= kMaxSignature) {
        // The signature bytes are compared as well, after checking that the caller's memory can be
        // read. A node that kept no copy cannot confirm a match and so counts as different.
        if (node.signature == nullptr || info.sig.signature == nullptr ||
            !memoryReadable(info.sig.signature, static_cast<std::size_t>(n)))
            return false;
        if (std::memcmp(node.signature, info.sig.signature, static_cast<std::size_t>(n)) != 0)
            return false;
    }
    return true;
}

// Returns the existing node when the same owner registers the same viewer again, so repeated
// registration neither grows the list nor changes its order. Null means a null record or no memory
// for the node.
ViewerNode *ViewerTable::add(const trvViewerInfo *info)
{
    if (info == nullptr)
        return nullptr;
    XString patternText(static_cast<int32_t>(kMaxPatternText + 1));
    copyText(patternText, info->patterns, kMaxPatternText);
    for (ViewerNode *node = head_; node != nullptr; node = node->next)
        if (isDuplicate(*node, *info, patternText.c_str()))
            return node;

    auto *node = new (std::nothrow) ViewerNode;
    if (node == nullptr)
        return nullptr;
    // Two copies are kept: info is adjusted below for use, while registered stays as the caller
    // passed it, for isDuplicate(). The pointers inside registered still lead to the caller's
    // memory and must not be followed later.
    node->info = *info;
    node->registered = *info;
    node->info.name[sizeof node->info.name - 1] = '\0';
    node->info.version[sizeof node->info.version - 1] = '\0';
    node->owner = currentOwner_;

    // The record's texts belong to the caller: keep copies.
    const int32_t sigLength = info->sig.signatureLength;
    // Stays null unless the bytes are copied below; with a positive length and no copy,
    // confidence() returns 0 and the viewer is not chosen.
    node->info.sig.signature = nullptr;
    if (sigLength > 0 && sigLength <= kMaxSignature && info->sig.signature != nullptr &&
        memoryReadable(info->sig.signature, static_cast<std::size_t>(sigLength))) {
        node->signature = static_cast<uint8_t *>(engineAlloc(static_cast<std::size_t>(sigLength) + 1, "import/VIEWERTABLE", __LINE__));
        if (node->signature != nullptr) {
            std::memcpy(node->signature, info->sig.signature, static_cast<std::size_t>(sigLength));
            // The copy is not terminated, so readers must go by signatureLength.
            node->info.sig.signature = reinterpret_cast<const char *>(node->signature);
        }
    }
    node->patternText = patternText;
    if (!patternText.isEmpty())
        node->patterns.split(patternText.c_str(), " ;,\t");
    // The caller's pattern text may go away after this call; matching uses the split list in
    // node->patterns.
    node->info.patterns = nullptr;

    copyText(node->unitText1, info->unitText1, kMaxUnitText);
    if (node->unitText1.isBlank())
        node->unitText1 = findMessageText(msgUnitPage);
    copyText(node->unitText2, info->unitText2, kMaxUnitText);
    if (node->unitText2.isBlank())
        node->unitText2 = findMessageText(msgUnitParagraph);
    // These pointers lead into the node's own strings, so they are set after the texts have their
    // final value, and those strings must not be changed afterwards without setting the pointers
    // again.
    node->info.unitText1 = node->unitText1.c_str();
    node->info.unitText2 = node->unitText2.c_str();
    if (node->info.blockSize == 0)
        node->info.blockSize = 2048;

    trvViewerInfo &v = node->info;
    // With stubs in place these functions can be called without a null test. recognize and
    // setCallbacks get no stub: null there means that the viewer has none, and confidence() and
    // passCallbacks() test for it.
    if (v.makeViewer == nullptr) v.makeViewer = stubMakeViewer;
    if (v.destroyViewer == nullptr) v.destroyViewer = stubDestroyViewer;
    if (v.readTextBlock == nullptr) v.readTextBlock = stubReadTextBlock;
    if (v.gotoBookMark == nullptr) v.gotoBookMark = stubGotoBookMark;
    if (v.getFileInfo == nullptr) v.getFileInfo = stubGetFileInfo;
    if (v.getCount == nullptr) v.getCount = stubGetCount;
    if (v.getFirst == nullptr) v.getFirst = stubGetFirst;
    if (v.getNext == nullptr) v.getNext = stubGetNext;
    if (v.getInfoByName == nullptr) v.getInfoByName = stubGetInfoByName;
    if (v.getInfoByIndex == nullptr) v.getInfoByIndex = stubGetInfoByIndex;
    if (v.extractToMem == nullptr) v.extractToMem = stubExtractToMem;
    if (v.extractToFile == nullptr) v.extractToFile = stubExtractToFile;
    if (v.makeImport == nullptr) v.makeImport = stubMakeImport;

    // New nodes go to the front, so searches meet the latest registration first, and it wins a tie
    // in rating.
    node->next = head_;
    head_ = node;
    ++count_;
    return node;
}

ViewerNode *ViewerTable::findByName(const char *name) const
{
    if (name == nullptr)
        return nullptr;
    // The comparison ignores case; of several viewers with one name the latest registered is
    // returned.
    for (ViewerNode *node = head_; node != nullptr; node = node->next)
        if (lstrcmpiA(node->info.name, name) == 0)
            return node;
    return nullptr;
}

// Reaches the viewers in the table at the time of the call; one registered later does not get the
// record from it.
void ViewerTable::passCallbacks(const void *record)
{
    for (ViewerNode *node = head_; node != nullptr; node = node->next)
        if (node->info.setCallbacks != nullptr)
            node->info.setCallbacks(record);
}

int32_t ViewerTable::removeOwner(const void *owner)
{
    // A null owner marks the engine's own viewers, as onlyEngineCode() tests, so it is refused
    // here rather than taken as a request to remove those.
    if (owner == nullptr)
        return 0;
    int32_t removed = 0;
    // link holds the address of the pointer that leads to the current node, so removing the head
    // and removing an inner node are the same assignment. After a removal it stays put, because it
    // already leads to the following node.
    ViewerNode **link = &head_;
    while (*link != nullptr) {
        ViewerNode *node = *link;
        if (node->owner == owner) {
            *link = node->next;
            delete node;
            --count_;
            ++removed;
        } else {
            link = &node->next;
        }
    }
    return removed;
}

// Rates how well a viewer fits the source, 0 meaning not at all. Patterns and signature act as
// gates that must pass when present, and the last test available supplies the rating: the
// recognizer's answer, else the signature's confidence, else the pattern's. A viewer with a
// pattern rated 30 and a signature rated 80 gets 80 when both match. One with none of the three
// tests gets 0.
int32_t ViewerTable::confidence(ViewerNode &node, trvInputSourceReader &reader, InputFromISource &probe)
{
    const trvViewerInfo &v = node.info;
    const int32_t sigLength = v.sig.signatureLength;
    if (node.patterns.count() > 0) {
        bool matched = false;
        for (int32_t i = 0; i < node.patterns.count() && !matched; ++i)
            matched = nameMatches(reader.getName(), node.patterns.getString(i));
        if (!matched)
            return 0;
        if (sigLength <= 0 && v.recognize == nullptr)
            return static_cast<int16_t>(v.patternConfidence);
    }
    if (sigLength > 0) {
        if (sigLength > kMaxSignature || v.sig.signature == nullptr)
            return 0;
        char bytes[kMaxSignature + 1];
        // The buffer has one byte more than the longest signature and starts zeroed, so the bytes
        // read are terminated for wildcardMatch().
        std::memset(bytes, 0, sizeof bytes);
        if (probe.seek(static_cast<int32_t>(v.sig.signatureOffset)) != 0)
            return 0;
        // A source too short to hold the whole signature does not match.
        if (probe.read(bytes, sigLength) != sigLength)
            return 0;
        // This changes the bytes from the source but not the signature, so for the plain
        // comparison below the signature must be registered in capitals.
        if (v.sig.signatureUpper)
            CharUpperBuffA(bytes, static_cast<uint32_t>(sigLength));
        if (v.sig.signatureWild) {
            XString pattern(kMaxSignature + 1);
            // Appending by length gives wildcardMatch() a terminated pattern, which the stored
            // signature is not.
            pattern.append(v.sig.signature, sigLength);
            if (!wildcardMatch(bytes, pattern.c_str()))
                return 0;
        } else if (std::memcmp(bytes, v.sig.signature, static_cast<std::size_t>(sigLength)) != 0) {
            return 0;
        }
    }
    if (v.recognize != nullptr) {
        // The recognizer gets a copy of the record, so changes it makes to the fields do not reach
        // the reader's source.
        trvInputSource record = *reader.getSource();
        return v.recognize(&record);
    }
    return sigLength > 0 ? v.sig.signatureConfidence : 0;
}

// Returns the first importer that can be built, or null when no viewer fits. With ratings 40, 100
// and 90 in list order, the second is built as soon as it is met; if that fails, the third is
// tried and then the first. A certain match thus spares the tests of the nodes after it.
ImportBase *ViewerTable::findViewer(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    InputFromISource probe(*source);
    trvInputSourceReader reader(*source);
    // Each node is added at most once, so count_ entries are enough.
    TypeTable candidates(count_);
    for (ViewerNode *node = head_; node != nullptr; node = node->next) {
        const int32_t c = confidence(*node, reader, probe);
        if (c <= 0)
            continue;
        if (c >= 100) {
            ImportBase *importer = build(*node, source);
            if (importer != nullptr)
                return importer;
            continue; // a viewer that cannot build is not tried again
        }
        candidates.add(node, c);
    }
    for (ViewerNode *node = candidates.takeBest(); node != nullptr; node = candidates.takeBest()) {
        ImportBase *importer = build(*node, source);
        if (importer != nullptr)
            return importer;
    }
    return nullptr;
}

// Builds the importer for one viewer, or returns null so that findViewer() can go on to the next
// candidate. For that to work, a failure must leave the source usable, which is what fail() below
// is for.
ImportBase *ViewerTable::build(ViewerNode &node, trvInputSource *source)
{
    const trvViewerInfo &v = node.info;
    InputSourceEx *fileSource = nullptr;
    bool released = false;
    // Such a viewer opens the file itself, so the source must be backed by a file, and its hold on
    // that file is given up before the viewer is called.
    if (v.flags & trvViewerOpensFile) {
        fileSource = InputSourceEx::fromRecord(source);
        if (fileSource == nullptr || !fileSource->isFileBacked())
            return nullptr;
        released = fileSource->releaseFile() == 0;
    }
    // Takes the file back if it was released; every failure from here on must return through this,
    // or the next candidate would get a source without its file.
    auto fail = [&]() -> ImportBase * {
        if (released)
            fileSource->retakeFile();
        return nullptr;
    };

    // A walk of every live block at each document opened: worth its cost
    // to someone reading the log or hunting a heap fault, not to every job.
    if (debugLogWouldBeHeard() || setupHeapDiagnosticsFlag())
        memCheck("import/VIEWERTABLE", __LINE__, "ViewerTable::build");
    ImportFileInfo fileInfo;
    ImportBase *importer = nullptr;
    if (v.flags & trvViewerBuiltIn) {
        // The result passes through void *, so makeImport must hand out a pointer converted to
        // ImportBase *; a pointer to a derived class may have another address.
        importer = static_cast<ImportBase *>(v.makeImport(source));
        if (importer == nullptr)
            return fail();
        trvInputSourceReader reader(*source);
        reader.getFileInfo(fileInfo);
        // A nonzero answer means the importer rejects the document after all, and the search
        // continues.
        if (importer->checkHeader() != 0) {
            delete importer;
            return fail();
        }
    } else if (v.flags & trvViewerContainer) {
        trvViewerHandle handle = v.makeViewer(source);
        if (handle == nullptr)
            return fail();
        if (gHooks.makeContainerImport == nullptr) {
            debugLog("ViewerTable::build -- no container importer for ", v.name);
            // No importer has taken the handle yet, so it has to be destroyed here.
            v.destroyViewer(handle);
            return fail();
        }
        importer = gHooks.makeContainerImport(&node, handle, source);
        if (importer == nullptr)
            return fail();
        trvInputSourceReader reader(*source);
        reader.getFileInfo(fileInfo);
    } else {
        trvViewerHandle handle = v.makeViewer(source);
        if (handle == nullptr)
            return fail();
        // If the input object cannot be allocated, nothing else holds the handle, so it is
        // destroyed directly.
        auto *input = new (std::nothrow) InputFromViewer(v, handle);
        if (input == nullptr) {
            v.destroyViewer(handle);
            return fail();
        }
        trvFileInfo viewerInfo;
        input->getFileInfo(viewerInfo);
        fileInfo.setFileInfo(viewerInfo);
        if (v.flags & trvViewerRTF) {
            if (gHooks.makeRtfImport == nullptr) {
                debugLog("ViewerTable::build -- no RTF importer for ", v.name);
                delete input;
                return fail();
            }
            importer = gHooks.makeRtfImport(input);
        } else {
            importer = new (std::nothrow) ImportFromViewer(input, (v.flags & trvViewerAnsi) ? 1 : 0);
            // When the allocation fails, the constructor has not run and the input still belongs
            // to this function.
            if (importer == nullptr)
                delete input;
        }
        if (importer == nullptr)
            return fail();
    }

    XString typeName(v.name);
    // The importer starts from the registered name and may replace it; the result is cut to the
    // size of the field.
    importer->refineTypeName(typeName);
    typeName.copyTo(fileInfo.typeName, sizeof fileInfo.typeName);
    // Set after the file information was gathered, so these values replace whatever the reader or
    // the viewer reported for the same fields.
    fileInfo.typeId = v.typeId;
    fileInfo.viewer = &node;
    fileInfo.isContainer = (v.flags & trvViewerContainer) ? 1 : 0;
    // Wider than isContainer: hypertext and search report viewers count here too, though they are
    // not containers.
    fileInfo.isContainerLike =
        (v.flags & (trvViewerContainer | trvViewerHypertext | trvViewerSearchReport)) ? 1 : 0;
    fileInfo.isContainerMember = 0;
    importer->setFileInfo(fileInfo);
    return importer;
}

namespace {

// The loaded object holding `code`, null for none or for no code.
const void *objectOf(const void *code)
{
    Dl_info where{};
    if (code == nullptr || dladdr(code, &where) == 0)
        return nullptr;
    // The load address is the same for every function of one program or library, so comparing it
    // shows whether two functions belong together.
    return where.dli_fbase;
}

// An unset function counts as the engine's, since there is no foreign code to run.
template <class Fn> bool inObject(Fn fn, const void *engine)
{
    return fn == nullptr || objectOf(reinterpret_cast<const void *>(fn)) == engine;
}

} // namespace

// True when no viewer has an owner and every function lies in the same loaded object as the
// engine. An empty table passes; if the engine's own object cannot be determined, the answer is
// false.
bool ViewerTable::onlyEngineCode() const
{
    // The registration function stands for the engine. The stubs are defined in the same source
    // file, so nodes filled with them pass the test.
    const void *engine = objectOf(reinterpret_cast<const void *>(&_trvRegisterViewer));
    if (engine == nullptr)
        return false;
    for (const ViewerNode *node = head_; node != nullptr; node = node->next) {
        const trvViewerInfo &v = node->info;
        if (node->owner != nullptr)
            return false;
        const bool own = inObject(v.recognize, engine) && inObject(v.makeViewer, engine) &&
                         inObject(v.destroyViewer, engine) && inObject(v.readTextBlock, engine) &&
                         inObject(v.gotoBookMark, engine) && inObject(v.getFileInfo, engine) &&
                         inObject(v.getCount, engine) && inObject(v.getFirst, engine) &&
                         inObject(v.getNext, engine) && inObject(v.getInfoByName, engine) &&
                         inObject(v.getInfoByIndex, engine) && inObject(v.extractToMem, engine) &&
                         inObject(v.extractToFile, engine) && inObject(v.makeImport, engine) &&
                         inObject(v.setCallbacks, engine);
        if (!own)
            return false;
    }
    return true;
}

// Returns 0 for a new viewer and also for one already registered, -1 on failure. Texts and
// signature are copied, so the caller may release the record afterwards, but the functions must
// stay loaded as long as the node is in the table.
extern "C" TRV_EXPORT int32_t _trvRegisterViewer(trvViewerInfo *info)
{
    if (info == nullptr)
        return -1;
    // A plug-in calls in from C: nothing may be thrown back at it.
    try {
        return ViewerTable::global().add(info) != nullptr ? 0 : -1;
    } catch (...) {
        return -1;
    }
}
