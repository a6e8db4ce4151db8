#pragma once
// Helpers for the tests of the engine's services: a scratch folder holding the
// app's directories, an environment variable set for one scope, and ways to
// make file reads and writes fail even when the tests run as root.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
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

// While it lives, file permissions bind this thread even when it runs as
// root: the capabilities that override them are left out of its effective
// set, and put back at the end.
class PermissionsBind {
public:
    PermissionsBind() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct bound[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            bound[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = syscall(SYS_capset, &header_, bound) == 0;
    }
    ~PermissionsBind() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Runs act() as a user for whom file permissions bind: as it is for an
// ordinary user, and for root with the overriding capabilities left out.
template <typename Act>
auto asOrdinaryUser(Act act) {
    PermissionsBind bind;
    return act();
}

// The file or folder with only the given permissions while the object lives.
class ScopedPermissions {
public:
    ScopedPermissions(std::filesystem::path path, std::filesystem::perms perms) : path_(std::move(path)) {
        std::error_code ignored;
        old_ = std::filesystem::status(path_, ignored).permissions();
        std::filesystem::permissions(path_, perms, ignored);
    }
    ~ScopedPermissions() {
        std::error_code ignored;
        std::filesystem::permissions(path_, old_, ignored);
    }
    ScopedPermissions(const ScopedPermissions&) = delete;
    ScopedPermissions& operator=(const ScopedPermissions&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::perms old_{};
};

// What is written to stderr while it lives, collected through a pipe, so
// that a file size limit in force meanwhile cannot swallow it.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        if (::pipe(pipe_) != 0) return;
        ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);  // a full pipe drops output instead of blocking
        saved_ = ::dup(2);
        ::dup2(pipe_[1], 2);
    }
    ~StderrCapture() { text(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture the first time; the text captured.
    const std::string& text() {
        if (saved_ < 0) return text_;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
        ::close(pipe_[1]);
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(got));
        ::close(pipe_[0]);
        return text_;
    }
    // The lines that hold the piece of text.
    int linesWith(const std::string& piece) {
        int lines = 0;
        std::size_t start = 0;
        const std::string& all = text();
        while (start < all.size()) {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            if (all.substr(start, end - start).find(piece) != std::string::npos) ++lines;
            start = end + 1;
        }
        return lines;
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::string text_;
};
