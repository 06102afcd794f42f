// HtmlHighlighter: copies an HTML document token by token to a stream and
// puts the hit texts around the words at the hit positions. The words are
// numbered as the HTML reader numbers them when the document is indexed:
// the text runs as the parser decodes them, each image as the words of
// its ALT text or the one word "[Image]", and the markup that the reader
// turns into a break (paragraphs, list items, cells, links, the start of
// bold and underline ...) ending the word before it.
//
// What it writes: every text run with each decoded entity written back as
// its source and one ';', a UTF-8 sequence as its bytes; every tag as the
// parser read it, names upper case and attribute values in double quotes
// with '&', '"', '<' and '>' escaped; the header after the start tag of
// BODY and the footer after the end tag of HTML (or at the end). A hit's
// before-text goes in front of the hit word's first character and its
// after-text in front of the separator or breaking tag after it; inside a
// link the link is closed around the marks and opened again; inside TITLE
// no marks are written, though the hit keeps its number. A hit position
// no word reaches (an ALT word, one past the end) is passed over, so the
// later hits are still marked.
#ifndef API_CONVERT_HTMLHIGHLIGHTER_H
#define API_CONVERT_HTMLHIGHLIGHTER_H

#include "api/convert/hitnumbers.h"
#include "api/convert/wordcounter.h"
#include "import/bufferedisource.h"
#include "import/html/htmltag.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class HtmlParser;

class HtmlHighlighter {
public:
    // Writes to out (not owned; it must outlive the highlighter). Null
    // texts are empty; with a blank before-text the marks are "<B>" and
    // "</B>".
    HtmlHighlighter(std::ostream &out, const char *beforeHit, const char *afterHit, const char *header,
                    const char *footer);
    ~HtmlHighlighter();
    HtmlHighlighter(const HtmlHighlighter &) = delete;
    HtmlHighlighter &operator=(const HtmlHighlighter &) = delete;

    // Closes first. 0, or -1 when the file cannot be opened.
    int open(const char *path);
    void close();
    // The hit positions, largest first (copied); hits are numbered from
    // the smallest.
    void setHits(const std::vector<int32_t> &hits);
    // The copy. REQUIRES: open() succeeded. ImportFileException from a
    // document that cannot be read passes.
    void run();

    // The words counted so far.
    int32_t wordCount() const { return counter_.count(); }

private:
    void textStep();
    void tagStep(int32_t token);
    // Skips the hits the count has passed; true when the word just started
    // is the next hit.
    bool isNextHit();
    void beginHit();
    void endHit();
    void writeMark(const std::string &mark);
    static std::string serialize(const HtmlTag &tag);
    // Whether the reader ends a word at this tag (code after the reader's
    // mapping of unknown names), keeping its link and cell state.
    bool tagBreaksWord(const HtmlTag &tag);

    IsInputFile file_;
    std::unique_ptr<HtmlParser> parser_;
    std::ostream &out_;
    HitNumbers numbers_;
    WordCounter counter_;
    std::string before_, after_, header_, footer_;
    std::vector<int32_t> hits_;     // descending
    int32_t nextIndex_ = -1;        // of the next hit in hits_, counting down
    int32_t nextHit_ = 0;           // its word number, 0 when none is left
    bool inHit_ = false;
    bool inTitle_ = false;
    bool inAnchor_ = false;
    bool headerWritten_ = false;
    bool footerWritten_ = false;
    bool readerLink_ = false;       // the reader's link state (an A with HREF)
    bool readerCell_ = false;       // the reader's open table cell
    // The reader stops at the end tag of BODY or HTML: what follows has
    // no word numbers.
    bool readerDone_ = false;
    std::string openAnchor_;        // the last A start tag as written
};

#endif
