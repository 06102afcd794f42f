/*
 * Searches the job's files directly, without an index. The constructor prepares the patterns, the
 * prefilter and the field ids; scan() then writes the selected names to a temporary list, reads
 * them back and has each file, or each member of a container, searched as one document. For a
 * document the filters are decided first, then its words are read and matched, and the hits
 * collected on the term nodes are evaluated by the tree and passed to the searcher. Hits live on
 * the shared nodes, so documents must be handled strictly one after another. Setting stopped_ ends
 * the scan from any depth.
 */
#include "search/filescanner.h"

#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/importfileexception.h"
#include "import/retrdocinfo.h"
#include "import/textfieldtable.h"
#include "import/typecodes.h"
#include "import/wordbuffer.h"
#include "import/wordreader.h"
#include "include/trvdll.h"
#include "index/constraintset.h"
#include "index/fileconstraint.h"
#include "index/memberwalk.h"
#include "io/filefinder.h"
#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/debugstatestack.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/filespec.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/cbstreambuf.h"
#include "objects/text/searchword.h"
#include "objects/text/wordmatcher.h"
#include "search/connectortable.h"
#include "search/indexsearchoptions.h"
#include "search/searchnode.h"
#include "search/searcher.h"
#include "search/searchtree.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

namespace {

constexpr int32_t kListTries = 5;
constexpr int32_t kListLineSize = 1024;

enum Marker : uint8_t { kNoMarker = 0, kFirstWord = 1, kLastWord = 2 };

// The list file receives what FileSpec::listFiles streams.
struct ListSink {
    IOFile *file;
    bool failed;
};

// A failed write is only remembered in the sink: the callback still returns 0, later text is
// discarded, and makeList() finds the flag once the listing is over.
int32_t writeToList(void *data, const char *text, int32_t count)
{
    ListSink &sink = *static_cast<ListSink *>(data);
    if (!sink.failed && sink.file->write(text, count) != 0)
        sink.failed = true;
    return 0;
}

// The bytes every word within [low, high) begins with: the two ends'
// common prefix, and one more byte when high is that prefix plus the
// successor of low's next byte (as for a plain word, whose range ends at
// the word with its last byte raised).
void sharedPrefix(const XString &low, const XString &high, XString &out)
{
    const char *l = low.c_str();
    const char *h = high.c_str();
    int32_t n = 0;
    while (n < low.length() && n < high.length() && l[n] == h[n])
        ++n;
    // With low 'cat' and high 'cau' the common part is 'ca'; 'u' follows 't' and ends high, so
    // each word in the range starts with 'cat'. With 'cat' and 'caz' the key stays 'ca', since
    // words such as 'cow' are out but 'cax' is in.
    if (n < low.length() && high.length() == n + 1 &&
        static_cast<uint8_t>(h[n]) == static_cast<uint8_t>(l[n]) + 1)
        ++n;
    low.substring(out, 0, n);
}

// Every XFILTER node of the subtree (their operands are constraint sets,
// so nothing below them is visited).
void collectFilters(SearchNode *root, std::vector<SearchNode *> &out)
{
    std::vector<SearchNode *> stack;
    if (root != nullptr)
        stack.push_back(root);
    while (!stack.empty()) {
        SearchNode *node = stack.back();
        stack.pop_back();
        if (node->type == connXFilter) {
            out.push_back(node);
            continue;
        }
        // The right child is pushed first so that the left one is popped first, which collects the
        // filters from left to right.
        if (node->right != nullptr)
            stack.push_back(node->right);
        if (node->left != nullptr)
            stack.push_back(node->left);
    }
}

}  // namespace

// ---------------------------------------------------------------- searcher

int Searcher::searchUnindexed()
{
    setIndexNumber(-1);
    if (tree() == nullptr || job() == nullptr)
        return -1;
    FileScanner *scanner = new (std::nothrow) FileScanner(*this, *tree(), *job());
    if (scanner == nullptr) {
        messageHandler.showMsg(msgNotEnoughMemory);
        return -1;
    }
    const int result = scanner->scan();
    delete scanner;
    return result;
}

// ---------------------------------------------------------------- scanner

