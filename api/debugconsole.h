// DebugConsole: the engine developers' menu over an input and an output
// stream. It shows the menu, reads one letter a line (case ignored) and
// runs a tool: a word dump of a document through the word reader (W), a
// text dump through the importers (F), the index inspector (I), the
// engine's self-checks of some subsystems (V verifies an index, U checks
// the user thesaurus, H the heap; T, 2, C and O have none and say "Not
// supported"), the heap and string summary (S) and the exit (X). Any other
// letter gives "Invalid menu option". The end of the input leaves as X
// does.
//
// The host sets the engine up before run() (tools/trvconsole does it
// through trvsDoInit): the dumps use the registered importers and the
// process-wide alphabet. Messages of the self-checks go to the user
// message channel. Nothing is read from or written to the process's own
// streams except through the two given.
#ifndef API_DEBUGCONSOLE_H
#define API_DEBUGCONSOLE_H

#include <cstdint>
#include <iosfwd>
#include <string>

class DebugConsole {
public:
    // Both streams must outlive the console.
    DebugConsole(std::istream &in, std::ostream &out);
    DebugConsole(const DebugConsole &) = delete;
    DebugConsole &operator=(const DebugConsole &) = delete;

    // The menu loop, until X or the end of the input.
    void run();
    // One menu letter (case ignored): false for X, true otherwise.
    bool choose(char letter);

    // The tools, each asking its questions on the input stream.
    void dumpWords();
    void dumpText();
    void inspectIndex();
    void verifyIndexFolder();
    void checkUserThesaurus();
    void checkHeap();
    void stringReport();

    // The menu's lines, each ended by a line break, without the prompt.
    static const char *menuText();

private:
    // Asks until a readable file or a blank answer: false for blank or the
    // end of the input.
    bool askFileToDump(std::string &path);
    // Asks for the output file; a blank answer is the screen. False when
    // the file cannot be made (said on the output).
    bool askOutput(std::ofstream &file, std::ostream *&target);
    bool readLine(std::string &line);

    std::istream &in_;
    std::ostream &out_;
};

// The hex dump of the console tools: 16 bytes a line, the offset as
// "%8.8lx: ", each byte as "%2.2x" and a blank, then three blanks and the
// line's printable characters (others as '.').
void hexDump(const void *bytes, int32_t count, std::ostream &out);

#endif
