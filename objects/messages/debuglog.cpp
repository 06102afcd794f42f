#include "objects/messages/debuglog.h"

#include "objects/messages/datetime.h"
#include "objects/messages/engineversion.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/silentthread.h"
#include "objects/memory/safenewhooks.h"
#include "objects/messages/stopwatch.h"
#include "objects/memory/xcriticalsection.h"
#include "objects/strings/xstring.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kModule[] = "objects/DEBUGLOG";
constexpr std::size_t kNameMax = 255;
constexpr int32_t kHeaderSize = 8192;

// Process-wide log state. Written under globalCriticalSection by the
// writer; debugLogOpen and debugLogStop change it at set-up time.
struct LogState {
    char fileName[kNameMax + 1] = "";
    std::atomic<bool> on{false};
    bool openPerEntry = false;
    bool perEntryForGood = false; // a "%t" name was seen
    bool timePrefix = false;
    std::atomic<bool> environmentExamined{false};
    int32_t *threads = nullptr; // thread ids in the order they first wrote
    int32_t threadCount = 0;
    int32_t threadCapacity = 0;
    StopWatch *clock = nullptr;
    bool clockStarted = false;
    int keptFd = -1;
    bool keptOpenTried = false;
    void (*callback)(void *, int32_t, const char *) = nullptr;
    void *callbackData = nullptr;
    DebugLogFolderHooks folders;

};

// Never destroyed: the allocator may still report (and log) while the
// process ends. The ender below stops the log at unload instead.
LogState &state()
{
    static LogState *s = new LogState;
    return *s;
}

// Unloading stops the log and releases the stream and thread table.
struct LoggingEnder {
    ~LoggingEnder()
    {
        LogState &s = state();
        s.on = false;
        s.environmentExamined = true; // DBGTRV no longer reopens it
        XCriticalSection::Lock lock(globalCriticalSection());
        if (s.keptFd >= 0)
            ::close(s.keptFd);
        s.keptFd = -1;
        s.keptOpenTried = true;
        engineFree(s.threads);
        s.threads = nullptr;
        s.threadCount = s.threadCapacity = 0;
        delete s.clock;
        s.clock = nullptr;
    }
} loggingEnder;

void defaultFileName(char *out, std::size_t size)
{
    const char *dir = std::getenv("TMPDIR");
    if (dir == nullptr || dir[0] == '\0' || std::strlen(dir) + 14 > kNameMax)
        dir = "/tmp";
    std::snprintf(out, size, "%s/txengine.log", dir);
}

const char *currentName()
{
    LogState &s = state();
    if (s.fileName[0] == '\0')
        defaultFileName(s.fileName, sizeof s.fileName);
    return s.fileName;
}

// The log lies in a shared temporary folder by default: a link planted
// there, or a file another user created in advance, must not receive it.
int openLogFile(const char *name)
{
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeAll(int fd, const char *bytes, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return; // the entry is lost, as an unopenable log loses it
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
}

// The entry as the file holds it: every newline becomes CR LF.
void appendCrLf(DString &out, const char *text)
{
    for (const char *p = text; *p; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            out.appendChar('\r');
        out.appendBytes(p, 1);
    }
}

int32_t currentThreadId()
{
    return static_cast<int32_t>(::syscall(SYS_gettid));
}

// REQUIRES: globalCriticalSection held.
int32_t threadNumber()
{
    LogState &s = state();
    const int32_t id = currentThreadId();
    for (int32_t i = 0; i < s.threadCount; ++i)
        if (s.threads[i] == id)
            return i + 1;
    if (s.threadCount == s.threadCapacity) {
        const int32_t capacity = s.threadCapacity == 0 ? 20 : s.threadCapacity + 5;
        int32_t *grown = static_cast<int32_t *>(
            engineAlloc(sizeof(int32_t) * static_cast<std::size_t>(capacity), kModule, __LINE__));
        if (grown == nullptr)
            return s.threadCount + 1;
        if (s.threads != nullptr)
            std::memcpy(grown, s.threads, sizeof(int32_t) * static_cast<std::size_t>(s.threadCount));
        engineFree(s.threads);
        s.threads = grown;
        s.threadCapacity = capacity;
    }
    s.threads[s.threadCount++] = id;
    return s.threadCount;
}

// The file of thread `number`: a "%t" in the name becomes the number in
// hexadecimal (and makes every entry open its file). REQUIRES: the lock.
void resolveName(char *name, std::size_t size, int32_t number)
{
    const char *base = currentName();
    if (const char *mark = std::strstr(base, "%t")) {
        state().perEntryForGood = true;
        std::snprintf(name, size, "%.*s%lx%.255s", static_cast<int>(mark - base), base,
                      static_cast<unsigned long>(number), mark + 2);
    } else {
        std::snprintf(name, size, "%s", base);
    }
}

void debugLogWrite(const char *text)
{
    XCriticalSection::Lock lock(globalCriticalSection());
    LogState &s = state();
    const int32_t number = threadNumber();

    char name[2 * kNameMax + 2];
    resolveName(name, sizeof name, number);

    DString entry;
    if (s.threadCount >= 2) {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "[%d] ", static_cast<int>(number));
        entry.append(prefix);
    }
    if (s.timePrefix) {
        if (s.clock == nullptr)
            s.clock = new StopWatch();
        if (!s.clockStarted) {
            s.clock->start();
            s.clockStarted = true;
        }
        s.clock->lap();
        char elapsed[32];
        entry.append(s.clock->format(elapsed, sizeof elapsed, 2));
        entry.append(" -- ");
    }
    appendCrLf(entry, text != nullptr ? text : "");
    entry.append("\r\n");

    if (s.openPerEntry || s.perEntryForGood) {
        const int fd = openLogFile(name);
        if (fd >= 0) {
            writeAll(fd, entry.c_str(), static_cast<std::size_t>(entry.length()));
            ::close(fd);
        }
        return;
    }
    if (!s.keptOpenTried) {
        s.keptOpenTried = true;
        s.keptFd = openLogFile(name);
    }
    if (s.keptFd >= 0)
        writeAll(s.keptFd, entry.c_str(), static_cast<std::size_t>(entry.length()));
}