FileScanner::FileScanner(Searcher &searcher, SearchTree &tree, trvSearchJob &job)
    : job_(&job), terms_(tree.terms().data()), root_(tree.root()), tree_(&tree), searcher_(&searcher),
      alphabet_(Alphabet::global())
{
    debugLog("FileScanner::FileScanner...");
    const IndexSearchOptions &options = indexSearchOptions();
    // These settings must be made before prepareTerm() runs: the terms are mapped with this
    // alphabet and the word reader later gets the same one, so both sides are folded alike.
    alphabet_.setStripAccents(!options.accentSensitive());
    alphabet_.setFoldUpper(false);
    alphabet_.setFoldLower(!options.caseSensitive());

    // The term masks are 32 bits wide, so the cap also keeps the shift 1u << i defined.
    termCount_ = tree.termCount() < kMaxTerms ? tree.termCount() : kMaxTerms;
    std::memset(prefilter_, 0, sizeof prefilter_);
    std::memset(noText_, 0, sizeof noText_);
    std::memset(markers_, 0, sizeof markers_);
    std::memset(lastHits_, 0, sizeof lastHits_);
    if (termCount_ > 0) {
        matchers_ = new (std::nothrow) WordMatcher[static_cast<size_t>(termCount_)];
        if (matchers_ == nullptr) {
            messageHandler.showMsg(msgNotEnoughMemory);
            return;
        }
    }
    // Terms and the fields of the text field table get their ids first, so
    // that every document's words carry the same ids.
    const TextFieldTable &definitions = importServices().getTextFieldTable();
    for (int32_t i = 0; i < definitions.count(); ++i) {
        const char *name = definitions.getItem(i).name;
        if (fields_.findField(name) < 0)
            fields_.addField(name);
    }
    for (int32_t i = 0; i < termCount_; ++i)
        prepareTerm(i);
    numberTerms_ &= ~deadTerms_;
    collectFilters(root_, filters_);
    // Set last, so that after the early return above ok_ is still 0 and scan() refuses to run.
    ok_ = 1;
    debugLog("FileScanner::FileScanner... Done");
}

FileScanner::~FileScanner()
{
    importFile_.close();
    delete[] matchers_;
}

void FileScanner::prepareTerm(int32_t i)
{
    const uint32_t bit = 1u << i;
    SearchNode *node = terms_[i];
    const char *text = node != nullptr ? node->termText() : nullptr;
    if (text == nullptr) {
        // The empty key lets this term through screen() for any word, but its bit stays out of
        // textTerms_, so matchWord() never asks its matcher.
        noText_[i] = 1;
        setPrefilterKey(i, "");
        return;
    }
    textTerms_ |= bit;
    XString term(text);
    if (node->hasField != 0) {
        // The field's name becomes the scan's id for it; a name that no
        // definition gives still gets one, which only a reader's own field
        // of that name can carry.
        XString word;
        XString field;
        SearchWord::splitField(word, field, text);
        int32_t id = fields_.findField(field.c_str());
        if (id < 0)
            id = fields_.addField(field.c_str());
        // Without an id no word can carry this field. The term gets no pattern and no prefilter
        // key, and matchWord() and addMarkerHits() both leave it out by its bit in deadTerms_.
        if (id < 0) {
            deadTerms_ |= bit;
            return;
        }
        SearchWord::encodeField(term, word.c_str(), id);
    }
    XString mapped;
    alphabet_.mapTermText(mapped, term.c_str());
    mapped.stripQuotes();
    patterns_[i] = mapped;
    // The keys of number words are an index's constraint texts: only a
    // term written in that form reaches them, never a wildcard.
    if (mapped.c_str()[0] == '!')
        numberTerms_ |= bit;
    // Only this copy is trimmed for the comparison; the pattern keeps its blanks. A marker term
    // also gets a matcher below, besides the hits addMarkerHits() gives it.
    XString bare(mapped);
    bare.trim();
    if (bare.compareNoCase("xfirstword") == 0)
        markers_[i] = kFirstWord;
    else if (bare.compareNoCase("xlastword") == 0)
        markers_[i] = kLastWord;
    WordMatcher &matcher = matchers_[i];
    matcher.setPattern(mapped.c_str());
    XString key;
    // The bounds exist only once the pattern is set. A pattern whose bounds share no first byte
    // yields an empty key, so the prefilter excludes nothing and the matcher decides alone.
    sharedPrefix(matcher.lowBound(), matcher.highBound(), key);
    setPrefilterKey(i, key.c_str());
}

