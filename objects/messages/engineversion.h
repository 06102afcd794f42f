// The engine's version, in the one place the debug log's header, the
// version exports and the searcher's diagnostic request take it from.
#ifndef OBJECTS_MESSAGES_ENGINEVERSION_H
#define OBJECTS_MESSAGES_ENGINEVERSION_H

#include <cstdint>

#define TRV_ENGINE_MAJOR 5
#define TRV_ENGINE_MINOR 0
#define TRV_ENGINE_BUILD 5010

#define TRV_ENGINE_TEXT_OF(x) #x
#define TRV_ENGINE_TEXT(x) TRV_ENGINE_TEXT_OF(x)
// "5.0 build 5010"
#define TRV_ENGINE_VERSION_TEXT                                                        \
    TRV_ENGINE_TEXT(TRV_ENGINE_MAJOR) "." TRV_ENGINE_TEXT(TRV_ENGINE_MINOR) " build " \
        TRV_ENGINE_TEXT(TRV_ENGINE_BUILD)

constexpr int32_t kEngineMajorVersion = TRV_ENGINE_MAJOR;
constexpr int32_t kEngineMinorVersion = TRV_ENGINE_MINOR;
constexpr int32_t kEngineBuild = TRV_ENGINE_BUILD;

#endif
