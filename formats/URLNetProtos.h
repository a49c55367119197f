// The network schemes of the URL layer: "http" (HTTP/1.0 GET and POST), "ftp" (passive binary
// retrieval and store) and the reflector's line protocol ("jrf" get/put, "mirr" mirror streams).
// Each returns the connection as a socket file positioned at the data. A hostile server can
// neither hang a caller (every head and reply must arrive whole within the time-out, a body
// within the transfer deadline) nor pass a cut-off transfer as whole, and no password is sent
// anywhere the URL did not name or shown in any message.
#pragma once

#include "formats/StdioSocketFile.h"
#include "formats/URLHandler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Halcyne {

class CURLHttpProto : public CURLProtocol {
public:
    static constexpr int DEFAULT_HTTP_PORT = 80;

    // GET; the returned file reads the body (exactly Content-Length bytes when the server
    // gave one). Refusals raise CURLException with the status.
    std::unique_ptr<CStdioFile> OpenInputURL(const CURLParser& url) override;
    // POST; the body written to the returned file is sent, with its length, on Close, which
    // raises CURLException when the server refuses it.
    std::unique_ptr<CStdioFile> OpenOutputURL(const CURLParser& url) override;

    // The exact request bytes of a GET. "Authorization: Basic" only when the URL names a user.
    static std::string GetRequest(const CURLParser& url);
    // The path with every byte outside RFC 3986's path characters percent-encoded ("%XX" kept),
    // so that no byte can split the request line; "/" for an empty path.
    static std::string RequestTarget(const std::string& path);
    // RFC 4648 Base64 with padding, no line breaks.
    static std::string Base64(const std::string& bytes);

    // The status line: the status, and in text what follows its three digits; 800 with a
    // reason when there is no line or no blank in it.
    static int ReadResponse(CStdioSocketFile& file, std::string& text);
    // The header lines up to the empty one (at most kMaxHead bytes with the status line); the
    // Content-Length when one is given. A connection ending inside the headers, a head too long
    // or a malformed length raise CURLException.
    static std::optional<uint64_t> ReadHeaders(CStdioSocketFile& file, std::size_t headBytesSoFar);

    static constexpr std::size_t kMaxHead = 1024 * 1024;
};

class CURLFTPProto : public CURLProtocol {
public:
    static constexpr const char* ANON_USER = "anonymous";
    static constexpr const char* ANON_PASS = "anonymous@";
    static constexpr int FTP_PORT = 21;

    // RETR; the data counts as whole only when the control connection confirms it (226, 250)
    // after the data connection has closed. A refusal raises CFileException (file not found)
    // carrying "Can't open %s for read:\n%s\n".
    std::unique_ptr<CStdioFile> OpenInputURL(const CURLParser& url) override;
    // STOR; Close reports the server's verdict.
    std::unique_ptr<CStdioFile> OpenOutputURL(const CURLParser& url) override;

    // One reply (RFC 959: a multi-line reply ends at a line starting with its code and a
    // blank), its code returned; 800 with "No response from FTP server" when none comes.
    static int ReadResponse(CStdioSocketFile& control, std::string& text);
    // The data port of a 227 reply: six numbers after its first "(", a port in 1..65535.
    static std::optional<int> PassivePort(const std::string& replyText);

protected:
    std::unique_ptr<CStdioSocketFile> OpenControl(const CURLParser& url);
    std::unique_ptr<CStdioFile> OpenTransfer(const CURLParser& url, bool storing);
};

class CURLRefProto : public CURLProtocol {
public:
    static constexpr int REFLECTOR_PORT = 1494;

    // Reads the answer line: exactly "ok", or CURLException with code 1.
    static void HandleResponse(CStdioSocketFile& file, const CURLParser& url);

protected:
    std::unique_ptr<CStdioSocketFile> OpenServer(const CURLParser& url);
    std::unique_ptr<CStdioFile> SendCommand(const CURLParser& url, const std::string& command,
                                            const std::string& argument);
};

class CURLJrfProto : public CURLRefProto {
public:
    std::unique_ptr<CStdioFile> OpenInputURL(const CURLParser& url) override;
    std::unique_ptr<CStdioFile> OpenOutputURL(const CURLParser& url) override;
};

class CURLMirrProto : public CURLRefProto {
public:
    std::unique_ptr<CStdioFile> OpenInputURL(const CURLParser& url) override { return OpenMirror(url); }
    std::unique_ptr<CStdioFile> OpenOutputURL(const CURLParser& url) override { return OpenMirror(url); }

protected:
    std::unique_ptr<CStdioFile> OpenMirror(const CURLParser& url);
};

// The match operations of the handler's table.
std::unique_ptr<CURLProtocol> MatchHttpProto(const std::string& scheme);
std::unique_ptr<CURLProtocol> MatchFtpProto(const std::string& scheme);
std::unique_ptr<CURLProtocol> MatchMirrProto(const std::string& scheme);
std::unique_ptr<CURLProtocol> MatchJrfProto(const std::string& scheme);

} // namespace Halcyne
