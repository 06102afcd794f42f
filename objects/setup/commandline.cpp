/*
 * Keeps a command line in three forms: as given, with environment references replaced, and that in
 * upper case. Look-ups search the upper-case form but take the value from the expanded one, so
 * that it keeps its case. An offset found in one is used in the other, so the two must stay
 * aligned character for character.
 */
#include "objects/setup/commandline.h"

#include "objects/strings/cstrings.h"

#include <cstring>
#include <string>

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

CommandLine::CommandLine() : text_(kCapacity), expanded_(kCapacity), upper_(kCapacity) {}

CommandLine::CommandLine(const char *text) : CommandLine() { append(text); }

CommandLine::CommandLine(int argc, const char *const *argv) : CommandLine()
{
    std::string all;
    for (int i = 0; i < argc && argv != nullptr; ++i) {
        const char *argument = argv[i] != nullptr ? argv[i] : "";
        if (std::strchr(argument, ' ') != nullptr)
            all += std::string("\"") + argument + "\" ";
        else
            all += std::string(argument) + " ";
    }
    append(all.c_str());
}

void CommandLine::clear()
{
    text_.clear();
    expanded_.clear();
    upper_.clear();
}

void CommandLine::append(const char *text)
{
    text_ << text;
    // Both derived forms are rebuilt from the whole text, so a reference begun in one append and
    // finished in the next is joined before it is replaced.
    expanded_ = text_;
    expanded_.expandEnvironment();
    upper_ = expanded_;
    upper_.toUpper();
}

int32_t CommandLine::findSwitch(const char *name) const
{
    if (name == nullptr)
        return -1;
    if (*name == kSwitchChar)
        ++name;
    // Room for the slash, 38 name characters and the terminating null.
    char key[kNameLength + 2];
    key[0] = kSwitchChar;
    strCopy(key + 1, name, kNameLength + 1);
    XString upperKey(key);
    upperKey.toUpper();
    const size_t keyLength = std::strlen(upperKey.c_str());

    // Walk the words: a quote that opens a word runs to its partner, and a
    // switch can only begin a word outside quotes.
    const char *const text = upper_.c_str();
    const int32_t n = upper_.length();
    int32_t i = 0;
    while (i < n) {
        while (i < n && isWhite(text[i]))
            ++i;
        if (i >= n)
            break;
        if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i++];
            // A quote without a partner runs to the end of the text, so no switch after it is
            // found.
            while (i < n && text[i] != quote)
                ++i;
            if (i < n)
                ++i;
            continue;
        }
        // The first match wins, and only the name's length is compared: looking up DB stops at
        // /DBG.
        if (std::strncmp(text + i, upperKey.c_str(), keyLength) == 0)
            return i;
        while (i < n && !isWhite(text[i]))
            ++i;
    }
    return -1;
}

bool CommandLine::findValue(const char *name, int32_t &start, int32_t &length) const
{
    const int32_t at = findSwitch(name);
    if (at < 0)
        return false;
    const char *const text = expanded_.c_str();
    const int32_t n = expanded_.length();
    int32_t i = at;
    // Passes the rest of the switch word, which may be longer than the name asked for.
    while (i < n && !isWhite(text[i]))
        ++i;
    start = i;
    length = 0;
    if (i >= n)
        return true;
    while (i < n && isWhite(text[i]))
        ++i;
    // In "/dir '/home/me/work' /DBG" the switch word ends at 4 and the quote stands at 5, so start
    // becomes 6 and length 13. A missing closing quote makes the value run to the end.
    if (i < n && (text[i] == '\'' || text[i] == '"')) {
        const char quote = text[i++];
        int32_t j = i;
        while (j < n && text[j] != quote)
            ++j;
        start = i;
        length = j - i;
        return true;
    }
    int32_t j = i;
    while (j < n && !isWhite(text[j]))
        ++j;
    start = i;
    length = j - i;
    return true;
}

int CommandLine::getSwitchValue(const char *name, char *buffer, int32_t size) const
{
    int32_t start = 0;
    int32_t length = 0;
    if (!findValue(name, start, length))
        return -1;
    // Without a usable buffer the result still tells whether the switch is present.
    if (buffer == nullptr || size < 1)
        return 0;
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, expanded_.c_str() + start, static_cast<size_t>(length));
    buffer[length] = '\0';
    return 0;
}

int CommandLine::getSwitchValue(const char *name, XString &out) const
{
    int32_t start = 0;
    int32_t length = 0;
    if (!findValue(name, start, length))
        return -1;
    // Cleared only once the switch is found, so a default the caller put in out survives an absent
    // switch.
    out.clear();
    out.append(expanded_.c_str() + start, length);
    out.trimRight();
    return 0;
}
