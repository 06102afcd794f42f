// IndexJobEditor: the index job a script fills and runs. Beside the job it
// keeps two text files in the index folder that remember what scripts add
// to the index: INDEX_S.IX, the include and exclude filters of the
// documents to add, and INDEX_L.IX, the folders and documents to add (the
// job's folder list). Selecting an index loads its stored filters.
//
// INDEX_S.IX holds exactly two lines, each ended by CR LF: "I " and the
// include filters, then "E " and the exclude filters. A reader takes a line
// whose first character is "I" or "E" in either case and ignores the rest.
// Filters are separated by blanks, commas or semicolons; one that holds any
// of these is written in double quotes, so a list written and read back is
// the same list.
#ifndef API_SCRIPT_INDEXJOBEDITOR_H
#define API_SCRIPT_INDEXJOBEDITOR_H

#include "include/trvdll.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xfilename.h"

class XString;

class IndexJobEditor : public trvIndexJob {
public:
    static constexpr const char *kFilterSeparators = " ,;";
    // The longest settings line read (longer ones are cut): room for the
    // filters of a whole script line with their quotes.
    static constexpr int32_t kFilterTextSize = 32768;

    IndexJobEditor();
    IndexJobEditor(const IndexJobEditor &) = delete;
    IndexJobEditor &operator=(const IndexJobEditor &) = delete;

    // Selects the index by folder or, without one, by its library name, and
    // loads its stored filters. A name the library does not know and no
    // folder leave no index folder (indexPath empty), so a job that needs
    // one says so instead of running on the index chosen before. Without a
    // name the library entry of the folder names it, when there is one.
    void setIndex(const char *name, const char *folder);
    // The five action flags cleared.
    void clearActions();
    // The filters of the text (see above) become the job's; with save the
    // settings file is rewritten (silently left as it was when it cannot
    // be written).
    void setIncludeFilters(const char *text, bool save);
    void setExcludeFilters(const char *text, bool save);
    // The two sets as filter texts.
    void filtersText(XString &include, XString &exclude) const;
    // A set as a filter text: entries joined by blanks, quoted when needed
    // (out grows to hold them all).
    static void joinFilters(const StringSet &filters, XString &out);

    const XFilename &settingsName() const { return settingsName_; }
    const XFilename &listName() const { return listName_; }
    const StringSet &includeFilterSet() const { return includeFilters_; }
    const StringSet &excludeFilterSet() const { return excludeFilters_; }

private:
    void loadFilters();
    void saveFilters() const;
    void pointJobAtFilters();

    XFilename settingsName_;
    XFilename listName_;   // over toAdd.dirListName
    StringSet includeFilters_;
    StringSet excludeFilters_;
};

#endif
