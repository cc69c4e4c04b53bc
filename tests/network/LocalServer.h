// The download tests' HTTP(S) server (http_test_server.py beside this file),
// started on 127.0.0.1 and stopped when the object goes.
//
//     LocalServer http;                       // or LocalServer https(certFile, keyFile);
//     if (http.port() == 0) fail();
//     std::string url = http.url("/bytes/100");
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tern::test {

class LocalServer {
public:
    // The script beside this header, found from the test data directory.
    static std::string defaultScript()
    {
        const char* data = std::getenv("TERN_TEST_DATA");
        return std::string(data ? data : "tests/data") + "/../network/http_test_server.py";
    }

    explicit LocalServer(const std::string& cert = "", const std::string& key = "",
                         const std::string& script = defaultScript())
    {
        std::vector<std::string> args = {"/usr/bin/python3", script, "--lifetime", "300"};
        if (!cert.empty()) args.insert(args.end(), {"--cert", cert, "--key", key});
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        _stdin = in[1];
        FILE* reader = fdopen(out[0], "r");
        int port = 0;
        if (reader && std::fscanf(reader, "port %d", &port) == 1) _port = port;
        if (reader) fclose(reader);
    }
    ~LocalServer()
    {
        if (_stdin >= 0) close(_stdin); // the server stops when its input closes
        if (_pid > 0) {
            int status = 0;
            for (int i = 0; i < 200 && waitpid(_pid, &status, WNOHANG) == 0; ++i)
                usleep(10000);
            if (waitpid(_pid, &status, WNOHANG) == 0) {
                kill(_pid, SIGKILL);
                waitpid(_pid, &status, 0);
            }
        }
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // 0 when the server did not start.
    int port() const { return _port; }
    std::string url(const std::string& path, const std::string& scheme = "http",
                    const std::string& host = "127.0.0.1") const
    {
        return scheme + "://" + host + ":" + std::to_string(_port) + path;
    }

private:
    pid_t _pid = -1;
    int _stdin = -1;
    int _port = 0;
};

// The bytes /bytes/N and friends send: byte i is (i * 7) % 251.
inline std::vector<unsigned char> servedBytes(size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7) % 251);
    return bytes;
}

} // namespace tern::test
