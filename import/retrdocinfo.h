// RetrDocInfo: the record of a retrieved document: a DocInfo with the
// document's hit positions (a CiteTable), the hit count and the score. It is
// stored in results files (all 16 fields of the layout in import/docinfo.h)
// and fills the entries of the results table handed to callers.
#ifndef IMPORT_RETRDOCINFO_H
#define IMPORT_RETRDOCINFO_H

#include "import/docinfo.h"

#include <cstdint>

class CiteTable;
struct trvRetrievedFileItem;

class RetrDocInfo : public DocInfo {
public:
    RetrDocInfo();
    ~RetrDocInfo() override;

    // DocInfo::clear, no hits, HitPtr, HitCount and Score 0.
    void clear();
    void copyFrom(const RetrDocInfo &other);

    // Declares all 16 fields to an open, empty file. 0 or -1.
    int defineFields(vlrFile &file) override;
    // The DocInfo part, then, when the file's layout has the 16 fields, the
    // hit fields and the packed hits; a file with fewer fields leaves the
    // hits empty. 0 or -1 as DocInfo::read.
    int read(vlrFile &file, int32_t recordNo = -1) override;
    // Appends the record with a fresh "Map" and "Hits" object. 0 or -1.
    int write(vlrFile &file) override;

    // One entry of the caller's results table: the file name (at most 255
    // characters), the date, size, word count, hit count, score, and the
    // first hit positions in stored order, at most 128, with their number.
    void toRetrievedFileItem(trvRetrievedFileItem &item);

    CiteTable &hits() { return *hits_; }
    const CiteTable &hits() const { return *hits_; }

    int32_t HitCount;
    int32_t HitPtr;
    int32_t Score;

private:
    CiteTable *hits_;
};

#endif
