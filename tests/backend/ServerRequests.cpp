/*
 * Builds HTTP requests with libcurl, parses the answers as JSON, and makes the run files and rows
 * those requests carry. A player signed up through send keeps its token and source address, which
 * uploadFile puts on its own request; the reply's body then feeds runRow. runFile takes its
 * geometry from runLimits and its stored time from timeValueOf, and runFileFor searches that same
 * time function for a wanted score. The counters and the parsed limits are function-local statics,
 * so they last for the whole process.
 */
#include "ServerRequests.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "gameplay/TruckInfo.h"

namespace backendtest {
namespace {

size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    // libcurl may deliver an answer in several pieces; returning anything but the full byte count
    // aborts the transfer.
    return size * count;
}

void putWord(std::vector<uint8_t>& out, uint32_t word)
{
    // Low byte first, whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void putFloat(std::vector<uint8_t>& out, float value)
{
    // Copies the bit pattern, not the rounded value: 1.0f is written as 00 00 80 3F.
    uint32_t word;
    std::memcpy(&word, &value, 4);
    putWord(out, word);
}

std::string randomUuid()
{
    static std::mt19937_64 random(std::random_device{}());
    char text[40];
    // The fixed 4 and 8 mark a random (version 4) UUID; the masks hold each group to its width,
    // giving 36 characters and a terminator.
    std::snprintf(text, sizeof(text), "%08llx-%04llx-4%03llx-8%03llx-%012llx",
                  static_cast<unsigned long long>(random() & 0xffffffff),
                  static_cast<unsigned long long>(random() & 0xffff), static_cast<unsigned long long>(random() & 0xfff),
                  static_cast<unsigned long long>(random() & 0xfff),
                  static_cast<unsigned long long>(random() & 0xffffffffffff));
    return text;
}

} // namespace

Reply send(const Request& request)
{
    const Server& s = request.target ? *request.target : server();
    CURL* curl = curl_easy_init();
    // The master key takes the place of the client key. The empty "Expect:" stops libcurl from
    // waiting for a 100 Continue before larger bodies.
    std::vector<std::string> lines = {"X-Parse-Application-Id: " + s.appId,
                                      request.master ? "X-Parse-Master-Key: " + s.masterKey
                                                     : "X-Parse-Client-Key: " + s.clientKey,
                                      "Content-Type: " + request.contentType, "Expect:"};
    if (!request.sessionToken.empty()) lines.push_back("X-Parse-Session-Token: " + request.sessionToken);
    if (!request.forwardedFor.empty()) lines.push_back("X-Forwarded-For: " + request.forwardedFor);
    // "host!" makes libcurl take the text as a host or address, not as an interface name.
    const std::string source = "host!" + request.source;
    if (!request.source.empty()) curl_easy_setopt(curl, CURLOPT_INTERFACE, source.c_str());
    curl_slist* headers = nullptr;
    for (const auto& line : lines)
        headers = curl_slist_append(headers, line.c_str());
    const std::string url = request.path.rfind("http", 0) == 0 ? request.path : s.url + request.path;
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method != "GET") {
        // libcurl keeps only this pointer, so the body has to outlive the transfer; the explicit
        // size lets run files with zero bytes through whole. A GET drops its body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_perform(curl);
    Reply reply;
    // With no response at all the status is 0 and the empty answer parses to a discarded body, so
    // callers see a failed transfer in the reply, not as an exception.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    reply.body = nlohmann::json::parse(answer, nullptr, false);
    return reply;
}

std::string freshSource()
{
    static std::atomic<int> made{0};
    const int n = made++;
    // The last number runs from 1 to 250, never 0 or 255, then the third steps on: n = 249 ends in
    // 0.250, n = 250 in 1.1.
    return "127.10." + std::to_string(n / 250 % 250) + "." + std::to_string(1 + n % 250);
}

Player anonymousPlayer(const Server* target)
{
    Player player;
    player.source = freshSource();
    const nlohmann::json body = {{"authData", {{"anonymous", {{"id", randomUuid()}}}}}};
    Request request;
    request.method = "POST";
    request.path = "/users";
    request.body = body.dump();
    request.target = target;
    request.source = player.source;
    const Reply reply = send(request);
    // value() throws on anything but an object. After a refused sign-up id and token stay empty,
    // which is how callers notice it.
    if (reply.body.is_object()) {
        player.id = reply.body.value("objectId", "");
        player.token = reply.body.value("sessionToken", "");
    }
    return player;
}

// The qualified name reaches the game's own formula; unqualified, this would call itself.
int timeValueOf(int samples) { return TruckInfo::timeValueOf(samples); }

const nlohmann::json& runLimits()
{
    static const nlohmann::json limits = [] {
        std::ifstream file(std::string(TERN_SOURCE_DIR) + "/server/cloud/runLimits.json");
        return nlohmann::json::parse(file, nullptr, false);
    }();
    return limits;
}

std::vector<uint8_t> runFile(int samples, int variant)
{
    static std::atomic<int> made{0};
    if (variant < 0) variant = ++made;
    // A drive of level 1 (every level starts and finishes alike): from the
    // start to just past the finish line at an even pace, the wheels hanging
    // at their anchors, each variant a little higher than the last.
    const nlohmann::json& level = runLimits()["levels"]["1"];
    const float startX = 300.0f, endX = level["finishX"].get<float>() + 20.0f;
    // The modulo keeps the lift below 250: variant 3 adds 0.75.
    const float y = level["start"]["y"].get<float>() - 60.0f + 0.25f * static_cast<float>(variant % 1000);
    std::vector<uint8_t> out;
    // Four header words, then 48 bytes a sample (three parts of four words): 300 samples make 16 +
    // 14400 = 14416 bytes.
    putWord(out, static_cast<uint32_t>(samples));
    putWord(out, static_cast<uint32_t>(timeValueOf(samples)));
    putWord(out, 1);
    putWord(out, 0);
    for (int i = 0; i < samples; ++i) {
        // Dividing by samples - 1 puts the last sample at endX: three samples lie at the start,
        // midway and the end. A single sample would divide by zero, so it stays at the start.
        const float x =
            samples > 1 ? startX + (endX - startX) * static_cast<float>(i) / static_cast<float>(samples - 1) : startX;
        const float spin = -50.0f * static_cast<float>(i);
        const float parts[3][3] = {{x, y, -3.0f}, {x - 80.0f, y - 32.0f, spin}, {x + 80.0f, y - 32.0f, spin}};
        for (const auto& part : parts) {
            putFloat(out, part[0]);
            putFloat(out, part[1]);
            putFloat(out, part[2]);
            putWord(out, 0);
        }
    }
    return out;
}

std::string runFileFor(int score, int variant)
{
    // Shortest recordings first; bytes are built only for the first sample count that matches.
    for (int samples = 2; samples <= 2047; ++samples) {
        if (timeValueOf(samples) == score) {
            const std::vector<uint8_t> bytes = runFile(samples, variant);
            return std::string(bytes.begin(), bytes.end());
        }
    }
    return "";
}

Reply uploadFile(const Player& player, const std::vector<uint8_t>& bytes, const std::string& name, const Server* target,
                 const std::string& forwardedFor)
{
    Request request;
    request.method = "POST";
    request.path = "/files/" + name;
    request.body.assign(bytes.begin(), bytes.end());
    request.sessionToken = player.token;
    request.contentType = "application/octet-stream";
    request.target = target;
    request.forwardedFor = forwardedFor;
    request.source = player.source;
    return send(request);
}

nlohmann::json runRow(const Player& player, const nlohmann::json& file, int level, int score)
{
    // file must be a JSON object, or value() throws; a missing name or url becomes "". The ACL
    // lets everyone read but only the player write.
    return {{"Level", level},
            {"Score", score},
            {"TruckIndex", 3},
            {"WheelIndex", 2},
            {"DeviceType", "iPad"},
            {"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", player.id}}},
            {"File", {{"__type", "File"}, {"name", file.value("name", "")}, {"url", file.value("url", "")}}},
            {"ACL", {{player.id, {{"read", true}, {"write", true}}}, {"*", {{"read", true}}}}}};
}

