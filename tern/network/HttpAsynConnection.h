// HttpAsynConnection: one HTTP(S) request over libcurl, polled until it ends.
//
//     HttpAsynConnection connection;
//     connection.setSslFile("server");       // optional: pin the certificate in server.der
//     connection.startRequest({"https://example.test/ping"});
//     while (!connection.poll(10)) { ... }   // or once per frame
//     if (!connection.connError() && !connection.responseError()) use(connection.responseData());
//
// Certificates and host names are always checked. A pinned certificate is
// the only trust anchor for the request: the server's chain must lead to it,
// and the host name must still match. Only http and https are spoken.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tern/network/StallWatch.h"

namespace tern::network {

class HttpAsynConnection {
public:
    struct Request {
        Request() = default;
        Request(std::string address) : url(std::move(address)) {}
        std::string url;
        std::string method = "GET";
        std::vector<std::string> headers; // "Name: value"
        std::string body;
        // Seconds to connect, and seconds without a byte before the request fails; 0: 60 s.
        long timeoutSeconds = 0;
    };
    struct Error {
        std::string domain; // "TNBackendDomain" for HTTP statuses, "libcurl" for transfers
        long code = 0;
        std::string description;
    };

    HttpAsynConnection();
    ~HttpAsynConnection();
    HttpAsynConnection(const HttpAsynConnection&) = delete;
    HttpAsynConnection& operator=(const HttpAsynConnection&) = delete;

    // Starts the request (a running one is dropped): nothing received yet, no errors.
    void startRequest(const Request& request);
    // Moves the request on, waiting up to timeoutMs for the network; true once it has finished.
    bool poll(int timeoutMs = 0);
    bool isFinished() const { return _finish; }

    const std::string& getSrcURL() const { return _srcURL; }
    void setSrcURL(const std::string& url) { _srcURL = url; }
    // Name of a DER certificate file (found through FileUtils, ".der" added);
    // empty: the system's trust store.
    const std::string& getSslFile() const { return _sslFile; }
    void setSslFile(const std::string& name) { _sslFile = name; }

    // Header fields of the last answer, as sent.
    const std::map<std::string, std::string>& responseHeader() const { return _responseHeader; }
    const std::vector<unsigned char>& responseData() const { return _responseData; }
    // Chunks of data received.
    int getDataTime() const { return _getDataTime; }
    long responseCode() const { return _responseCode; }
    const std::string& statusString() const { return _statusString; }
    // Set for an HTTP status outside 200-299.
    const std::optional<Error>& responseError() const { return _responseError; }
    // Set when the request failed (network, TLS, refused certificate).
    const std::optional<Error>& connError() const { return _connError; }

    // The standard reason phrase of an HTTP status ("OK" for 200), or "unknown".
    static std::string statusStringFor(long status);

private:
    static size_t onHeader(char* line, size_t size, size_t count, void* self);
    static size_t onData(char* bytes, size_t size, size_t count, void* self);
    void cleanup();
    void fail(long code, const std::string& description);

    bool _finish = false;
    std::string _srcURL;
    std::string _sslFile;
    std::map<std::string, std::string> _responseHeader;
    std::vector<unsigned char> _responseData;
    int _getDataTime = 0;
    long _responseCode = 0;
    std::string _statusString;
    std::optional<Error> _responseError;
    std::optional<Error> _connError;

    void* _multi = nullptr;   // CURLM*
    void* _easy = nullptr;    // CURL*
    void* _headers = nullptr; // curl_slist*
    std::vector<char> _errorBuffer;
    StallWatch _stall;
};

} // namespace tern::network
