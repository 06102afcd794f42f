// CancelDocInfo: one entry of the cancel list "CNCL.TMP" in the index
// folder, and cancelDoc, which applies it. An update does not cancel a
// document at once: the old version of a re-indexed file, a document whose
// file is gone and a document on the job's remove list are written to the
// list, and the list is applied once everything is indexed and merged, so
// that an update that breaks off leaves them searchable. The repair of a
// broken update reads the same list.
//
// "CNCL.TMP": text, one entry a line:
//     <document id> <sub-document count> <name key text>
// An entry covers the ids id - count .. id (a container's members and the
// container itself). The key text only names the entry in the debug log;
// bytes below 32 in it are written as '?'.
#ifndef INDEX_CANCELDOCINFO_H
#define INDEX_CANCELDOCINFO_H

#include "objects/strings/xstring.h"

#include <cstdint>
#include <iosfwd>

class DocInfo;
class TextDB;

class CancelDocInfo : public XString {
public:
    CancelDocInfo() = default;
    explicit CancelDocInfo(DocInfo &d) { assign(d); }

    // Takes DocId, SubDocCt and the name key of PathId and ShortName (in
    // the short name's own case, as the index keys it).
    void assign(DocInfo &d);
    // One line: 0, or -1 for a stream that failed.
    int write(std::ostream &out) const;
    // One line: 0, or -1 when the stream is not good, at its end, or the
    // line has no id of at least 1, a count outside 0 .. id - 1 or no key
    // text (the reading of a list ends there).
    int read(std::istream &in);
    bool parse(const char *line);

    int32_t docId = 0;
    int32_t subDocCount = 0;
};

// Cancels the live records among the entry's ids that the index holds
// (1 .. docCount): CancelVer becomes the index's updateCount in place, and
// obsoleteCount rises by one for each. Records already cancelled are left
// as they are and not counted. The number cancelled.
int32_t cancelDoc(TextDB &index, const CancelDocInfo &entry);
// Applies every entry of a cancel list file, up to the first line that does
// not read as one, to the index. The number cancelled (0 for a list that is
// not there).
int32_t applyCancelList(TextDB &index, const char *listPath);

#endif
