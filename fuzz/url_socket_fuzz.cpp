// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary text into the URL parser (with the handler's checks and the file scheme's name
// mapping), and the same bytes through the socket file's line readers over a socket pair:
// both line forms, then the spool with its limit and the reads after it.
#include "formats/StdioSocketFile.h"
#include "formats/URLHandler.h"
#include "formats/URLParser.h"
#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void ParseUrl(const std::string& text)
{
    using namespace Halcyne;
    try {
        const CURLParser url(text);
        url.GetFullPath();
        url.GetExtension();
        CURLFileProto::UrlToFilename(url);
    } catch (const CException&) {
    }
    CURLHandler::GetURLHandler().IsValidInputURL(text);
    CURLHandler::GetURLHandler().IsValidOutputURL(text);
    CURLParser::HidePassword(text);
}

void ReadLines(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // The whole input fits the pair's buffer at libFuzzer's sizes; a larger one is cut there.
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::send(ends[1], data + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::shutdown(ends[1], SHUT_WR);
    CStdioSocketFile::SetTimeoutSeconds(1.0);
    CStdioSocketFile::SetSpoolLimit(size > 2 ? size - 2 : 0);
    try {
        CStdioSocketFile file(ends[0], size > 0 ? 1 + data[0] % 64 : 16);
        std::string line;
        char buffer[33];
        for (int i = 0; i < 4; ++i) {
            if (i % 2 == 0)
                file.ReadString(line);
            else
                file.ReadString(buffer, 32);
        }
        if (file.UseTempFile()) {
            file.Seek(0, CFile::begin);
            while (file.ReadString(line)) {
            }
            file.GetPosition();
        }
    } catch (const CException&) {
    }
    ::close(ends[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ParseUrl(std::string(reinterpret_cast<const char*>(data), size));
    ReadLines(data, size);
    return 0;
}
