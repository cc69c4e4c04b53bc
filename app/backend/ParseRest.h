// ParseRest: a small client of the Parse REST protocol over libcurl. Requests
// run side by side on a worker thread (a server that never answers holds up
// only its own requests); each answer is handed back through a poster (by
// default the engine's main-thread queue), so a completion never runs inside
// the call that started it.
//
//     ParseRest rest({"https://example.org/parse", appId, clientKey});
//     rest.request("GET", "/classes/GHTruckInfo3?limit=1", nullptr, [](const ParseReply& r) {
//         if (r.ok()) use(r.body["results"]);
//     });
//
// Plain http is accepted only for loopback addresses; certificate and host
// checks stay on. The session token is sent as a header and never logged.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

struct ParseReply {
    long httpStatus = 0; // 0 when no answer came
    int code = 0;        // the protocol's error code, 0 on success, 100 when the server was not reached
    std::string error;   // the server's or the transport's error text
    nlohmann::json body; // the answer as JSON (null when it was not JSON)
    std::string bytes;   // the raw answer (file downloads)

    bool ok() const { return code == 0 && httpStatus >= 200 && httpStatus < 300; }
};

class ParseRest {
public:
    static constexpr int kConnectionFailed = 100;
    static constexpr int kObjectNotFound = 101;
    static constexpr int kOtherError = -1;
    // Answers larger than this are refused (a hostile or broken server).
    static constexpr size_t kMaxAnswerBytes = 16u << 20;

    struct Config {
        std::string serverURL; // up to and including the mount path, e.g. ".../parse"
        std::string appId;
        std::string clientKey;
        long timeoutSeconds = 20;
        // Where else the server may keep its files (scheme://host[:port], e.g.
        // a shared store behind several servers); "" for the server alone.
        std::string fileHost;
    };
    using Callback = std::function<void(const ParseReply&)>;
    using Poster = std::function<void(std::function<void()>)>;

    // poster delivers completions; null uses the Director's main-thread queue.
    explicit ParseRest(Config config, Poster poster = nullptr);
    // Stops the worker at once; requests not yet answered are dropped without completion.
    ~ParseRest();
    ParseRest(const ParseRest&) = delete;
    ParseRest& operator=(const ParseRest&) = delete;

    // True for https, or http to a loopback address; otherwise false with why.
    static bool acceptableServer(const std::string& url, std::string* why);

    void setSessionToken(const std::string& token);
    const std::string& serverURL() const { return _config.serverURL; }

    // A JSON request to serverURL + path; body null sends none.
    void request(const std::string& method, const std::string& path, const nlohmann::json& body, Callback done);
    // Stores bytes as a file named name; the reply body holds "name" and "url".
    void uploadFile(const std::string& name, const std::string& bytes, Callback done);
    // Fetches a file the server named; only addresses on the server's own
    // origin or on the configured file host.
    void download(const std::string& url, Callback done);

private:
    struct Job {
        std::string method;
        std::string url;
        std::string body;
        std::string contentType;
        std::string sessionToken;
        Callback done;
    };
    struct Transfer;
    void enqueue(Job job);
    void run();
    void start(std::unique_ptr<Transfer> transfer);
    ParseReply finish(Transfer& transfer, int result);

    Config _config;
    Poster _poster;
    std::string _sessionToken;
    std::mutex _lock;
    std::deque<Job> _jobs;
    bool _stopping = false;
    void* _multi = nullptr;           // the libcurl multi handle the worker drives
    std::vector<Transfer*> _inFlight; // the worker's alone
    std::thread _worker;
};