void appendBuildDate(XString &out)
{
    // __DATE__ pads a one-digit day with a blank: "Dec  1 2026".
    const char *date = __DATE__;
    char month[4] = {date[0], date[1], date[2], '\0'};
    const int day = std::atoi(date + 4);
    char text[40];
    std::snprintf(text, sizeof text, "%s %d %s %s", month, day, date + 7, __TIME__);
    out << text;
}

} // namespace

namespace {

// The environment's switch, looked at by the first entry.
void examineEnvironment(LogState &s)
{
    // A plain load first: once the environment was looked at, a call with
    // the log off writes nothing shared.
    if (!s.on && !s.environmentExamined.load(std::memory_order_relaxed) &&
        !s.environmentExamined.exchange(true)) {
        if (std::getenv("DBGTRV") != nullptr)
            debugLogOpen(currentName(), kLogOpenPerEntry);
    }
}

// Whether an entry of a silent thread is one someone would have had; one
// that could still switch the log on through the environment counts too.
bool heldBackWouldBeHeard(const LogState &s)
{
    return s.callback != nullptr || s.on || !s.environmentExamined.load(std::memory_order_relaxed);
}

}  // namespace

void logEvent(const char *text)
{
    LogState &s = state();
    if (SilentThread::active()) {
        // Only an entry someone would have had counts.
        if (heldBackWouldBeHeard(s))
            SilentThread::noteHeldBack();
        return;
    }
    if (s.callback != nullptr)
        s.callback(s.callbackData, 0, text != nullptr ? text : "");
    examineEnvironment(s);
    if (s.on)
        debugLogWrite(text);
}

bool debugLogWouldBeHeard()
{
    LogState &s = state();
    // A silent thread's entry is held back, and counted, as logEvent does.
    if (SilentThread::active())
        return heldBackWouldBeHeard(s);
    examineEnvironment(s);
    return s.on || s.callback != nullptr;
}

void debugLog(const char *first, const char *second, const char *third)
{
    if (second == nullptr && third == nullptr) {
        logEvent(first);
        return;
    }
    // The pieces are joined only for an entry that someone hears; a silent
    // thread's entry that would be heard still reaches logEvent, which
    // counts it.
    if (!debugLogWouldBeHeard())
        return;
    const std::size_t a = first ? std::strlen(first) : 0;
    const std::size_t b = second ? std::strlen(second) : 0;
    const std::size_t c = third ? std::strlen(third) : 0;
    const std::size_t total = a + b + c + 1;
    char local[512];
    char *buffer = local;
    if (total > sizeof local) {
        buffer = static_cast<char *>(engineAlloc(total, kModule, __LINE__));
        if (buffer == nullptr)
            return;
    }
    if (a)
        std::memcpy(buffer, first, a);
    if (b)
        std::memcpy(buffer + a, second, b);
    if (c)
        std::memcpy(buffer + a + b, third, c);
    buffer[a + b + c] = '\0';
    logEvent(buffer);
    if (buffer != local)
        engineFree(buffer);
}

void debugLogValue(const char *label, int32_t value)
{
    if (!debugLogWouldBeHeard())
        return;
    char number[40];
    std::snprintf(number, sizeof number, "%d (%x)", static_cast<int>(value),
                  static_cast<unsigned int>(value));
    debugLog(label, number);
}

