// The URL layer's front end: the process-wide CURLHandler opens a URL for reading or writing by
// choosing the protocol of its scheme; CURLProtocol is the base of the schemes and
// CURLFileProto the "file" scheme. Schemes match case-sensitively; a name without scheme is a
// "file" URL without host, or an "http" one with a host.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CStdioFile;

namespace Halcyne {

class CURLParser;

class CURLProtocol {
public:
    virtual ~CURLProtocol() = default;
    virtual std::unique_ptr<CStdioFile> OpenInputURL(const CURLParser& url) = 0;
    virtual std::unique_ptr<CStdioFile> OpenOutputURL(const CURLParser& url) = 0;
};

class CURLFileProto : public CURLProtocol {
public:
    // Opens for binary reading; failures raise CURLException with code 0.
    std::unique_ptr<CStdioFile> OpenInputURL(const CURLParser& url) override;
    // Creates or truncates for writing.
    std::unique_ptr<CStdioFile> OpenOutputURL(const CURLParser& url) override;

    // The local name of the URL's path: "\" becomes "/", and the path of a URL written with
    // the "file" scheme is percent-decoded. Refuses (CURLException) a host other than ""
    // and "localhost".
    static std::string UrlToFilename(const CURLParser& url);
};

class CURLHandler {
public:
    // A match operation: a new protocol object when the scheme is its own, else null.
    using Maker = std::unique_ptr<CURLProtocol> (*)(const std::string& scheme);

    static CURLHandler& GetURLHandler();

    // Parse and protocol failures raise CURLException; what the protocol raises passes on.
    std::unique_ptr<CStdioFile> OpenInputURL(const std::string& url);
    std::unique_ptr<CStdioFile> OpenOutputURL(const std::string& url);
    // Whether the URL parses and names a known scheme; nothing is opened.
    bool IsValidInputURL(const std::string& url);
    bool IsValidOutputURL(const std::string& url);

    // Appends a match operation after the built-in ones (schemes that later libraries and
    // tests bring).
    static void AddMaker(Maker maker);

    CURLHandler(const CURLHandler&) = delete;
    CURLHandler& operator=(const CURLHandler&) = delete;

protected:
    CURLHandler() = default;

    static std::string InputProto(const CURLParser& url);
    static std::string OutputProto(const CURLParser& url);
    // Throws "Unsupported URL Protocol: %s" when no maker takes the scheme.
    static std::unique_ptr<CURLProtocol> MakeProtocol(const std::string& scheme);

private:
    static std::vector<Maker>& AllMakers();
};

} // namespace Halcyne
