/*
 * Looks up the tracer's process id in the kernel's status file and writes text to standard error
 * only if it isn't 0. The check runs anew for each text, so a debugger may attach or detach at any
 * time.
 */
#include "platform/debuggerchannel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

bool debuggerAttached() {
    FILE *status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

void sendToDebugger(const char *text) {
    if (text == nullptr || !debuggerAttached()) return;
    size_t left = std::strlen(text);
    while (left > 0) {
        // A write may take only part of the text, hence the loop.
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0) break;
        text += n;
        left -= static_cast<size_t>(n);
    }
}
