/*
 * Reads a document through once on a helper and keeps what it answered, so that the indexer can
 * later ask the same questions of the copy. record() sets up a live reader and recordWords()
 * drives it through a counting wrapper, gathering words, totals, checkpoint positions, progress
 * and title. finish() then turns text offsets into pointers. The replay methods walk these lists
 * with cursors that are not set back, so a recording is played once and in the order it was made.
 * Both sides count the same calls, which is how a recorded exception comes back at the right one.
 */
#include "index/importrecording.h"

#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/viewertable.h"
#include "import/wordreader.h"
#include "index/checkpointclock.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/silentthread.h"
#include "objects/strings/xstring.h"

#include <cstring>

namespace {

// Stands in offsets_ for a word without text, because 0 is a real offset, that of the first text
// stored.
constexpr uint32_t kNoText = UINT32_MAX;

// A field marker that notes whether the reader marked any field of its
// own: such a document names fields in the index's table, which only the
// job's thread may change.
class WatchingFieldMarker : public FieldMarker {
public:
    WatchingFieldMarker(IndexFieldTable &ids, TextFieldTable &definitions) : FieldMarker(ids, definitions) {}

    void openField(const char *name, int32_t start) override
    {
        // Set before the base class is called, so the mark stands even if that call raises.
        used = true;
        FieldMarker::openField(name, start);
    }
    void closeField(int32_t end) override
    {
        used = true;
        FieldMarker::closeField(end);
    }

    bool used = false;
};

// Records every answer of the live document, counting the calls that may
// raise so that the replay raises at the same one.
class Recorder : public DocumentWords {
public:
    // The counter is the caller's and held by reference, so recordWords() can still read it after
    // an exception has ended the reading.
    Recorder(DocumentWords &live, int64_t &calls) : live_(live), calls_(calls) {}

    const char *typeName() override { return live_.typeName(); }
    int32_t typeCode() override { return live_.typeCode(); }
    bool hasViewer() override { return live_.hasViewer(); }
    int32_t isBinary() override { return live_.isBinary(); }
    void startIndexing() override
    {
        // Counted before the live call, so a call that raises is included in the count. The
        // methods counted here must be the ones that call reach() in the replay, or the exception
        // would come at another call.
        ++calls_;
        live_.startIndexing();
    }
    bool readLine(int32_t &count) override
    {
        ++calls_;
        return live_.readLine(count);
    }
    const InputWord &word(int32_t i) override { return live_.word(i); }
    int getPosition(ImportPosition &position) override
    {
        ++calls_;
        return live_.getPosition(position);
    }
    int32_t progress() override
    {
        ++calls_;
        return live_.progress();
    }
    int32_t totalWords() override { return live_.totalWords(); }
    void getTitle(XString &out) override
    {
        ++calls_;
        live_.getTitle(out);
    }

private:
    DocumentWords &live_;
    int64_t &calls_;
};

} // namespace

ImportRecording::Scratch::Scratch() : ids(new IndexFieldTable), definitions(new TextFieldTable) {}

ImportRecording::Scratch::~Scratch() = default;

// Fills the members without emptying them first, so it needs a fresh object.
bool ImportRecording::record(const char *name, const Alphabet &alphabet, const Limits &limits, Scratch &scratch)
{
    name_ = name != nullptr ? name : "";
    const ImportFileHooks &hooks = ImportFile::hooks();
    if (name == nullptr || (hooks.isContainerName != nullptr && hooks.isContainerName(name)))
        return false;
    SilentThread silent;
    if (debugLogIsHeard())
        return false;
    bool usable = false;
    try {
        ImportFile file;
        if (file.openFile(name) != 0)
            return false;
        if (file.isContainer())
            return false;
        const ImportFileInfo *info = file.fileInfo();
        if (info != nullptr && info->viewer != nullptr && (info->viewer->flags() & trvViewerBuiltIn) == 0)
            return false;
        if (info != nullptr) {
            hasFileInfo_ = true;
            // The information is taken over now because the recording outlives the local file
            // object.
            fileInfo_ = *info;
        }
        WatchingFieldMarker marker(*scratch.ids, *scratch.definitions);
        WordReader reader(&file, &marker, alphabet);
        LiveDocumentWords live(file, reader);
        typeName_ = live.typeName();
        typeCode_ = live.typeCode();
        hasViewer_ = live.hasViewer();
        isBinary_ = live.isBinary();
        usable = true;
        // A binary document that is to be skipped stays usable with its type answers alone; its
        // replay has no lines.
        if (isBinary_ == 0 || !limits.skipBinary)
            usable = recordWords(live, limits.maxTextBytes);
        file.close();
        // Asked only after the reading, since a field may be marked in any line.
        usable = usable && !marker.used;
    } catch (...) {
        // An ImportFileException lands here only when it came outside recordWords(), for instance
        // while opening. Within the reading it is part of the recording and does not make it
        // unusable.
        usable = false;
    }
    finish();
    return usable && silent.heldBack() == 0 && !debugLogIsHeard();
}

