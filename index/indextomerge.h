// IndexToMerge: one source index of a merge (index/indexmerger.h). It reads
// the source's documents into the target, where each surviving document
// gets the next id behind the target's (idBase + its new id in the source's
// id table, index/compressdocidtable.h), and walks the source's word keys
// in key order (noise entries left out, field words converted to the
// target's field ids, index/fieldconverter.h), copying each word's list
// with the ids translated.
#ifndef INDEX_INDEXTOMERGE_H
#define INDEX_INDEXTOMERGE_H

#include "index/compressdocidtable.h"
#include "index/fieldconverter.h"
#include "index/textdb.h"
#include "objects/containers/bitvector.h"
#include "objects/strings/xstring.h"
#include "trie/refreader.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RefWriter;

class IndexToMerge {
public:
    IndexToMerge() = default;
    ~IndexToMerge();
    IndexToMerge(const IndexToMerge &) = delete;
    IndexToMerge &operator=(const IndexToMerge &) = delete;

    // Opens the source for reading (key file, reference file, information,
    // document table) and sizes the skip vector; the converter translates
    // into the target's field table. The first nextWord() gives the first
    // word. 0 or -1.
    int open(const char *folder, TextDB &target);
    void close();

    // Appends the source's documents to the target (open for update):
    // cancelled and blank-name records are skipped, and so is a document
    // the target holds with a modification date not earlier (a later one
    // cancels the target's copy through the cancel list); a container's
    // members go or stay with their container. Reports through the
    // merger after each document. 0, or -1 when a record could not be read
    // or written.
    int mergeDocs(TextDB &target, std::ostream &cancelList, class IndexMerger &merger);
    // The target id of a source id: 0 for a skipped one.
    int32_t newId(int32_t sourceId) const;

    // The current key (valid while !atEnd()).
    const XString &key() const { return key_; }
    bool atEnd() const { return atEnd_; }
    // Moves to the next key to hand out. 0, or -1 when the source's key
    // file is damaged (the source is then at its end).
    int nextWord();
    // Appends the current key's list with target ids to the writer's open
    // list; hits and docs grow by what was written. 0, or -1 for a damaged
    // list.
    int copyRefs(RefWriter &writer, CiteTable &cites, int64_t &hits, int64_t &docs);

    TextDB index;
    int32_t idBase = 0;

private:
    // The next word key with a list: 0, or 1 at the end of the keys.
    int readKey(XString &key, int32_t &position);
    void logDoc(const char *label, int32_t id, DocInfo &d) const;

    XFilename folder_;
    BitVector skip_;
    std::unique_ptr<CompressDocIdTable> table_;
    RefReader reader_;
    std::unique_ptr<FieldConverter> converter_;
    XString key_{1024};
    int32_t position_ = 0;
    XString pushedKey_{1024};
    int32_t pushedPosition_ = 0;
    bool pushed_ = false;
    bool walking_ = false;   // the key file stands on the last key read
    bool keysDone_ = false;
    bool atEnd_ = true;
};

#endif
