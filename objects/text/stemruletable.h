// StemRuleTable: the engine's suffix rules for stemming. The word matcher
// reduces a search term and every candidate index word to their stems with
// these rules, and runs them backwards to find the leading part that all
// forms of a stem share, which bounds the keys a stemmed search scans.
// One process-wide table, loaded from the rule file ("STEMMING.DAT" unless
// the options name another) at setup; read without a lock afterwards.
//
// Rule file: text, one rule per line, lines end with a line feed (CR LF is
// accepted); trailing white space is trimmed. A rule needs far fewer than
// the 79 characters the format allows a line, so lines are read whole (up
// to 4096 characters) rather than cut. A line containing "-----" ends the list; a line beginning with
// '*' is a comment; a line of fewer than 5 characters is skipped. A rule is
// "[minimum stem+]suffix -> replacement": when the line holds '+' and the
// number at its very start is not 0, that number is the minimum stem and
// the rule starts after the first '+'. The character just before "->" is
// not part of the suffix; suffix and replacement are trimmed at both ends
// and the replacement may be empty.
#ifndef OBJECTS_STEMRULETABLE_H
#define OBJECTS_STEMRULETABLE_H

#include <cstddef>
#include <cstdint>

class XString;

class StemRuleTable {
public:
    static constexpr int32_t kMaxRules = 100;
    static constexpr int32_t kMaxAffix = 9;        // suffix and replacement
    static constexpr size_t kMaxLineRead = 4096;   // characters kept of a line
    static constexpr int32_t kMaxApplications = 512;  // per rule and call

    struct Rule {
        int16_t minStem;                  // characters left before the suffix
        char suffix[kMaxAffix + 1];       // the ending that is replaced
        int16_t suffixLength;
        char replacement[kMaxAffix + 1];  // what takes its place (may be "")
        int16_t replacementLength;
    };

    StemRuleTable();                      // no rules: stemming changes nothing

    // The process-wide table (built on first use, empty until loaded).
    static StemRuleTable &instance();

    // Replaces the rules by those of the file. 0 on success; -1 when the
    // file cannot be opened (the table is then empty) or when a rule line
    // has no "->" (the rules before that line stay). A rule whose suffix is
    // empty or whose suffix or replacement is longer than 9 characters is
    // skipped, and rules beyond the 100th are ignored.
    int load(const char *fileName);
    // Writes every rule in the file format to a new file, so that load
    // gives the same rules back; 0 or -1. A rule no line can carry (one
    // given to addRuleText with "-----" or a line feed in its suffix or
    // replacement) fails the save before the file is touched.
    int save(const char *fileName) const;

    // Reduces the word in place. -1 when the word is shorter than the
    // shortest word any rule ending in its last character applies to (it
    // is then unchanged), else 0.
    int stem(XString &word) const;
    // Replaces the word by the leading part that it and every form that
    // stems with it are expected to share; returns that part's length.
    int32_t stemPrefix(XString &word) const;

    // One rule forwards / backwards: 0 when it applied, -1 when not.
    static int applyRule(const Rule &rule, XString &word);
    static int applyRuleReversed(const Rule &rule, XString &word);

    int32_t count() const { return count_; }
    const Rule &rule(int32_t i) const { return rules_[i]; }  // 0 <= i < count()
    const char *fileName() const { return fileName_; }
    // Adds a rule as a line of the file would ("3+ing -> "): 0 when added,
    // -1 when the text has no "->", 1 when it is not stored (empty or
    // overlong suffix, overlong replacement, table full). The minimum
    // length table is rebuilt. Used by load and by tests.
    int addRuleText(const char *line);

private:
    static bool appliesTo(const Rule &rule, const XString &word);
    void buildMinimumLengths();

    char fileName_[80];           // the file the rules came from
    uint8_t minLength_[256];      // per last character; 0xFF: no rule ends so
    Rule rules_[kMaxRules];
    int32_t count_;               // rules in use
};

#endif
