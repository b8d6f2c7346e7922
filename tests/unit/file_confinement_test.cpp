// A child kept by the kernel to the folders and files named for it: what it
// may read, write and run, and what stays closed to it (skipped where the
// kernel has no Landlock).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/child_process.h"
#include "platform/file_confinement.h"

namespace kalix {

namespace fs = std::filesystem;

namespace {

class FileConfinementTest : public testing::Test {
  protected:
    void SetUp() override {
        if (fileConfinementVersion() == 0) GTEST_SKIP() << "the kernel has no Landlock";
        char pattern[] = "/tmp/kalix-confinement-XXXXXX";
        root = mkdtemp(pattern);
        for (const char* name : {"own", "readable", "outside", "notebook/images"})
            fs::create_directories(root / name);
        write("readable/a.txt", "readable");
        write("own/b.txt", "own");
        write("outside/secret.txt", "secret");
        write("notebook/nb.tex", "tex");
        write("notebook/.hidden", "hidden");
        write("notebook/images/nb-001.png", "png");
        fs::create_symlink(root / "outside", root / "notebook/linked");
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }
    void write(const char* name, const char* text) { std::ofstream(root / name) << text; }
    // The system's programs and libraries, the folders of the test.
    void allowTestFolders(FileConfinement& confinement) {
        for (const char* folder : {"/usr", "/bin", "/lib", "/lib64"})
            confinement.allow(folder, FileAccess::execute);
        confinement.allow("/etc/ld.so.cache", FileAccess::read);
        confinement.allow("/dev/null", FileAccess::write);
        confinement.allow(root / "readable", FileAccess::read);
        confinement.allow(root / "own", FileAccess::write);
        confinement.allowVisibleEntries(root / "notebook", FileAccess::read);
    }
    // The exit status of the shell command, confined.
    int confined(const std::string& command) {
        FileConfinement confinement;
        EXPECT_TRUE(confinement.usable());
        allowTestFolders(confinement);
        ProgramRun run =
            runProgram({"/bin/sh", "-c", command}, root.string(), 1, nullptr, &confinement);
        EXPECT_TRUE(run.started) << run.error;
        return run.exitStatus;
    }

    fs::path root;
};

}  // namespace

TEST_F(FileConfinementTest, AChildReadsAndWritesOnlyWhereItsRulesSay) {
    struct Case {
        const char* command;
        bool allowed;
    };
    for (Case c : {Case{"cat readable/a.txt", true},
                   {"cat own/b.txt", true},
                   {"ls readable", true},
                   {"echo x > own/new.txt", true},
                   {"mkdir own/sub && echo x > own/sub/new.txt && rm -r own/sub", true},
                   {"cat notebook/nb.tex notebook/images/nb-001.png", true},
                   {"cat outside/secret.txt", false},
                   {"ls outside", false},
                   {"cat /etc/hostname", false},
                   {"cat notebook/.hidden", false},
                   {"cat notebook/linked/secret.txt", false},
                   {"ls notebook", false},
                   {"echo x > readable/new.txt", false},
                   {"echo x >> outside/secret.txt", false},
                   {"echo x > notebook/new.txt", false},
                   {"rm outside/secret.txt", false},
                   {"ln outside/secret.txt own/linked.txt", false},
                   {"mv outside/secret.txt own/", false}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(confined(std::string(c.command) + " 2>/dev/null") == 0, c.allowed);
    }
    std::ifstream secret(root / "outside/secret.txt");
    std::string text;
    secret >> text;
    EXPECT_EQ(text, "secret");
    EXPECT_TRUE(fs::exists(root / "own/new.txt"));
    for (const char* name : {"readable/new.txt", "notebook/new.txt", "own/linked.txt"})
        EXPECT_FALSE(fs::exists(root / name)) << name;
}

// A program outside the folders it may run from is not started, and the
// reason is the system's; a program it starts is held by the same rules.
TEST_F(FileConfinementTest, WhatTheRulesDoNotLetRunIsNotStarted) {
    fs::copy_file("/bin/true", root / "outside/true");
    FileConfinement confinement;
    allowTestFolders(confinement);
    ProgramRun run = runProgram({(root / "outside/true").string()}, "", 1, nullptr, &confinement);
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.error, std::strerror(EACCES));
    EXPECT_NE(confined("sh -c 'cat outside/secret.txt' 2>/dev/null"), 0);
}

}  // namespace kalix
