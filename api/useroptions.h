// UserOptions: the engine's option set, one process-wide object
// (userOptions()). Every setting is a typed field; a fixed table of 110
// rows (OptionDef) names each field with its type, size and default text,
// and drives defaulting, loading, saving and copying through one small
// option object per row (GenericOption). The set is stored as the settings
// block "Textrova Options" in "OPTIONS.DAT", changed through the public
// record trvOptions and the script command that sets options, and pushed
// into the lower subsystems' settings by apply().
//
// Keys are the row names with their first letter and every letter after a
// '.' in upper case ("resultsFormat.showHits" is "ResultsFormat.ShowHits").
// A key is looked up whole, so "SearchOptions.ResultsToDisplay" never takes
// the value of "SearchOptions.ResultsToDisplayNatLang".
//
// Not synchronised: options change only between jobs.
#ifndef API_USEROPTIONS_H
#define API_USEROPTIONS_H

#include "index/indexoptions.h"
#include "objects/setup/globalsetupobject.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"
#include "index/searchfilter.h"

#include <cstdint>

class IOFile;
class OptionsBuf;
class UserOptions;
struct trvOptions;

// The option types of the table.
enum OptionType : int32_t {
    kOptionShort = 0,     // 16-bit signed
    kOptionLong = 1,      // 32-bit signed
    kOptionBool = 2,      // 8-bit 0/1
    kOptionChar = 3,      // one 8-bit character
    kOptionText = 4,      // NUL-terminated characters in a fixed array
    kOptionXString = 5,   // a bounded XString
};

// One row of the option table (in memory only).
struct OptionDef {
    const char *name;
    int32_t type;
    // Text: the array size with its NUL; short, long, bool, char: the
    // field's width in bytes (a short may sit in a 4-byte field, a bool in
    // a 2-byte one); XString: 0.
    int32_t size;
    // The field of a set that the row binds.
    void *(*field)(UserOptions &options);
    // The default text; null when the row has none.
    const char *defaultText;
};

// The rows in order (the order of the lines in the settings block).
const OptionDef *optionTable();
int32_t optionCount();

// One option object per row: the row, its key and the bound field.
class GenericOption : public SafeObject {
public:
    static constexpr int32_t kKeySize = 40;

    GenericOption(const OptionDef &def, void *field);
    virtual ~GenericOption();
    GenericOption(const GenericOption &) = delete;
    GenericOption &operator=(const GenericOption &) = delete;

    // The field takes the row's default.
    virtual void setDefault() = 0;
    // The field takes the block's value of the key; a key the block lacks
    // leaves it as it is.
    virtual void read(const OptionsBuf &buf) = 0;
    // Appends the key and the value to the block.
    virtual void write(OptionsBuf &buf) const = 0;
    // The field takes the value of the same row's option of another set.
    virtual void copyFrom(const GenericOption &other) = 0;

    const OptionDef &def() const { return def_; }
    const char *key() const { return key_; }
    const void *boundField() const { return field_; }

protected:
    OptionDef def_;
    char key_[kKeySize];
    void *field_;
};

class ShortOption : public GenericOption {
public:
    using GenericOption::GenericOption;
    void setDefault() override;
    void read(const OptionsBuf &buf) override;
    void write(OptionsBuf &buf) const override;
    void copyFrom(const GenericOption &other) override;

private:
    int16_t get() const;
    void set(int16_t value);
};

class LongOption : public GenericOption {
public:
    using GenericOption::GenericOption;
    void setDefault() override;
    void read(const OptionsBuf &buf) override;
    void write(OptionsBuf &buf) const override;
    void copyFrom(const GenericOption &other) override;
};

class BoolOption : public GenericOption {
public:
    using GenericOption::GenericOption;
    void setDefault() override;
    void read(const OptionsBuf &buf) override;
    void write(OptionsBuf &buf) const override;
    void copyFrom(const GenericOption &other) override;

private:
    uint8_t get() const;
    void set(uint8_t value);
};

class CharOption : public GenericOption {
public:
    using GenericOption::GenericOption;
    void setDefault() override;
    void read(const OptionsBuf &buf) override;
    void write(OptionsBuf &buf) const override;
    void copyFrom(const GenericOption &other) override;
};

