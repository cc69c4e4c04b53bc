// Downloads and single requests against a real HTTP and HTTPS server on
// 127.0.0.1 (tests/network/http_test_server.py), with certificates made by
// openssl for the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../base/TempDirectory.h"
#include "LocalServer.h"
#include "tern/base/FileUtils.h"
#include "tern/network/DownloadTaskWrapper.h"
#include "tern/network/DownloaderImpl.h"
#include "tern/network/HttpAsynConnection.h"
#include "tern/network/StallWatch.h"

namespace tern::network {
namespace {

using test::LocalServer;
using test::servedBytes;
using Bytes = std::vector<unsigned char>;

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// One finish per task, in order, with what came with it.
struct Finish {
    std::string id;
    int code;
    int internal;
    std::string message;
    Bytes data;
};

// A downloader whose callbacks record into the test, and a loop that polls it.
struct Recorder {
    std::vector<Finish> finishes;
    std::vector<std::string> events;              // "progress:<id>" and "finish:<id>"
    std::map<std::string, int64_t> totalExpected; // the last one reported, by task
    std::unique_ptr<DownloaderImpl> downloader;

    Recorder(const DownloaderHints& hints, const std::string& root)
    {
        DownloaderImpl::Owner owner;
        owner.onTaskProgress = [this](const DownloadTask& task, int64_t, int64_t, int64_t expected,
                                      const DownloaderImpl::TransferDataToBuffer&) {
            if (events.empty() || events.back() != "progress:" + task.identifier)
                events.push_back("progress:" + task.identifier);
            totalExpected[task.identifier] = expected;
        };
        owner.onTaskFinish = [this](const DownloadTask& task, int code, int internal, const std::string& message,
                                    Bytes& data) {
            finishes.push_back({task.identifier, code, internal, message, data});
            events.push_back("finish:" + task.identifier);
        };
        downloader = std::make_unique<DownloaderImpl>(owner, hints, root);
    }
    void data(const std::string& id, const std::string& url)
    {
        downloader->createDataTask(std::make_shared<DownloadTask>(DownloadTask{id, url, ""}));
    }
    void file(const std::string& id, const std::string& url, const std::string& path)
    {
        downloader->createFileTask(std::make_shared<DownloadTask>(DownloadTask{id, url, path}));
    }
    // Polls until every task has finished (the limit only stops a hung test).
    void run()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        do {
            downloader->poll(20);
        } while (downloader->getTaskCount() > 0 && std::chrono::steady_clock::now() < deadline);
        downloader->poll();
        ASSERT_EQ(downloader->getTaskCount(), 0u) << "downloads still running";
    }
    const Finish& finished(const std::string& id) const
    {
        for (const Finish& f : finishes)
            if (f.id == id) return f;
        static const Finish none{"", 99, 0, "never finished", {}};
        return none;
    }
};

void run(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command; }

class DownloaderTest : public ::testing::Test {
protected:
    // One pair of servers for the suite: starting them takes a moment.
    static void SetUpTestSuite()
    {
        certs = new test::TempDirectory();
        const std::string dir = certs->path();
        // The server's certificate names 127.0.0.1 only; a stranger's names the same address.
        for (const char* name : {"server", "stranger"}) {
            run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=tern-test"
                " -addext subjectAltName=IP:127.0.0.1 -keyout " +
                dir + name + ".key -out " + dir + name + ".pem");
            run("openssl x509 -in " + dir + name + ".pem -outform der -out " + dir + name + ".der");
        }
        http = new LocalServer();
        https = new LocalServer(dir + "server.pem", dir + "server.key");
        ASSERT_GT(http->port(), 0) << "the test server did not start";
        ASSERT_GT(https->port(), 0) << "the TLS test server did not start";
    }
    static void TearDownTestSuite()
    {
        delete https;
        delete http;
        delete certs;
        FileUtils::destroyInstance();
    }

    static std::string serverLog() { return requestBody(http->url("/log")); }
    static std::string requestBody(const std::string& url)
    {
        HttpAsynConnection connection;
        connection.startRequest({url});
        for (int i = 0; i < 500 && !connection.poll(20); ++i) {}
        return std::string(connection.responseData().begin(), connection.responseData().end());
    }

    test::TempDirectory storage;
    static test::TempDirectory* certs;
    static LocalServer* http;
    static LocalServer* https;
};

test::TempDirectory* DownloaderTest::certs = nullptr;
LocalServer* DownloaderTest::http = nullptr;
LocalServer* DownloaderTest::https = nullptr;