int debugLogOpen(const char *name, int32_t flags)
{
    LogState &s = state();
    if (isBlank(name)) {
        s.on = false;
        return 0;
    }
    if (std::strlen(name) > kNameMax)
        return -1; // refused rather than cut into another file's name
    {
        XCriticalSection::Lock lock(globalCriticalSection());
        s.openPerEntry = (flags & kLogOpenPerEntry) != 0;
        s.timePrefix = (flags & kLogTimePrefix) != 0;
        if (name != s.fileName)
            std::snprintf(s.fileName, sizeof s.fileName, "%s", name);
        // A kept stream would go on writing into the file being replaced
        // (or deleted); the next entry opens the current name.
        if (s.keptFd >= 0)
            ::close(s.keptFd);
        s.keptFd = -1;
        s.keptOpenTried = false;
    }
    if ((flags & kLogKeepFile) == 0 && std::strstr(name, "%t") == nullptr)
        ::unlink(name);
    XString header(kHeaderSize);
    debugLogHeader(header);
    debugLogWrite(header);
    s.on = true;
    return 0;
}

void debugLogStop()
{
    LogState &s = state();
    s.on = false;
    XCriticalSection::Lock lock(globalCriticalSection());
    if (s.keptFd >= 0)
        ::close(s.keptFd);
    s.keptFd = -1;
    s.keptOpenTried = false;
}

bool debugLogIsOn()
{
    return state().on;
}

bool debugLogIsHeard()
{
    const LogState &s = state();
    return s.on || s.callback != nullptr;
}

const char *debugLogFileName()
{
    return currentName();
}

void setLogCallback(void (*callback)(void *, int32_t, const char *), void *data)
{
    LogState &s = state();
    s.callback = callback;
    s.callbackData = data;
}

void getLogCallback(void (*&callback)(void *, int32_t, const char *), void *&data)
{
    const LogState &s = state();
    callback = s.callback;
    data = s.callbackData;
}

void debugLogHeader(XString &out)
{
    XString rule;
    rule.appendFill('=', 79);
    out << "\n" << rule << "\nTextrova Engine for Windows -- 32-bit BC\n";
    out << "Build version: " << kEngineBuild << " ";
    appendBuildDate(out);
    out << "\n";
    DateTime now;
    now.setNow();
    char date[64];
    out << "\n Log started at: " << now.toText(date, sizeof date) << "\n";
    out << rule << "\n";
    // The system text comes from the set-up layer, above this one, through
    // the hook it installs.
    char system[4096];
    hookSystemInfoText(system, sizeof system);
    out << system;
    if (out.length() > 0 && *out.ptrAt(out.length() - 1) != '\n')
        out << "\n";
    char address[40];
    std::snprintf(address, sizeof address, "%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&logEvent)));
    out << "logEvent = " << address << "\n\n";
}

void reportError(const char *text)
{
    errorHandler.show(text);
    DebugLog log;
    log.writeLine(text);
}

void debugAssert(int condition, const char *file, int32_t line, const char *expression)
{
    if (condition)
        return;
    XString text(MessageHandler::kFormatSize);
    text << "ERROR -- ASSERTION FAILED in " << (file ? file : "") << " line " << line << ": \""
         << (expression ? expression : "") << "\".  Terminate?";
    {
        DebugLog log;
        log.writeLine(text);
    }
    errorHandler.assertFailed(0, file, line, expression);
}

void installDebugLogFolderHooks(const DebugLogFolderHooks &hooks)
{
    state().folders = hooks;
}

void debugLogDirectoryListing(const char *directory)
{
    XString listing(kHeaderSize);
    if (state().folders.listFiles != nullptr && directory != nullptr)
        state().folders.listFiles(listing, directory, false);
    debugLog(listing);
}

void debugLogDirectoryAccess(const char *label, const char *directory)
{
    logEvent("");
    LogState &s = state();
    if (!s.on)
        return;
    XString text(kHeaderSize);
    XString rule;
    rule.appendFill('=', 55);
    text << rule << "\n" << (label ? label : "") << (directory ? directory : "") << "\n";
    if (s.folders.listFiles != nullptr && directory != nullptr)
        s.folders.listFiles(text, directory, true);
    text << rule << "\n";
    DString bytes;
    appendCrLf(bytes, text);
    XCriticalSection::Lock lock(globalCriticalSection());
    char name[2 * kNameMax + 2];
    resolveName(name, sizeof name, threadNumber());
    const int fd = openLogFile(name);
    if (fd >= 0) {
        writeAll(fd, bytes.c_str(), static_cast<std::size_t>(bytes.length()));
        ::close(fd);
    }
}

void debugLogDirectories(const char *home, const char *work)
{
    const DebugLogFolderHooks &f = state().folders;
    if (home == nullptr && f.homeDirectory != nullptr)
        home = f.homeDirectory();
    if (work == nullptr && f.workDirectory != nullptr)
        work = f.workDirectory();
    debugLogDirectoryAccess("Home directory: ", home);
    debugLogDirectoryAccess("Work directory: ", work);
}

DebugLog::DebugLog()
{
    XString header(kHeaderSize);
    debugLogHeader(header);
    text_.append(header);
}

DebugLog::~DebugLog()
{
    flush();
}

void DebugLog::writeLine(const char *text)
{
    text_.append("\n");
    text_.append(text);
    text_.append("\n");
}

void DebugLog::flush()
{
    if (flushed_)
        return;
    flushed_ = true;
    logEvent(text_.c_str());
    text_.clear();
}
