// Arbitrary text read as dates and times: the generic "m/d/y h:m:s" parse,
// the national forms (the fixed US settings and settings made from
// arbitrary locale patterns, with every date order), then the value is
// formatted in every text form into buffers of exact sizes.
#include "objects/messages/datetime.h"
#include "objects/setup/win32country.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

void format(DateTime value, size_t size)
{
    std::vector<char> buffer(size);
    value.formatLongDate(buffer.data(), size);
    value.formatShortDate(buffer.data(), size);
    value.formatTime(buffer.data(), size);
    value.formatTimeHundredths(buffer.data(), size);
    value.formatShortDateTime(buffer.data(), size);
    value.toText(buffer.data(), size);
    XString text(64);
    value.appendText(text);
    value.toString(text);
    value.isValidDate();
    value.toSerial();
    value.toDosDateTime();
    DateTime copy = value;
    copy.formatPattern(buffer.data(), size, "W, O D, Y h:m:s A (o/d/y) w");
    std::ostringstream out;
    out << value;
    std::istringstream in(out.str());
    DateTime back;
    in >> back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const size_t bufferSize = 1 + data[0] % 40;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string whole = text;
    text.erase(std::strlen(text.c_str()));

    DateTime parsed(text.c_str());
    format(parsed, bufferSize);

    DateTime national;
    nationalFormats().parseDate(text.c_str(), national);
    format(national, bufferSize);

    // National settings from arbitrary patterns: the text up to the first
    // NUL is the date pattern, what follows the time pattern.
    const size_t cut = whole.find('\0');
    const std::string datePattern = whole.substr(0, cut == std::string::npos ? 40 : cut).substr(0, 60);
    const std::string timePattern =
        cut == std::string::npos ? std::string("h:mm:ss tt") : whole.substr(cut + 1).substr(0, 60);
    Win32Country local(datePattern.c_str(), timePattern.c_str());
    for (int16_t order = 0; order < 3; ++order) {
        local.dateOrder = order;
        DateTime value;
        local.parseDate(text.c_str(), value);
        local.Country::parseDate(text.c_str(), value);
        std::vector<char> buffer(bufferSize);
        local.formatDate(buffer.data(), bufferSize, value);
        local.formatTime(buffer.data(), bufferSize, value);
        local.formatDate(buffer.data(), bufferSize, value.month, value.day, value.year);
        Country::formatGenericDate(buffer.data(), bufferSize, value);
        local.formatGrouped(buffer.data(), bufferSize, static_cast<uint16_t>(value.year) * 1000 + (value.day & 0x7F));
        format(value, bufferSize);
    }
    std::istringstream words(text);
    DateTime streamed;
    words >> streamed;
    return 0;
}