TEST(DownloadTaskWrapperTest, TransfersWholeChunksThatFit)
{
    DownloadTaskWrapper wrapper(std::make_shared<DownloadTask>());
    const Bytes chunk(30, 1);
    for (size_t size : {10, 20, 30})
        wrapper.addData(chunk.data(), size);
    EXPECT_EQ(wrapper.bytesReceived(), 60);
    unsigned char buffer[35];
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 35), 30);
    EXPECT_EQ(wrapper.bytesReceived(), 30);
    EXPECT_EQ(wrapper.totalBytesReceived(), 60);
    EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 29), 0); // the third chunk does not fit
    EXPECT_EQ(wrapper.takeAll().size(), 30u);
}

TEST_F(DownloaderTest, DownloadsToMemoryAndToFiles)
{
    Recorder r(DownloaderHints{}, storage.path());
    r.data("memory", http->url("/bytes/100000"));
    r.data("redirected", http->url("/redirect/10"));
    r.file("file", http->url("/slow/300000?chunks=3&delay=20"), "sub/dir/level.bin");
    r.run();
    EXPECT_EQ(r.finished("memory").code, kDownloadNoError) << r.finished("memory").message;
    EXPECT_EQ(r.finished("memory").data, servedBytes(100000));
    EXPECT_EQ(r.finished("redirected").data, servedBytes(10));
    EXPECT_EQ(r.finished("file").code, kDownloadNoError) << r.finished("file").message;
    EXPECT_EQ(readFile(storage / "sub/dir/level.bin"), servedBytes(300000));
    EXPECT_FALSE(exists(storage / "sub/dir/level.bin.tmp")); // renamed into place
    EXPECT_EQ(r.totalExpected["file"], 300000);
    EXPECT_EQ(r.totalExpected["memory"], 100000);
}

// Answers of 400 and above fail both kinds of download, with the status in
// the message, and leave no file behind.
TEST_F(DownloaderTest, HttpErrorsAreFailures)
{
    Recorder r(DownloaderHints{}, storage.path());
    const std::string missing = http->url("/status/404");
    r.file("missing", missing, "missing.bin");
    r.data("broken", http->url("/status/500"));
    r.run();
    EXPECT_EQ(r.finished("missing").code, kDownloadImplementationError);
    EXPECT_EQ(r.finished("missing").message, "Downloader: Failed to download " + missing + " with status code (404)");
    EXPECT_FALSE(exists(storage / "missing.bin"));
    EXPECT_FALSE(exists(storage / "missing.bin.tmp"));
    EXPECT_EQ(r.finished("broken").code, kDownloadImplementationError);
    EXPECT_NE(r.finished("broken").message.find("(500)"), std::string::npos);
    EXPECT_TRUE(r.finished("broken").data.empty());
}

// A redirect is followed; one that is the final answer (302 without a
// Location, 304, 300) is no download, for files and for memory alike.
TEST_F(DownloaderTest, AFinalRedirectAnswerIsAFailure)
{
    Recorder r(DownloaderHints{}, storage.path());
    for (const char* status : {"302", "304", "300"}) {
        r.file(std::string("file ") + status, http->url(std::string("/status/") + status),
               std::string(status) + ".bin");
        r.data(std::string("data ") + status, http->url(std::string("/status/") + status));
    }
    r.run();
    for (const char* status : {"302", "304", "300"}) {
        for (const std::string kind : {"file ", "data "}) {
            const Finish& f = r.finished(kind + status);
            EXPECT_EQ(f.code, kDownloadImplementationError) << kind << status;
            EXPECT_NE(f.message.find(std::string("(") + status + ")"), std::string::npos) << f.message;
            EXPECT_TRUE(f.data.empty());
        }
        EXPECT_FALSE(exists(storage / (std::string(status) + ".bin")));
        EXPECT_FALSE(exists(storage / (std::string(status) + ".bin.tmp")));
    }
}

// With room for two, a third download starts only when one has finished.
TEST_F(DownloaderTest, AtMostTheHintedNumberRunAtOnce)
{
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 2;
    Recorder r(hints, storage.path());
    for (const char* id : {"1", "2", "3"})
        r.data(id, http->url("/slow/3000?chunks=3&delay=60"));
    EXPECT_EQ(r.downloader->getRunningTaskCount(), 2u);
    EXPECT_EQ(r.downloader->getTaskCount(), 3u);
    r.run();
    ASSERT_EQ(r.finishes.size(), 3u);
    const auto at = [&](const std::string& event) {
        return std::find(r.events.begin(), r.events.end(), event) - r.events.begin();
    };
    EXPECT_LT(std::min(at("finish:1"), at("finish:2")), at("progress:3"));
    for (const Finish& f : r.finishes)
        EXPECT_EQ(f.data, servedBytes(3000)) << f.id;
}

