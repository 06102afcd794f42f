// ImportRecording: one document read ahead on a helper thread: everything
// the indexer's word loop would ask of it live (index/documentwords.h), in
// the order it asks, with the answers the document gave: its type, its
// lines of words, the positions and progress at the checkpoints, its
// title, and where an ImportFileException came with its texts. The
// indexer replays it on the job's thread as the document itself.
//
// record() makes the recording of a document by name, or reports that the
// document must be read on the job's thread instead: it is a container or
// its path names a member, it does not open, a viewer plug-in or a reader
// that marks fields reads it, its import would speak to the host or the
// log, or anything else but ImportFileException went wrong. Only the
// calling thread's own objects are used; the alphabet is the caller's copy.
#ifndef INDEX_IMPORTRECORDING_H
#define INDEX_IMPORTRECORDING_H

#include "import/importfileinfo.h"
#include "import/importposition.h"
#include "import/wordbuffer.h"
#include "index/documentwords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Alphabet;
class IndexFieldTable;
class TextFieldTable;

class ImportRecording : public DocumentWords {
public:
    // What a helper may do without the job's thread.
    struct Limits {
        bool skipBinary = false;   // binary documents are skipped unread
        int64_t maxTextBytes = 0;  // a document of more word text is left to the job's thread
    };

    // What a helper keeps from one document to the next: the field tables
    // its readers are handed. A document that marks a field is never
    // recorded, so what the tables gather never shapes a recording.
    struct Scratch {
        Scratch();
        ~Scratch();
        Scratch(const Scratch &) = delete;
        Scratch &operator=(const Scratch &) = delete;
        std::unique_ptr<IndexFieldTable> ids;
        std::unique_ptr<TextFieldTable> definitions;
    };

    // Reads the document `name` through to its title. True with the
    // recording made; false when it must be read on the job's thread.
    bool record(const char *name, const Alphabet &alphabet, const Limits &limits, Scratch &scratch);

    const std::string &name() const { return name_; }
    bool hasFileInfo() const { return hasFileInfo_; }
    const ImportFileInfo &fileInfo() const { return fileInfo_; }
    // Bytes held, roughly.
    int64_t size() const;

    // ---- the replay --------------------------------------------------------
    const char *typeName() override { return typeName_.c_str(); }
    int32_t typeCode() override { return typeCode_; }
    bool hasViewer() override { return hasViewer_; }
    int32_t isBinary() override { return isBinary_; }
    void startIndexing() override;
    bool readLine(int32_t &count) override;
    const InputWord &word(int32_t i) override;
    int getPosition(ImportPosition &position) override;
    int32_t progress() override;
    int32_t totalWords() override;
    void getTitle(XString &out) override;

private:
    struct Line {
        int32_t first;
        int32_t count;
        int32_t totalAfter;   // words delivered once this line was read
    };
    struct Position {
        int result;
        ImportPosition position;
    };

    // False when the document holds more word text than the limit.
    bool recordWords(DocumentWords &live, int64_t maxTextBytes);
    // Raises the recorded exception when the replay reached its call.
    void reach();
    void finish();

    std::string name_;
    std::string typeName_;
    int32_t typeCode_ = 0;
    bool hasViewer_ = false;
    int32_t isBinary_ = 0;
    bool hasFileInfo_ = false;
    ImportFileInfo fileInfo_;

    std::string text_;                  // every word's text, end to end
    std::vector<uint32_t> offsets_;     // of each word's text in text_
    std::vector<InputWord> words_;
    std::vector<Line> lines_;
    std::vector<Position> positions_;
    std::vector<int32_t> progress_;
    std::string title_;
    int32_t finalWords_ = 0;

    // The call (counted over the calls that may raise) at which the import
    // raised, -1 for none, and the exception's texts.
    int64_t failCall_ = -1;
    std::string failName_;
    std::string failMessage_;

    // Replay cursors.
    int64_t calls_ = 0;
    size_t nextLine_ = 0;
    size_t nextPosition_ = 0;
    size_t nextProgress_ = 0;
    int32_t totalWords_ = 0;
    const InputWord *line_ = nullptr;
    int32_t lineCount_ = 0;
};

#endif