bool ImportRecording::recordWords(DocumentWords &live, int64_t maxTextBytes)
{
    int64_t calls = 0;
    Recorder recorder(live, calls);
    try {
        recorder.startIndexing();
        CheckpointClock clock;
        int32_t count = 0;
        while (recorder.readLine(count)) {
            // The line begins where the word list ends now: after a line of 3 words, the next has
            // first = 3. Its total is filled in once its words are taken.
            lines_.push_back(Line{static_cast<int32_t>(words_.size()), count, 0});
            for (int32_t i = 0; i < count; ++i) {
                // A word without text is passed over by the indexer.
                InputWord copy = live.word(i);
                if (copy.text != nullptr && copy.length > 0) {
                    offsets_.push_back(static_cast<uint32_t>(text_.size()));
                    text_.append(copy.text, static_cast<size_t>(copy.length));
                } else {
                    offsets_.push_back(kNoText);
                    copy.length = 0;
                }
                // text_ may move in memory while it grows, so no pointer is kept yet; finish()
                // sets them from the offsets.
                copy.text = nullptr;
                words_.push_back(copy);
            }
            lines_.back().totalAfter = live.totalWords();
            // Tested after a whole line is stored, so the text may pass the limit by up to that
            // line before the document is given up.
            if (static_cast<int64_t>(text_.size()) > maxTextBytes)
                return false;
            if (clock.lineRead(count)) {
                Position p{0, ImportPosition()};
                p.result = recorder.getPosition(p.position);
                // A result of -1 is stored too, so the replay gives the same failure at the same
                // checkpoint.
                positions_.push_back(p);
                if (clock.progressDue(p.result != -1))
                    progress_.push_back(recorder.progress());
            }
        }
        // Taken after the last readLine(), as the total may differ from the one noted with the
        // last line.
        finalWords_ = live.totalWords();
        XString title;
        recorder.getTitle(title);
        title_ = title.c_str();
    } catch (const ImportFileException &e) {
        // The lines read so far remain valid and the recording counts as made. If startIndexing()
        // and two lines succeed without a checkpoint and the third readLine() raises, calls is 4
        // and the replay raises at its fourth counted call.
        failCall_ = calls;
        failName_ = e.fileName();
        failMessage_ = e.message();
    }
    return true;
}

// Needs text_ in its final state. The words point into this object's text_ from here on, so
// neither may be changed or moved afterwards.
void ImportRecording::finish()
{
    for (size_t i = 0; i < words_.size(); ++i)
        words_[i].text = offsets_[i] == kNoText ? nullptr : text_.data() + offsets_[i];
    offsets_.clear();
    offsets_.shrink_to_fit();
}

int64_t ImportRecording::size() const
{
    // Capacities are summed, not sizes, because they are the memory really taken; progress values
    // and the short strings are left out.
    return static_cast<int64_t>(text_.capacity() + words_.capacity() * sizeof(InputWord) +
                                lines_.capacity() * sizeof(Line) + positions_.capacity() * sizeof(Position));
}

void ImportRecording::reach()
{
    // The count is raised first, so the first call is number 1 and a failCall_ of -1 never
    // matches.
    if (++calls_ == failCall_)
        throw ImportFileException(failName_.c_str(), failMessage_.c_str());
}

void ImportRecording::startIndexing()
{
    reach();
}

bool ImportRecording::readLine(int32_t &count)
{
    reach();
    if (nextLine_ >= lines_.size()) {
        // With no current line, word() answers with the empty word, whatever lineCount_ still
        // says.
        line_ = nullptr;
        count = 0;
        totalWords_ = finalWords_;
        return false;
    }
    const Line &line = lines_[nextLine_++];
    line_ = words_.data() + line.first;
    lineCount_ = line.count;
    count = line.count;
    totalWords_ = line.totalAfter;
    return true;
}

const InputWord &ImportRecording::word(int32_t i)
{
    static const InputWord empty;
    return i >= 0 && i < lineCount_ && line_ != nullptr ? line_[i] : empty;
}

int ImportRecording::getPosition(ImportPosition &position)
{
    reach();
    // Past the last recorded checkpoint the caller's position is left untouched.
    if (nextPosition_ >= positions_.size())
        return -1;
    const Position &p = positions_[nextPosition_++];
    position = p.position;
    return p.result;
}

int32_t ImportRecording::progress()
{
    reach();
    return nextProgress_ < progress_.size() ? progress_[nextProgress_++] : 0;
}

int32_t ImportRecording::totalWords()
{
    return totalWords_;
}

void ImportRecording::getTitle(XString &out)
{
    reach();
    out << title_.c_str();
}
