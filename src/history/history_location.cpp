/*
 * Turns the history location the user gives into either a SQLite file path or a PostgreSQL server
 * split into host, port, database, user and other parameters, and turns a server location back
 * into a URI for messages. ParseHistoryLocation matches the scheme without regard to case and
 * hands the rest to ParseServerUri. ParseServerUri splits off the query at the first ?, the
 * database at the first / and the user at the last @, then passes the host part to
 * SplitHostAndPort and the query to ParseQuery. The query is read last, so host, port, dbname or
 * user given there replace those from the URI's body.
 */
#include "history/history_location.h"

#include <cctype>
#include <cstdlib>

namespace tarvik::history {
namespace {

constexpr const char* kSchemes[] = {"postgresql://", "postgres://"};

// Where libpq finds a password instead, for the refusal of one in the URI.
constexpr const char* kPasswordSources =
    "a server password comes from PGPASSWORD, ~/.pgpass or a PostgreSQL service file, never "
    "from the history location";

// Value of one hex digit in either case, or -1 for any other character; 'C' gives 12 and 'g' gives
// -1. The cast to unsigned char keeps std::tolower defined for bytes above 127.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// %XX as libpq reads it; none for a % not followed by two hex digits.
std::optional<std::string> PercentDecoded(const std::string& text) {
    // Both digits must lie inside the text: for "a%4" at i = 1 the test 1 + 2 < 3 is false, so the
    // text is refused rather than read past its end. "a%20b" decodes to "a b", and a decoded byte
    // may be any value, NUL included.
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Keeps letters, digits and - . _ ~ and writes every other byte as % and two upper-case hex
// digits, so "a b@" becomes "a%20b%40". The unsigned byte makes >> 4 and & 0xF each give 0 to 15.
std::string PercentEncoded(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

// Allowing at most five digits keeps std::atoi within range before the comparison with 65535.
// "5432" passes, "65536" and "-1" fail, and "00080" passes as 80.
bool IsPort(const std::string& text) {
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string::npos &&
           std::atoi(text.c_str()) <= 65535;
}

// host[:port], host a name, an address or [an IPv6 address].
bool SplitHostAndPort(const std::string& text, CServerLocation& server, std::string& error) {
    // With brackets, "[::1]:5432" gives host ::1 and port 5432, and "[::1]" gives an empty port.
    // Without brackets the text is cut at its last colon, so "db:" gives an empty port. The port
    // is stored unchecked here, and an empty text leaves host and port empty.
    std::string host = text;
    std::string port;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) {
            error = "an IPv6 address in the URI lacks its closing ]";
            return false;
        }
        const std::string rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            error = "the URI has \"" + rest + "\" after its IPv6 address";
            return false;
        }
        port = rest.empty() ? std::string() : rest.substr(1);
        host = host.substr(1, close - 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    const std::optional<std::string> decodedHost = PercentDecoded(host);
    if (!decodedHost) {
        error = "the URI's host has a % that is not followed by two hex digits";
        return false;
    }
    server.host = *decodedHost;
    server.port = port;
    return true;
}

// A parameter of the URI, given by name: the four that have parts of their
// own go there, the others are kept as options.
bool TakeParameter(const std::string& name, const std::string& value, CServerLocation& server,
                   std::string& error) {
    // Because the password test comes first, any name that decodes to password is refused. A later
    // parameter replaces an earlier value, and repeated option names are all kept in the URI's
    // order.
    if (name == "password") {
        error = "the URI gives a password; " + std::string(kPasswordSources);
        return false;
    }
    if (name.empty()) {
        error = "the URI has a parameter without a name";
        return false;
    }
    if (name == "host") {
        server.host = value;
    } else if (name == "port") {
        server.port = value;
    } else if (name == "dbname") {
        server.database = value;
    } else if (name == "user") {
        server.user = value;
    } else {
        server.options.emplace_back(name, value);
    }
    return true;
}

// Pairs are cut at each &. Empty pairs, from "&&", a leading or trailing & or an empty query, are
// skipped, and clamping end to the size lets the last pair go without a &. The value is everything
// after the first =, so "a=b=c" gives the value "b=c".
bool ParseQuery(const std::string& query, CServerLocation& server, std::string& error) {
    std::size_t start = 0;
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            error = "the URI's parameter \"" + pair + "\" has no value (name=value)";
            return false;
        }
        const std::optional<std::string> name = PercentDecoded(pair.substr(0, equals));
        const std::optional<std::string> value = PercentDecoded(pair.substr(equals + 1));
        if (!name || !value) {
            error = "the URI's parameter \"" + pair +
                    "\" has a % that is not followed by two hex "
                    "digits";
            return false;
        }
        if (!TakeParameter(*name, *value, server, error)) {
            return false;
        }
    }
    return true;
}

std::optional<CServerLocation> ParseServerUri(const std::string& rest, std::string& error) {
    CServerLocation server;
    const std::size_t queryStart = rest.find('?');
    const std::string query = queryStart == std::string::npos ? "" : rest.substr(queryStart + 1);
    std::string authority = rest.substr(0, queryStart);
    std::string path;
    if (const std::size_t slash = authority.find('/'); slash != std::string::npos) {
        path = authority.substr(slash + 1);
        authority.resize(slash);
    }
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        const std::string userInfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        // Any colon in the user part counts as a password, including the empty one in "tech:@db".
        if (userInfo.find(':') != std::string::npos) {
            error = "the URI gives a password; " + std::string(kPasswordSources);
            return std::nullopt;
        }
        const std::optional<std::string> user = PercentDecoded(userInfo);
        if (!user) {
            error = "the URI's user has a % that is not followed by two hex digits";
            return std::nullopt;
        }
        server.user = *user;
    }
    if (authority.find(',') != std::string::npos) {
        error = "the URI names several hosts; name one";
        return std::nullopt;
    }
    if (!SplitHostAndPort(authority, server, error)) {
        return std::nullopt;
    }
    const std::optional<std::string> database = PercentDecoded(path);
    if (!database) {
        error = "the URI's database name has a % that is not followed by two hex digits";
        return std::nullopt;
    }
    server.database = *database;
    if (!ParseQuery(query, server, error)) {
        return std::nullopt;
    }
    // The port is checked only here, so a port from ?port= is held to the same 0 to 65535 rule. An
    // empty port is allowed.
    if (!server.port.empty() && !IsPort(server.port)) {
        error = "the URI's port \"" + server.port + "\" is not a number from 0 to 65535";
        return std::nullopt;
    }
    return server;
}

}  // namespace

