/*
 * Runs one HTTP request at a time on its own libcurl multi handle, without a thread. startRequest
 * clears the last results and sets up the handles; each poll then lets libcurl work, and libcurl
 * calls onHeader and onData from inside that work to fill the members through the object pointer
 * they were given. A request ends through poll's success path or through fail, and both set
 * _finish and release the handles, so results stay readable until the next startRequest.
 */
#include "tern/network/HttpAsynConnection.h"

#include <curl/curl.h>

#include <cstring>

#include "tern/base/Data.h"
#include "tern/base/FileUtils.h"
#include "tern/network/CurlGlobal.h"

namespace tern::network {

namespace {

// A DER certificate as PEM, the form libcurl's OpenSSL back end reads.
std::string pemFromDer(const unsigned char* der, size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    // Three bytes become four characters. In a short last group the absent bytes count as zero and
    // '=' fills their places: the single byte 0x4D gives indexes 19 and 16, so "TQ==".
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t a = der[i], b = i + 1 < length ? der[i + 1] : 0, c = i + 2 < length ? der[i + 2] : 0;
        const uint32_t triple = a << 16 | b << 8 | c;
        base64 += alphabet[triple >> 18 & 63];
        base64 += alphabet[triple >> 12 & 63];
        base64 += i + 1 < length ? alphabet[triple >> 6 & 63] : '=';
        base64 += i + 2 < length ? alphabet[triple & 63] : '=';
    }
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    // PEM lines hold 64 characters; the last may be shorter, so 100 characters make lines of 64
    // and 36.
    for (size_t i = 0; i < base64.size(); i += 64)
        pem += base64.substr(i, 64) + "\n";
    return pem + "-----END CERTIFICATE-----\n";
}

} // namespace

HttpAsynConnection::HttpAsynConnection() { ensureCurlGlobalInit(); }

HttpAsynConnection::~HttpAsynConnection() { cleanup(); }

// The easy handle leaves the multi handle before either is destroyed, and the header list goes
// last because libcurl reads it without copying. Nulling the pointers makes repeated calls
// harmless, which the destructor relies on after a finished request.
void HttpAsynConnection::cleanup()
{
    if (_easy) {
        if (_multi) curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(_easy));
        curl_easy_cleanup(static_cast<CURL*>(_easy));
    }
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
    curl_slist_free_all(static_cast<curl_slist*>(_headers));
    _easy = _multi = _headers = nullptr;
}

// Leaves _responseCode and the data received so far in place, so a transfer cut off midway can
// show both a status and a connError.
void HttpAsynConnection::fail(long code, const std::string& description)
{
    _connError = Error{"libcurl", code, description};
    _finish = true;
    cleanup();
}

