/*
 * Runs the registration function of each built-in importer in one fixed sequence, then logs the
 * time taken. The sequence matters more than the calls: the registry examines later registrations
 * first, so moving a line can change which importer gets a document that two claim equally.
 * Nothing is passed from one call to the next.
 */
#include "import/builtin/builtinviewers.h"

#include "import/html/cryptfilereader.h"
#include "import/engineservices.h"
#include "import/office/excelparser.h"
#include "import/html/htmlreader.h"
#include "import/html/htparser.h"
#include "import/office/importcf.h"
#include "import/dos/importami.h"
#include "import/dos/importmsword.h"
#include "import/dos/importmsworks.h"
#include "import/dos/importmultimate.h"
#include "import/importrtf.h"
#include "import/wordperfect/importwordperfect.h"
#include "import/wordperfect/importwordperfect6.h"
#include "import/wordperfect/importwp42.h"
#include "import/text/plaintextviewers.h"
#include "import/office/ppointparser.h"
#include "import/office/psviewer.h"
#include "import/office/winwordparser.h"
#include "import/dos/wordstarviewers.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/stopwatch.h"

namespace {

// The two WordStar 5 and older rows are one step of the order.
void registerWordStarViewers()
{
    // registerWordStarOldViewer, called second, is examined before this one.
    registerWordStarViewer();
    registerWordStarOldViewer();
}

} // namespace

void registerViewers()
{
    StopWatch watch;
    watch.start();
    // First registered means last examined: on a tie with registerExcelViewers, the final call,
    // this one loses.
    registerHtmlViewer();
    registerPowerPointViewer();
    registerWinWordViewers();
    registerRtfViewer();
    registerWordPerfect5Viewer();
    registerWordPerfect6Viewer();
    registerWP42Viewer();
    registerAnsiViewer();
    registerAsciiViewer();
    registerBinaryFilteredViewer();
    registerBinarySkippedViewer();
    registerAmiProViewer();
    registerMultimateViewer();
    registerHtViewer();
    registerMSWordViewers();
    registerMSWorksViewer();
    registerWordStarViewers();
    registerWordStar2000Viewer();
    importServices().registerSearchReportViewer();
    registerAnsiFallbackViewer();
    registerCompoundDocViewer();
    registerPropertiesViewer();
    registerXhtmlViewer();
    registerExcelViewers();
    // Stopped before the text is built, so the time covers the registrations alone.
    watch.stop();
    char elapsed[32];
    debugLog("Register viewers complete -- time = ", watch.format(elapsed, sizeof elapsed, 2));
}
