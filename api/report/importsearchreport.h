// ImportSearchReport: reads a search report (api/report/searchreportfile.h)
// as a document: its lines are the report text behind the records, with
// the links, hidden targets and attributes of the line model; its title is
// "Search Report: " and the request in double quotes. The registration of
// type 101, "Search Report" (api/searchreportviewer.h), builds it with
// makeSearchReportImport.
//
// The report's records are read through the report's file by its name, so
// a report is recognised as a file; a source without a file of that name
// (a container member) is no report to it and goes to another importer.
#ifndef API_REPORT_IMPORTSEARCHREPORT_H
#define API_REPORT_IMPORTSEARCHREPORT_H

#include "api/report/searchreportfile.h"
#include "import/importtext.h"
#include "trvdll.h"

#include <cstdint>

class ImportSearchReport : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 16;

    // Takes ownership of the source; reads the header of the report named
    // name (null: none).
    ImportSearchReport(InputBuffer *source, const char *name);
    ~ImportSearchReport() override;

    // 0 when the header is a report's with its text inside the file.
    int checkHeader() override;
    // The base's, then the title from the request.
    void setFileInfo(const ImportFileInfo &fileInfo) override;
    // 0 when a line is ready, -1 with the last one.
    int readLine() override;
    // Back to the first line of the report text.
    void rewind() override;
    void close() override;
    // The results file's numeric answers (1 records, 5 length, 6 read
    // position, 7 current record); the base's for any other code.
    int32_t control(int32_t code, int32_t a, int32_t b) override;
    // The results file's property answers (search/searchresultsfile.h);
    // code 8 "Search Report" (into a buffer only: -1 without one).
    int32_t getProperty(int32_t code, void *buffer, int32_t size);

    // The request as the title shows it: at most 59 characters; 45 and
    // more cut at the last blank among the first 45 (at 45 without one)
    // and followed by "...".
    static void shortenRequest(const char *request, XString &out);

private:
    SearchReportFile report_;
    bool sound_ = false;   // a report whose text lies inside the file
};

// The factory of the registration: an importer over the source, or null.
void *makeSearchReportImport(trvInputSource *source);

#endif
