// The fixture of the script runner tests: an engine started on a private
// folder of the test's own, scripts written into it and run through a
// ScriptRunner whose output lines are kept.
#ifndef TESTS_API_SCRIPT_SCRIPTRUNNERTEST_H
#define TESTS_API_SCRIPT_SCRIPTRUNNERTEST_H

#include "api/dllinterface.h"
#include "api/script/scriptrunner.h"
#include "index/indexlibrary.h"
#include "io/iotestdir.h"
#include "objects/messages/debuglog.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        std::filesystem::create_directories(dir.file("home"));
        std::filesystem::create_directories(dir.file("work"));
        trvInitInfo init;
        std::strcpy(init.homeDir, dir.file("home").c_str());
        std::strcpy(init.privateDir, dir.file("work").c_str());
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
    }

    void TearDown() override
    {
        int16_t result = 0;
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        setLogCallback(nullptr, nullptr);
        indexLibrary().clear();
        if (!savedCwd_.empty()) {
            EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        }
    }

    static void collect(void *data, int32_t kind, const char *text)
    {
        auto *self = static_cast<ScriptRunnerTest *>(data);
        if (kind == 1)
            self->lines.emplace_back(text);
    }

    // Writes the script and runs it; the lines come in `lines`, each
    // output call split at its line breaks.
    int run(const std::string &text, const std::string &name = "test.scr")
    {
        return runFile(dir.write(name, text));
    }

    int runFile(const std::string &path)
    {
        lines.clear();
        ScriptRunner runner;
        EXPECT_TRUE(runner.isReady());
        runner.setOutput(collect, this);
        if (before)
            before(runner);
        if (runner.open(path.c_str()) != 0)
            return -2;
        return runner.execute();
    }

    // The output as lines: each output call split at CR LF or LF, the time
    // stamps' and the heading's clock masked as "T" and the date as "D".
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        const std::regex clock("[0-9]{2}:[0-9]{2}:[0-9]{2}");
        for (const std::string &line : lines) {
            std::string text = std::regex_replace(line, clock, "T");
            std::string part;
            std::istringstream in(text);
            while (std::getline(in, part)) {
                if (!part.empty() && part.back() == '\r')
                    part.pop_back();
                out.push_back(part);
            }
            if (text.empty())
                out.push_back("");
        }
        return out;
    }

    bool shows(const std::string &line) const
    {
        for (const std::string &l : shown())
            if (l == line)
                return true;
        return false;
    }

    static std::string readFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    IoTestDir dir;
    std::vector<std::string> lines;
    std::function<void(ScriptRunner &)> before;

private:
    std::string savedCwd_;
};

#endif
