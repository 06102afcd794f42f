// SearchResultsFile: a results file, the record file of type "SearchResults"
// (no record index) that holds one RetrDocInfo record per found document
// and, in its user area, the SearchResultsHeader with the request and the
// totals of the search. It creates, reads and sorts such files, answers
// property requests, writes the plain-text search listing and checks a
// listing for a document. Search reports derive from it.
//
// A results file is outside input: every count, offset and text of it is
// read within what the file holds, and a damaged file gives -1 or what of
// it is sound. One thread per object.
#ifndef SEARCH_SEARCHRESULTSFILE_H
#define SEARCH_SEARCHRESULTSFILE_H

#include "import/retrdocinfo.h"
#include "io/vlrfile.h"
#include "search/searchresultsheader.h"

#include <cstdint>

class XString;

class SearchResultsFile : public vlrFile {
public:
    static constexpr const char *kTypeName = "SearchResults";

    // Property codes of getProperty.
    enum Property : int32_t {
        kPropRequest = 0,
        kPropRecordCount = 1,
        kPropFileName = 3,
        kPropFileDate = 4,
        kPropFileLength = 5,
        kPropReadPosition = 6,
        kPropRecordNumber = 7,
        kPropKind = 8,
        kPropHeader = 10,
        kPropRecordAt = 11,
    };

    SearchResultsFile();
    ~SearchResultsFile() override;   // closes an open file

    using vlrFile::open;
    // Opens name in the mode (io/openmode.h). A creating mode (write and
    // create bits) on a new file gives it the record layout, the type name
    // and a reset header; any other open reads and tests the header.
    // -1 ("vlrFile open failed " logged) when the file cannot be opened,
    // -1 (file closed again) for a file of another type or bad tags.
    int open(const char *name, int32_t mode) override;
    // The open file (not owned); -1 (left closed) when its header is not a
    // results file's.
    int attach(IOFile *file) override;
    // Writes the header first when the file was opened for writing.
    int close() override;

    // Deletes any file of that name and creates a new, empty results file.
    // 0 or -1.
    int create(const char *name);
    // Creates a new results file under a fresh name made from `name` (its
    // number bumped until no file has it; the file is made with an
    // exclusive create, so a file another process made meanwhile is never
    // taken over). `name` holds the name used. 0 or -1.
    int createTemporary(XFilename &name);

    // 0 when the type name is "SearchResults" and both tags are right.
    int readHeader();
    // Stores the header in the user area; it reaches the disk at close.
    void writeHeader();
    bool isValid() const { return header_.isValid(); }
    // The request (cut to 255 characters), the counts and scores, the time.
    void setTotals(const char *request, int32_t hitCount, int32_t fileCount, int32_t maxScore,
                   int32_t minScore);
    SearchResultsHeader &header() { return header_; }
    const SearchResultsHeader &header() const { return header_; }

    // The record framed at the file offset into `doc` (it becomes the
    // current record). -1 when the offset holds no record.
    int getItem(RetrDocInfo &doc, int32_t offset);
    // The first / following record becomes the current item; -1 when there
    // is none (no records, past the last, or a damaged record).
    int first();
    int next();
    RetrDocInfo &item() { return item_; }

    // The answer for the code (see the table in the header comment of
    // searchresultsfile.cpp); -1 for an unknown code or a null buffer.
    // For code 11 `sizeOrOffset` is the record's file offset and `buffer`
    // a RetrDocInfo.
    int32_t getProperty(int32_t code, void *buffer, int32_t sizeOrOffset);

    // Orders the records: key 8 modification date, 16 score, any other the
    // short name; newest / highest first unless ascending, then short names
    // in increasing order. DocIds become 1, 2, 3... The sorted copy replaces
    // the file by one rename, and the file is open read-only afterwards.
    // -1, the file unchanged and still open, when the sort, the temporary
    // copy or the rename fails; -1 with the file closed when it cannot be
    // opened again (shown on the error channel).
    int sort(int32_t key, bool ascending);

    // Writes the listing (flags of search/listingflags.h). 0, or message
    // 143's result when the file cannot be written.
    int writeListing(const char *listingName, uint32_t flags);

    // 0 when the listing lists `item` (a leading '~': lists it not) with
    // exactly the expected hit positions (ended by 0; null for none); else
    // -1 and the reason in `error`.
    static int compareListing(const char *listingName, const char *item, const int32_t *expected,
                              XString &error);

protected:
    // 0 when the record file's type name is typeName and both tags are
    // right; the header is read either way.
    int readHeaderAs(const char *typeName);
    // The mode close() goes by (a writing mode writes the header first).
    void setOpenMode(int32_t mode) { openMode_ = mode; }
    int32_t openMode() const { return openMode_; }

private:
    SearchResultsHeader header_;
    RetrDocInfo item_;
    int32_t openMode_ = 0;    // the mode this object opened or attached with
};

#endif
