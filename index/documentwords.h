// DocumentWords: what the indexer's word loop asks of a document: its type,
// its lines of words, positions to mark, progress and title. The document
// is read either live, through its ImportFile and a WordReader, or from a
// recording a helper thread made of the same calls (index/importrecording.h).
// Any call but the type's may raise ImportFileException.
#ifndef INDEX_DOCUMENTWORDS_H
#define INDEX_DOCUMENTWORDS_H

#include <cstdint>

class ImportFile;
class ImportPosition;
class WordReader;
class WordBuffer;
class XString;
struct InputWord;

class DocumentWords {
public:
    virtual ~DocumentWords() = default;

    virtual const char *typeName() = 0;
    virtual int32_t typeCode() = 0;
    // Whether a registry node built the importer.
    virtual bool hasViewer() = 0;
    virtual int32_t isBinary() = 0;
    // Tells the importer that the document is being indexed.
    virtual void startIndexing() = 0;
    // The next line that has words: false at the end; else `count` words
    // are at word(0..count-1) until the next call.
    virtual bool readLine(int32_t &count) = 0;
    virtual const InputWord &word(int32_t i) = 0;
    // 0, or -1 when the document has no position to give.
    virtual int getPosition(ImportPosition &position) = 0;
    // Per mille read; 0 without an importer.
    virtual int32_t progress() = 0;
    // Words delivered so far, before joining and tagging.
    virtual int32_t totalWords() = 0;
    // Appends the title.
    virtual void getTitle(XString &out) = 0;
};

// The document read live. Neither the file nor the reader is owned.
class LiveDocumentWords : public DocumentWords {
public:
    LiveDocumentWords(ImportFile &file, WordReader &reader) : file_(file), reader_(reader) {}

    const char *typeName() override;
    int32_t typeCode() override;
    bool hasViewer() override;
    int32_t isBinary() override;
    void startIndexing() override;
    bool readLine(int32_t &count) override;
    const InputWord &word(int32_t i) override;
    int getPosition(ImportPosition &position) override;
    int32_t progress() override;
    int32_t totalWords() override;
    void getTitle(XString &out) override;

private:
    ImportFile &file_;
    WordReader &reader_;
    WordBuffer *line_ = nullptr;
};

#endif
