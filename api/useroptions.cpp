/*
 * Ties each named setting to one field of UserOptions through a table, and moves the values
 * between those fields, a settings buffer and the modules that use them. A UserOptions builds one
 * option object per table row on first use, bound to its own fields; that object knows how to
 * default, read, write and copy its value. Loading sets each field to its default and then lets
 * the buffer override it. The modules that apply sets up see a change only once it runs:
 * readBinary, writeBinary and setFromText call it, while setAllDefaults, copyFrom and
 * setFromRecord leave it to the caller. The views at the end read the process-wide object
 * directly.
 */
#include "api/useroptions.h"

#include "import/text/binaryfilter.h"
#include "import/engineservices.h"
#include "import/textformat.h"
#include "import/textformatdef.h"
#include "index/indexdefaults.h"
#include "io/iofile.h"
#include "objects/text/alphabet.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/messagehandler.h"
#include "objects/setup/workfilename.h"
#include "objects/setup/optionsbuf.h"
#include "objects/text/searchchars.h"
#include "search/resultsoptions.h"
#include "search/indexsearchoptions.h"
#include "search/searchsettings.h"
#include "trvdll.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The lambda takes the object as an argument, so one constant table serves any number of
// UserOptions objects. The address comes back as void *, so the compiler cannot check the type and
// size given here against the member: a wrong pair makes the option class read or write the field
// at the wrong width.
#define OPTION_ROW(name, type, size, member, def) \
    {name, type, size, [](UserOptions &o) -> void * { return &o.member; }, def}