// A dropped connection fails the download and keeps what arrived; the next
// download to the same path asks for the rest only.
TEST_F(DownloaderTest, ADroppedDownloadResumesWhereItStopped)
{
    Recorder r(DownloaderHints{}, storage.path());
    r.file("dropped", http->url("/drop/100000?after=40000"), "resume.bin");
    r.run();
    EXPECT_EQ(r.finished("dropped").code, kDownloadImplementationError);
    EXPECT_FALSE(exists(storage / "resume.bin"));
    EXPECT_EQ(readFile(storage / "resume.bin.tmp"), Bytes(servedBytes(40000)));

    r.file("resumed", http->url("/bytes/100000"), "resume.bin");
    r.run();
    EXPECT_EQ(r.finished("resumed").code, kDownloadNoError) << r.finished("resumed").message;
    EXPECT_EQ(readFile(storage / "resume.bin"), servedBytes(100000));
    EXPECT_NE(serverLog().find("/bytes/100000 bytes=40000-"), std::string::npos);

    EXPECT_FALSE(exists(storage / "resume.bin.tmp.validator"));

    // A partial file longer than the file on the server is dropped with the 416 answer.
    std::ofstream(storage / "short.bin.tmp") << std::string(50, 'x');
    std::ofstream(storage / "short.bin.tmp.validator") << "\"pattern-20\"\n";
    r.file("too long", http->url("/bytes/20"), "short.bin");
    r.run();
    EXPECT_EQ(r.finished("too long").code, kDownloadImplementationError);
    EXPECT_FALSE(exists(storage / "short.bin.tmp"));
    EXPECT_FALSE(exists(storage / "short.bin.tmp.validator"));
}

// Version v of the server's /file/NAME.
Bytes fileVersion(int v)
{
    Bytes bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i + v) * 7 % 251);
    return bytes;
}

// A download cut at 40,000 bytes is resumed only when the server confirms the
// file is the same version; a changed file, a server that names no version (or
// only a modification date as late as its answer, which a change within that
// second keeps) or one that ignores If-Range gives the whole new file, never
// two versions joined.
TEST_F(DownloaderTest, AResumeNeverJoinsTwoVersionsOfAFile)
{
    const struct {
        const char* name;
        const char* validators;    // what the server names: both, etag, date or none
        bool changed;              // the file changes between the two downloads
        const char* ifRange;       // "ignore": the server serves ranges whatever If-Range says
        bool asksForRest;          // the second download asks for the rest (of the version it names)
        const char* modified = ""; // "now": Last-Modified equals the answer's Date (a weak validator)
    } cases[] = {{"same", "both", false, "", true},
                 {"same-date", "date", false, "", true},
                 {"changed", "both", true, "", true},
                 {"changed-date", "date", true, "", true},
                 {"unnamed", "none", false, "", false},
                 {"weak-server", "etag", true, "ignore", true},
                 {"same-second", "date", true, "", false, "now"},
                 {"same-second-etag", "both", true, "", true, "now"}};
    Recorder r(DownloaderHints{}, storage.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("/file/") + c.name;
        const std::string query =
            std::string("?validators=") + c.validators + "&ifrange=" + c.ifRange + "&modified=" + c.modified;
        const std::string path = std::string(c.name) + ".bin";
        r.file("cut", http->url(file + query + "&after=40000"), path);
        r.run();
        ASSERT_EQ(r.finished("cut").code, kDownloadImplementationError);
        ASSERT_EQ(readFile(storage / (path + ".tmp")).size(), 40000u);
        if (c.changed) requestBody(http->url("/change/" + std::string(c.name)));
        r.finishes.clear();

        r.file("again", http->url(file + query), path);
        r.run();
        EXPECT_EQ(r.finished("again").code, kDownloadNoError) << r.finished("again").message;
        EXPECT_TRUE(readFile(storage / path) == fileVersion(c.changed ? 2 : 1)) << "not the whole of one version";
        EXPECT_FALSE(exists(storage / (path + ".tmp")));
        EXPECT_FALSE(exists(storage / (path + ".tmp.validator")));
        const std::string log = serverLog();
        EXPECT_EQ(log.find(file + " bytes=40000-") != std::string::npos, c.asksForRest);
        EXPECT_EQ(log.find(file + " bytes=40000- -"), std::string::npos) << "a range without the version";
        r.finishes.clear();
    }
}

