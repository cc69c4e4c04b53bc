/*
 * Keeps a game's player account, recorded runs and progress on a Parse server and reports the
 * outcomes through the shared bridgeState() rather than through return values. Requests go out
 * through _rest, and their replies pass through guard(), so work that takes several requests
 * continues inside the callbacks. A start restores a stored session or makes an automatic user,
 * adopts it, then saves the device identifier with saveUserUUID(). A success there sets userReady,
 * which uploads, backups and record queries need before they go to the server. Rows of runs and
 * backups are tied to both the user and the device type.
 */
#include "app/backend/ParseBackend.h"

#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/ads/ADManager.h"
#include "app/settings/Settings.h"
#include "tern/base/AtomicFileWriter.h"
#include "tern/base/Director.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/Scheduler.h"
#include "tern/platform/Application.h"

namespace {

constexpr const char* kSessionFile = "backend_session";
constexpr const char* kDeviceIdFile = "device_id";
constexpr int kLevels = BridgeState::kLevels;

// Steady time does not jump when the device's clock is set. Its starting point is unspecified, so
// only differences between two readings mean something; queryMyRecords() uses it that way for its
// waiting time.
int64_t monotonicSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Builds a random version 4 UUID of 36 characters: 32 lower-case hex digits and four hyphens. The
// constructor tells a usable stored identifier by that length, so the two must change together.
std::string newUUID()
{
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    static const char* hex = "0123456789abcdef";
    std::string text;
    // Position 14 holds the version digit 4 and position 19 the variant digit, which must be 8, 9,
    // a or b. A nibble of 7 there gives 8 + 7 % 4 = 11, which is 'b'.
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            text += '-';
        else if (i == 14)
            text += '4';
        else if (i == 19)
            text += hex[8 + nibble(device) % 4];
        else
            text += hex[nibble(device)];
    }
    return text;
}

// A file that is missing or cannot be opened gives an empty string, the same as an empty file;
// callers treat both as "nothing stored". Binary mode keeps the bytes of recorded runs unchanged.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Writes a file only its owner can read.
bool writePrivateFile(const std::string& path, const std::string& text)
{
    // The mode is set on the path once the file is there, so false can also mean that the text was
    // written but the mode could not be changed.
    if (!tern::writeFileAtomically(path, text.data(), text.size())) return false;
    return ::chmod(path.c_str(), 0600) == 0;
}

// Percent-encodes text byte by byte for use in a path segment or a query value. Letters, digits
// and - _ . ~ pass through; a multi-byte character becomes one escape for each of its bytes.
std::string urlEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned: a negative char would be an invalid argument to isalnum and
    // would give a negative index into hex.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half comes first, then the low half: '{' is 0x7B, so 7 and 11 pick '7' and
            // 'B' and the result is "%7B".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// True for signed and unsigned JSON integers, but not for a float with a whole value such as 3.0,
// which intField() does accept.
bool isInt(const nlohmann::json& value) { return value.is_number_integer(); }

// An integer field of a row, or fallback when missing or of another type.
int64_t intField(const nlohmann::json& row, const char* key, int64_t fallback)
{
    auto it = row.find(key);
    if (it == row.end()) return fallback;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        // A whole number written as a float still counts: 12.0 gives 12, while 12.5 gives the
        // fallback. The range is tested before the cast because converting a double that does not
        // fit is undefined. Values stored as JSON integers skip this test and may exceed 32 bits,
        // so callers that narrow the result must mind the range.
        const double value = it->get<double>();
        if (value >= -2147483648.0 && value <= 2147483647.0 && value == static_cast<int64_t>(value))
            return static_cast<int64_t>(value);
    }
    return fallback;
}

// Gives an empty string when the field is missing or not a string. find() on a value that is not
// an object returns end(), so a null reply body is also answered with an empty string.
std::string stringField(const nlohmann::json& row, const char* key)
{
    auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number field of a row, or NaN when missing or not a number.
double numberField(const nlohmann::json& row, const char* key)
{
    // NaN makes comparisons such as low <= v false, so a row without a usable bound drops out of a
    // range test without a check of its own.
    auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : std::nan("");
}

// The format must hold exactly one %s, which receives the error text, or "(none)" when the reply
// carries none.
void logError(const char* format, const ParseReply& reply)
{
    tern::log(format, reply.error.empty() ? "(none)" : reply.error.c_str());
}

} // namespace

