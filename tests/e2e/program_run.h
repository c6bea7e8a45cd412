// Running one of the programs of the build from a test: its exit status and
// what it printed, in a scratch folder of the test's own.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out, err;
};

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A test with a fresh folder `dir` (named after `prefix` and the test),
// removed afterwards.
class Scratch_Test : public ::testing::Test {
protected:
    explicit Scratch_Test(const char* prefix) : prefix_(prefix) {}
    void SetUp() override {
        // A parameterised test's name holds a "/".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = fs::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" + name);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `command` (a shell command line without redirections) with its
    // output caught in the scratch folder; `stdin_file` is read as its input
    // when given.
    Outcome Run(const std::string& command, const std::string& stdin_file = "") {
        std::string cmd = command + (stdin_file.empty() ? "" : " <" + stdin_file) + " >" + (dir / "out").string() +
                          " 2>" + (dir / "err").string();
        Outcome r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(dir / "out");
        r.err = Slurp(dir / "err");
        return r;
    }

    fs::path dir;

private:
    std::string prefix_;
};

}  // namespace e2e
