// CURLHandler and the "file" scheme.
#include "formats/URLHandler.h"

#include "formats/URLNetProtos.h"
#include "formats/URLParser.h"
#include "platform/StdioFile.h"

namespace Halcyne {

namespace {

// Turns a URL string into an open file: the URL is parsed, its scheme is taken or a default
// chosen, and a table of makers is asked in order until one returns a protocol object, which opens
// the file. The validity checks take the same path but stop before opening. The table is the one
// piece of shared state, and AddMaker changes it for the whole process. The "file" scheme is
// carried out here too, over CStdioFile.
std::unique_ptr<CURLProtocol> MatchFileProto(const std::string& scheme)
{
    return scheme == "file" ? std::make_unique<CURLFileProto>() : nullptr;
}

// An empty result means GetErrorMessage gave no text; both open methods then word their message
// differently.
std::string OpenReason(const CFileException& error)
{
    char reason[1024];
    return error.GetErrorMessage(reason, sizeof reason) ? std::string(reason) : std::string();
}

} // namespace

std::string CURLFileProto::UrlToFilename(const CURLParser& url)
{
    const std::string host = url.GetHost();
    if (!host.empty() && host != "localhost")
        throw CURLException(0, "Cannot open file on the remote host " + host);
    std::string name = url.GetFullPath();
    // Runs before the decoding below, so a backslash written as %5C stays a backslash.
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    // Only a written "file" scheme is decoded: its path /tmp/a%20b becomes "/tmp/a b", while the
    // plain name a%20b keeps its percent sign.
    return url.GetProtocol() == "file" ? CURLParser::PercentDecode(name) : name;
}

std::unique_ptr<CStdioFile> CURLFileProto::OpenInputURL(const CURLParser& url)
{
    const std::string name = UrlToFilename(url);
    auto file = std::make_unique<CStdioFile>();
    CFileException error;
    if (!file->OpenInput(name, &error)) {
        const std::string reason = OpenReason(error);
        if (reason.empty())
            throw CURLException(0, "Cannot open file " + name + " for reading: no reason known.");
        throw CURLException(0, "Cannot open file " + name + " for reading:\n" + reason);
    }
    return file;
}

std::unique_ptr<CStdioFile> CURLFileProto::OpenOutputURL(const CURLParser& url)
{
    const std::string name = UrlToFilename(url);
    auto file = std::make_unique<CStdioFile>();
    CFileException error;
    if (!file->Open(name, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareDenyNone, &error)) {
        const std::string reason = OpenReason(error);
        if (reason.empty())
            throw CURLException(0, "Cannot open file " + name + " for writing: no reason given");
        throw CURLException(0, "Cannot open file " + name + " for writing:\n" + reason);
    }
    return file;
}

CURLHandler& CURLHandler::GetURLHandler()
{
    // Lives until the library unloads.
    static CURLHandler currentHandler;
    return currentHandler;
}

std::vector<CURLHandler::Maker>& CURLHandler::AllMakers()
{
    // The first match wins, so a maker added later cannot replace a built-in scheme. As a local
    // static the table is ready even when AddMaker runs during static initialisation.
    static std::vector<Maker> allMakers{&MatchFileProto, &MatchHttpProto, &MatchFtpProto, &MatchMirrProto,
                                        &MatchJrfProto};
    return allMakers;
}

void CURLHandler::AddMaker(Maker maker)
{
    // MakeProtocol calls each entry unchecked, so null must not get in.
    if (maker != nullptr)
        AllMakers().push_back(maker);
}

std::string CURLHandler::InputProto(const CURLParser& url)
{
    if (!url.GetProtocol().empty())
        return url.GetProtocol();
    return url.GetHost().empty() ? "file" : "http";
}

std::string CURLHandler::OutputProto(const CURLParser& url)
{
    if (!url.GetProtocol().empty())
        return url.GetProtocol();
    // Reading from a bare host falls back to http, writing to one to ftp.
    return url.GetHost().empty() ? "file" : "ftp";
}

std::unique_ptr<CURLProtocol> CURLHandler::MakeProtocol(const std::string& scheme)
{
    for (Maker maker : AllMakers()) {
        if (std::unique_ptr<CURLProtocol> protocol = maker(scheme))
            return protocol;
    }
    throw CURLException(0, "Unsupported URL Protocol: " + scheme);
}

std::unique_ptr<CStdioFile> CURLHandler::OpenInputURL(const std::string& url)
{
    const CURLParser parser(url);
    // The protocol object dies at the end of this statement, so the returned file must not refer
    // to it.
    return MakeProtocol(InputProto(parser))->OpenInputURL(parser);
}

std::unique_ptr<CStdioFile> CURLHandler::OpenOutputURL(const std::string& url)
{
    const CURLParser parser(url);
    return MakeProtocol(OutputProto(parser))->OpenOutputURL(parser);
}

bool CURLHandler::IsValidInputURL(const std::string& url)
{
    try {
        const CURLParser parser(url);
        // Called only for its exception. A "file" URL with a remote host passes here, although
        // opening it throws.
        MakeProtocol(InputProto(parser));
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool CURLHandler::IsValidOutputURL(const std::string& url)
{
    try {
        const CURLParser parser(url);
        MakeProtocol(OutputProto(parser));
        return true;
    } catch (const CException&) {
        return false;
    }
}

} // namespace Halcyne
