// Arbitrary bytes as a script: split line by line through the parser, then
// run by the runner from a scratch folder of the process's own. Inputs that
// could name anything outside that folder (a '/', a '%' reference, "..")
// are only parsed, so the built-in system commands, listings and index
// jobs of a run touch nothing but the scratch folder.
#include "api/script/scriptparser.h"
#include "api/script/scriptrunner.h"
#include "api/script/scriptservices.h"
#include "api/useroptions.h"
#include "fuzzscratch.h"
#include "import/builtin/builtinviewers.h"
#include "import/importfile.h"
#include "objects/setup/workfilename.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool staysInTheFolder(const std::string &text)
{
    return text.find('/') == std::string::npos && text.find('%') == std::string::npos &&
           text.find("..") == std::string::npos && text.find('~') == std::string::npos &&
           text.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string folder = [] {
        static const std::string path = fuzzScratchPath("script_fuzz", "");
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        registerViewers();
        setFolders(path.c_str(), path.c_str());
        return path;
    }();
    const std::string text(reinterpret_cast<const char *>(data), size);

    ScriptParser words(nullptr);
    words.split(text.c_str());
    for (int32_t i = 0; i < words.count(); ++i)
        if (words.word(i) == nullptr || words.code(i) < 0)
            std::abort();

    const std::string script = folder + "/input.scr";
    if (!writeFuzzScratch(script, data, size))
        return 0;
    {
        ImportFile reader;
        if (reader.openFile(script.c_str()) == 0) {
            ScriptParser parser(&reader);
            while (parser.readLine() == 0) {
                if (parser.count() > ScriptParser::kMaxWords || parser.line().length() >= ScriptParser::kLineCapacity)
                    std::abort();
                // The rest of the line stays inside it, past every word too.
                const char *start = parser.line().c_str();
                for (int32_t n : {0, 1, 2, parser.count(), parser.count() + 1}) {
                    const char *rest = parser.restOfLine(n);
                    if (rest < start || rest > start + parser.line().length())
                        std::abort();
                }
            }
        }
    }
    if (staysInTheFolder(text) && chdir(folder.c_str()) == 0) {
        ScriptRunner runner;
        if (runner.open(script.c_str()) == 0)
            runner.execute();
    }
    // The process-wide state a run may change, back for the next input.
    resetScriptEnvironmentTexts();
    userOptions().setAllDefaults();
    userOptions().apply();
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