// The row number is the index that option() takes and the one by which copyFrom pairs two sets.
// The size matters for three types: a short may sit in a 4-byte field, as amountOfContext does, a
// bool in a 2-byte one, as buttonBarIcons does, and a text row gives its whole buffer, terminator
// included. XString rows carry 0 because their class never uses it.
const OptionDef kOptionTable[] = {
    OPTION_ROW("lastSearchType", kOptionShort, 2, lastSearchType, "0"),
    OPTION_ROW("macroChar", kOptionChar, 1, macroChar, "@"),
    OPTION_ROW("fuzzyChar", kOptionChar, 1, fuzzyChar, "%"),
    OPTION_ROW("phoneticChar", kOptionChar, 1, phoneticChar, "#"),
    OPTION_ROW("stemmingChar", kOptionChar, 1, stemmingChar, "~"),
    OPTION_ROW("synonymChar", kOptionChar, 1, synonymChar, "&"),
    OPTION_ROW("weightChar", kOptionChar, 1, weightChar, ":"),
    OPTION_ROW("searchPaneSelect", kOptionShort, 2, searchPaneSelect, "0"),
    OPTION_ROW("resultsFormat.showHits", kOptionBool, 1, resultsFormat.showHits, "1"),
    OPTION_ROW("resultsFormat.showName", kOptionBool, 1, resultsFormat.showName, "1"),
    OPTION_ROW("resultsFormat.showTitle", kOptionBool, 1, resultsFormat.showTitle, "1"),
    OPTION_ROW("resultsFormat.showDate", kOptionBool, 1, resultsFormat.showDate, "1"),
    OPTION_ROW("resultsFormat.showTime", kOptionBool, 1, resultsFormat.showTime, "0"),
    OPTION_ROW("resultsFormat.showDir", kOptionBool, 1, resultsFormat.showDir, "1"),
    OPTION_ROW("enterMeansOK", kOptionBool, 1, enterMeansOK, "1"),
    OPTION_ROW("buttonBarFont", kOptionXString, 0, buttonBarFont, ""),
    OPTION_ROW("buttonBarItems", kOptionXString, 0, buttonBarItems, ""),
    OPTION_ROW("buttonBarIcons", kOptionBool, 2, buttonBarIcons, "1"),
    OPTION_ROW("buttonBarText", kOptionBool, 2, buttonBarText, "1"),
    OPTION_ROW("resourceSubstitute", kOptionXString, 0, resourceSubstitute, ""),
    OPTION_ROW("viewerFont", kOptionXString, 0, viewerFont, ""),
    OPTION_ROW("fixedFont", kOptionXString, 0, fixedFont, ""),
    OPTION_ROW("noiseListName", kOptionXString, 0, noiseListName, "TEXTROVA.NOI"),
    OPTION_ROW("quietMode", kOptionBool, 1, quietMode, "1"),
    OPTION_ROW("copyOnLaunchRO", kOptionBool, 1, copyOnLaunchRO, "0"),
    OPTION_ROW("tabSize", kOptionShort, 2, tabSize, "4"),
    OPTION_ROW("defaultRightMargin", kOptionShort, 2, defaultRightMargin, "78"),
    OPTION_ROW("stemmerName", kOptionXString, 0, stemmerName, "STEMMING.DAT"),
    OPTION_ROW("imageDirectories", kOptionXString, 0, imageDirectories, ""),
    OPTION_ROW("viewFileName", kOptionXString, 0, viewFileName, ""),
    OPTION_ROW("editFileName", kOptionXString, 0, editFileName, ""),
    OPTION_ROW("alphabetName", kOptionXString, 0, alphabetName, "ENGLISH.ABC"),
    OPTION_ROW("binaryFiles", kOptionShort, 2, binaryFiles, "2"),
    OPTION_ROW("hyphens", kOptionShort, 2, hyphens, "3"),
    OPTION_ROW("indexNumbers", kOptionBool, 1, indexNumbers, "1"),
    OPTION_ROW("indexFlags.caseSensitive", kOptionBool, 1, indexFlags.caseSensitive, "0"),
    OPTION_ROW("indexFlags.accentSensitive", kOptionBool, 1, indexFlags.accentSensitive, "0"),
    OPTION_ROW("indexFlags.compress", kOptionBool, 1, indexFlags.compress, "0"),
    OPTION_ROW("indexFlags.removeDeleted", kOptionBool, 1, indexFlags.removeDeleted, "1"),
    OPTION_ROW("autoWrap", kOptionBool, 1, autoWrap, "1"),
    OPTION_ROW("confirmNextDoc", kOptionBool, 1, confirmNextDoc, "0"),
    OPTION_ROW("startAtFirstHit", kOptionBool, 1, startAtFirstHit, "1"),
    OPTION_ROW("printOptions.isInches", kOptionBool, 1, printOptions.isInches, "1"),
    OPTION_ROW("printOptions.leftMargin", kOptionShort, 2, printOptions.leftMargin, "1"),
    OPTION_ROW("printOptions.rightMargin", kOptionShort, 2, printOptions.rightMargin, "1"),
    OPTION_ROW("printOptions.topMargin", kOptionShort, 2, printOptions.topMargin, "1"),
    OPTION_ROW("printOptions.bottomMargin", kOptionShort, 2, printOptions.bottomMargin, "1"),
    OPTION_ROW("printOptions.header", kOptionText, 160, printOptions.header, "&f Page &p"),
    OPTION_ROW("printOptions.footer", kOptionText, 158, printOptions.footer, ""),
    OPTION_ROW("printOptions.scaleImageToPage", kOptionBool, 1, printOptions.scaleImageToPage, "1"),
    OPTION_ROW("printOptions.ignorePageBreaks", kOptionBool, 1, printOptions.ignorePageBreaks, "1"),
    OPTION_ROW("searchReportOptions.markHitsWithStar", kOptionBool, 1, searchReportOptions.markHitsWithStar, "1"),
    OPTION_ROW("searchReportOptions.simpleHeader", kOptionBool, 1, searchReportOptions.simpleHeader, "1"),
    OPTION_ROW("searchReportOptions.amountOfContext", kOptionShort, 4, searchReportOptions.amountOfContext, "30"),
    OPTION_ROW("searchReportOptions.countByWords", kOptionBool, 1, searchReportOptions.countByWords, "1"),
    OPTION_ROW("searchReportOptions.countByParagraphs", kOptionBool, 1, searchReportOptions.countByParagraphs, "0"),
    OPTION_ROW("searchReportOptions.includeStartOfFile", kOptionBool, 1, searchReportOptions.includeStartOfFile, "1"),
    OPTION_ROW("searchReportOptions.includePageMarkers", kOptionBool, 1, searchReportOptions.includePageMarkers, "1"),
    OPTION_ROW("searchOptions.filter.nameMatch", kOptionText, 512, searchOptions.filter.nameMatch, ""),
    OPTION_ROW("searchOptions.filter.nameNotMatch", kOptionText, 512, searchOptions.filter.nameNotMatch, ""),
    OPTION_ROW("searchOptions.filter.sizeGreaterThan", kOptionText, 32, searchOptions.filter.sizeGreaterThan, ""),
    OPTION_ROW("searchOptions.filter.sizeLessThan", kOptionText, 32, searchOptions.filter.sizeLessThan, ""),
    OPTION_ROW("searchOptions.filter.dateAfter", kOptionText, 32, searchOptions.filter.dateAfter, ""),
    OPTION_ROW("searchOptions.filter.dateBefore", kOptionText, 32, searchOptions.filter.dateBefore, ""),
    OPTION_ROW("searchOptions.filter.dateUnits", kOptionLong, 4, searchOptions.filter.dateUnits, "0"),
    OPTION_ROW("searchOptions.filter.dateDelta", kOptionLong, 4, searchOptions.filter.dateDelta, "0"),
    OPTION_ROW("searchOptions.reportCount", kOptionShort, 2, searchOptions.reportCount, "0"),
    OPTION_ROW("searchOptions.reportsToKeep", kOptionShort, 2, searchOptions.reportsToKeep, "20"),
    OPTION_ROW("searchOptions.resultsCount", kOptionShort, 2, searchOptions.resultsCount, "0"),
    OPTION_ROW("searchOptions.resultsToKeep", kOptionShort, 2, searchOptions.resultsToKeep, "20"),
    OPTION_ROW("searchOptions.kwicCount", kOptionShort, 2, searchOptions.kwicCount, "0"),
    OPTION_ROW("searchOptions.request", kOptionText, 1019, searchOptions.request, ""),
    OPTION_ROW("searchOptions.searchLimit", kOptionLong, 4, searchOptions.searchLimit, "0"),
    OPTION_ROW("searchOptions.caseSensitive", kOptionBool, 1, searchOptions.caseSensitive, "0"),
    OPTION_ROW("searchOptions.accentSensitive", kOptionBool, 1, searchOptions.accentSensitive, "0"),
    OPTION_ROW("searchOptions.resultsSortType", kOptionShort, 2, searchOptions.resultsSortType, "0"),
    OPTION_ROW("searchOptions.resultsSortAscend", kOptionBool, 1, searchOptions.resultsSortAscend, "0"),
    OPTION_ROW("searchOptions.resultsToDisplay", kOptionLong, 4, searchOptions.resultsToDisplay, "0"),
    OPTION_ROW("searchOptions.resultsToDisplayNatLang", kOptionLong, 4, searchOptions.resultsToDisplayNatLang, "100"),
    OPTION_ROW("searchOptions.autoStemming", kOptionBool, 1, searchOptions.autoStemming, "1"),
    OPTION_ROW("searchOptions.fuzziness", kOptionShort, 2, searchOptions.fuzziness, "0"),
    OPTION_ROW("searchOptions.phonicSearching", kOptionBool, 1, searchOptions.phonicSearching, "0"),
    OPTION_ROW("searchOptions.fuzzySearching", kOptionBool, 1, searchOptions.fuzzySearching, "0"),
    OPTION_ROW("searchOptions.synonymSearching", kOptionBool, 1, searchOptions.synonymSearching, "0"),
    OPTION_ROW("searchOptions.userSynonyms", kOptionBool, 1, searchOptions.userSynonyms, "1"),
    OPTION_ROW("searchOptions.wordNetSynonyms", kOptionBool, 1, searchOptions.wordNetSynonyms, "1"),
    OPTION_ROW("searchOptions.wordNetRelated", kOptionBool, 1, searchOptions.wordNetRelated, "0"),
    OPTION_ROW("searchOptions.natLangSearching", kOptionBool, 1, searchOptions.natLangSearching, "0"),
    OPTION_ROW("searchOptions.sortWithoutAsking", kOptionBool, 1, searchOptions.sortWithoutAsking, "0"),
    OPTION_ROW("searchOptions.maxWordsToRetrieve", kOptionLong, 4, searchOptions.maxWordsToRetrieve, "500"),
    OPTION_ROW("relativePaths", kOptionBool, 1, relativePaths, "1"),
    OPTION_ROW("ignoreSummaries", kOptionBool, 1, ignoreSummaries, "0"),
    OPTION_ROW("userName", kOptionText, 255, userName, "%USER%"),
    OPTION_ROW("indexLibrary", kOptionXString, 0, indexLibrary, "IXLIB.ILB"),
    OPTION_ROW("binaryFilterTextChars", kOptionText, 256, binaryFilterTextChars, "Default"),
    OPTION_ROW("windowPlacements", kOptionXString, 0, windowPlacements, ""),
    OPTION_ROW("windowLayout", kOptionXString, 0, windowLayout, ""),
    OPTION_ROW("LinkTextColorRGB", kOptionText, 20, LinkTextColorRGB, "0 128 0"),
    OPTION_ROW("HitBgColorRGB", kOptionText, 20, HitBgColorRGB, "255 255 0"),
    OPTION_ROW("scannedDocument", kOptionXString, 0, scannedDocument, ""),
    OPTION_ROW("maxWordLength", kOptionShort, 2, maxWordLength, "32"),
    OPTION_ROW("alwaysMaximize", kOptionBool, 1, alwaysMaximize, "0"),
    OPTION_ROW("imageCheckMediaChange", kOptionBool, 1, imageCheckMediaChange, "0"),
    OPTION_ROW("HtmlUseTitleAsName", kOptionBool, 1, HtmlUseTitleAsName, "1"),
    OPTION_ROW("HtmlIndexHeadersAsFields", kOptionBool, 1, HtmlIndexHeadersAsFields, "1"),
    OPTION_ROW("suppressFields", kOptionBool, 1, suppressFields, "0"),
    OPTION_ROW("viewPdfInAdobeReader", kOptionBool, 1, viewPdfInAdobeReader, "1"),
    OPTION_ROW("viewHtmlInBrowser", kOptionBool, 1, viewHtmlInBrowser, "0"),
    OPTION_ROW("connectors", kOptionXString, 0, connectors, ""),
    OPTION_ROW("includeSubdirectories", kOptionBool, 1, includeSubdirectories, "1"),
};

