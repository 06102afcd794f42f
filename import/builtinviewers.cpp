/*
 * Registers the engine's built-in viewers one after another in a fixed order, from HTML first to
 * Excel last, and logs how long the whole run took. The search report viewer is reached through
 * the engine services object, the others through free registration functions.
 */
#include "import/builtinviewers.h"

#include "import/cryptfilereader.h"
#include "import/engineservices.h"
#include "import/excelparser.h"
#include "import/htmlreader.h"
#include "import/htparser.h"
#include "import/importcf.h"
#include "import/importami.h"
#include "import/importmsword.h"
#include "import/importmsworks.h"
#include "import/importmultimate.h"
#include "import/importrtf.h"
#include "import/importwordperfect.h"
#include "import/importwordperfect6.h"
#include "import/importwp42.h"
#include "import/plaintextviewers.h"
#include "import/ppointparser.h"
#include "import/psviewer.h"
#include "import/winwordparser.h"
#include "import/wordstarviewers.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/stopwatch.h"

namespace {

// The two WordStar 5 and older rows are one step of the order.
void registerWordStarViewers()
{
    registerWordStarViewer();
    registerWordStarOldViewer();
}

} // namespace

void registerViewers()
{
    StopWatch watch;
    watch.start();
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
    // Stopped before the text is made, so that formatting and logging are not counted in the
    // reported time.
    watch.stop();
    char elapsed[32];
    // format is given the local buffer and its size, so elapsed has to stay in scope until
    // debugLog has returned.
    debugLog("Register viewers complete -- time = ", watch.format(elapsed, sizeof elapsed, 2));
}