std::string CHistoryLocation::Display() const {
    if (!onServer) {
        return sqlitePath;
    }
    // A socket folder cannot stand where a host name does; it goes among the
    // parameters, as libpq also takes it.
    const bool socketFolder = server.host.find('/') != std::string::npos;
    std::string uri = "postgresql://";
    if (!server.user.empty()) {
        uri += PercentEncoded(server.user) + "@";
    }
    if (!socketFolder) {
        const bool ipv6 =
            server.host.find(':') != std::string::npos &&
            server.host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
        uri += ipv6 ? "[" + server.host + "]" : PercentEncoded(server.host);
    }
    if (!server.port.empty()) {
        uri += ":" + server.port;
    }
    uri += "/" + PercentEncoded(server.database);
    std::vector<std::pair<std::string, std::string>> parameters;
    if (socketFolder) {
        parameters.emplace_back("host", server.host);
    }
    parameters.insert(parameters.end(), server.options.begin(), server.options.end());
    char separator = '?';
    for (const auto& [name, value] : parameters) {
        uri += separator + PercentEncoded(name) + "=" + PercentEncoded(value);
        separator = '&';
    }
    return uri;
}

std::optional<CHistoryLocation> ParseHistoryLocation(const std::string& text, std::string& error) {
    CHistoryLocation location;
    for (const char* scheme : kSchemes) {
        const std::string prefix = scheme;
        if (text.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(b)) == a;
            })) {
            std::optional<CServerLocation> server =
                ParseServerUri(text.substr(prefix.size()), error);
            if (!server) {
                return std::nullopt;
            }
            location.onServer = true;
            location.server = std::move(*server);
            return location;
        }
    }
    if (text.empty()) {
        error = "the history location is empty; give a file or a postgresql:// URI";
        return std::nullopt;
    }
    location.sqlitePath = text;
    return location;
}

// Returns an empty string when the needed variable is unset or empty, so the caller must treat
// empty as meaning no default; a null from the lookup counts as unset. With XDG_DATA_HOME="data"
// and HOME=/home/t the result is /home/t/.local/share/tarvik/history.sqlite.
std::string DefaultHistoryPath(const CEnvironmentLookup& environment) {
    const auto variable = [&environment](const char* name) {
        const char* value = environment(name);
        return value != nullptr ? std::string(value) : std::string();
    };
#ifdef _WIN32
    const std::string appData = variable("APPDATA");
    return appData.empty() ? std::string() : appData + "\\tarvik\\history.sqlite";
#else
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    const std::string dataHome = variable("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/') {
        return dataHome + "/tarvik/history.sqlite";
    }
    const std::string home = variable("HOME");
    return home.empty() ? std::string() : home + "/.local/share/tarvik/history.sqlite";
#endif
}

}  // namespace tarvik::history
