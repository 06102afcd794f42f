// ConstraintSet: the file constraints of one search (an XFILTER expression
// of a request, or the search filter settings), as a list of strings that
// are each an operator character and a constraint text (fileconstraint.h):
//   '|' include: any of these must hold; always kept in front of the others
//   '&' require: must hold
//   '~' exclude: must not hold
// so a set built from the filter settings reads: (any include pattern) and
// not (any exclude pattern) and date in range and size in range. The search
// tree builds one per XFILTER expression, the index search looks each
// constraint up in the key file, the unindexed scan asks matches(), the
// indexer stores documentValues() with every document, and a search job
// writes the filter settings as request text with format().
#ifndef INDEX_CONSTRAINTSET_H
#define INDEX_CONSTRAINTSET_H

#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class DocInfo;
class FileConstraint;
struct SearchFilter;

class ConstraintSet : public StringSet {
public:
    static constexpr int32_t kInitialSize = 2000;
    static constexpr char kOr = '|';
    static constexpr char kAnd = '&';
    static constexpr char kNot = '~';

    // The keywords of an XFILTER expression, as parseItem numbers them.
    enum Keyword : int32_t { kPath = 0, kName = 1, kExcl = 2, kDate = 3, kCreated = 4, kSize = 5 };

    ConstraintSet();

    void addOr(const FileConstraint &constraint);    // in front of all others
    void addAnd(const FileConstraint &constraint);
    void addNot(const FileConstraint &constraint);

    // The operator (0 for an index out of range) and the constraint text.
    void getConstraint(int32_t index, XString &text, char &op) const;

    // Adds the constraint of one keyword and value of an XFILTER expression
    // and returns the keyword's number, or -1 (nothing added) when it is
    // none of them. Keywords are compared without regard to case over their
    // first four characters ("crea" is created, "names" is name). path adds
    // a PathConstraint with '&', name a NameConstraint with '|', excl a
    // NameConstraint with '~' (its value taken whole: "~*" excludes the
    // names that begin with '~'); date, created and size add the
    // constraint read from the value (fileconstraint.h) with '&', or with
    // '~' when the value begins with '~' (removed). A '~' that begins the
    // range mark is the open low end of a range, not an exclusion: size
    // "~~500" is at most 500 bytes, "~~~500" excludes that. Null texts
    // count as empty.
    int32_t parseItem(const char *keyword, const char *value);

    // Adds the constraints of the search filter settings: each include
    // pattern of nameMatch ('|') and exclude pattern of nameNotMatch ('~'),
    // split at blanks, ';' and ','; then, when either is not blank, the
    // modification dates dateAfter to dateBefore and the sizes
    // sizeGreaterThan to sizeLessThan, both ends included ('&'). The
    // fields need no NUL within their size.
    void fromFilter(const SearchFilter &filter);

    // Replaces out with the set as an XFILTER expression,
    // `xfilter (name "*.txt"  size "0~~500" )`, which parseItem reads back
    // to the same set. Cut at out's capacity.
    void format(XString &out) const;

    // Replaces out with a document's own values as constraint texts, in this
    // order: "!n" + the full name, and "!n" + the name without its folder
    // when that differs; for a member of a container instead "!n" + the
    // container file's path, "!n" + its name without folder and "!n" + the
    // member's name; then "!s" size, "!d" modification date and "!c"
    // creation date. out must be a set that grows (not one over a caller's
    // buffer): no value is ever cut or dropped.
    static void documentValues(const DocInfo &doc, StringSet &out);

    // 1 when the document satisfies the set, else 0 (also for an empty set).
    // The constraints are taken in order, each combining with the result so
    // far ('|' or, '&' and, '~' and not; the first one sets it); one holds
    // when any of the document's values matches its text: with '*' and '?'
    // as wildcards (the text's other characters, as in a file name, meaning
    // themselves), or, for a text with the range mark, by lying between its
    // two ends in byte order, both included. A path holds for the documents
    // below its folder (PathConstraint::toNamePattern).
    int matches(const DocInfo &doc) const;

private:
    void addWith(char op, const FileConstraint &constraint);
};

#endif