#undef OPTION_ROW

constexpr int32_t kOptionCount = static_cast<int32_t>(sizeof kOptionTable / sizeof kOptionTable[0]);
// Adding or removing a row stops the build until the constant in the class is changed to match.
static_assert(kOptionCount == UserOptions::kOptionRows, "the option table has 110 rows");

// The leading decimal number of a default text, as strtol reads it.
int32_t defaultNumber(const char *text)
{
    if (text == nullptr)
        return 0;
    // Text without a leading number gives 0, so an empty default counts as zero. Callers narrow
    // the result to their own width.
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

// A text value as one settings line holds it: up to its first line end, so
// that a value given through the public record or a script can never add
// a line (a setting) of its own.
std::string oneLine(const char *text, size_t limit)
{
    if (text == nullptr)
        return std::string();
    size_t n = 0;
    // The limit is tested before the character, so a buffer without a terminator is not read past
    // the limit. For example, "abc", a line feed and "def" stop the count at 3, and only "abc" is
    // kept.
    while (n < limit && text[n] != '\0' && text[n] != '\n' && text[n] != '\r')
        ++n;
    return std::string(text, n);
}

// The option object of a row's type; null for an unknown type.
GenericOption *makeOption(const OptionDef &def, void *field)
{
    // The caller owns the new object. The type picks the class, and the class fixes how the
    // untyped field pointer is cast.
    switch (def.type) {
    case kOptionShort: return new ShortOption(def, field);
    case kOptionLong: return new LongOption(def, field);
    case kOptionBool: return new BoolOption(def, field);
    case kOptionChar: return new CharOption(def, field);
    case kOptionText: return new CharStarOption(def, field);
    case kOptionXString: return new XStringOption(def, field);
    // A null entry is tolerated by the loops over the options, which skip it, and by the
    // destructor, since deleting null does nothing.
    default: return nullptr;
    }
}

}  // namespace

