#pragma once
// Helpers for the tests of the engine's services: a scratch folder holding the
// app's directories, an environment variable set for one scope, and ways to
// make file writes fail even when the tests run as root.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "engine/files.h"
#include "tests/scratch.h"

// A fresh folder per test, removed afterwards; documents and temporary
// directories lie inside it (not yet created).
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<ScratchFolder>("jigwell-test");
        eng::setDirectories(eng::defaultDirectories(root() / "resources", root()));
    }

    void TearDown() override { scratch_.reset(); }

    const std::filesystem::path& root() const { return scratch_->path(); }
    std::filesystem::path documents() const { return root() / "documents"; }

private:
    std::unique_ptr<ScratchFolder> scratch_;
};

class ScopedVariable {
public:
    // A null value unsets the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs write() while no file may grow past a few bytes, so that write(2)
// fails part way. Nothing may print inside: output files are limited too.
template <typename Write>
bool withFileSizeLimit(Write write) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = 8;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tight);
    bool written = write();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return written;
}

// Runs act() as a user for whom file permissions bind: as it is for an
// ordinary user, and as root under the effective user "nobody" for the call,
// since root writes into folders whatever their permissions say.
template <typename Act>
auto asOrdinaryUser(Act act) {
    constexpr uid_t kNobody = 65534;
    const bool root = geteuid() == 0;
    if (root && seteuid(kNobody) != 0) ADD_FAILURE() << "cannot take the user nobody";
    auto result = act();
    if (root && seteuid(0) != 0) ADD_FAILURE() << "cannot become root again";
    return result;
}
