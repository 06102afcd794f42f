// CommandLine: the switch text given to initialisation, such as
// "/dir '/home/me/work' /DBG". A switch is '/' and a name, recognised only
// at the start of the text or after white space and outside quotes (so the
// '/' inside a path is never taken for one); its value is the next word,
// or the text between a pair of apostrophes or double quotes. Environment
// references (%NAME%) are replaced before switches are looked up; switch
// names are compared in upper case and a name also matches the beginning
// of a longer switch.
#ifndef OBJECTS_COMMANDLINE_H
#define OBJECTS_COMMANDLINE_H

#include "objects/strings/xstring.h"

#include <cstdint>

class CommandLine {
public:
    static constexpr char kSwitchChar = '/';
    static constexpr int32_t kCapacity = 2048;
    static constexpr int32_t kNameLength = 38;   // name characters a look-up uses

    CommandLine();
    explicit CommandLine(const char *text);
    // Each argument followed by a blank; one holding a blank is put in
    // double quotes.
    CommandLine(int argc, const char *const *argv);
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    void clear();
    // Appends the text and rebuilds the expanded and upper-case forms (the
    // expanded form holds at most 511 characters).
    void append(const char *text);
    void parse(const char *text) { clear(); append(text); }

    // Offset of the switch in the upper-case text, or -1. A leading '/' of
    // the name is dropped.
    int32_t findSwitch(const char *name) const;
    bool hasSwitch(const char *name) const { return findSwitch(name) >= 0; }
    // The switch's value: after the blank that follows the switch, white
    // space skipped, a quoted text without its quotes, else the text up to
    // the next white space. At most size - 1 characters, terminated; empty
    // when no blank follows the switch. 0, or -1 when the switch is absent.
    int getSwitchValue(const char *name, char *buffer, int32_t size) const;
    // The same, trailing white space trimmed.
    int getSwitchValue(const char *name, XString &out) const;

    const XString &text() const { return text_; }
    const XString &expanded() const { return expanded_; }
    const XString &upper() const { return upper_; }

private:
    // The value's offset and length in the expanded text; false when the
    // switch is absent.
    bool findValue(const char *name, int32_t &start, int32_t &length) const;

    XString text_;       // as given
    XString expanded_;   // environment references replaced
    XString upper_;      // the expanded text in upper case
};

#endif
