// ErrorMessage: a message under construction. A numbered (or literal) text
// whose %-placeholders are filled in order by <<, keeping every argument
// separately as well, so that the host receives the finished text followed
// by the raw arguments. Shown through messageHandler unless told otherwise.
#ifndef OBJECTS_ERRORMESSAGE_H
#define OBJECTS_ERRORMESSAGE_H

#include "objects/strings/dstring.h"
#include "objects/strings/xstringf.h"

#include <cstdint>
#include <initializer_list>

class MessageHandler;

class ErrorMessage : public XStringf {
public:
    // The numbered text (with its 8-character head) as the format, then
    // each argument in order.
    template <typename... Args> explicit ErrorMessage(int32_t number, const Args &...args)
    {
        setMessage(number);
        (void)std::initializer_list<int>{((void)(*this << args), 0)...};
    }
    // The text as the format, then each argument in order.
    template <typename... Args> explicit ErrorMessage(const char *text, const Args &...args)
    {
        *this << text;
        (void)std::initializer_list<int>{((void)(*this << args), 0)...};
    }
    ErrorMessage(const ErrorMessage &) = delete;
    ErrorMessage &operator=(const ErrorMessage &) = delete;

    // Starts over with the numbered text as the format and no arguments.
    void setMessage(int32_t number);

    // The first text is the format; later ones fill the next placeholder and
    // join the argument list (an empty text is kept as one blank).
    ErrorMessage &operator<<(const char *text);
    ErrorMessage &operator<<(int32_t value);
    ErrorMessage &operator<<(long value);
    ErrorMessage &operator<<(uint32_t value);
    ErrorMessage &operator<<(char c);

    // [finished text, argument 1, ...] through messageHandler: -1, 0 for
    // "$I", the answer for "$Q".
    int show();
    int ask();
    int askAll();
    int showOn(MessageHandler &handler);
    int askOn(MessageHandler &handler);

    // The double-NUL list of the arguments alone.
    const char *arguments() const { return args_.length() > 0 ? args_.c_str() : "\0"; }

private:
    void addArgument(const char *text);
    DString list() const;

    DString args_{512}; // arguments back to back, each NUL-terminated
};

#endif
