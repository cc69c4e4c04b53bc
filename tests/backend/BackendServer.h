// The backend the tests talk to: a real PostgreSQL and Parse Server on
// loopback, started once for the whole test program by scripts/backend.sh.
// Also a loop that delivers the client's completions, and raw REST calls
// for set-up with the master key or as another player.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/backend/ParseRest.h"

namespace backendtest {

struct Server {
    std::string url, appId, clientKey, masterKey;
    std::string folder;
};
// The running server (started on first use, stopped at exit).
const Server& server();
// Stops Parse Server only / starts it again on the same address.
void pauseServer();
void resumeServer();
// Stops PostgreSQL only (the server then answers with errors) / starts it again.
void stopDatabase();
void startDatabase();
// Holds Parse Server's process still (requests are taken but not answered) / lets it go on.
void freezeServer();
void thawServer();
// The id of the Parse Server process itself (not its supervisor's); "" when none runs.
std::string serverPid();

// A poster whose work runs when the test pumps it, like frames of the game.
class Loop {
public:
    ParseRest::Poster poster();
    // Runs queued work until done() is true or the time (seconds) runs out.
    bool runUntil(const std::function<bool()>& done, double seconds = 60);
    // Waits, running nothing, until work is queued; false if none came (a hang
    // guard of two minutes, far beyond any answer).
    bool waitForWork();
    // Work waiting to run, and work run so far.
    size_t pending();
    size_t delivered() const { return _delivered; }

private:
    std::mutex _lock;
    std::condition_variable _queued;
    std::vector<std::function<void()>> _queue;
    size_t _delivered = 0;
};

// One blocking REST call; master uses the master key, else the session token (may be "").
nlohmann::json call(const std::string& method, const std::string& path, const nlohmann::json& body, bool master,
                    const std::string& sessionToken = "", long* status = nullptr);

} // namespace backendtest