const OptionDef *optionTable() { return kOptionTable; }
int32_t optionCount() { return kOptionCount; }

// ---- GenericOption ---------------------------------------------------------------

GenericOption::GenericOption(const OptionDef &def, void *field) : def_(def), key_(), field_(field)
{
    // The key is a private copy because the loop below changes its letters, while the name in the
    // table is constant.
    strCopy(key_, def.name, kKeySize);
    // Capitalises the first letter and each letter after a dot, so "resultsFormat.showHits"
    // becomes "ResultsFormat.ShowHits". This form is the one handed to the settings buffer and the
    // one findOption compares with, so a changed rule here would change the key under which a
    // setting is looked up.
    bool raise = true;
    for (char *p = key_; *p != '\0'; ++p) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        if (raise)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        raise = *p == '.';
    }
}

GenericOption::~GenericOption() = default;

// Short values: a 16-bit field, or a 16-bit value in a 32-bit one.
int16_t ShortOption::get() const
{
    if (def_.size == 4)
        return static_cast<int16_t>(*static_cast<const int32_t *>(field_));
    return *static_cast<const int16_t *>(field_);
}

void ShortOption::set(int16_t value)
{
    // A 4-byte field is written whole, so its upper half always agrees with the sign of the value.
    // Writing two bytes would leave old data in the other two.
    if (def_.size == 4)
        *static_cast<int32_t *>(field_) = value;
    else
        *static_cast<int16_t *>(field_) = value;
}

void ShortOption::setDefault() { set(static_cast<int16_t>(defaultNumber(def_.defaultText))); }

void ShortOption::read(const OptionsBuf &buf)
{
    // Reading into a local keeps the field untouched when the buffer reports a failure. In readAll
    // the field then still holds the default set just before.
    int16_t value = 0;
    if (buf.getShort(key_, value) == 0)
        set(value);
}

void ShortOption::write(OptionsBuf &buf) const { buf.putShort(key_, get()); }

