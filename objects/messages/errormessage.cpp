/*
 * Builds a message in two parallel forms: XStringf fills the placeholders of the finished text
 * while args_ collects the same values as separate strings. Each << that adds a value does both,
 * and list joins the two into one NUL-separated list that the show and ask methods hand to a
 * MessageHandler.
 */
#include "objects/messages/errormessage.h"

#include "objects/messages/messagehandler.h"

#include <cstdio>

void ErrorMessage::setMessage(int32_t number)
{
    XString text(MessageHandler::kFormatSize);
    messageHandler.formatMsg(text, number);
    // Earlier arguments belong to the old format and would otherwise reach the host with the new
    // text.
    args_.clear();
    reserve(MessageHandler::kFormatSize);
    setFormat(text);
}

void ErrorMessage::addArgument(const char *text)
{
    // A blank stands in for an empty text, since an empty string would end the list early.
    args_.append(text != nullptr && text[0] != '\0' ? text : " ");
    args_.appendBytes("", 1);
}

ErrorMessage &ErrorMessage::operator<<(const char *text)
{
    if (isEmpty()) {
        reserve(MessageHandler::kFormatSize);
        XStringf::operator<<(text);
        return *this;
    }
    XStringf::operator<<(text);
    addArgument(text);
    return *this;
}

ErrorMessage &ErrorMessage::operator<<(int32_t value)
{
    XStringf::operator<<(value);
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    addArgument(number);
    return *this;
}

ErrorMessage &ErrorMessage::operator<<(long value)
{
    return *this << static_cast<int32_t>(value);
}

ErrorMessage &ErrorMessage::operator<<(uint32_t value)
{
    XStringf::operator<<(value);
    char number[16];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(value));
    addArgument(number);
    return *this;
}

ErrorMessage &ErrorMessage::operator<<(char c)
{
    XStringf::operator<<(c);
    const char text[2] = {c, '\0'};
    addArgument(text);
    return *this;
}

DString ErrorMessage::list() const
{
    // For the text "A x" with the argument "x" the list is A x, NUL, x, NUL, NUL; without
    // arguments it is the text and two NULs.
    DString out;
    out.append(c_str());
    out.appendBytes("", 1);
    if (args_.length() > 0)
        out.appendBytes(args_.c_str(), args_.length());
    out.appendBytes("", 1);
    return out;
}

int ErrorMessage::show()
{
    return showOn(messageHandler);
}

int ErrorMessage::ask()
{
    return askOn(messageHandler);
}

int ErrorMessage::askAll()
{
    const DString l = list();
    return messageHandler.askAllText(l.c_str());
}

int ErrorMessage::showOn(MessageHandler &handler)
{
    // The list is a local, so the pointer is good only during the call.
    const DString l = list();
    return handler.showText(l.c_str());
}

int ErrorMessage::askOn(MessageHandler &handler)
{
    const DString l = list();
    return handler.askText(l.c_str());
}
