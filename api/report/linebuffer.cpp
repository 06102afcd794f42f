/*
 * Keeps the latest lines in a ring that never grows: add fills or overwrites slots, get and
 * findParagraph count from the oldest line, and clear resets the counters while the slots keep
 * their old contents.
 */
#include "api/report/linebuffer.h"

#include "objects/strings/xstring.h"

bool lineHasText(const TextLine &line)
{
    XString text(2 * TextLine::kTextSize);
    line.getText(text);
    return !text.isBlank();
}

LineBuffer::LineBuffer(int32_t capacity) : lines_(static_cast<std::size_t>(capacity > 0 ? capacity : 1)) {}

void LineBuffer::add(const TextLine &line)
{
    const auto capacity = static_cast<int32_t>(lines_.size());
    if (count_ < capacity) {
        lines_[static_cast<std::size_t>((oldest_ + count_) % capacity)] = line;
        ++count_;
    } else {
        lines_[static_cast<std::size_t>(oldest_)] = line;
        // With capacity 3, a fourth line overwrites slot 0 and oldest_ becomes 1, so get(0) then
        // gives the second line added.
        oldest_ = (oldest_ + 1) % capacity;
    }
}

int32_t LineBuffer::findParagraph(int32_t p) const
{
    for (int32_t i = 0; i < count_; ++i) {
        const TextLine &line = get(i);
        if (line.spare == p && lineHasText(line))
            return i;
    }
    return -1;
}

const TextLine &LineBuffer::get(int32_t i) const
{
    return lines_[static_cast<std::size_t>((oldest_ + i) % static_cast<int32_t>(lines_.size()))];
}

void LineBuffer::clear()
{
    count_ = 0;
    oldest_ = 0;
}