// Two downloads to one path at once: the second is refused (in the same
// downloader or another), and the first writes the file alone.
TEST_F(DownloaderTest, OnlyOneDownloadWritesAPathAtOnce)
{
    Recorder first(DownloaderHints{}, storage.path());
    Recorder second(DownloaderHints{}, storage.path());
    const std::string url = http->url("/slow/200000?chunks=4&delay=30");
    first.file("first", url, "same.bin");
    first.file("twin", url, "same.bin");
    second.file("other", url, "same.bin");
    for (int i = 0; i < 1000 && first.downloader->getTaskCount() + second.downloader->getTaskCount() > 0; ++i) {
        first.downloader->poll(10);
        second.downloader->poll(10);
    }
    EXPECT_EQ(first.finished("first").code, kDownloadNoError) << first.finished("first").message;
    for (const Finish& refused : {first.finished("twin"), second.finished("other")}) {
        EXPECT_EQ(refused.code, kDownloadFileOperationFailed) << refused.id;
        EXPECT_NE(refused.message.find("another download is writing"), std::string::npos) << refused.message;
    }
    EXPECT_EQ(readFile(storage / "same.bin"), servedBytes(200000));

    // Once the first has finished, the path is free again.
    second.file("later", url, "same.bin");
    second.run();
    EXPECT_EQ(second.finished("later").code, kDownloadNoError) << second.finished("later").message;
    EXPECT_EQ(readFile(storage / "same.bin"), servedBytes(200000));
}

// A server that stops sending is given up after the hinted time, counted from
// the last byte; a slow one that keeps sending is not (4 s in gaps of 0.2 s).
// The gaps and the stall are far from the hint, so a loaded machine's delays
// cannot turn one into the other.
TEST_F(DownloaderTest, AStalledTransferEndsAfterTheHintedTime)
{
    DownloaderHints hints;
    hints.timeoutInSeconds = 3;
    Recorder r(hints, storage.path());
    const std::string stalled = http->url("/stall/200000?after=50000&pause=60000");
    r.file("stalled file", stalled, "stalled.bin");
    r.data("stalled data", stalled);
    r.data("slow", http->url("/slow/6000?chunks=20&delay=200"));
    HttpAsynConnection connection;
    HttpAsynConnection::Request request(stalled);
    request.timeoutSeconds = 1;
    connection.startRequest(request);
    r.run();
    for (const char* id : {"stalled file", "stalled data"}) {
        EXPECT_EQ(r.finished(id).code, kDownloadImplementationError) << id;
        EXPECT_EQ(r.finished(id).internal, 28) << id << ": " << r.finished(id).message; // CURLE_OPERATION_TIMEDOUT
    }
    EXPECT_EQ(readFile(storage / "stalled.bin.tmp").size(), 50000u) << "what arrived is kept for a resume";
    EXPECT_EQ(r.finished("slow").code, kDownloadNoError) << r.finished("slow").message;
    EXPECT_EQ(r.finished("slow").data, servedBytes(6000));

    for (int i = 0; i < 500 && !connection.poll(20); ++i) {}
    ASSERT_TRUE(connection.connError());
    EXPECT_EQ(connection.connError()->code, 28);
}

// Without a hint the limit is 60 s, never none; touching restarts the wait.
TEST(StallWatchTest, ZeroMeansTheDefaultLimit)
{
    using std::chrono::milliseconds;
    const auto t0 = StallWatch::Clock::now();
    const struct {
        unsigned hint;
        milliseconds quiet;
        bool stalled;
    } cases[] = {{0, milliseconds(59900), false},
                 {0, milliseconds(60000), true},
                 {2, milliseconds(1900), false},
                 {2, milliseconds(2000), true}};
    for (const auto& c : cases) {
        StallWatch watch(c.hint, t0);
        EXPECT_EQ(watch.stalled(t0 + c.quiet), c.stalled) << c.hint << " after " << c.quiet.count();
        watch.touch(t0 + c.quiet);
        EXPECT_FALSE(watch.stalled(t0 + c.quiet + milliseconds(1000)));
    }
}