// The other option must come from the same row type, as the cast is unchecked. Going through get
// and set lets either side use a 2-byte or a 4-byte field.
void ShortOption::copyFrom(const GenericOption &other)
{
    set(static_cast<const ShortOption &>(other).get());
}

void LongOption::setDefault() { *static_cast<int32_t *>(field_) = defaultNumber(def_.defaultText); }

// The buffer fills the field directly and its result is not looked at, unlike the short and bool
// readers, which go through a local.
void LongOption::read(const OptionsBuf &buf) { buf.getLong(key_, *static_cast<int32_t *>(field_)); }

void LongOption::write(OptionsBuf &buf) const { buf.putLong(key_, *static_cast<const int32_t *>(field_)); }

// Both fields are full 32-bit values, so no width has to be chosen and the bound fields are copied
// directly.
void LongOption::copyFrom(const GenericOption &other)
{
    *static_cast<int32_t *>(field_) = *static_cast<const int32_t *>(other.boundField());
}

// Bool values: one byte, or held in a 16-bit field.
uint8_t BoolOption::get() const
{
    // Narrowing to a byte loses nothing that set stored, because set accepts no more than 255.
    if (def_.size == 2)
        return static_cast<uint8_t>(*static_cast<const int16_t *>(field_));
    return *static_cast<const uint8_t *>(field_);
}

void BoolOption::set(uint8_t value)
{
    // With size 2 the whole 16-bit field is assigned, which clears the upper byte as well.
    if (def_.size == 2)
        *static_cast<int16_t *>(field_) = value;
    else
        *static_cast<uint8_t *>(field_) = value;
}

void BoolOption::setDefault() { set(static_cast<uint8_t>(defaultNumber(def_.defaultText))); }

void BoolOption::read(const OptionsBuf &buf)
{
    // As with short values, a failed lookup leaves the field as it was.
    uint8_t value = 0;
    if (buf.getYesNo(key_, value) == 0)
        set(value);
}

void BoolOption::write(OptionsBuf &buf) const { buf.putYesNo(key_, get()); }

void BoolOption::copyFrom(const GenericOption &other) { set(static_cast<const BoolOption &>(other).get()); }

void CharOption::setDefault()
{
    // Only the first character of the default counts, so "@" gives that character. A null or empty
    // default gives a space rather than NUL.
    const char *text = def_.defaultText;
    *static_cast<char *>(field_) = (text != nullptr && *text != '\0') ? *text : ' ';
}

void CharOption::read(const OptionsBuf &buf) { buf.getChar(key_, *static_cast<char *>(field_)); }

void CharOption::write(OptionsBuf &buf) const { buf.putChar(key_, *static_cast<const char *>(field_)); }

void CharOption::copyFrom(const GenericOption &other)
{
    *static_cast<char *>(field_) = *static_cast<const char *>(other.boundField());
}

void CharStarOption::setDefault()
{
    // A null default leaves the buffer as it is, while an empty one clears it.
    if (def_.defaultText != nullptr)
        strCopy(static_cast<char *>(field_), def_.defaultText, def_.size);
}

void CharStarOption::read(const OptionsBuf &buf) { buf.getString(key_, static_cast<char *>(field_), def_.size); }

void CharStarOption::write(OptionsBuf &buf) const
{
    // One byte of the field is kept for the terminator: the 160-byte page header can supply at
    // most 159 characters. Text behind a line end stays in the field but is not written.
    buf.putString(key_, oneLine(static_cast<const char *>(field_), static_cast<size_t>(def_.size - 1)).c_str());
}

void CharStarOption::copyFrom(const GenericOption &other)
{
    // The bound is this row's size, which fits both sides because copyFrom pairs equal rows of the
    // same table.
    strCopy(static_cast<char *>(field_), static_cast<const char *>(other.boundField()), def_.size);
}

void XStringOption::setDefault() { *static_cast<XString *>(field_) = def_.defaultText; }

void XStringOption::read(const OptionsBuf &buf) { buf.getXString(key_, *static_cast<XString *>(field_)); }

void XStringOption::write(OptionsBuf &buf) const
{
    const XString &text = *static_cast<const XString *>(field_);
    // The limit is the string's own length, so apart from an embedded NUL only a line end can
    // shorten what is written.
    buf.putString(key_, oneLine(text.c_str(), static_cast<size_t>(text.length())).c_str());
}

void XStringOption::copyFrom(const GenericOption &other)
{
    *static_cast<XString *>(field_) = *static_cast<const XString *>(other.boundField());
}

// ---- UserOptions -------------------------------------------------------------------

UserOptions::UserOptions() : GlobalSetupObject(kFileOptions), options_(), optionCount_(0) {}