class CharStarOption : public GenericOption {
public:
    using GenericOption::GenericOption;
    void setDefault() override;
    void read(const OptionsBuf &buf) override;
    void write(OptionsBuf &buf) const override;
    void copyFrom(const GenericOption &other) override;
};

class XStringOption : public GenericOption {
public:
    using GenericOption::GenericOption;
    void setDefault() override;
    void read(const OptionsBuf &buf) override;
    void write(OptionsBuf &buf) const override;
    void copyFrom(const GenericOption &other) override;
};

// The search settings with the file filter; the values below are those
// before any default or file is applied.
struct SearchOptions {
    static constexpr int32_t kRequestSize = 1019;

    SearchFilter filter;
    int16_t reportCount = 0;
    int16_t reportsToKeep = 25;
    int16_t resultsCount = 0;
    int16_t resultsToKeep = 25;
    int16_t kwicCount = 0;
    char request[kRequestSize] = {};
    int32_t searchLimit = 0;
    // Files recognised as skipped binaries are still read by the unindexed
    // file search; not stored.
    uint8_t searchSkippedBinaries = 1;
    uint8_t caseSensitive = 0;
    uint8_t accentSensitive = 0;
    int16_t resultsSortType = 16;
    uint8_t resultsSortAscend = 0;
    int32_t resultsToDisplay = 0;
    int32_t resultsToDisplayNatLang = 100;
    uint8_t autoStemming = 1;
    int16_t fuzziness = 0;
    uint8_t phonicSearching = 0;
    uint8_t fuzzySearching = 0;
    uint8_t synonymSearching = 0;
    uint8_t userSynonyms = 0;
    uint8_t wordNetSynonyms = 0;
    uint8_t wordNetRelated = 0;
    uint8_t natLangSearching = 0;
    uint8_t sortWithoutAsking = 0;
    int32_t maxWordsToRetrieve = 500;

    // The whole record.
    SearchOptions &operator=(const SearchOptions &other) = default;
};

class UserOptions : public GlobalSetupObject, public SafeObject {
public:
    static constexpr int32_t kOptionRows = 110;
    static constexpr const char *kBlockName = "Textrova Options";
    static constexpr int32_t kTabSizeDefault = 4;
    static constexpr int32_t kRightMarginDefault = 78;
    static constexpr int16_t kFuzzinessMax = 10;

    struct ResultsFormat {
        uint8_t showHits = 0, showName = 0, showTitle = 0, showDate = 0, showTime = 0, showDir = 0;
    };
    struct IndexFlags {
        uint8_t caseSensitive = 0, accentSensitive = 0, compress = 0, removeDeleted = 0;
    };
    struct PrintOptions {
        uint8_t isInches = 0;
        int16_t leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
        char header[160] = {};
        char footer[158] = {};
        uint8_t scaleImageToPage = 0, ignorePageBreaks = 0;
    };
    struct SearchReportOptions {
        uint8_t markHitsWithStar = 0, simpleHeader = 0;
        int32_t amountOfContext = 0;   // a 16-bit value
        uint8_t countByWords = 0, countByParagraphs = 0, includeStartOfFile = 0, includePageMarkers = 0;
    };

    // Fields zero or empty, SearchOptions at its starting values; no
    // option objects yet.
    UserOptions();
    ~UserOptions() override;
    UserOptions(const UserOptions &) = delete;
    UserOptions &operator=(const UserOptions &) = delete;

    // Builds this set's option objects, one per row in table order, when it
    // has none yet. Every operation below builds them first.
    void buildOptions();
    // The option object of a row, or of a key (whole, case-sensitive); null
    // for an unknown one.
    GenericOption *option(int32_t row);
    GenericOption *findOption(const char *key);

    void setAllDefaults();
    // For every option in table order: its default, then the block's
    // value. 0.
    int readAll(const OptionsBuf &buf);
    void writeAll(OptionsBuf &buf);
    // Every option's value from the other set's option of the same row.
    void copyFrom(UserOptions &other);

    // Applies the set (correcting out-of-range values), then writes the
    // "Textrova Options" block to the file.
    void writeBinary(IOFile &file) override;
    // -1, nothing changed, when the file's first line is not the block
    // name; else every option takes its default and then the file's value
    // where the file has its key, the set is applied, and 0.
    int readBinary(IOFile &file) override;
    // Lines of "Key = value" on top of the current values: the keys named
    // win, every other option keeps its value; then apply. A null text
    // changes nothing but still applies.
    void setFromText(const char *text);