// Key 'cat' for term 2 sets bit 4 in row 0 at 'c', row 1 at 'a' and row 2 at 't', then in all 256
// columns of rows 3 to 30, because any continuation may follow. Bytes of a key beyond the 31st are
// not screened.
void FileScanner::setPrefilterKey(int32_t i, const char *key)
{
    const uint32_t bit = 1u << i;
    const size_t length = std::strlen(key);
    for (int32_t p = 0; p < kScreenedChars; ++p) {
        if (static_cast<size_t>(p) < length) {
            prefilter_[p][static_cast<uint8_t>(key[p])] |= bit;
        } else {
            for (int32_t c = 0; c < 256; ++c)
                prefilter_[p][c] |= bit;
        }
    }
}

uint32_t FileScanner::screen(const char *word, int32_t length) const
{
    uint32_t pass = ~0u;
    // Only positions the word has are tested, so 'ca' passes for the key 'cat': a set bit means
    // that the term may match, and the matcher has the last word. A word of length 0 returns all
    // 32 bits, even those of terms that do not exist.
    const int32_t n = length < kScreenedChars ? length : kScreenedChars;
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    for (int32_t p = 0; p < n && pass != 0; ++p)
        pass &= prefilter_[p][static_cast<uint8_t>(word[p])];
    return pass;
}

const char *FileScanner::patternOf(int32_t i) const
{
    return i >= 0 && i < termCount_ ? patterns_[i].c_str() : "";
}

// ---------------------------------------------------------------- the list

int FileScanner::makeList(IOFile &list, int32_t &listed)
{
    listed = 0;
    listName_ = WorkFilename(kFileListTemp);
    if (listName_.isBlank()) {
        // Without a work folder the list goes where temporary files go.
        const char *dir = std::getenv("TMPDIR");
        XString name;
        nameForType(kFileListTemp, name);
        listName_ = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
        listName_.append(name.c_str());
    }
    bool created = false;
    for (int32_t attempt = 0; attempt < kListTries && !created; ++attempt) {
        if (listName_.makeUnique() != 0)
            break;
        // Exclusive creation fails if someone else took the name after makeUnique(). The file then
        // exists and another name is tried; if no such file exists, the cause lies elsewhere, such
        // as a missing folder, and more tries would be useless.
        if (list.open(listName_.c_str(), kModeCreateExclusive | kOpenCreateNew) == 0)
            created = true;
        else if (!fileExists(listName_.c_str()))
            break;   // not a name taken meanwhile: no other name will do
    }
    if (!created) {
        debugLog("FileScanner::scan -- unable to create the file list ", listName_.c_str());
        return -1;
    }
    FileSpec spec(&searcher_->abortCheck, job_->filesToSearch);
    ListSink sink{&list, false};
    {
        // The block ends the stream and its buffer before sink.failed is read, so whatever they
        // still held has been through writeToList() by then.
        cbstreambuf buffer(&writeToList, &sink);
        std::ostream out(&buffer);
        int32_t bytes = 0;
        spec.listFiles(out, false, false, listed, bytes);
        out.flush();
    }
    // The seek back to the start is what lets scan() read the names through the same open file.
    if (sink.failed || list.flush() != 0 || list.seek(0) != 0) {
        debugLog("FileScanner::scan -- unable to write the file list ", listName_.c_str());
        return -1;
    }
    return 0;
}

int FileScanner::scan()
{
    debugLog("FileScanner::scan...");
    if (ok_ == 0 || root_ == nullptr)
        return -1;
    IOFile list;
    int32_t listed = 0;
    const int made = makeList(list, listed);
    int result = 0;
    // A selection that fits no file counts as a failure, not as an empty success.
    if (made != 0 || listed == 0) {
        result = -1;
    } else {
        XString line(kListLineSize);
        int32_t number = 0;
        while (!stopped_ && list.readLine(line) >= 0) {
            if (searcher_->checkAbort() != 0 || job_->cancelFlag != 0)
                break;
            line.trim();
            if (line.isBlank())
                continue;
            ++number;
            searcher_->notifyName(searchSourceStarts, line.c_str(), number, listed);
            // Tested again because the job may be cancelled during the notification; the file is
            // then not opened at all.
            if (job_->cancelFlag != 0)
                break;
            searchFile(line.c_str());
        }
    }
    // makeList() can fail before the list was ever opened, hence the test. Closing comes before
    // deleting, since some systems refuse to delete an open file.
    if (list.file() != nullptr)
        list.close();
    if (made == 0)
        deleteFile(listName_.c_str());
    if (job_->cancelFlag != 0)
        result = -1;
    debugLog("FileScanner::scan... Done");
    return result;
}

// ---------------------------------------------------------------- one file