UserOptions::~UserOptions()
{
    // Only the option objects are deleted here; the fields they point to are members and go with
    // this object. If the options were never built the count is 0 and nothing is done.
    for (int32_t i = 0; i < optionCount_; ++i)
        delete options_[i];
}

void UserOptions::buildOptions()
{
    // Each set builds its own objects (bound to its own fields), so a
    // second set, such as a copy being compared, works like the first.
    if (optionCount_ != 0)
        return;
    // The bound addresses lie inside this very object, so an option object is of no use to another
    // set. Values pass between sets through copyFrom, which leaves each side its own objects.
    for (int32_t i = 0; i < kOptionCount; ++i)
        options_[i] = makeOption(kOptionTable[i], kOptionTable[i].field(*this));
    // The count doubles as the mark that the objects exist, which is why it is set after the loop
    // and tested at the top.
    optionCount_ = kOptionCount;
}

// Gives null for a row outside 0 to the count less one, and also for a row whose type makeOption
// does not know. The object stays owned by this set.
GenericOption *UserOptions::option(int32_t row)
{
    buildOptions();
    return (row >= 0 && row < optionCount_) ? options_[row] : nullptr;
}

GenericOption *UserOptions::findOption(const char *key)
{
    buildOptions();
    if (key == nullptr)
        return nullptr;
    // The match is exact, case included, against the capitalised key: "MacroChar" is found,
    // "macroChar" is not.
    for (int32_t i = 0; i < optionCount_; ++i)
        if (options_[i] != nullptr && std::strcmp(options_[i]->key(), key) == 0)
            return options_[i];
    return nullptr;
}

// Changes only the fields; the caller must run apply for the other modules to follow.
void UserOptions::setAllDefaults()
{
    buildOptions();
    for (int32_t i = 0; i < optionCount_; ++i)
        if (options_[i] != nullptr)
            options_[i]->setDefault();
}

int UserOptions::readAll(const OptionsBuf &buf)
{
    buildOptions();
    for (int32_t i = 0; i < optionCount_; ++i) {
        if (options_[i] != nullptr) {
            // Setting the default first means that a key absent from the buffer falls back to its
            // default and not to the value held before. A caller that wants to keep current values
            // must therefore put them into the buffer, as setFromText does.
            options_[i]->setDefault();
            options_[i]->read(buf);
        }
    }
    return 0;
}

void UserOptions::writeAll(OptionsBuf &buf)
{
    buildOptions();
    for (int32_t i = 0; i < optionCount_; ++i)
        if (options_[i] != nullptr)
            options_[i]->write(buf);
}

void UserOptions::copyFrom(UserOptions &other)
{
    buildOptions();
    // The other set must be built too, or its entries would be null and the loop would copy
    // nothing. This is why the parameter is not const.
    other.buildOptions();
    for (int32_t i = 0; i < optionCount_; ++i)
        if (options_[i] != nullptr && other.options_[i] != nullptr)
            options_[i]->copyFrom(*other.options_[i]);
}

void UserOptions::writeBinary(IOFile &file)
{
    buildOptions();
    // Runs before the values are written because apply corrects out-of-range numbers in the fields
    // themselves. A fuzziness of -3, for instance, is saved as 0.
    apply();
    OptionsBuf buf(kBlockName);
    writeAll(buf);
    buf.write(file);
}

int UserOptions::readBinary(IOFile &file)
{
    buildOptions();
    OptionsBuf buf(kBlockName);
    buf.setWholeNames(true);
    // A failed read returns before any field is touched, so the current settings stay in force.
    if (buf.read(file) != 0)
        return -1;
    readAll(buf);
    apply();
    return 0;
}

void UserOptions::setFromText(const char *text)
{
    buildOptions();
    OptionsBuf buf(kBlockName);
    buf.setWholeNames(true);
    // The given lines come first, so their keys are found before the
    // current values that follow.
    std::string lines;
    // Drops a carriage return only when a line feed follows, so line ends become plain line feeds
    // and a lone carriage return stays. A null text gives no lines, and the current values are
    // then simply written and read back.
    for (const char *p = text; p != nullptr && *p != '\0'; ++p)
        if (!(p[0] == '\r' && p[1] == '\n'))
            lines.push_back(*p);
    buf.appendText(lines.c_str());
    // The current values have to follow because readAll resets each field to its default before
    // reading. If the text gives a tab size of 8 and the field holds 4, the buffer has both and
    // the 8 in front wins; a setting the text does not name finds its current value.
    writeAll(buf);
    readAll(buf);
    apply();
}

