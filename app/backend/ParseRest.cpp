/*
 * Turns calls into queued jobs that one worker thread drives through a single libcurl multi
 * handle. The caller's thread fills a Job and wakes the worker; run() takes the queue, start()
 * gives each job an easy handle, and finish() turns the outcome into a ParseReply for the poster.
 * The lock guards the job queue and the stop flag alone: the in-flight list belongs to the worker,
 * the configuration stays fixed after construction, and the session token is copied into a job
 * before it is queued.
 */
#include "app/backend/ParseRest.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

#include "tern/base/Director.h"
#include "tern/base/Scheduler.h"

namespace {

// scheme://host[:port] of an address, lower-cased scheme and host.
std::string originOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    const size_t end = url.find_first_of("/?#", scheme + 3);
    std::string origin = url.substr(0, end);
    for (char& c : origin)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

std::string hostOf(const std::string& origin)
{
    std::string host = origin.substr(origin.find("://") + 3);
    if (const size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    if (!host.empty() && host[0] == '[') return host.substr(1, host.find(']') - 1);
    return host.substr(0, host.find(':'));
}

// localhost, ::1 or a dotted address in 127.0.0.0/8 (four decimal parts of
// 0..255): a name that only begins with "127." may be anyone's.
bool isLoopback(const std::string& host)
{
    if (host == "localhost" || host == "::1") return true;
    int parts = 0;
    size_t at = 0;
    while (at <= host.size()) {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string part = host.substr(at, dot - at);
        // The length and digit tests come before stoi, which would throw on an empty or
        // non-numeric part or on a number too large for an int.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(part) > 255 || (parts == 0 && part != "127"))
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

// libcurl's write callback, run on the worker for each piece of an answer. Returning fewer bytes
// than were offered makes libcurl fail with CURLE_WRITE_ERROR, which finish() reports as an answer
// that is too large.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* answer = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (answer->size() + bytes > ParseRest::kMaxAnswerBytes) return 0; // aborts the transfer
    answer->append(data, bytes);
    return bytes;
}

void mainThread(std::function<void()> work)
{
    tern::Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(work));
}

} // namespace

// One request in flight: its job, its easy handle and what came back so far.
struct ParseRest::Transfer {
    Job job;
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    std::string answer;
    ~Transfer()
    {
        // The handle goes first because it still refers to the header list; libcurl does not copy
        // that list.
        if (curl) curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
};

ParseRest::ParseRest(Config config, Poster poster)
    : _config(std::move(config)), _poster(poster ? std::move(poster) : Poster(mainThread))
{
    // Paths given to request() begin with '/', so the address must not end with one: ".../parse//"
    // becomes ".../parse".
    while (!_config.serverURL.empty() && _config.serverURL.back() == '/')
        _config.serverURL.pop_back();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    // Started last, since run() uses the multi handle and the configuration straight away.
    _worker = std::thread([this] { run(); });
}

ParseRest::~ParseRest()
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
        _jobs.clear();
    }
    // The worker leaves its poll at once and drops what is still in flight.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    // The worker must have ended before the multi handle it uses is freed.
    _worker.join();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

bool ParseRest::acceptableServer(const std::string& url, std::string* why)
{
    const std::string origin = originOf(url);
    if (origin.rfind("https://", 0) == 0) return true;
    if (origin.rfind("http://", 0) == 0 && isLoopback(hostOf(origin))) return true;
    if (why) *why = "the server address must use https (plain http only on this machine's loopback)";
    return false;
}

// Affects later requests only, as those already queued carry their own copy. The member has no
// lock, so set it on the thread that makes the requests.
void ParseRest::setSessionToken(const std::string& token) { _sessionToken = token; }

void ParseRest::request(const std::string& method, const std::string& path, const nlohmann::json& body, Callback done)
{
    // A null body becomes an empty text. Strings inside the body must be valid UTF-8, because
    // dump() throws on others.
    enqueue({method, _config.serverURL + path, body.is_null() ? std::string() : body.dump(), "application/json",
             _sessionToken, std::move(done)});
}

void ParseRest::uploadFile(const std::string& name, const std::string& bytes, Callback done)
{
    // The name goes into the address unescaped, so it must already be fit for a URL path.
    enqueue({"POST", _config.serverURL + "/files/" + name, bytes, "application/octet-stream", _sessionToken,
             std::move(done)});
}

void ParseRest::download(const std::string& url, Callback done)
{
    const std::string origin = originOf(url);
    const bool onFileHost = !_config.fileHost.empty() && origin == originOf(_config.fileHost + "/");
    // Only the origin is compared, so a file may lie outside the server's mount path. An address
    // without a scheme has an empty origin and is refused before any comparison.
    if (origin.empty() || (origin != originOf(_config.serverURL) && !onFileHost)) {
        ParseReply refused;
        refused.code = kOtherError;
        refused.error = "the file is not on the game's server";
        _poster([done = std::move(done), refused] { done(refused); });
        return;
    }
    // The session token is left empty, so a file is fetched without the player's session.
    enqueue({"GET", url, {}, {}, {}, std::move(done)});
}

void ParseRest::enqueue(Job job)
{
    {
        std::lock_guard<std::mutex> guard(_lock);
        _jobs.push_back(std::move(job));
    }
    // curl_multi_wakeup may be called from another thread. A wake-up that arrives between two
    // polls is not lost: the next poll returns at once.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void ParseRest::run()
{
    CURLM* multi = static_cast<CURLM*>(_multi);
    for (;;) {
        std::deque<Job> fresh;
        {
            std::lock_guard<std::mutex> guard(_lock);
            if (_stopping) break;
            // Swapping empties the queue in one step, so callers do not wait for the lock while
            // transfers are set up.
            fresh.swap(_jobs);
        }
        for (Job& job : fresh) {
            auto transfer = std::make_unique<Transfer>();
            transfer->job = std::move(job);
            start(std::move(transfer));
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result is read before the handle is removed, because removal invalidates the
            // message.
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, message->easy_handle);
            _inFlight.erase(std::find(_inFlight.begin(), _inFlight.end(), transfer));
            std::unique_ptr<Transfer> owned(transfer);
            ParseReply reply = finish(*owned, result);
            // The closure holds the completion and the reply but not this client, so it can still
            // run after the client is destroyed.
            _poster([done = std::move(owned->job.done), reply = std::move(reply)] {
                if (done) done(reply);
            });
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Stopping: whatever is still in flight is dropped without completion.
    for (Transfer* transfer : _inFlight) {
        curl_multi_remove_handle(multi, transfer->curl);
        delete transfer;
    }
    _inFlight.clear();
}

void ParseRest::start(std::unique_ptr<Transfer> transfer)
{
    CURL* curl = curl_easy_init();
    const Job& job = transfer->job;
    if (!curl) {
        ParseReply reply;
        reply.code = kConnectionFailed;
        reply.error = "no HTTP client";
        _poster([done = std::move(transfer->job.done), reply] {
            if (done) done(reply);
        });
        return;
    }
    transfer->curl = curl;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("X-Parse-Application-Id: " + _config.appId).c_str());
    headers = curl_slist_append(headers, ("X-Parse-Client-Key: " + _config.clientKey).c_str());
    if (!job.sessionToken.empty())
        headers = curl_slist_append(headers, ("X-Parse-Session-Token: " + job.sessionToken).c_str());
    if (!job.contentType.empty()) headers = curl_slist_append(headers, ("Content-Type: " + job.contentType).c_str());
    transfer->headers = headers;
    // Lets run() find the Transfer again from the finished easy handle.
    curl_easy_setopt(curl, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, job.method.c_str());
    if (job.method != "GET") {
        // libcurl keeps only a pointer to the body, so the job must live in the Transfer until the
        // request ends. The explicit size allows zero bytes inside an uploaded file.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead away from the origin that download() checked. It is not followed, and
    // finish() reports its 3xx status as an error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which would be unsuitable on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Connecting gets at most 10 seconds of the whole: a limit of 20 gives 10, a limit of 5 gives
    // 5.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(10L, _config.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, _config.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer->answer);
    curl_multi_add_handle(static_cast<CURLM*>(_multi), curl);
    _inFlight.push_back(transfer.release()); // the worker's until it is done
}

ParseReply ParseRest::finish(Transfer& transfer, int code)
{
    const CURLcode result = static_cast<CURLcode>(code);
    ParseReply reply;
    reply.bytes = std::move(transfer.answer);
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &reply.httpStatus);
    if (result != CURLE_OK) {
        // The code is set even if a status had arrived: a transfer that times out after a 200
        // header has httpStatus 200 and code 100, so ok() is false.
        reply.code = result == CURLE_WRITE_ERROR ? kOtherError : kConnectionFailed;
        reply.error = result == CURLE_WRITE_ERROR ? "the answer is too large" : curl_easy_strerror(result);
        reply.bytes.clear();
        return reply;
    }
    // Parsing without exceptions gives a discarded value for anything but JSON. That becomes null,
    // so a binary download still succeeds with its content in bytes.
    reply.body = nlohmann::json::parse(reply.bytes, nullptr, false);
    if (reply.body.is_discarded()) reply.body = nullptr;
    // The server's own code and text win when present: a 404 with code 101 gives 101, while a 502
    // with an HTML page gives -1 and "HTTP 502".
    if (reply.httpStatus < 200 || reply.httpStatus >= 300) {
        reply.code = kOtherError;
        if (reply.body.is_object()) {
            if (reply.body.contains("code") && reply.body["code"].is_number_integer())
                reply.code = reply.body["code"].get<int>();
            if (reply.body.contains("error") && reply.body["error"].is_string())
                reply.error = reply.body["error"].get<std::string>();
        }
        if (reply.error.empty()) reply.error = "HTTP " + std::to_string(reply.httpStatus);
        // A failed status must not keep code 0, which stands for success.
        if (reply.code == 0) reply.code = kOtherError;
    }
    return reply;
}
