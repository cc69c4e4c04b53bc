// Raw requests to the test backend as a hostile or ordinary client would send
// them (any path, body, headers, a forwarded address), and the pieces of the
// game's data: anonymous players, run files and their uploads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BackendServer.h"

namespace backendtest {

struct Reply {
    long status = 0;
    nlohmann::json body; // discarded when the answer is no JSON
};

struct Request {
    std::string method = "GET";
    std::string path;         // below the server's URL, or a whole http:// address
    std::string body;         // sent as is
    std::string sessionToken; // "" for none
    std::string forwardedFor; // X-Forwarded-For, "" for none
    std::string source;       // the local address to send from (127.x.y.z), "" for the usual one
    std::string contentType = "application/json";
    bool master = false;
    const Server* target = nullptr; // another backend than the test server (several instances)
};
Reply send(const Request& request);

// A new anonymous player, as the game makes one, on a device of its own: its
// requests come from an address of its own on this machine's loopback
// (every address is limited alike).
struct Player {
    std::string id, token;
    std::string source;
};
Player anonymousPlayer(const Server* target = nullptr);
// A loopback address no other caller of this function gets.
std::string freshSource();

// A run file of n samples in the game's format: a drive of level 1 from its
// start past its finish (any level starts and ends alike). Each call makes
// other bytes (a server takes a content from one player only) unless a
// variant (0 and up) is named: the same variant gives the same bytes.
std::vector<uint8_t> runFile(int samples, int variant = -1);
// The time value the game stores for a run of n samples.
int timeValueOf(int samples);
// A run file (as runFile) whose time value is score: the server stores a run
// only with the time value of its own file ("" when no recording of at most
// 2047 samples has that time value).
std::string runFileFor(int score, int variant = 0);
// What the server knows of every level to judge a run (runLimits.json).
const nlohmann::json& runLimits();
// Uploads bytes as "truckinfo.bin" (or another name); the reply holds name and url.
Reply uploadFile(const Player& player, const std::vector<uint8_t>& bytes, const std::string& name = "truckinfo.bin",
                 const Server* target = nullptr, const std::string& forwardedFor = "");

// A run row as the game writes it for the uploaded file.
nlohmann::json runRow(const Player& player, const nlohmann::json& file, int level, int score);
// A backup row as the game writes it.
nlohmann::json backupRow(const Player& player, const std::string& deviceType);

// Percent-encodes text for a query string.
std::string urlEncode(const std::string& text);

// The folder of the test backend's files (DIR of scripts/backend.sh).
std::string serverFolder();
// Runs SQL on the test backend's database (with or without its password); psql's output.
std::string psql(const std::string& sql, bool withPassword = true);
// Runs a shell command; its output.
std::string shell(const std::string& command);

} // namespace backendtest