void HttpAsynConnection::startRequest(const Request& request)
{
    // Must come before the members are reset: a handle still running holds pointers to this object
    // and to _errorBuffer, which is refilled below.
    cleanup();
    _finish = false;
    _responseData.clear();
    _responseHeader.clear();
    _getDataTime = 0;
    _responseCode = 0;
    _statusString.clear();
    _responseError.reset();
    _connError.reset();
    _srcURL = request.url;
    // libcurl keeps the bare pointer, so the buffer is a member that outlives the handle. Starting
    // with a zero byte lets poll see whether a detailed message was written.
    _errorBuffer.assign(CURL_ERROR_SIZE, '\0');

    CURL* easy = curl_easy_init();
    _easy = easy;
    _multi = curl_multi_init();
    if (!easy || !_multi) return fail(CURLE_FAILED_INIT, "libcurl could not make a transfer");
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals, which are process-wide and unsuited to a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, _errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // A request that stops receiving ends after its limit (a stall is watched in poll), however long it has run.
    _stall = StallWatch(request.timeoutSeconds > 0 ? static_cast<unsigned>(request.timeoutSeconds) : 0);
    // Uses the watch's figure, not the request's: a timeout of 0 or less has already become 60
    // there, so libcurl never gets 0, which would select its own default.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_stall.seconds()));
    if (request.method == "POST") {
        // The size has to be set before the copy is made; without it libcurl would measure the
        // body as a C string and cut it at the first zero byte. The copy frees the caller to drop
        // the request afterwards.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else if (request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
    }
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    // Stored as a member because the list must live as long as the transfer; cleanup frees it.
    _headers = headers;
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (!_sslFile.empty()) {
        // The pinned certificate becomes the only anchor; the peer and host checks stay on.
        const std::string path = FileUtils::getInstance()->fullPathForFilename(_sslFile + ".der");
        const Data der = path.empty() ? Data() : FileUtils::getInstance()->getDataFromFile(path);
        // An unreadable certificate ends the request instead of falling back to the system's trust
        // store.
        if (der.isNull())
            return fail(CURLE_SSL_CACERT_BADFILE, "the pinned certificate could not be read: " + _sslFile);
        const std::string pem = pemFromDer(der.getBytes(), static_cast<size_t>(der.getSize()));
        // The copy flag is needed because pem dies at the end of this block, before poll makes the
        // connection.
        curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        // Clears any default certificate directory, which would otherwise add trust anchors beside
        // the pinned one.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK)
        return fail(CURLE_FAILED_INIT, "libcurl could not start the request");
}

bool HttpAsynConnection::poll(int timeoutMs)
{
    // Before the first startRequest this gives false; after the end it keeps giving true without
    // touching libcurl.
    if (_finish || !_multi) return _finish;
    auto* multi = static_cast<CURLM*>(_multi);
    int active = 0;
    curl_multi_perform(multi, &active);
    // Waits once at most, and only while a transfer is active; the second perform handles whatever
    // ended the wait.
    if (active > 0 && timeoutMs > 0) {
        curl_multi_poll(multi, nullptr, 0, timeoutMs, nullptr);
        curl_multi_perform(multi, &active);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copied out first, since the message belongs to the multi handle that cleanup destroys.
        // For the same reason both branches return instead of reading on.
        const CURLcode code = message->data.result;
        if (code != CURLE_OK) {
            const std::string detail = _errorBuffer[0] ? _errorBuffer.data() : curl_easy_strerror(code);
            fail(code, detail);
            return true;
        }
        // An HTTP error such as 404 also ends here, without a connError; responseError carries it.
        _finish = true;
        cleanup();
        return true;
    }
    // Checked last, so bytes that arrived just now restart the wait and a completed request is not
    // reported as stalled. With a limit of 60 s and the last byte at 10 s, polls fail it from 70 s
    // on.
    if (_stall.stalled()) {
        fail(CURLE_OPERATION_TIMEDOUT, "nothing received for " + std::to_string(_stall.seconds()) + " s");
        return true;
    }
    return false;
}

// libcurl calls this for each header line, without a terminating zero. Returning anything but the
// full length would abort the transfer.
size_t HttpAsynConnection::onHeader(char* line, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const size_t length = size * count;
    connection->_stall.touch();
    std::string text(line, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    // With a 302 followed by a 200, the first status line sets a responseError and the second
    // clears it along with the 302's fields, so only the final answer counts.
    if (text.rfind("HTTP/", 0) == 0) {
        // A new answer (a redirect or an interim one came first): start afresh.
        long status = 0;
        const size_t space = text.find(' ');
        if (space != std::string::npos) status = std::strtol(text.c_str() + space + 1, nullptr, 10);
        connection->_responseCode = status;
        connection->_statusString = statusStringFor(status);
        connection->_responseHeader.clear();
        connection->_responseData.clear();
        connection->_responseError.reset();
        if (status < 200 || status > 299)
            connection->_responseError = Error{"TNBackendDomain", status, "Bad HTTP Response Code"};
        return length;
    }
    const size_t colon = text.find(':');
    // The blank line that closes the header block has no colon and is skipped. A repeated name
    // keeps its last value only, and names keep their case, so "ETag" and "etag" are separate
    // keys.
    if (colon != std::string::npos) {
        size_t value = colon + 1;
        while (value < text.size() && (text[value] == ' ' || text[value] == '\t'))
            ++value;
        connection->_responseHeader[text.substr(0, colon)] = text.substr(value);
    }
    return length;
}

size_t HttpAsynConnection::onData(char* bytes, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const size_t length = size * count;
    connection->_stall.touch();
    connection->_responseData.insert(connection->_responseData.end(), bytes, bytes + length);
    connection->_getDataTime += 1;
    return length;
}

// Gives text only; success is judged by the number, so an unlisted 203 reads "unknown" without
// being an error.
std::string HttpAsynConnection::statusStringFor(long status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "created";
    case 202:
        return "accepted";
    case 204:
        return "no content";
    case 206:
        return "partial content";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 304:
        return "not modified";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 408:
        return "request timed out";
    case 416:
        return "requested range not satisfiable";
    case 429:
        return "too many requests";
    case 500:
        return "internal server error";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    default:
        return "unknown";
    }
}

} // namespace tern::network
