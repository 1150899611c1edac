#pragma once
// A reference side that runs in a process of its own for the whole benchmark: started once, told
// what to do one line at a time on its standard input and answering one line at a time on its
// standard output, so its rounds can be interleaved with ours without a process start in each.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace kxbench {

class LinePeer {
public:
    explicit LinePeer(std::vector<std::string> argv) {
        int toPeer[2];
        int fromPeer[2];
        if (::pipe(toPeer) != 0)
            return;
        if (::pipe(fromPeer) != 0) {
            ::close(toPeer[0]);
            ::close(toPeer[1]);
            return;
        }
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        posix_spawn_file_actions_addclose(&actions, toPeer[1]);
        posix_spawn_file_actions_addclose(&actions, fromPeer[0]);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toPeer[0]);
        ::close(fromPeer[1]);
        in_ = ::fdopen(toPeer[1], "w");
        out_ = ::fdopen(fromPeer[0], "r");
    }
    ~LinePeer() {
        if (in_)
            std::fclose(in_);  // the end of its input ends the peer
        if (out_)
            std::fclose(out_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    bool started() const { return pid_ > 0 && in_ && out_; }

    void send(const std::string& line) {
        std::fputs(line.c_str(), in_);
        std::fputc('\n', in_);
        std::fflush(in_);
    }

    // The peer's next line, without its line end; false when it has ended.
    bool readLine(std::string& line) {
        line.clear();
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            if (c == '\n')
                return true;
            line += static_cast<char>(c);
        }
        return !line.empty();
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

}  // namespace kxbench
