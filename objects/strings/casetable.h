// CaseTable: the process-wide case and code-page maps of the engine's
// single-byte text (ANSI is Windows-1252, OEM is code page 437). Four maps
// of 256 bytes indexed by the unsigned character code: upper case, lower
// case, ANSI to OEM and OEM to ANSI. Built once, on first use, from the
// platform character services; read without locking afterwards. Used by
// XString, the alphabet and every case-insensitive comparison.
#ifndef OBJECTS_CASETABLE_H
#define OBJECTS_CASETABLE_H

#include <cstdint>

class CaseTable {
public:
    enum Map : int32_t {
        kUpper = 0,
        kLower = 1,
        kAnsiToOem = 2,
        kOemToAnsi = 3,
    };

    // The 256-byte map; a `which` outside 0..3 falls back to upper case.
    static const uint8_t *map(Map which);

    static char upper(char c);
    static char lower(char c);
    static char ansiToOem(char c);
    static char oemToAnsi(char c);

    // Maps a NUL-terminated text in place (null ignored).
    static void translate(char *text, Map which);
    // Maps `count` bytes in place (null or count <= 0 ignored).
    static void translateBytes(void *bytes, int32_t count, Map which);

    // A letter has different upper and lower maps; upper (lower) case means
    // the character equals its upper (lower) map.
    static bool isLetter(char c);
    static bool isUpper(char c);
    static bool isLower(char c);

    // Builds the tables now; later calls do nothing. Calling it is optional
    // (every accessor builds on first use): the library's load sequence uses
    // it to fix the order of its process-wide objects.
    static void build();
};

// One-character code-page maps, for callers that do not name the table.
char ansiToOemChar(char c);
char oemToAnsiChar(char c);

#endif