void FileScanner::logProblem(const char *name, const char *message, const char *exceptionFile)
{
    XString line(2048);
    line << kProblemText << (message != nullptr ? message : "") << " "
         << (exceptionFile != nullptr ? exceptionFile : "") << " " << (name != nullptr ? name : "");
    debugLog(line.c_str());
}

void FileScanner::searchFile(const char *name)
{
    DebugStateLabel label(kFileState, name);
    try {
        if (importFile_.openFile(name) != 0) {
            // The reason is copied before close(), so the message does not depend on the state of
            // a closed file.
            const XString reason(importFile_.errorText());
            importFile_.close();
            // Caught at the end of this same function, so a file that cannot be opened is logged
            // like one that fails while being read, and scan() goes on with the next.
            throw ImportFileException(name, reason.c_str());
        }
        if (importFile_.isContainer()) {
            walkMembers(importFile_, name, &FileScanner::searchMember, this, true, searcher_->abortCheck);
        } else {
            RetrDocInfo doc;
            doc.setFromImportFile(importFile_);
            // A creation-date filter needs the date the record leaves out.
            if (importFile_.fileInfo() != nullptr)
                doc.CreateDate.fromPacked(importFile_.fileInfo()->created);
            // The name must not stay blank: readWords() selects the field definitions by it.
            if (doc.FileName.isBlank())
                doc.FileName = name;
            // False means an abort or a searcher that did not accept the result; either one ends
            // the whole scan, not just this file.
            if (!searchDocument(importFile_, doc))
                stopped_ = true;
        }
    } catch (const ImportFileException &e) {
        logProblem(name, e.message(), e.fileName());
    } catch (const std::bad_alloc &) {
        logProblem(name, "Not enough memory", nullptr);
    }
    // Reached after success and after a logged failure alike, which leaves importFile_ ready for
    // the next name.
    importFile_.close();
}

int32_t FileScanner::searchMember(void *context, ImportFile *file, trvContainerItemInfo &item)
{
    FileScanner &self = *static_cast<FileScanner *>(context);
    // Members still delivered after a stop are ignored without being read.
    if (self.stopped_)
        return 0;
    if (file == nullptr) {
        debugLog("FileScanner -- a member that cannot be read is passed over: ", item.fileInfo.filename);
        return 0;
    }
    // A damaged member is one problem of its own: the container's other
    // members are still searched.
    try {
        RetrDocInfo doc;
        doc.setFileInfo(item.fileInfo);
        if (!self.searchDocument(*file, doc))
            self.stopped_ = true;
    } catch (const ImportFileException &e) {
        self.logProblem(item.fileInfo.filename, e.message(), e.fileName());
    } catch (const std::bad_alloc &) {
        self.logProblem(item.fileInfo.filename, "Not enough memory", nullptr);
    }
    return 0;
}

// ---------------------------------------------------------------- one document

bool FileScanner::searchDocument(ImportFile &file, RetrDocInfo &doc)
{
    DebugStateLabel label(kDocumentState, doc.FileName.c_str());
    // The same 1 is used for the filter bit, for currentDoc and in the evaluation calls below;
    // they have to agree.
    doc.DocId = 1;
    SearchNode::resetForDocument(root_);
    // Zero stands for no hit yet, so addTermHit() would drop a hit at position 0 as a repeat.
    std::memset(lastHits_, 0, sizeof lastHits_);

    // A skipped binary, once closed, is judged by its attributes alone.
    const bool skipWords =
        file.getTypeCode() == TypeCode::kBinary && !indexSearchOptions().searchSkippedBinaries();
    if (skipWords)
        file.close();

    for (SearchNode *filter : filters_) {
        // Bit 1 is the document's: the vector holds bits 0 and 1.
        filter->filterBits.resize(2);
        // A filter without constraints holds for no document.
        const bool holds = filter->constraints != nullptr && filter->constraints->matches(doc) != 0;
        if (holds)
            filter->filterBits.set(1);
        else
            filter->filterBits.clear(1);
        filter->currentDoc = holds ? 1 : 0;
    }

    doc.WordCount = 0;
    // When the whole request is one file filter, its bit already decides the document and the text
    // is not read.
    if (root_->type != connXFilter && !skipWords) {
        // The markers an index holds: xfirstword before the first word,
        // xlastword at the last (at 1 in a document without words).
        addMarkerHits(kFirstWord, 1);
        if (!readWords(file, doc))
            return false;
        // Has to follow readWords(), which sets WordCount: in a document of 120 words the marker
        // stands at 120.
        addMarkerHits(kLastWord, doc.WordCount < 1 ? 1 : doc.WordCount);
    }

    docHits_.clear();
    // Belongs between the last added hit and the first evaluation; a hit added later would break
    // the order of the reversed lists.
    SearchNode::reverseHits(root_);
    int32_t hitCount = 0;
    int matched = 0;
    // The first call passes no hit table and merely decides, so documents that fail cost no hit
    // collecting. When the tree needs positions, evaluateHits() decides again and can still turn
    // the document down.
    if (SearchNode::matchesDoc(root_, 1, nullptr) != 0) {
        if (tree_->needsPositions == 0) {
            matched = SearchNode::matchesDoc(root_, 1, &docHits_);
            hitCount = matched != 0 ? docHits_.count() : 0;
        } else {
            matched = SearchNode::evaluateHits(root_, docHits_, 1, hitCount);
        }
    }
    if (matched == 0)
        return true;
    file.getTitle(doc.Title);
    doc.hits().copyFrom(docHits_);
    doc.HitCount = hitCount;
    doc.Score = hitCount;
    // A non-zero result becomes false here, which both callers turn into stopped_.
    return searcher_->writeFound(doc) == 0;
}

