/*
 * Runs a text menu over a pair of streams: run prints the menu, reads a line and hands its first
 * letter to choose, which calls one tool and tells whether to go on. The dump tools ask for an
 * input path and then for a place to write; failures to open or read are reported on the console
 * stream, not in the dump. readLine serves the menu and the prompts, while the index inspector is
 * given the input stream itself. hexDump stands apart from the menu.
 */
#include "api/debugconsole.h"

#include "api/textrovainstance.h"
#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "import/wordreader.h"
#include "index/indexverifytask.h"
#include "objects/memory/safenew.h"
#include "objects/messages/stopwatch.h"
#include "objects/strings/xstring.h"
#include "objects/text/alphabet.h"
#include "search/indexdumper.h"
#include "search/userthesaurus.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace {

const char kMenu[] = "W  Dump words in file\n"
                     "F  Dump text of file\n"
                     "I  Index inspector\n"
                     "T  Trie tester\n"
                     "V  Verify index\n"
                     "U  User thesaurus tester\n"
                     "2  Stdcall tester\n"
                     "C  Compound file tester\n"
                     "H  Heap tester\n"
                     "O  Options tester\n"
                     "S  String class report\n"
                     "X  Exit\n";
constexpr const char *kNotSupported = "Not supported\n";
constexpr int32_t kPageLineWidth = 65;

std::string trimmed(const std::string &text)
{
    std::size_t from = 0;
    std::size_t to = text.size();
    // isspace is defined for unsigned char values, so a negative char must not reach it. For a
    // text of blanks both ends meet and the result is empty.
    while (from < to && std::isspace(static_cast<unsigned char>(text[from])))
        ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1])))
        --to;
    return text.substr(from, to - from);
}

std::string pageLine(int32_t page)
{
    std::string line(kPageLineWidth, '-');
    char label[32];
    const int n = std::snprintf(label, sizeof label, " Page %d ", static_cast<int>(page));
    // The label " Page 12 " has 9 characters, so it replaces the dashes from (65 - 9) / 2 = 28 on,
    // and the line keeps its 65 characters.
    if (n > 0 && n < kPageLineWidth)
        line.replace((kPageLineWidth - n) / 2, static_cast<std::size_t>(n), label);
    return line;
}

} // namespace

const char *DebugConsole::menuText() { return kMenu; }

DebugConsole::DebugConsole(std::istream &in, std::ostream &out) : in_(in), out_(out) {}

bool DebugConsole::readLine(std::string &line)
{
    if (!std::getline(in_, line))
        return false;
    // Input with CR LF line ends leaves the CR behind, as getline removes only the LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void DebugConsole::run()
{
    std::string line;
    for (;;) {
        out_ << '\n' << kMenu << "Enter choice: " << std::flush;
        if (!readLine(line))
            return;
        const std::string choice = trimmed(line);
        // A blank line is passed on as a space, which matches no menu letter, so the menu comes up
        // again after the message.
        if (!choose(choice.empty() ? ' ' : choice[0]))
            return;
    }
}

bool DebugConsole::choose(char letter)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'W': dumpWords(); break;
    case 'F': dumpText(); break;
    case 'I': inspectIndex(); break;
    case 'V': verifyIndexFolder(); break;
    case 'U': checkUserThesaurus(); break;
    case 'H': checkHeap(); break;
    case 'S': stringReport(); break;
    case 'T':
    case '2':
    case 'C':
    case 'O': out_ << kNotSupported; break;
    case 'X': return false;
    default: out_ << "Invalid menu option\n"; break;
    }
    return true;
}

bool DebugConsole::askFileToDump(std::string &path)
{
    // An unreadable path brings the question back; a blank answer or the end of the input gives
    // up.
    for (;;) {
        out_ << "Enter name of file to dump\n" << std::flush;
        std::string line;
        if (!readLine(line))
            return false;
        path = trimmed(line);
        if (path.empty())
            return false;
        if (access(path.c_str(), R_OK) == 0)
            return true;
        out_ << "Unable to read " << path << '\n';
    }
}

bool DebugConsole::askOutput(std::ofstream &file, std::ostream *&target)
{
    out_ << "File to create: (blank = screen) " << std::flush;
    std::string line;
    // The end of the input counts as a blank answer, so the dump goes to the screen.
    const std::string name = readLine(line) ? trimmed(line) : std::string();
    // target borrows either the console stream or the caller's file, so the caller must keep file
    // alive for as long as it writes.
    target = &out_;
    if (name.empty())
        return true;
    // An existing file of that name is emptied; binary mode writes the bytes without translating
    // line ends.
    file.open(name, std::ios::binary | std::ios::trunc);
    if (!file) {
        out_ << "Unable to create " << name << '\n';
        return false;
    }
    target = &file;
    return true;
}

