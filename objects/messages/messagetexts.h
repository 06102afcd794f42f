// The table of the engine's numbered message texts, compiled into the
// library. EnumStringTable loads from it as it would from string resources;
// nothing else should need it directly.
#ifndef OBJECTS_MESSAGETEXTS_H
#define OBJECTS_MESSAGETEXTS_H

#include <cstddef>
#include <cstdint>

struct MessageText {
    int32_t id;
    const char *text;
};

// All texts, in ascending id order; `count` receives their number.
const MessageText *messageTexts(std::size_t &count);

// The text of message `id`, or null when the library holds none.
const char *findMessageText(int32_t id);

#endif
