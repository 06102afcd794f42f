/*
 * Routes every foundation service call through an atomic function pointer and falls back to a
 * local default while that pointer is null. installSafeNewHooks stores the seven pointers and
 * installedSafeNewHooks reads them back. Each calling wrapper loads its pointer once and uses that
 * copy, so an install on another thread cannot turn a tested pointer into null before the call.
 * The wrappers also settle the arguments: null texts are replaced, and the two buffer-filling
 * calls guarantee a terminated text.
 */
#include "objects/memory/safenewhooks.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

// Giving a null pointer to a %s conversion is undefined, so texts pass through here before a hook
// or default prints them.
const char *orNone(const char *text) { return text != nullptr ? text : "(none)"; }

void defaultShowError(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
}

// Without a host to ask, the answer is no: the caller carries on.
void defaultFatalError(const char *text)
{
    std::fprintf(stderr, "Error: %s.  Terminate program? No\n", text);
}

void defaultLogEvent(const char *) {}

void defaultAssertFailed(const char *condition, const char *module, int32_t line)
{
    std::fprintf(stderr, "ERROR -- ASSERTION FAILED in %s line %d: %s\n",
                 module, static_cast<int>(line), condition);
}

// Long date and time as the engine's date value writes it.
void defaultDateTimeText(char *out, std::size_t size)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r returns null when the year does not fit the tm record; the zero date keeps the
    // usual 19-character shape.
    if (localtime_r(&now, &local) == nullptr) {
        std::snprintf(out, size, "00/00/0000 00:00:00");
        return;
    }
    // tm_mon counts from 0 and tm_year from 1900: March 2024 arrives as 2 and 124 and is written
    // as 03 and 2024.
    std::snprintf(out, size, "%2.2d/%2.2d/%4.4d %2.2d:%2.2d:%2.2d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
}

void defaultSystemInfoText(char *out, std::size_t size)
{
    struct utsname name {};
    struct sysinfo info {};
    const bool haveName = uname(&name) == 0;
    const bool haveInfo = sysinfo(&info) == 0;
    // sysinfo counts memory in units of mem_unit bytes. The wide type makes the product below
    // 64-bit before it is divided: 1000 units of 4096 bytes give 4000 KB.
    const unsigned long long unit = haveInfo ? info.mem_unit : 0;
    std::snprintf(out, size, "System: %s %s\r\nTotal memory: %llu KB\r\nFree memory:  %llu KB",
                  haveName ? name.sysname : "?", haveName ? name.release : "?",
                  haveInfo ? info.totalram * unit / 1024 : 0ULL,
                  haveInfo ? info.freeram * unit / 1024 : 0ULL);
}

char defaultThousandsSeparator() { return ','; }

// These are constant-initialized, so a call made from another file's static constructor already
// finds null and takes the default.
std::atomic<void (*)(const char *)> showErrorHook{nullptr};
std::atomic<void (*)(const char *)> fatalErrorHook{nullptr};
std::atomic<void (*)(const char *)> logEventHook{nullptr};
std::atomic<void (*)(const char *, const char *, int32_t)> assertHook{nullptr};
std::atomic<void (*)(char *, std::size_t)> dateTimeHook{nullptr};
std::atomic<void (*)(char *, std::size_t)> systemInfoHook{nullptr};
std::atomic<char (*)()> thousandsSeparatorHook{nullptr};

}  // namespace

void installSafeNewHooks(const SafeNewHooks &hooks) noexcept
{
    // Each store is atomic by itself, but the set is not: a call running meanwhile may meet one
    // new hook and one old one.
    showErrorHook.store(hooks.showError);
    fatalErrorHook.store(hooks.fatalError);
    logEventHook.store(hooks.logEvent);
    assertHook.store(hooks.assertFailed);
    dateTimeHook.store(hooks.dateTimeText);
    systemInfoHook.store(hooks.systemInfoText);
    thousandsSeparatorHook.store(hooks.thousandsSeparator);
}

SafeNewHooks installedSafeNewHooks() noexcept
{
    SafeNewHooks hooks;
    hooks.showError = showErrorHook.load();
    hooks.fatalError = fatalErrorHook.load();
    hooks.logEvent = logEventHook.load();
    hooks.assertFailed = assertHook.load();
    hooks.dateTimeText = dateTimeHook.load();
    hooks.systemInfoText = systemInfoHook.load();
    hooks.thousandsSeparator = thousandsSeparatorHook.load();
    return hooks;
}

void hookShowError(const char *text) noexcept
{
    auto hook = showErrorHook.load();
    (hook != nullptr ? hook : defaultShowError)(orNone(text));
}

void hookFatalError(const char *text) noexcept
{
    auto hook = fatalErrorHook.load();
    (hook != nullptr ? hook : defaultFatalError)(orNone(text));
}

void hookLogEvent(const char *text) noexcept
{
    auto hook = logEventHook.load();
    (hook != nullptr ? hook : defaultLogEvent)(orNone(text));
}

void hookAssertFailed(const char *condition, const char *module, int32_t line) noexcept
{
    auto hook = assertHook.load();
    (hook != nullptr ? hook : defaultAssertFailed)(orNone(condition), orNone(module), line);
}

void hookDateTimeText(char *out, std::size_t size) noexcept
{
    if (out == nullptr || size == 0)
        return;
    // A hook that writes nothing then leaves an empty text instead of stale bytes.
    out[0] = '\0';
    auto hook = dateTimeHook.load();
    (hook != nullptr ? hook : defaultDateTimeText)(out, size);
    // Ends the text even when a hook filled the whole buffer; with size 64 this is byte 63.
    out[size - 1] = '\0';
}

void hookSystemInfoText(char *out, std::size_t size) noexcept
{
    if (out == nullptr || size == 0)
        return;
    out[0] = '\0';
    auto hook = systemInfoHook.load();
    (hook != nullptr ? hook : defaultSystemInfoText)(out, size);
    out[size - 1] = '\0';
}

char hookThousandsSeparator() noexcept
{
    auto hook = thousandsSeparatorHook.load();
    return (hook != nullptr ? hook : defaultThousandsSeparator)();
}