// Storage paths stay inside the storage directory, whatever the task says.
TEST_F(DownloaderTest, StoragePathsCannotLeaveTheStorageDirectory)
{
    test::TempDirectory outside;
    std::filesystem::create_directory_symlink(outside.path(), storage / "link");
    std::filesystem::create_symlink(outside / "victim", storage / "lured.bin.tmp");
    std::filesystem::create_symlink(outside / "version", storage / "lured-version.bin.tmp.validator");
    Recorder r(DownloaderHints{}, storage.path());
    const std::string url = http->url("/bytes/10");
    const std::vector<std::string> refused = {
        "../escape.bin",    "a/../../escape.bin", outside / "abs.bin", "file://" + (storage / "url.bin"),
        "link/through.bin", "lured.bin",          "lured-version.bin", storage.path()};
    for (const std::string& path : refused)
        r.file(path, url, path);
    r.file("inside", url, storage / "deep/inside.bin"); // absolute but inside: fine
    r.run();
    for (const std::string& path : refused)
        EXPECT_EQ(r.finished(path).code, kDownloadFileOperationFailed) << path;
    EXPECT_EQ(r.finished("inside").code, kDownloadNoError);
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

// Certificates and host names are checked; an extra anchor only adds trust.
TEST_F(DownloaderTest, HttpsChecksTheCertificateAndTheHostName)
{
    DownloaderHints trusting;
    trusting.caCertificateFile = certs->path() + "server.pem";
    Recorder r(trusting, storage.path());
    r.data("trusted", https->url("/bytes/1000", "https"));
    r.data("wrong host", https->url("/bytes/1000", "https", "localhost"));
    r.run();
    EXPECT_EQ(r.finished("trusted").code, kDownloadNoError) << r.finished("trusted").message;
    EXPECT_EQ(r.finished("trusted").data, servedBytes(1000));
    EXPECT_EQ(r.finished("wrong host").code, kDownloadImplementationError);

    Recorder plain(DownloaderHints{}, storage.path()); // the system's store knows no test certificate
    plain.data("unknown", https->url("/bytes/1000", "https"));
    plain.run();
    EXPECT_EQ(plain.finished("unknown").code, kDownloadImplementationError);
    EXPECT_TRUE(plain.finished("unknown").data.empty());
}

// The status string, the error for statuses outside 2xx, and the body.
TEST_F(DownloaderTest, AConnectionReportsStatusHeadersAndBody)
{
    const struct {
        const char* path;
        long code;
        const char* status;
        bool error;
    } cases[] = {{"/bytes/5000", 200, "OK", false},
                 {"/status/204", 204, "no content", false},
                 {"/status/500", 500, "internal server error", true},
                 {"/redirect/3", 200, "OK", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpAsynConnection connection;
        connection.startRequest({http->url(c.path)});
        for (int i = 0; i < 500 && !connection.poll(20); ++i) {}
        ASSERT_TRUE(connection.isFinished());
        EXPECT_FALSE(connection.connError());
        EXPECT_EQ(connection.responseCode(), c.code);
        EXPECT_EQ(connection.statusString(), c.status);
        EXPECT_EQ(connection.responseError().has_value(), c.error);
        if (c.error) {
            EXPECT_EQ(connection.responseError()->code, 500);
            EXPECT_EQ(connection.responseError()->description, "Bad HTTP Response Code");
        }
    }
    HttpAsynConnection connection;
    connection.startRequest({http->url("/bytes/5000")});
    while (!connection.poll(20)) {}
    EXPECT_EQ(connection.responseData(), servedBytes(5000));
    EXPECT_GE(connection.getDataTime(), 1);
    EXPECT_EQ(connection.responseHeader().at("Content-Length"), "5000");
}

// A pinned certificate is the only anchor: the server's own passes, a
// stranger's refuses the connection, and the host name is still checked.
TEST_F(DownloaderTest, APinnedCertificateAddsToTheChecks)
{
    FileUtils::getInstance()->setSearchPaths({certs->path()});
    const struct {
        const char* pin;
        const char* host;
        bool connects;
    } cases[] = {{"server", "127.0.0.1", true},
                 {"stranger", "127.0.0.1", false},
                 {"server", "localhost", false},
                 {"nowhere", "127.0.0.1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pin) + " at " + c.host);
        HttpAsynConnection connection;
        connection.setSslFile(c.pin);
        connection.startRequest({https->url("/bytes/100", "https", c.host)});
        for (int i = 0; i < 500 && !connection.poll(20); ++i) {}
        ASSERT_TRUE(connection.isFinished());
        EXPECT_EQ(!connection.connError(), c.connects)
            << (connection.connError() ? connection.connError()->description : "");
        if (c.connects) {
            EXPECT_EQ(connection.responseData(), servedBytes(100));
        }
    }
    FileUtils::destroyInstance();
}

} // namespace
} // namespace tern::network