namespace {

// The alphabet's hyphen mode for the hyphens option.
uint16_t hyphenModeOf(int16_t hyphens)
{
    // The option default of 3 selects the space mode. Numbers other than 1, 2 and 3, negative ones
    // included, keep hyphens.
    switch (hyphens) {
    case 1: return Alphabet::kHyphenDrop;
    case 2: return Alphabet::kHyphenLetter;
    case 3: return Alphabet::kHyphenSpace;
    default: return Alphabet::kHyphenKeep;
    }
}

}  // namespace

// Publishes the fields to the modules that keep their own copy. The range checks come before the
// values they guard are passed on, and they write the corrected number back into the option, so a
// later save stores it too.
void UserOptions::apply()
{
    // 1, 2: text formatting.
    if (tabSize < 2 || tabSize > 20)
        tabSize = kTabSizeDefault;
    // The accepted range is 2 to 20 with both ends included. A value outside it, such as 1 or 21,
    // becomes the default and not the nearest bound.
    TextFormatDef::setTabWidthSetting(tabSize);
    if (defaultRightMargin < 20 || defaultRightMargin > 150)
        defaultRightMargin = kRightMarginDefault;
    // Margins from 20 to 150 pass unchanged; others become the default here as well.
    TextFormatDef::setRightMarginSetting(defaultRightMargin);

    // 3: both channels beep before each message unless quiet.
    errorHandler.setBeepFirst(quietMode ? 0 : 1);
    messageHandler.setBeepFirst(quietMode ? 0 : 1);

    // 4: the listing switches.
    ListingSwitches &listing = listingSwitches();
    // These are copies, so a later change to resultsFormat reaches the listing code only through
    // another apply.
    listing.showHits = resultsFormat.showHits;
    listing.showName = resultsFormat.showName;
    listing.showTitle = resultsFormat.showTitle;
    listing.showDate = resultsFormat.showDate;
    listing.showTime = resultsFormat.showTime;
    listing.showDir = resultsFormat.showDir;

    // 5: the index defaults.
    IndexDefaults &defaults = indexDefaults();
    // The name is expanded into a local buffer so that the option keeps its raw text. A value such
    // as "%USER%" is thus saved unexpanded and worked out again at each apply.
    char expanded[XString::kDefaultCapacity];
    expandUserName(expanded, sizeof expanded);
    strCopy(defaults.userName, expanded, IndexDefaults::kUserNameSize);
    strCopy(defaults.noiseListName, noiseListName.c_str(), IndexDefaults::kNoiseListNameSize);
    defaults.relativePaths = relativePaths;

    // 6: the summary-information switch of import.
    importSwitches().ignoreSummaries = ignoreSummaries;

    // 7: the macro character and the search words' marks; the range
    // separator is the stemming character twice.
    setMacroChar(macroChar);
    SearchChars::setStemmingChar(stemmingChar);
    SearchChars::setPhoneticChar(phoneticChar);
    SearchChars::setFuzzyChar(fuzzyChar);
    SearchChars::setSynonymChar(synonymChar);
    SearchChars::setWeightChar(weightChar);

    // 8: fuzziness.
    if (searchOptions.fuzziness > kFuzzinessMax)
        searchOptions.fuzziness = kFuzzinessMax;
    // Unlike the tab size and margin, fuzziness is limited to the nearest bound: negative values
    // become 0 and large ones the maximum.
    if (searchOptions.fuzziness < 0)
        searchOptions.fuzziness = 0;

    // 9: the request lexer.
    setLexerSpecials();

    // 10: the alphabet's special characters. A NUL character is left out,
    // so that it does not end the text and drop the characters behind it.
    const char marks[] = {macroChar, fuzzyChar, phoneticChar, stemmingChar, synonymChar,
                          SearchChars::kFieldSeparator, weightChar};
    // The four fixed characters and up to seven marks make at most 11, so kSpecialMax must be at
    // least 11, and a further mark needs room for one more. Two options set to the same character
    // put it in the text twice.
    char specials[SearchChars::kSpecialMax + 1] = "*?()";
    int32_t n = static_cast<int32_t>(std::strlen(specials));
    for (const char c : marks)
        if (c != '\0')
            specials[n++] = c;
    specials[n] = '\0';
    Alphabet::setSpecialChars(specials);

    // 11: the hyphen mode.
    Alphabet::setHyphenMode(hyphenModeOf(hyphens));

    // 12: the binary filter (a text under ten characters selects the
    // built-in table).
    BinaryFilter::setTextCharacters(binaryFilterTextChars);

    // 13: the line formatter's character classes.
    TextFormat::setupAlphabet();

    // 14: the HTML switches, and the option fields that import reads.
    importSwitches().HtmlUseTitleAsName = HtmlUseTitleAsName;
    importSwitches().HtmlIndexHeadersAsFields = HtmlIndexHeadersAsFields;
    // Import receives the hyphens option as its raw number, not as the alphabet mode worked out in
    // step 11.
    DefaultEngineServices &services = defaultImportServices();
    services.setHyphens(hyphens);
    services.setSuppressFields(suppressFields);
    services.setBinaryFiles(binaryFiles);
}

