// The program itself against the real server: started with a player's own
// settings naming the server, it makes its automatic user, races level 1
// against another player's ghost in challenge mode and uploads the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BackendServer.h"
#include "ServerRequests.h"

namespace {

using backendtest::call;
using backendtest::server;

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

nlohmann::json pointer(const std::string& id)
{
    return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", id}};
}

// Another player's run of level 1, slow enough for the tour's run to beat.
void seedGhost(int samples)
{
    const auto other = call("POST", "/users", {{"authData", {{"anonymous", {{"id", "ghost-seeder"}}}}}}, false);
    const std::string id = other.value("objectId", ""), token = other.value("sessionToken", "");
    ASSERT_FALSE(token.empty());
    backendtest::Loop loop;
    ParseRest rest({server().url, server().appId, server().clientKey, 10, ""}, loop.poster());
    rest.setSessionToken(token);
    nlohmann::json file;
    const std::vector<uint8_t> bytes = backendtest::runFile(samples);
    rest.uploadFile("truckinfo.bin", std::string(bytes.begin(), bytes.end()),
                    [&](const ParseReply& r) { file = r.body; });
    ASSERT_TRUE(loop.runUntil([&] { return !file.is_null(); }));
    const nlohmann::json row = {
        {"Level", 1},
        {"Score", backendtest::timeValueOf(samples)},
        {"TruckIndex", 2},
        {"WheelIndex", 1},
        {"DeviceType", "iPad"},
        {"User", pointer(id)},
        {"File", {{"__type", "File"}, {"name", file.value("name", "")}, {"url", file.value("url", "")}}},
        {"ACL", {{"*", {{"read", true}}}, {id, {{"read", true}, {"write", true}}}}}};
    long status = 0;
    call("POST", "/classes/GHTruckInfo3", row, false, token, &status);
    ASSERT_EQ(status, 201);
}

TEST(ProgramTest, WithThePlayersSettingsTheGameUsesTheServer)
{
    ASSERT_NO_FATAL_FAILURE(seedGhost(1900));
    char path[] = "/tmp/tern-program-XXXXXX";
    const std::string folder = mkdtemp(path);
    std::system(("mkdir -p \"" + folder + "/home/.config/tern\"").c_str());
    std::ofstream(folder + "/home/.config/tern/settings.json")
        << nlohmann::json({{"backend.server", server().url},
                           {"backend.app_id", server().appId},
                           {"backend.client_key", server().clientKey}})
               .dump();

    // No sound device (the program plays on silently): its sound is not what is tested here.
    const std::string command = "cd \"" + folder + "\" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=\"" + folder +
        "/home\" ALSOFT_DRIVERS=none \"" TERN_APP_PATH "\" --headless --challenge > out.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::string out = readText(folder + "/out.txt");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("playing offline"), std::string::npos);
    EXPECT_NE(out.find("Success to query truckinfo."), std::string::npos) << out;
    EXPECT_NE(out.find("tour: upload status 1"), std::string::npos) << out;

    // Its automatic user, the only user with a device identifier on this
    // server (the ghost's owner has none), owns the uploaded run.
    const auto users =
        call("GET", "/users?where=" + nlohmann::json({{"UUID", {{"$exists", true}}}}).dump(), nullptr, true)["results"];
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].value("UUID", "").size(), 36u);
    EXPECT_TRUE(users[0]["authData"].contains("anonymous"));
    const auto runs = call("GET",
                           "/classes/GHTruckInfo3?where=" +
                               nlohmann::json({{"Level", 1}, {"User", pointer(users[0]["objectId"])}}).dump(),
                           nullptr, true)["results"];
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_LT(runs[0]["Score"].get<int>(), backendtest::timeValueOf(1900));
    std::system(("rm -rf \"" + folder + "\"").c_str());
}

} // namespace