    // Corrects the tab size, right margin and fuzziness and publishes the
    // values to the engine-wide settings of text formatting, the message
    // channels, the listing switches, the index defaults, import, the
    // search words, the request lexer, the macros, the alphabet and the
    // binary filter, in that fixed order.
    void apply();

    // The tuning value after `key` in the userName text (index/
    // indexoptions.h numberAfter): `out` untouched when the key is absent.
    void getNumberAfter(const char *key, int32_t &out) const;
    // userName with %NAME% environment references expanded into buffer
    // (cut at size - 1); nothing for a null buffer or size < 1.
    void expandUserName(char *buffer, int32_t size) const;

    // ---- the public record ------------------------------------------------
    // Copies its five settings in (no apply: the caller saves, which
    // applies): binaryFiles and hyphens their low 16 bits, indexNumbers its
    // low 8 bits, the texts bounded by their arrays.
    void setFromRecord(const trvOptions &record);
    // Fills its five settings: the numbers sign-extended, the binary
    // filter's current text characters, the alphabet name.
    void copyToRecord(trvOptions &record) const;

    // ---- the fields the rows bind ------------------------------------------
    int16_t lastSearchType = 0;
    char macroChar = 0;
    char fuzzyChar = 0;
    char phoneticChar = 0;
    char stemmingChar = 0;
    char synonymChar = 0;
    char weightChar = 0;
    int16_t searchPaneSelect = 0;
    ResultsFormat resultsFormat;
    uint8_t enterMeansOK = 0;
    XString buttonBarFont;
    XString buttonBarItems;
    int16_t buttonBarIcons = 0;
    int16_t buttonBarText = 0;
    XString resourceSubstitute;
    XString viewerFont;
    XString fixedFont;
    XString noiseListName;
    uint8_t quietMode = 0;
    uint8_t copyOnLaunchRO = 0;
    int16_t tabSize = 0;
    int16_t defaultRightMargin = 0;
    XString stemmerName;
    XString imageDirectories;
    XString viewFileName;
    XString editFileName;
    XString alphabetName;
    int16_t binaryFiles = 0;
    int16_t hyphens = 0;
    uint8_t indexNumbers = 0;
    IndexFlags indexFlags;
    uint8_t autoWrap = 0;
    uint8_t confirmNextDoc = 0;
    uint8_t startAtFirstHit = 0;
    PrintOptions printOptions;
    SearchReportOptions searchReportOptions;
    SearchOptions searchOptions;
    uint8_t relativePaths = 0;
    uint8_t ignoreSummaries = 0;
    char userName[255] = {};
    XString indexLibrary;
    char binaryFilterTextChars[256] = {};
    XString windowPlacements;
    XString windowLayout;
    char LinkTextColorRGB[20] = {};
    char HitBgColorRGB[20] = {};
    XString scannedDocument;
    int16_t maxWordLength = 0;
    uint8_t alwaysMaximize = 0;
    uint8_t imageCheckMediaChange = 0;
    uint8_t HtmlUseTitleAsName = 0;
    uint8_t HtmlIndexHeadersAsFields = 0;
    uint8_t suppressFields = 0;
    uint8_t viewPdfInAdobeReader = 0;
    uint8_t viewHtmlInBrowser = 0;
    XString connectors;
    uint8_t includeSubdirectories = 0;

private:
    GenericOption *options_[kOptionRows];   // one per row once built
    int32_t optionCount_;                   // 0 until built
};

// The process-wide option set, built on first use (the library builds it
// at load); fields as the constructor leaves them until the set-up applies
// the defaults and loads the options file.
UserOptions &userOptions();

// The index code's view of the option set (index/indexoptions.h), reading
// userOptions() at each call.
class UserIndexOptions : public IndexOptions {
public:
    int16_t binaryFiles() const override;
    uint8_t indexNumbers() const override;
    int16_t maxWordLength() const override;
    void getNumberAfter(const char *key, int32_t &out) const override;
};
// Installs the option set as what the lower subsystems read of it: the
// index code's options (a process-wide UserIndexOptions) and the results
// options of the search code (results counter and number kept).
void installUserIndexOptions();

#endif
