// The standard output of a command the tests run beside the engine (an
// independent oracle script, a Debian tool), read whole; empty when the
// command cannot be started. With status, its exit status as pclose gives
// it (-1 when it did not start). The command is the test's own text.
#ifndef TESTS_COMMANDOUTPUT_H
#define TESTS_COMMANDOUTPUT_H

#include <cstdio>
#include <string>

inline std::string commandOutput(const std::string &command, int *status = nullptr)
{
    std::string out;
    if (status != nullptr)
        *status = -1;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int rc = pclose(p);
    if (status != nullptr)
        *status = rc;
    return out;
}

#endif