// Reads the number at the start of a version text and ignores what follows it. Text without a
// leading number, or one that is not finite such as "inf", gives 0. from_chars does not depend on
// the locale, so the decimal point stays a dot under any language setting.
double versionNumber(const std::string& version)
{
    double value = 0;
    const char* first = version.data();
    // from_chars does not skip leading white space itself, so " 1.8" would otherwise fail and give
    // 0.
    while (first < version.data() + version.size() && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    const auto [end, error] = std::from_chars(first, version.data() + version.size(), value, std::chars_format::fixed);
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

// Prepares the REST client, the poster and the device identifier but sends no request;
// initBackend() starts the traffic.
ParseBackend::ParseBackend(Options options, ParseRest::Poster poster)
    : _options(std::move(options)), _poster(std::move(poster)), _clock(monotonicSeconds)
{
    // The client is given the poster as it was passed in, even when empty. The replacement set
    // below is the one that later() uses.
    _rest = std::make_unique<ParseRest>(_options.server, _poster);
    if (!_poster)
        _poster = [](std::function<void()> work) {
            tern::Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(work));
        };
    // This device's identifier: made once, kept in the writable folder.
    _deviceId = readFile(path(kDeviceIdFile));
    // The length is the one test of the stored text: a missing file gives 0 characters and a cut
    // one fewer than 36, and both lead to a new identifier. If it cannot be stored it still serves
    // this run, and the next start makes another.
    if (_deviceId.size() != 36) {
        _deviceId = newUUID();
        if (!writePrivateFile(path(kDeviceIdFile), _deviceId))
            tern::log("backend: could not store the device identifier");
    }
}

ParseBackend::~ParseBackend()
{
    *_alive = false;
    // The flag is cleared before the client goes, so a reply delivered while the client is being
    // destroyed is dropped by guard() and cannot reach a half-destroyed object.
    _rest.reset();
}

// Returns null when no usable server is configured, which callers must take as playing offline. An
// unacceptable file host is less serious: it is logged and cleared, and the backend is still made.
std::unique_ptr<ParseBackend> ParseBackend::fromSettings()
{
    const Settings& settings = Settings::instance();
    Options options;
    options.server.serverURL = settings.get("backend.server");
    options.server.appId = settings.get("backend.app_id");
    options.server.clientKey = settings.get("backend.client_key");
    if (options.server.serverURL.empty() || options.server.appId.empty()) {
        tern::log("backend: no server configured; playing offline");
        return nullptr;
    }
    std::string why;
    if (!ParseRest::acceptableServer(options.server.serverURL, &why)) {
        tern::log("backend: %s; playing offline", why.c_str());
        return nullptr;
    }
    options.server.fileHost = settings.get("backend.file_host");
    if (!options.server.fileHost.empty() && !ParseRest::acceptableServer(options.server.fileHost, &why)) {
        tern::log("backend: file host refused: %s", why.c_str());
        options.server.fileHost.clear();
    }
    // Anything but exactly "iPhone" counts as "iPad". The value is written into rows and used in
    // their queries, so runs and backups of the two kinds are kept apart.
    options.deviceType = settings.get("backend.device_type", "iPad") == "iPhone" ? "iPhone" : "iPad";
    // Without an application object the version and the language keep the defaults of Options.
    if (auto* app = tern::Application::getInstance()) {
        options.appVersion = settings.get("app.version", app->getVersion());
        options.chineseLanguage = app->getCurrentLanguage() == tern::LanguageType::CHINESE;
    }
    return std::make_unique<ParseBackend>(std::move(options));
}

std::string ParseBackend::path(const std::string& name) const
{
    // A configured data folder takes the place of the writable path. The slash is added only when
    // lacking, so "/data" and "/data/" both give "/data/device_id".
    std::string folder =
        _options.dataFolder.empty() ? tern::FileUtils::getInstance()->getWritablePath() : _options.dataFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

// Hands work to the poster instead of running it in place. Failures found before a request is sent
// set their status this way, and the work is dropped if the backend is gone when its turn comes.
void ParseBackend::later(std::function<void()> work)
{
    std::weak_ptr<bool> alive = _alive;
    _poster([alive, work = std::move(work)] {
        if (alive.lock()) work();
    });
}

// Wraps a reply callback so that it runs only while the backend lives, which is what lets the
// callbacks capture a plain this. Both tests are needed: the weak pointer expires once the object
// is destroyed, and the flag is already false while the destructor is still running. Callbacks
// given to _rest that use members should go through here.
ParseRest::Callback ParseBackend::guard(ParseRest::Callback done)
{
    std::weak_ptr<bool> alive = _alive;
    return [alive, done = std::move(done)](const ParseReply& reply) {
        if (auto live = alive.lock(); live && *live) done(reply);
    };
}

// --- the current user --------------------------------------------------------------------------

void ParseBackend::adoptUser(const nlohmann::json& user, bool anonymous)
{
    // A reply without an id or a token leaves the current one in place, so a partial answer, such
    // as one to the PUT in signUp(), does not erase the user.
    const std::string id = stringField(user, "objectId");
    const std::string token = stringField(user, "sessionToken");
    if (!id.empty()) _userId = id;
    if (!token.empty()) _sessionToken = token;
    if (user.contains("username")) _userName = stringField(user, "username");
    _anonymous = anonymous;
    // The client must have the token before the caller sends its next request, since
    // saveUserUUID() often follows at once and writes to the user's own row.
    _rest->setSessionToken(_sessionToken);
    storeSession();
}

// Drops the user in memory, in the client and on disk together, so the next start finds no
// session. It leaves bridgeState().userReady alone; logOut() clears that itself.
void ParseBackend::forgetUser()
{
    _userId.clear();
    _userName.clear();
    _sessionToken.clear();
    _anonymous = true;
    _rest->setSessionToken({});
    std::remove(path(kSessionFile).c_str());
}

void ParseBackend::storeSession() const
{
    // These keys are the ones restoreSession() reads back, so both methods must change together.
    const nlohmann::json session = {
        {"objectId", _userId}, {"sessionToken", _sessionToken}, {"username", _userName}, {"anonymous", _anonymous}};
    if (!writePrivateFile(path(kSessionFile), session.dump())) tern::log("backend: could not store the session");
}

void ParseBackend::restoreSession()
{
    // Parsing runs without exceptions: a missing or damaged file gives a discarded value, which is
    // not an object, and the backend simply starts without a user.
    const nlohmann::json session = nlohmann::json::parse(readFile(path(kSessionFile)), nullptr, false);
    if (!session.is_object()) return;
    _userId = stringField(session, "objectId");
    _sessionToken = stringField(session, "sessionToken");
    _userName = stringField(session, "username");
    // An absent or malformed flag counts as anonymous.
    _anonymous =
        !session.contains("anonymous") || !session["anonymous"].is_boolean() || session["anonymous"].get<bool>();
    // An id without its token, or a token without its id, is of no use, so the pair is dropped
    // along with the file. initBackend() then sees an empty id and makes an automatic user.
    if (_userId.empty() || _sessionToken.empty()) forgetUser();
    _rest->setSessionToken(_sessionToken);
}

// Having an id is not enough: userReady must also be set, which happens once saveUserUUID() has
// been answered with success. A user just restored from disk is therefore not yet usable.
bool ParseBackend::usableUser() const { return !_userId.empty() && bridgeState().userReady; }

// Parse's notation for a reference to a row of another class. The same form is stored in new rows
// and used in queries, which is how a player's rows are found again.
nlohmann::json ParseBackend::userPointer() const
{
    return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", _userId}};
}

void ParseBackend::initBackend()
{
    restoreSession();
    // enableAutomaticUser() adopts the new user and saves its identifier when the reply comes, so
    // nothing more is to be done here.
    if (_userId.empty()) {
        enableAutomaticUser();
        return;
    }
    // A stored session: check that it still holds; an invalid one gives way to a new automatic user.
    _rest->request("GET", "/users/me", nullptr, guard([this](const ParseReply& reply) {
                       if (reply.ok() && reply.body.is_object()) {
                           // The account is anonymous when its authData still has an "anonymous"
                           // entry; signUp() removes that entry when it turns an automatic user
                           // into a named one.
                           const bool anonymous = reply.body.contains("authData") &&
                               reply.body["authData"].is_object() && reply.body["authData"].contains("anonymous");
                           adoptUser(reply.body, anonymous);
                           // The stored user becomes usable only through this request, as
                           // userReady is set by its reply.
                           saveUserUUID();
                       } else if (reply.code == kInvalidSessionToken) {
                           // Only the server's word that the session is gone ends it.
                           forgetUser();
                           enableAutomaticUser();
                       } else {
                           // Not reached, or failing (a 500 while its database is down): the
                           // stored user is kept; the next upload or backup tries again.
                           logError("backend: the stored user could not be checked (%s); keeping it", reply);
                       }
                   }));
}

void ParseBackend::enableAutomaticUser()
{
    // Uploads and backups without a user may call this again while the first request is still
    // under way; the flag keeps them from making several users.
    if (_creatingUser) return;
    _creatingUser = true;
    // The id is a fresh one rather than the device's identifier, because Parse would log in the
    // existing user for an anonymous id it already knows. After logOut() the same device therefore
    // gets a new, empty user.
    const nlohmann::json body = {{"authData", {{"anonymous", {{"id", newUUID()}}}}}};
    _rest->request("POST", "/users", body, guard([this](const ParseReply& reply) {
                       // Cleared before the outcome is looked at, so that after a failure a later
                       // call can try again.
                       _creatingUser = false;
                       if (!reply.ok() || !reply.body.is_object()) {
                           logError("backend: could not make an automatic user: %s", reply);
                           return;
                       }
                       adoptUser(reply.body, true);
                       saveUserUUID();
                   }));
}

// Writes the device identifier to the user's row and, on success, marks the user as ready. Methods
// that find no usable user call it to repair that: without an id it first has an automatic user
// made, whose reply leads back here. A failure leaves userReady as it was.
void ParseBackend::saveUserUUID()
{
    if (_userId.empty()) {
        enableAutomaticUser();
        return;
    }
    // New objects are readable by everyone and writable by their owner.
    const nlohmann::json body = {{"UUID", _deviceId}};
    _rest->request("PUT", "/users/" + urlEncode(_userId), body, guard([](const ParseReply& reply) {
                       if (reply.ok()) {
                           bridgeState().userReady = true;
                           tern::log("save UUID succesullfy.");
                       } else {
                           tern::log("save UUID failed.");
                       }
                   }));
}

// Having no user at all also counts as anonymous, whatever the stored flag says.
bool ParseBackend::isAnonymous() { return _userId.empty() || _anonymous; }
std::string ParseBackend::currentUserName() { return _userId.empty() ? std::string() : _userName; }

// Asks whether the name is taken, then creates the user or renames the current one. The outcome is
// an alert and loginStatus: 1 for success, -1 for failure. The user is left as it was unless the
// last request succeeds.
void ParseBackend::signUp(const std::string& name, const std::string& password)
{
    // Captures nothing, so it can be copied into both nested callbacks and used after this method
    // has returned.
    auto fail = [] {
        showAlert("Error", "Sign up failed! Name available or network error!");
        bridgeState().loginStatus = -1;
    };
    const nlohmann::json where = {{"username", name}};
    _rest->request("GET", "/users?limit=1&where=" + urlEncode(where.dump()), nullptr,
                   guard([this, name, password, fail](const ParseReply& reply) {
                       const bool found = reply.ok() && reply.body.contains("results") &&
                           reply.body["results"].is_array() && !reply.body["results"].empty();
                       if (found) {
                           tern::log("user existe");
                           fail();
                           return;
                       }
                       // Users are private, so the query finds only "no such user" (or fails).
                       if (!reply.ok() && reply.code != ParseRest::kObjectNotFound) {
                           fail();
                           return;
                       }
                       tern::log("user does not exist");
                       nlohmann::json body = {{"username", name}, {"password", password}};
                       // One handler serves both the POST and the PUT below, as the two differ
                       // only in how the account comes about.
                       auto signedUp = guard([this, name, fail](const ParseReply& answer) {
                           if (!answer.ok()) {
                               logError("sign up failed with %s.", answer);
                               fail();
                               return;
                           }
                           nlohmann::json user = answer.body.is_object() ? answer.body : nlohmann::json::object();
                           // The name is put in by hand because the reply need not repeat it, and
                           // adoptUser() takes the user name from this object.
                           user["username"] = name;
                           adoptUser(user, false);
                           tern::log("sign up successfully.");
                           showAlert("Welcome!", "Congratulations! You log in successfully!");
                           bridgeState().loginStatus = 1;
                       });
                       // The id is looked at when the name query is answered, not when signUp()
                       // was called, so an automatic user made in the meantime is upgraded rather
                       // than left behind.
                       if (_userId.empty()) {
                           body["UUID"] = _deviceId;
                           _rest->request("POST", "/users", body, signedUp);
                       } else {
                           // The automatic user becomes the named one.
                           body["authData"] = {{"anonymous", nullptr}};
                           // Updating the row keeps its objectId, so runs and backups that point
                           // to the automatic user stay with the named one.
                           _rest->request("PUT", "/users/" + urlEncode(_userId), body, signedUp);
                       }
                   }));
}

void ParseBackend::logIn(const std::string& name, const std::string& password)
{
    // The password travels in the body, never in the address.
    const nlohmann::json body = {{"username", name}, {"password", password}};
    _rest->request("POST", "/login", body, guard([this](const ParseReply& reply) {
                       // A success without a session token is treated as a failed login, since
                       // later requests for this user would have nothing to identify them.
                       if (!reply.ok() || !reply.body.is_object() || stringField(reply.body, "sessionToken").empty()) {
                           logError("login failed with %s", reply);
                           showAlert("Error", "Invalid username or password!");
                           bridgeState().loginStatus = -1;
                           return;
                       }
                       adoptUser(reply.body, false);
                       tern::log("login successfully");
                       // The user's row holds the identifier of the device that last saved it. A
                       // different one changes only the alert; the login counts either way, with
                       // status 2 to tell it from the 1 of a sign up.
                       if (stringField(reply.body, "UUID") == _deviceId)
                           showAlert("Welcome!", "Congratulations! You log in successfully!");
                       else
                           showAlert("Warning!", "You just log in the same account with multiple devices!");
                       bridgeState().loginStatus = 2;
                   }));
}

void ParseBackend::logOut()
{
    // Must be sent before forgetUser(), which clears the token that tells the server which session
    // to end. No callback is given: the player is logged out locally without waiting for the
    // answer.
    if (!_sessionToken.empty()) _rest->request("POST", "/logout", nlohmann::json::object(), nullptr);
    forgetUser();
    // The next user is not ready until its identifier is saved.
    bridgeState().userReady = false;
    enableAutomaticUser();
    showAlert("Warning!", "You just log out or renew the game successfully!");
}

// --- remote configuration ----------------------------------------------------------------------

void ParseBackend::requestTrackingThenConfig()
{
    // No tracking question on this platform: the configuration is asked at once.
    queryRemoteConfig();
}

void ParseBackend::queryRemoteConfig()
{
    // The configuration rows are kept by language, 1 for Chinese and 2 for the rest.
    const int lang = _options.chineseLanguage ? 1 : 2;
    const std::string& version = _options.appVersion;
    // The version as a number, as the rows keep it: "1.10" is 1.1 and "1.8.2" is 1.8.
    const double v = versionNumber(version);
    tern::log("version=%s, fversion=%f", version.c_str(), v);
    // A row applies when the version lies within its bounds, both included: 1.8 matches a row with
    // MinVer 1.5 and MaxVer 1.8, but not one whose MinVer is 1.9.
    const nlohmann::json where = {{"GameName", "Gravelhoppers"},
                                  {"FunId", 1},
                                  {"ParaInt1", lang},
                                  {"MinVer", {{"$lte", v}}},
                                  {"MaxVer", {{"$gte", v}}}};
    queryAll("SystemConfig2", where, "", "", [lang, v](const ParseReply& error, const nlohmann::json& rows) {
        ADManager* ads = ADManager::sharedADManager();
        // The first well-formed row that applies (the server's answer is checked again).
        const nlohmann::json* chosen = nullptr;
        // After a failed query rows is an empty array, so nothing is chosen and the fallback below
        // applies.
        for (const auto& row : rows) {
            const double low = numberField(row, "MinVer"), high = numberField(row, "MaxVer");
            if (isInt(row.value("ParaInt2", nlohmann::json())) && low <= v && v <= high) {
                chosen = &row;
                break;
            }
        }
        if (chosen) {
            tern::log("succ to query systemconfig2.");
            // ParaInt2 was checked when the row was chosen. The other fields are optional and
            // become 0 or an empty string when missing.
            ads->setPara(static_cast<int>(intField(*chosen, "ParaInt2", 0)), stringField(*chosen, "ParaStr1"),
                         stringField(*chosen, "ParaStr2"), stringField(*chosen, "ParaStr3"),
                         stringField(*chosen, "ParaStr4"), static_cast<int>(intField(*chosen, "ParaInt3", 0)),
                         static_cast<int>(intField(*chosen, "ParaInt4", 0)));
        } else {
            // Also reached when the query succeeded but no row fits; the error text is then empty
            // and "(none)" is logged.
            logError("Failed to query systemconfig2:%s.", error);
            ads->setPara(lang == 1 ? 1 : 0, "", "", "", "", 0, 0);
        }
        // Done in both cases and after setPara(), so the call finds the parameters already set,
        // whether from the server or from the fallback.
        ads->showBanner(false, 0);
    });
}

// --- queries ------------------------------------------------------------------------------------

void ParseBackend::queryAll(const std::string& className, const nlohmann::json& where, const std::string& order,
                            const std::string& keys, Rows done)
{
    // Collects the rows page by page. The row list and the page function live on the heap because
    // they must outlast this call: replies come after it has returned, and each full page asks for
    // the next.
    auto rows = std::make_shared<nlohmann::json>(nlohmann::json::array());
    auto next = std::make_shared<std::function<void(int)>>();
    // The function refers to itself weakly. If it held a strong pointer to itself, it would own
    // itself and never be freed.
    std::weak_ptr<std::function<void(int)>> weakNext = next;
    *next = [this, className, where, order, keys, done, rows, weakNext](int skip) {
        std::string query = "/classes/" + className + "?limit=" + std::to_string(kPageSize) +
            "&skip=" + std::to_string(skip) + "&where=" + urlEncode(where.dump());
        if (!order.empty()) query += "&order=" + urlEncode(order);
        if (!keys.empty()) query += "&keys=" + urlEncode(keys);
        // The strong pointer moves into the reply callback, so the function lives exactly as long
        // as a page is awaited and is freed after the last one. The lock succeeds because the
        // caller, either queryAll() or the previous callback, still holds one.
        auto self = weakNext.lock();
        _rest->request("GET", query, nullptr, guard([done, rows, self, skip](const ParseReply& reply) {
                           if (!reply.ok() || !reply.body.is_object() || !reply.body.contains("results") ||
                               !reply.body["results"].is_array()) {
                               // A failure on a later page discards the pages gathered before it:
                               // done gets the error and an empty array, never a partial result.
                               ParseReply error = reply;
                               // A successful answer of the wrong shape is turned into an error,
                               // so callers need to test only the code.
                               if (error.ok()) {
                                   error.code = ParseRest::kOtherError;
                                   error.error = "the answer holds no results";
                               }
                               done(error, nlohmann::json::array());
                               return;
                           }
                           const auto& page = reply.body["results"];
                           for (const auto& row : page)
                               if (row.is_object() && rows->size() < static_cast<size_t>(kMaxRows))
                                   rows->push_back(row);
                           // A full page means there may be more. When the total is an exact
                           // multiple of kPageSize, one further request returns an empty page and
                           // ends the chain. The page's own size is compared, not the number of
                           // rows kept, so entries skipped as malformed do not end it early.
                           if (page.size() == static_cast<size_t>(kPageSize) &&
                               rows->size() < static_cast<size_t>(kMaxRows))
                               (*self)(skip + kPageSize);
                           else
                               done(ParseReply(), *rows);
                       }));
    };
    (*next)(0);
}

// Asks for one row. Finding none is not an error: done then gets a success with an empty array, so
// callers must test rows.empty() before using rows[0].
void ParseBackend::queryFirst(const std::string& className, const nlohmann::json& where, const std::string& order,
                              Rows done)
{
    std::string query = "/classes/" + className + "?limit=1&where=" + urlEncode(where.dump());
    if (!order.empty()) query += "&order=" + urlEncode(order);
    _rest->request("GET", query, nullptr, guard([done](const ParseReply& reply) {
                       if (!reply.ok() || !reply.body.is_object() || !reply.body.contains("results") ||
                           !reply.body["results"].is_array()) {
                           ParseReply error = reply;
                           if (error.ok()) error.code = ParseRest::kOtherError;
                           done(error, nlohmann::json::array());
                           return;
                       }
                       nlohmann::json rows = nlohmann::json::array();
                       for (const auto& row : reply.body["results"])
                           if (row.is_object()) rows.push_back(row);
                       done(ParseReply(), rows);
                   }));
}

// --- records ------------------------------------------------------------------------------------

void ParseBackend::requestBeatPercent(int level, int timeValue)
{
    const nlohmann::json body = {{"level", level}, {"devicetype", _options.deviceType}, {"score", timeValue}};
    _rest->request("POST", "/functions/beatPercent", body, guard([](const ParseReply& reply) {
                       // A failed or malformed answer leaves the previous beatPercent in place; no
                       // status reports it.
                       if (!reply.ok() || !reply.body.is_object() || !reply.body.contains("result") ||
                           !reply.body["result"].is_number())
                           return;
                       const double share = reply.body["result"].get<double>();
                       // The share is a fraction from 0 to 1 and the percentage is cut, not
                       // rounded: 0.876 gives 87. Values outside that range are ignored.
                       if (share >= 0.0 && share <= 1.0) bridgeState().beatPercent = static_cast<int>(share * 100);
                   }));
}

// Sends the recorded run of a level from its local file. After the checks here, storeRun() uploads
// the file and then its row, and uploadStatus becomes 1 or -1.
void ParseBackend::uploadTruckInfo(int level, int timeValue)
{
    auto fail = [this](const char* why) {
        tern::log("%s", why);
        later([] { bridgeState().uploadStatus = -1; });
    };
    // The level picks the file name and later the index level - 1 in myRecords, so it must lie
    // within 1 to kLevels before anything else happens.
    if (level < 1 || level > kLevels) {
        fail("save truckinfo failed.");
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "TruckInfo_%d", level);
    const std::string bytes = readFile(path(name));
    if (bytes.empty() || bytes.size() > kMaxRunFileBytes) {
        fail("save truckinfo.bin failed.");
        return;
    }
    if (!usableUser()) {
        // Nobody to store it for yet: the request is lost (the status stays
        // pending) and the user is made ready for the next one.
        saveUserUUID();
        return;
    }
    // Truck, wheel and bytes are copied now, since the bridge values and the file may change while
    // the requests are under way. The copy also serves as the identity of the run for the
    // comparison below.
    const Upload upload{level, timeValue, bridgeState().uploadTruck, bridgeState().uploadWheel, _options.deviceType,
                        bytes};
    if (_unconfirmed && *_unconfirmed == upload) {
        // The same run again after an answer that never came: the server may
        // have stored it already, and then it is not stored twice.
        const nlohmann::json where = {{"User", userPointer()},      {"Level", level},
                                      {"Score", timeValue},         {"TruckIndex", upload.truck},
                                      {"WheelIndex", upload.wheel}, {"DeviceType", upload.deviceType}};
        queryFirst("GHTruckInfo3", where, "", [this, upload](const ParseReply& error, const nlohmann::json& rows) {
            if (error.code == 0 && !rows.empty()) {
                // The row was stored by the earlier attempt, so this upload ends as a success
                // without sending the file again.
                _unconfirmed.reset();
                stored(upload.level);
            } else if (error.code == 0) {
                storeRun(upload);
            } else {
                // When the check itself fails, _unconfirmed is kept, so the next attempt at this
                // run asks again before storing.
                logError("save truckinfo failed: %s", error);
                bridgeState().uploadStatus = -1;
            }
        });
        return;
    }
    storeRun(upload);
}

void ParseBackend::storeRun(const Upload& upload)
{
    // The file goes first because the row must carry the name and the address the server gives it.
    // If this step fails, no row is made.
    _rest->uploadFile(
        "truckinfo.bin", upload.bytes, guard([this, upload](const ParseReply& file) {
            if (!file.ok() || stringField(file.body, "name").empty() || stringField(file.body, "url").empty()) {
                tern::log("save truckinfo.bin failed.");
                bridgeState().uploadStatus = -1;
                return;
            }
            tern::log("Uploaded: %d %%", 100);
            // Others may read the row, which is what lets downloadTruckInfo() offer it to other
            // players; only the owner may change it.
            const nlohmann::json row = {
                {"Level", upload.level},
                {"Score", upload.score},
                {"TruckIndex", upload.truck},
                {"WheelIndex", upload.wheel},
                {"User", userPointer()},
                {"DeviceType", upload.deviceType},
                {"File",
                 {{"__type", "File"},
                  {"name", stringField(file.body, "name")},
                  {"url", stringField(file.body, "url")}}},
                {"ACL", {{"*", {{"read", true}}}, {_userId, {{"read", true}, {"write", true}}}}}};
            _rest->request("POST", "/classes/GHTruckInfo3", row, guard([this, upload](const ParseReply& saved) {
                               if (saved.ok()) {
                                   _unconfirmed.reset();
                                   stored(upload.level);
                                   return;
                               }
                               // No answer, or the server failing: the row may be stored all the
                               // same, which the next upload of this run checks first.
                               const bool unanswered =
                                   saved.code == ParseRest::kConnectionFailed || saved.httpStatus >= 500;
                               // A lost connection or a status such as 503 leaves it open whether
                               // the row exists, so the run is remembered. A plain refusal such as
                               // 400 does not cause that.
                               if (unanswered) _unconfirmed = upload;
                               tern::log("save truckinfo failed.");
                               bridgeState().uploadStatus = -1;
                           }));
        }));
}

// Expects a level already checked by uploadTruckInfo(), as it is used as an index unchecked: level
// 1 is slot 0.
void ParseBackend::stored(int level)
{
    tern::log("save truckinfo succesullfy.");
    bridgeState().uploadStatus = 1;
    bridgeState().myRecords[level - 1] = 1;
}

// Picks another run to race against and stores its file locally. downloadStatus becomes 1 only
// once the file is in place; the failures are -1 for no connection, -2 for no run found and -3 for
// the rest.
void ParseBackend::downloadTruckInfo(int level, int myTime)
{
    auto status = [](int code) {
        return code == ParseRest::kObjectNotFound ? -2 : code == ParseRest::kConnectionFailed ? -1 : -3;
    };
    if (level < 1 || level > kLevels) {
        later([] { bridgeState().downloadStatus = -3; });
        return;
    }
    // Only the newest request may report. If a second call raises the ticket from 1 to 2, replies
    // to the first see 1 != 2 and return at either step, so an older run cannot overwrite the
    // newer choice or its status.
    const int ticket = ++_downloadTicket;
    const nlohmann::json where = {{"Level", level}, {"DeviceType", _options.deviceType}};
    // Scores are times, so the descending order puts the slowest run first; the choice below
    // depends on that order.
    queryAll("GHTruckInfo3", where, "-Score", "",
             [this, level, myTime, status, ticket](const ParseReply& error, const nlohmann::json& rows) {
                 if (ticket != _downloadTicket) return;
                 if (error.code != 0) {
                     logError("Failed to query truckinfo:%s.", error);
                     bridgeState().downloadStatus = status(error.code);
                     return;
                 }
                 // Only well-formed rows take part in the choice.
                 std::vector<const nlohmann::json*> runs;
                 for (const auto& row : rows) {
                     // The fallback of -1 makes a missing field fail the tests that follow, just
                     // as a negative value does.
                     const int64_t truck = intField(row, "TruckIndex", -1), wheel = intField(row, "WheelIndex", -1);
                     const auto file = row.find("File");
                     if (intField(row, "Score", -1) >= 0 && truck >= 0 && truck < 100 && wheel >= 0 && wheel < 100 &&
                         file != row.end() && file->is_object() && !stringField(*file, "url").empty())
                         runs.push_back(&row);
                 }
                 if (runs.empty()) {
                     tern::log("Failed to query truckinfo:%s.", "(none)");
                     bridgeState().downloadStatus = -2;
                     return;
                 }
                 // The slowest run that still beats the player, else the fastest.
                 const nlohmann::json* chosen = runs.back();
                 for (const auto* run : runs) {
                     if (intField(*run, "Score", 0) < myTime) {
                         chosen = run;
                         break;
                     }
                 }
                 BridgeState& state = bridgeState();
                 // These are set before the file has arrived, so they describe a finished download
                 // only once downloadStatus is 1.
                 state.ghostTruck = static_cast<int>(intField(*chosen, "TruckIndex", 0));
                 state.ghostWheel = static_cast<int>(intField(*chosen, "WheelIndex", 0));
                 const auto owner = chosen->find("User");
                 state.ghostOwn = owner != chosen->end() && owner->is_object() && !_userId.empty() &&
                     stringField(*owner, "objectId") == _userId;
                 // The address is taken out here because chosen points into rows, which need not
                 // exist any more when the file arrives.
                 _rest->download(stringField((*chosen)["File"], "url"),
                                 guard([this, level, status, ticket](const ParseReply& file) {
                                     if (ticket != _downloadTicket) return;
                                     // The same size limit applies to uploads, and an empty file
                                     // is no run. Either case becomes kOtherError and so status
                                     // -3.
                                     if (!file.ok() || file.bytes.empty() || file.bytes.size() > kMaxRunFileBytes) {
                                         ParseReply bad = file;
                                         if (file.ok())
                                             bad.code = ParseRest::kOtherError, bad.error = "not a recorded run";
                                         logError("Failed to query file:%s.", bad);
                                         bridgeState().downloadStatus = status(bad.code);
                                         return;
                                     }
                                     // This is the name uploadTruckInfo() reads, so a finished
                                     // download replaces the run stored locally for this level.
                                     char name[32];
                                     std::snprintf(name, sizeof name, "TruckInfo_%d", level);
                                     if (!tern::writeFileAtomically(path(name), file.bytes.data(), file.bytes.size())) {
                                         tern::log("Failed to query file:%s.", "could not write the run file");
                                         bridgeState().downloadStatus = -3;
                                         return;
                                     }
                                     tern::log("Success to query truckinfo.");
                                     bridgeState().downloadStatus = 1;
                                 }));
             });
}

void ParseBackend::queryMyRecords()
{
    const int64_t now = _clock();
    // At most one query in 60 seconds: after one at 100, a call at 159 returns at once and one at
    // 160 goes through. The flag lets the first call pass whatever the clock reads. The time is
    // noted before the outcome is known, so an attempt without a usable user or with a failed
    // query also starts the wait.
    if (_queriedMyRecords && now - _lastMyRecordsQuery < 60) return;
    _queriedMyRecords = true;
    _lastMyRecordsQuery = now;
    bridgeState().lastMyRecordsQuery = static_cast<int>(now);
    if (!usableUser()) {
        saveUserUUID();
        return;
    }
    const nlohmann::json where = {{"User", userPointer()}, {"DeviceType", _options.deviceType}};
    // Only the two columns used below are requested, which keeps the answers small.
    queryAll("GHTruckInfo3", where, "Level", "Level,Score", [](const ParseReply& error, const nlohmann::json& rows) {
        if (error.code != 0) {
            logError("Failed to check my record:%s.", error);
            return;
        }
        BridgeState& state = bridgeState();
        // Cleared only after a successful answer, so a failed query keeps the marks already known.
        // Several rows for one level just set the same slot again.
        state.myRecords.fill(0);
        for (const auto& row : rows) {
            const int64_t level = intField(row, "Level", 0), score = intField(row, "Score", 0);
            tern::log("level=%d, score=%d", static_cast<int>(level), static_cast<int>(score));
            if (level >= 1 && level <= kLevels) state.myRecords[level - 1] = 1;
        }
    });
}

void ParseBackend::backupGameInfo()
{
    if (!usableUser()) {
        saveUserUUID();
        return;
    }
    // One backup at a time: a second one started meanwhile runs when the
    // first is answered, with the values staged by then (two at once would
    // both find no row and make two).
    if (_backupRunning) {
        _backupAgain = true;
        return;
    }
    // Stays set through the whole chain of requests until backupDone() clears it, so each way out
    // of sendBackup() must end there or in another sendBackup().
    _backupRunning = true;
    sendBackup(false);
}

// Looks for the player's backup row, then updates it or creates one. The values are read once at
// the start, so changes made to the bridge while the requests run are not part of this backup.
void ParseBackend::sendBackup(bool retried)
{
    const BridgeState& state = bridgeState();
    // backupValues is laid out as 64 products, wheel at 64, truck at 65, coins at 66 and 67, and
    // 70 scores from 68 to 137. Coins are split in base 10000: 12 and 3456 become 123456. The
    // product is computed in 64 bits so that it cannot overflow an int.
    nlohmann::json values = {
        {"GetProducts", std::vector<int>(state.backupValues.begin(), state.backupValues.begin() + 64)},
        {"WheelIndex", state.backupValues[64]},
        {"TruckIndex", state.backupValues[65]},
        {"Coins", static_cast<int64_t>(state.backupValues[66]) * 10000 + state.backupValues[67]},
        {"Scores", std::vector<int>(state.backupValues.begin() + 68, state.backupValues.begin() + 138)}};
    const std::string deviceType = _options.deviceType;
    const nlohmann::json where = {{"User", userPointer()}, {"DeviceType", deviceType}};
    // The newest row, should an older client have left more than one.
    queryFirst("GHGameInfo2", where, "-updatedAt",
               [this, values, deviceType, retried](const ParseReply& error, const nlohmann::json& rows) {
                   auto confirmed = guard([this, retried](const ParseReply& saved) {
                       if (saved.ok()) {
                           tern::log("backup gamestate successfully!");
                       } else if (saved.code == kDuplicateValue && !retried) {
                           // Another installation of this player made the row meanwhile: update it.
                           sendBackup(true);
                           // Returns without backupDone(), because the retry is still part of this
                           // backup and will call it. Its query should now find the other row and
                           // update it; retried limits this to one repeat.
                           return;
                       } else {
                           logError("backup gamestate failed: %s", saved);
                       }
                       backupDone();
                   });
                   // "Not found" means there is no backup yet and leads on to creating one; other
                   // errors end the attempt, since creating a row blindly could make a second one.
                   if (error.code != 0 && error.code != ParseRest::kObjectNotFound) {
                       logError("Failed to query gameinfo:%s.", error);
                       backupDone();
                       return;
                   }
                   if (!rows.empty() && !stringField(rows[0], "objectId").empty()) {
                       // Only the values are sent, so the row's owner, device type and access
                       // rights stay as they were.
                       _rest->request("PUT", "/classes/GHGameInfo2/" + urlEncode(stringField(rows[0], "objectId")),
                                      values, confirmed);
                       return;
                   }
                   nlohmann::json row = values;
                   row["DeviceType"] = deviceType;
                   row["User"] = userPointer();
                   // Unlike a recorded run, a backup can be read by its owner alone.
                   row["ACL"] = {{_userId, {{"read", true}, {"write", true}}}};
                   _rest->request("POST", "/classes/GHGameInfo2", row, confirmed);
               });
}

void ParseBackend::backupDone()
{
    _backupRunning = false;
    // However many backups were asked for meanwhile, one more is made. Both flags are cleared
    // before the call, or backupGameInfo() would only queue itself again.
    if (_backupAgain) {
        _backupAgain = false;
        backupGameInfo();
    }
}

void ParseBackend::restoreGameInfo()
{
    // An id is enough here; unlike a backup, a restore does not wait for userReady.
    if (_userId.empty()) {
        later([] { bridgeState().restoreStatus = -1; });
        return;
    }
    const nlohmann::json where = {{"User", userPointer()}, {"DeviceType", _options.deviceType}};
    // The newest backup, should there be more than one.
    queryFirst("GHGameInfo2", where, "-updatedAt", [](const ParseReply& error, const nlohmann::json& rows) {
        BridgeState& state = bridgeState();
        auto fail = [&](const char* why) {
            tern::log("Failed to query gameinfo:%s.", why);
            state.restoreStatus = -1;
        };
        if (error.code != 0 || rows.empty()) {
            fail(error.error.empty() ? "(none)" : error.error.c_str());
            return;
        }
        const nlohmann::json& row = rows[0];
        const auto products = row.find("GetProducts");
        const auto scores = row.find("Scores");
        // Missing numbers become -1 and so fail the range test below. That test also keeps the
        // arrays within bounds: 64 products, 4 single values and 70 scores take 138 places, and
        // the sum may not exceed kValues.
        const int64_t coins = intField(row, "Coins", -1);
        const int64_t wheel = intField(row, "WheelIndex", -1), truck = intField(row, "TruckIndex", -1);
        // A backup is used only when every value fits the game's arrays and ranges.
        if (products == row.end() || !products->is_array() || scores == row.end() || !scores->is_array() ||
            products->size() + 4 + scores->size() > static_cast<size_t>(BridgeState::kValues) || coins < 0 ||
            coins > 2147483647LL || wheel < 0 || truck < 0 || wheel > 0x7fffffff || truck > 0x7fffffff) {
            fail("the backup does not fit");
            return;
        }
        // Filled locally, so a bad entry found halfway leaves restoredValues untouched. Places
        // that the backup does not fill stay 0.
        std::array<int, BridgeState::kValues> values{};
        size_t n = 0;
        for (const auto& value : *products) {
            // Each element must be a JSON integer that fits an int; a float is refused even when
            // whole, and one bad element refuses the whole backup.
            if (!isInt(value) || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX) {
                fail("the backup does not fit");
                return;
            }
            values[n++] = static_cast<int>(value.get<int64_t>());
        }
        // The number of products read, 64 for a row written by sendBackup(), which puts wheel,
        // truck, coins and scores back at the places that method reads them from.
        const size_t base = n;
        values[base] = static_cast<int>(wheel);
        values[base + 1] = static_cast<int>(truck);
        // Undoes the joining in sendBackup(): 123456 becomes 12 and 3456.
        values[base + 2] = static_cast<int>(coins / 10000);
        values[base + 3] = static_cast<int>(coins % 10000);
        size_t j = 0;
        for (const auto& value : *scores) {
            if (!isInt(value) || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX) {
                fail("the backup does not fit");
                return;
            }
            values[base + 4 + j++] = static_cast<int>(value.get<int64_t>());
        }
        // The values are put in place before the status says they are there.
        state.restoredValues = values;
        state.restoreStatus = 1;
        tern::log("restore gamestate successfully!");
    });
}
