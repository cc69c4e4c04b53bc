/*
 * Spreads numbered tasks over forked workers and gathers their text through one pipe per worker.
 * Each worker sends a header line and the text for every task it does; the parent reads all pipes
 * until they close, then reaps the workers and sorts the texts by task number. With one job or at
 * most one task, the work runs in this process with stdout silenced meanwhile.
 */
#include "Jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace levelrun {

namespace {

// Each task's text goes out as "task <n> <lines>" then its lines.
void writeAll(int fd, const std::string& text)
{
    // write may take fewer bytes than offered, so the loop goes on from the first byte not yet
    // sent.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// The game logs to stdout as it plays: the runs' own output is kept apart.
int quietStdout()
{
    // Text already buffered belongs to the real stdout, so it must leave before descriptor 1 is
    // pointed elsewhere.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
    return saved;
}

void restoreStdout(int saved)
{
    // Flushed before descriptor 1 is switched back, or the game's buffered text would come out on
    // the real stdout.
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    }
}

} // namespace

std::vector<std::string> runJobs(int jobs, int count, const std::function<bool()>& setUp,
                                 const std::function<std::string(int task)>& work)
{
    std::vector<std::string> out(size_t(count > 0 ? count : 0));
    if (jobs <= 1 || count <= 1) {
        const int saved = quietStdout();
        if (setUp())
            for (int t = 0; t < count; ++t)
                out[size_t(t)] = work(t);
        restoreStdout(saved);
        return out;
    }
    // A forked child gets a copy of unflushed buffers, and the same text would then be printed
    // twice.
    std::fflush(stdout);
    std::fflush(stderr);
    struct Worker {
        pid_t pid;
        int fd;
    };
    std::vector<Worker> workers;
    for (int k = 0; k < jobs && k < count; ++k) {
        int fds[2];
        if (pipe(fds) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            quietStdout();
            if (setUp()) {
                // Tasks are dealt out by stride, so workers need no talk between them: with 3 jobs
                // and 8 tasks, worker 0 does 0, 3 and 6, worker 1 does 1, 4 and 7, and worker 2
                // does 2 and 5.
                for (int t = k; t < count; t += jobs) {
                    const std::string text = work(t);
                    // Only newlines are counted, so the text has to end in one; otherwise the next
                    // header would run on from its last line.
                    int lines = 0;
                    for (char c : text)
                        lines += c == '\n';
                    writeAll(fds[1], "task " + std::to_string(t) + " " + std::to_string(lines) + "\n" + text);
                }
            }
            close(fds[1]);
            std::fflush(stdout);
            // _exit skips the exit handlers and static destructors the child inherited from the
            // parent.
            _exit(0);
        }
        // The parent must drop its own write end, or read would never report the end of the
        // worker's output.
        close(fds[1]);
        workers.push_back({pid, fds[0]});
    }
    // Read every worker as it writes: a worker whose pipe fills up would
    // otherwise wait for the ones before it to end.
    std::vector<std::string> texts(workers.size());
    std::vector<pollfd> pipes;
    for (const Worker& w : workers)
        pipes.push_back({w.fd, POLLIN, 0});
    char buffer[65536];
    for (size_t live = pipes.size(); live > 0;) {
        if (poll(pipes.data(), nfds_t(pipes.size()), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < pipes.size(); ++k) {
            // poll skips negative descriptors, so a finished pipe can keep its slot and k still
            // matches texts and workers.
            if (pipes[k].fd < 0 || !(pipes[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(pipes[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[k].append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(pipes[k].fd);
                pipes[k].fd = -1;
                --live;
            }
        }
    }
    for (size_t k = 0; k < workers.size(); ++k) {
        int status = 0;
        waitpid(workers[k].pid, &status, 0);
        std::istringstream in(texts[k]);
        std::string line;
        while (std::getline(in, line)) {
            int task = 0, lines = 0;
            // The range check keeps a damaged header from indexing outside out. A task without a
            // header, as when setUp fails, keeps its empty text.
            if (std::sscanf(line.c_str(), "task %d %d", &task, &lines) != 2 || task < 0 || task >= count) continue;
            std::string text;
            for (int i = 0; i < lines && std::getline(in, line); ++i)
                text += line + "\n";
            out[size_t(task)] = text;
        }
    }
    return out;
}

} // namespace levelrun