nlohmann::json backupRow(const Player& player, const std::string& deviceType)
{
    // The round brackets make 64 ones and 70 times 0xffff; braces would make lists of two. Unlike
    // a run row, the ACL has no "*" entry.
    return {{"DeviceType", deviceType},
            {"User", {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", player.id}}},
            {"GetProducts", std::vector<int>(64, 1)},
            {"WheelIndex", 1},
            {"TruckIndex", 2},
            {"Coins", 1234},
            {"Scores", std::vector<int>(70, 0xffff)},
            {"ACL", {{player.id, {{"read", true}, {"write", true}}}}}};
}

std::string urlEncode(const std::string& text)
{
    CURL* curl = curl_easy_init();
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    curl_easy_cleanup(curl);
    return out;
}

std::string serverFolder() { return server().folder; }

std::string psql(const std::string& sql, bool withPassword)
{
    const std::string folder = serverFolder();
    // An empty PGPASSWORD hides one from the environment, and -w makes psql fail instead of
    // prompting. sql lands between single quotes, so a quote in it must arrive already escaped for
    // the shell.
    return shell((withPassword ? "PGPASSWORD=\"$(cat " + folder + "/dbpass)\" " : std::string("PGPASSWORD= ")) +
                 "psql -w -X -q -A -t -h 127.0.0.1 -p \"$(cat " + folder + "/pgport)\" -U postgres tern -c '" + sql +
                 "' 2>&1");
}

std::string shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    // Appending by count keeps zero bytes, so a downloaded run file can be compared whole.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

} // namespace backendtest
