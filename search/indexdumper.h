// IndexDumper: the diagnostic view of one index, the "Index Inspector". It
// opens an index for reading and writes readable listings to a stream the
// caller gives: the words that match a pattern (counts, list positions and
// on request every document's hit positions), the documents whose names
// match a pattern, the folder keys, size figures, statistics of the
// reference lists and the index summary. The script runner's LIST commands
// and the debug console use it; run() is the interactive loop over an input
// and an output stream.
//
// Nothing here writes to the process's standard output or reads its input:
// every listing goes to the stream given, the progress echo of the
// statistics to the debug log. The verifier's messages (".V") go to the
// user message channel.
//
// Listing flags (set directly after construction; default kDefaultFlags):
//   kShowHits       word listing: each word's number of hits
//   kShowDocsAndPos word listing: documents and list position
//   kDetail         word listing: each document's hit positions; file
//                   listing: the whole document block
//   kListCancelled  file listing: cancelled documents too
//   0x10, 0x200     carried (the script runner's DATE option sets 0x200)
// By default a file listing shows live documents only; ".X" adds the
// cancelled ones.
//
// Case setting (".C"): off by default, so word patterns are folded through
// the index's alphabet and names are matched ignoring case. On, a word
// pattern keeps its letter case (the alphabet still maps every other
// character) and file names match only in the case given.
//
// One thread per dumper. Copying is deleted.
#ifndef SEARCH_INDEXDUMPER_H
#define SEARCH_INDEXDUMPER_H

#include "index/textdb.h"
#include "trie/refreader.h"

#include <cstdint>
#include <iosfwd>

class DocInfo;

class IndexDumper {
public:
    static constexpr uint32_t kShowHits = 0x1;
    static constexpr uint32_t kShowDocsAndPos = 0x4;
    static constexpr uint32_t kCarried10 = 0x10;
    static constexpr uint32_t kDetail = 0x20;
    static constexpr uint32_t kListCancelled = 0x100;
    static constexpr uint32_t kDateOption = 0x200;
    // Hits, documents and positions, the carried bits; cancelled documents
    // are left out until ".X".
    static constexpr uint32_t kDefaultFlags = kShowHits | kShowDocsAndPos | kCarried10 | kDateOption;
    // Words between two progress echoes of the statistics.
    static constexpr int32_t kEchoEvery = 52;
    // Buckets of the statistics' histogram of hit positions per id.
    static constexpr int32_t kHistogramSize = 25;

    IndexDumper();
    ~IndexDumper();   // closes
    IndexDumper(const IndexDumper &) = delete;
    IndexDumper &operator=(const IndexDumper &) = delete;

    // Closes an open index, then opens the folder for reading (key file,
    // reference file, information, document table). 0, or -1 with the
    // dumper closed (the reason in lastError()).
    int open(const char *folder);
    void close();
    // True when an index is open; otherwise writes "*** Index is not open
    // ***" and a line break to out.
    bool isOpen(std::ostream &out);

    // The words that match the pattern (blank: every word; "word,17" dumps
    // the hit positions of document 17 only; a pattern that begins with "!"
    // is taken as stored, attribute words included). The number listed;
    // the pattern and " not found" when none.
    int32_t listWords(const char *pattern, std::ostream &out);
    // The documents whose short or file name matches the wildcard pattern
    // (null: all): the number listed.
    int32_t listFiles(const char *pattern, std::ostream &out);
    // One document: its file name, or with kDetail its block.
    void showFile(const DocInfo &d, std::ostream &out);
    // "id = folder" for each folder key matching the pattern (null or
    // blank: all; "?" and "*", case ignored). Nothing when closed.
    void listPathKeys(std::ostream &out, const char *pattern);
    // Index size, documents' size and their ratio.
    void showSizes(std::ostream &out);
    // Ids, hit positions and the bits they take, words, and how many ids
    // carry 0 to 24 positions.
    void showStatistics(std::ostream &out);
    // The index summary, seven lines.
    void showInfo(std::ostream &out);
    // Verifies the open index (index/indexverifytask.h): 0 or -1 as the
    // verifier gives it; -1 when nothing is open.
    int verify();
    // Opens the folder and shows the summary, or writes why it failed.
    // 0 or -1.
    int openAndShow(const char *folder, std::ostream &out);
    // One dot command line (".F *.txt"); the help text for an unknown one.
    void command(const char *line, std::ostream &out);
    // The interactive loop: prompt, one line, a word pattern or a dot
    // command, until ".Q" or the end of the input. Closes the index at the
    // end.
    void run(std::istream &in, std::ostream &out);

    uint32_t flags = kDefaultFlags;
    int32_t caseSensitive = 0;

    TextDB &index() { return *index_; }
    const char *lastError() const { return index_->lastError.c_str(); }

private:
    void writeHelp(std::ostream &out);
    void writeOpenFailure(const char *folder, std::ostream &out);
    void listLibrary(std::ostream &out);

    TextDB *index_;    // owned
    RefReader refs_;   // on the index's reference file while open
    bool open_ = false;
};

#endif