void UserOptions::getNumberAfter(const char *key, int32_t &out) const
{
    // Searches the raw user name, not the expanded one, so text that an environment variable would
    // supply is not seen here.
    numberAfter(userName, key, out);
}

void UserOptions::expandUserName(char *buffer, int32_t size) const
{
    // With no buffer or no room the call does nothing, so a caller must not count on a terminated
    // text in that case.
    if (buffer == nullptr || size < 1)
        return;
    expandEnvironmentC(buffer, size, userName);
}

// Takes over just the five options the record carries and leaves the others as they are. The new
// values do not reach the other modules until the caller runs apply.
void UserOptions::setFromRecord(const trvOptions &record)
{
    binaryFiles = static_cast<int16_t>(record.binaryFiles);
    strCopy(binaryFilterTextChars, record.binaryFilterTextChars, sizeof binaryFilterTextChars);
    hyphens = static_cast<int16_t>(record.hyphens);
    // The old name must be cleared first because append adds to what is there. The length passed
    // below is capped at one less than the array, so a name without a terminator is not read past
    // its end.
    alphabetName.clear();
    alphabetName.append(record.alphabetName,
                        static_cast<int32_t>(strnlen(record.alphabetName, sizeof record.alphabetName - 1)));
    indexNumbers = static_cast<uint8_t>(record.indexNumbers);
}

void UserOptions::copyToRecord(trvOptions &record) const
{
    record.binaryFiles = binaryFiles;
    XString text;
    // The characters come from the binary filter, so the record shows the set in effect there.
    // After setFromRecord without apply, this can differ from the text held in the option.
    BinaryFilter::getTextCharacters(text);
    strCopy(record.binaryFilterTextChars, text.c_str(), sizeof record.binaryFilterTextChars);
    record.hyphens = hyphens;
    strCopy(record.alphabetName, alphabetName.c_str(), sizeof record.alphabetName);
    record.indexNumbers = static_cast<int8_t>(indexNumbers);
}

UserOptions &userOptions()
{
    // Built on the first call and shared by every caller after that; C++ makes this first
    // construction happen once even when threads call together.
    static UserOptions options;
    return options;
}

// ---- the index code's view ---------------------------------------------------

int16_t UserIndexOptions::binaryFiles() const { return userOptions().binaryFiles; }
// The view reads the process-wide object at each call, so a changed option is seen at once,
// without apply.
uint8_t UserIndexOptions::indexNumbers() const { return userOptions().indexNumbers; }
int16_t UserIndexOptions::maxWordLength() const { return userOptions().maxWordLength; }

void UserIndexOptions::getNumberAfter(const char *key, int32_t &out) const
{
    userOptions().getNumberAfter(key, out);
}

namespace {

// The results writer's view: the numbered results files' counter and count.
class UserResultsOptions : public ResultsOptions {
public:
    int32_t resultsCount() const override { return userOptions().searchOptions.resultsCount; }
    void setResultsCount(int32_t count) override
    {
        // The counter goes straight into the options, so it is saved with them at the next write.
        // The field holds 16 bits, so the count has to stay within 32767.
        userOptions().searchOptions.resultsCount = static_cast<int16_t>(count);
    }
    int32_t resultsToKeep() const override { return userOptions().searchOptions.resultsToKeep; }
};

// The search's view: reader limit, halt question, the file scan's folding.
class UserIndexSearchOptions : public IndexSearchOptions {
public:
    // Limits and switches are fetched from the options at each call, with no copy kept here. The
    // byte switches count as on for any value but 0.
    int32_t maxWordsToRetrieve() const override
    {
        return userOptions().searchOptions.maxWordsToRetrieve;
    }
    int32_t searchLimit() const override { return userOptions().searchOptions.searchLimit; }
    bool caseSensitive() const override { return userOptions().searchOptions.caseSensitive != 0; }
    bool accentSensitive() const override { return userOptions().searchOptions.accentSensitive != 0; }
    bool searchSkippedBinaries() const override
    {
        return userOptions().searchOptions.searchSkippedBinaries != 0;
    }
};

}  // namespace

void installUserIndexOptions()
{
    // The setters are given addresses, so the three views are static and last until the program
    // ends. Calling this again installs the same objects.
    static UserIndexOptions options;
    setIndexOptions(&options);
    static UserResultsOptions results;
    setResultsOptions(&results);
    static UserIndexSearchOptions search;
    setIndexSearchOptions(&search);
}
