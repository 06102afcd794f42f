// The few services of higher modules that the allocator and the small data
// structures of the foundation report through: the error channel, its fatal
// question, the debug log, failed assertions, the local date and time text,
// the system information text and the sign between groups of thousands. The modules that own those services
// install their functions here when they are set up; until then plain
// defaults stand in (stderr for the error channel and assertions, nothing for
// the debug log, the C library's local time, a short uname/sysinfo text, a
// comma between thousands).
#ifndef OBJECTS_SAFENEWHOOKS_H
#define OBJECTS_SAFENEWHOOKS_H

#include <cstddef>
#include <cstdint>

struct SafeNewHooks {
    // Shows an internal error or warning text (the error channel's show).
    void (*showError)(const char *text) = nullptr;
    // Asks the error channel's fatal-error question; the channel ends the
    // process only on the host's yes, otherwise the call returns.
    void (*fatalError)(const char *text) = nullptr;
    // Writes one debug-log entry.
    void (*logEvent)(const char *text) = nullptr;
    // A failed consistency check: the condition's text and its source module
    // and line. Returns when the host does not end the process.
    void (*assertFailed)(const char *condition, const char *module, int32_t line) = nullptr;
    // Writes the current local date and time, NUL-terminated, into `out`.
    void (*dateTimeText)(char *out, std::size_t size) = nullptr;
    // Writes the system information text (system version and memory status),
    // NUL-terminated, into `out`.
    void (*systemInfoText)(char *out, std::size_t size) = nullptr;
    // The sign the strings put between groups of thousands.
    char (*thousandsSeparator)() = nullptr;
};

// Installs the hooks; a null member brings back that service's default.
// Meant for set-up time; the calls below may run on any thread meanwhile.
void installSafeNewHooks(const SafeNewHooks &hooks) noexcept;

// The hooks installed now (null where the default serves), so that a module
// can put in its own service and keep the others':
//   SafeNewHooks hooks = installedSafeNewHooks();
//   hooks.systemInfoText = mine;
//   installSafeNewHooks(hooks);
SafeNewHooks installedSafeNewHooks() noexcept;

// Calls through the installed hooks (or the defaults). Null texts are shown
// as "(none)".
void hookShowError(const char *text) noexcept;
void hookFatalError(const char *text) noexcept;
void hookLogEvent(const char *text) noexcept;
void hookAssertFailed(const char *condition, const char *module, int32_t line) noexcept;
void hookDateTimeText(char *out, std::size_t size) noexcept;
void hookSystemInfoText(char *out, std::size_t size) noexcept;
char hookThousandsSeparator() noexcept;

#endif