bool FileScanner::readWords(ImportFile &file, RetrDocInfo &doc)
{
    // A copy, so selecting the definitions for this file leaves the shared table unchanged for the
    // next one.
    TextFieldTable definitions(importServices().getTextFieldTable());
    definitions.selectForFile(doc.FileName.c_str());
    // The marker works on the table from which prepareTerm() took its ids, so a field carries the
    // same id in words and in terms.
    FieldMarker marker(fields_, definitions, nullptr);
    WordReader reader(&file, &marker, alphabet_);
    XString numberKey(kListLineSize);
    for (WordBuffer *words = reader.readWords(); words != nullptr; words = reader.readWords()) {
        const int32_t n = words->getCount();
        for (int32_t w = 0; w < n; ++w) {
            const InputWord &word = words->at(w);
            if (word.text == nullptr || word.length <= 0)
                continue;
            matchWord(word.text, word.length, word.position, textTerms_);
            // A word that starts with a digit is matched twice at one position: as text against
            // the text terms, then as a number key against only the terms whose pattern starts
            // with '!'.
            if (numberTerms_ != 0 && word.text[0] >= '0' && word.text[0] <= '9') {
                IntegerConstraint::wordKey(numberKey, word.text);
                matchWord(numberKey.c_str(), numberKey.length(), word.position, numberTerms_);
            }
            // The countdown runs on across documents, so many small files report progress too.
            // From 500 it first drops below zero at word 501, and after that at every 1001st word;
            // within a document the abort check is made only at these points.
            if (--progressCountdown_ < 0) {
                progressCountdown_ = kProgressWords;
                searcher_->notifyCounts(searchScanProgress, 0, 0);
                if (searcher_->checkAbort() != 0 || job_->cancelFlag != 0)
                    return false;
            }
        }
    }
    doc.WordCount = reader.getTotalWords();
    return true;
}

void FileScanner::matchWord(const char *text, int32_t length, int32_t position, uint32_t terms)
{
    // The masks drop terms without text, dead terms and, on the second call for a number, terms
    // that take no number key.
    uint32_t pass = screen(text, length) & terms & ~deadTerms_;
    while (pass != 0) {
        // Takes the lowest set bit and then clears it: 10100 in binary gives term 2, leaves 10000
        // and gives term 4. The count is undefined for zero, which the loop condition rules out.
        const int32_t i = __builtin_ctz(pass);
        pass &= pass - 1;
        if (matchers_[i].matches(text) != 0)
            addTermHit(i, position);
    }
}

void FileScanner::addMarkerHits(uint8_t marker, int32_t position)
{
    for (int32_t i = 0; i < termCount_; ++i)
        if (markers_[i] == marker && (deadTerms_ & (1u << i)) == 0)
            addTermHit(i, position);
}

// Comparing with the last position alone is enough while a term's repeats arrive one after
// another, as they do for a number word and its key.
void FileScanner::addTermHit(int32_t i, int32_t position)
{
    // A number word and its key stand at one position; the index holds a
    // position once per term however many of its keys match there.
    if (lastHits_[i] == position)
        return;
    lastHits_[i] = position;
    SearchNode *node = terms_[i];
    // Only terms with at least one hit are placed on document 1.
    node->currentDoc = 1;
    node->addHit(position);
}