void DebugConsole::dumpWords()
{
    std::string path;
    if (!askFileToDump(path))
        return;
    std::ofstream file;
    std::ostream *target = nullptr;
    if (!askOutput(file, target))
        return;
    StopWatch watch;
    watch.start();
    // Declared outside the try block because the closing line is written after an exception too;
    // the count is then still 0, as the total is taken only after the last buffer.
    int32_t count = 0;
    try {
        ImportFile document;
        if (document.openFile(path.c_str()) != 0) {
            out_ << path << ": " << document.errorText().c_str() << '\n';
            return;
        }
        TextFieldTable definitions;
        IndexFieldTable ids;
        FieldMarker marker(ids, definitions);
        // The reader gets pointers to the document and the marker, and the marker is built on the
        // two tables. Declared last, the reader is destroyed first.
        WordReader reader(&document, &marker, Alphabet::global());
        reader.rewind();
        // A null buffer marks the end of the words.
        while (WordBuffer *words = reader.readWords()) {
            for (int32_t i = 0; i < words->getCount(); ++i) {
                const InputWord &word = words->at(i);
                char number[16];
                // Position 42 comes out as five blanks, 42 and one more blank, so the words line
                // up in a column up to seven digits.
                std::snprintf(number, sizeof number, "%7d ", static_cast<int>(word.position));
                *target << number;
                // Written by its length, so the text needs no closing zero.
                target->write(word.text, word.length);
                *target << '\n';
            }
        }
        count = reader.getTotalWords();
    } catch (const ImportFileException &error) {
        out_ << path << ": " << error.message() << '\n';
    }
    watch.stop();
    char time[32];
    watch.format(time, sizeof time, 2);
    *target << count << " words.  Time = " << time << '\n';
}

void DebugConsole::dumpText()
{
    std::string path;
    if (!askFileToDump(path))
        return;
    std::ofstream file;
    std::ostream *target = nullptr;
    if (!askOutput(file, target))
        return;
    try {
        ImportFile document;
        if (document.openFile(path.c_str()) != 0) {
            out_ << path << ": " << document.errorText().c_str() << '\n';
            return;
        }
        TextLine line;
        XString text(TextLine::kTextSize * 2);
        int32_t page = 1;
        // The result is tested only after the line is written, so the line that comes with the
        // last, nonzero result is still dumped.
        for (int result = 0; result == 0;) {
            result = document.getLine(line);
            // Page 1 gets no rule, as page starts at 1. A jump from page 1 to page 3 writes a
            // single rule, for page 3.
            if (line.page > page) {
                page = line.page;
                *target << pageLine(page) << '\n';
            }
            line.getText(text);
            *target << text.c_str() << '\n';
            switch (line.endState) {
            // The known ends need no remark; they are listed so that default reports only values
            // outside this set.
            case LineEnd::kOpen:
            case LineEnd::kWrapped:
            case LineEnd::kParagraph:
            case LineEnd::kPageBreak:
            case LineEnd::kEndOfDocument:
                break;
            case LineEnd::kDamaged:
                *target << "[File may be corrupted]\n";
                break;
            default:
                *target << "[Line type " << line.endState << "]\n";
                break;
            }
        }
    } catch (const ImportFileException &error) {
        out_ << path << ": " << error.message() << '\n';
    }
}

void DebugConsole::inspectIndex()
{
    IndexDumper dumper;
    dumper.run(in_, out_);
    // The inspector reads up to its ".Q"; the menu goes on after it.
    in_.clear();
}

void DebugConsole::verifyIndexFolder()
{
    out_ << "Index directory: " << std::flush;
    std::string line;
    // The end of the input and a blank answer both lead back to the menu without a message.
    if (!readLine(line) || trimmed(line).empty())
        return;
    const int result = verifyIndex(trimmed(line).c_str());
    out_ << (result == 0 ? "Verification ended\n" : "Verification failed\n");
}

void DebugConsole::checkUserThesaurus()
{
    TextrovaInstance *instance = TextrovaInstance::current;
    // No current instance and an instance without a user thesaurus get the same answer.
    UserThesaurus *thesaurus = instance != nullptr ? instance->getUserThesaurus() : nullptr;
    if (thesaurus == nullptr) {
        out_ << kNotSupported;
        return;
    }
    XString error(1024);
    if (thesaurus->verify(error) == 0)
        out_ << "User thesaurus OK\n";
    else
        out_ << "User thesaurus damaged: " << error.c_str() << '\n';
}

void DebugConsole::checkHeap()
{
    heapStatusReport(out_);
}

void DebugConsole::stringReport()
{
    XString report(8192);
    heapStatusText(report);
    out_ << report.c_str() << '\n';
}

// Writes lines of sixteen bytes: offset, hex columns, then the printable characters. 20 bytes give
// two lines, the second at offset 00000010 with four bytes. A count of zero or less writes
// nothing.
void hexDump(const void *bytes, int32_t count, std::ostream &out)
{
    const unsigned char *data = static_cast<const unsigned char *>(bytes);
    for (int32_t offset = 0; offset < count; offset += 16) {
        // The longest text put here is the offset: eight digits, a colon, a blank and the closing
        // zero make 11 bytes.
        char text[16];
        std::snprintf(text, sizeof text, "%8.8lx: ", static_cast<unsigned long>(static_cast<uint32_t>(offset)));
        out << text;
        std::string printable;
        for (int32_t i = 0; i < 16; ++i) {
            if (offset + i >= count) {
                // Three blanks, the width of one hex column, keep the printable part of a short
                // last line under the ones above it.
                out << "   ";
                continue;
            }
            const unsigned char c = data[offset + i];
            std::snprintf(text, sizeof text, "%2.2x ", c);
            out << text;
            // Codes outside 32 to 126 show as a dot, so control bytes cannot disturb the layout.
            printable += c >= 32 && c < 127 ? static_cast<char>(c) : '.';
        }
        out << "   " << printable << '\n';
    }
}
