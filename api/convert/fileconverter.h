// FileConverter: what both converters of a conversion job share: a copy of
// the job, its output (api/convert/convertoutput.h) and its hits in
// descending order, as the import layer keeps hit lists. A converter is
// built, run once and destroyed inside one convertFile call
// (api/convert/convertfile.h); destroying it ends the output.
#ifndef API_CONVERT_FILECONVERTER_H
#define API_CONVERT_FILECONVERTER_H

#include "api/convert/convertoutput.h"
#include "trie/citetable.h"
#include "trvdll.h"

#include <cstdint>
#include <ostream>

class FileConverter {
public:
    // Copies the job (its texts must outlive the converter), opens the
    // output and loads the hits. The job's hit array, when not null, holds
    // hitCount positions (checked by the caller); they may come in either
    // order and repeat: the table holds each position of 1 or more once,
    // largest first.
    explicit FileConverter(const trvFileConvertJob &job);
    virtual ~FileConverter();
    FileConverter(const FileConverter &) = delete;
    FileConverter &operator=(const FileConverter &) = delete;

    // Converts the document. 0, or -1 when it could not be read.
    virtual int convert() = 0;
    // convert(), then the output ended: -1 also when the output could not
    // be created or written.
    int run();

protected:
    std::ostream &out() { return output_.stream(); }
    void write(const char *text) { out() << text; }
    void write(const char *text, std::size_t n) { out().write(text, static_cast<std::streamsize>(n)); }
    // The text of a job field, "" for null.
    static const char *text(const char *field) { return field != nullptr ? field : ""; }
    // True for a null or blank text.
    static bool isBlank(const char *field);
    // "Unable to convert file" into the output. -1.
    int failUnreadable();

    trvFileConvertJob job_;
    ConvertOutput output_;
    bool outputOk_;     // the output could be created
    CiteTable hits_;    // descending, each once
};

#endif
