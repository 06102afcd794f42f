// What the WordNet tests share: where Debian's WordNet lies, a folder of
// links to its files, a small database written from lines, and the output
// of the programs the tests compare with (wn, python3).
#ifndef TESTS_SEARCH_WORDNETTESTHELP_H
#define TESTS_SEARCH_WORDNETTESTHELP_H

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace wntest {

constexpr const char *kDebianFolder = "/usr/share/wordnet";

inline bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Debian's wordnet-base (the database) is installed.
inline bool haveDatabase()
{
    return exists(std::string(kDebianFolder) + "/data.noun") &&
           exists(std::string(kDebianFolder) + "/index.noun");
}

// Debian's wordnet (the wn program) is installed too.
inline bool haveWn()
{
    return haveDatabase() && (exists("/usr/bin/wn") || exists("/usr/local/bin/wn"));
}

// A new empty folder under TMPDIR.
inline std::string makeFolder(const char *stem)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char *made = ::mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

inline void removeTree(const std::string &folder)
{
    if (folder.empty())
        return;
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        std::perror("rm");
}

inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of links to Debian's eight data and index files.
inline std::string linkDebian(const char *stem)
{
    const std::string folder = makeFolder(stem);
    for (const char *kind : {"data.", "index."})
        for (const char *pos : {"noun", "verb", "adj", "adv"}) {
            const std::string name = std::string(kind) + pos;
            if (::symlink((std::string(kDebianFolder) + "/" + name).c_str(), (folder + "/" + name).c_str()) != 0)
                std::perror("symlink");
        }
    return folder;
}

// What a program prints on standard output; the arguments are passed as
// they are, without a shell.
inline std::string run(const std::vector<std::string> &args)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

// The lemmas of an index file, in file order (Python reads the file).
inline std::vector<std::string> lemmas(const std::string &indexFile)
{
    const std::string script =
        "import sys\n"
        "for line in open(sys.argv[1], 'rb'):\n"
        "    if not line.startswith(b' '):\n"
        "        sys.stdout.buffer.write(line.split()[0] + b'\\n')\n";
    const std::string out = run({"python3", "-c", script, indexFile});
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(out.substr(start, end - start));
    return result;
}

}  // namespace wntest

#endif
