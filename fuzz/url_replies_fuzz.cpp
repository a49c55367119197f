// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes as a server's replies over a socket pair. The first byte picks the reader:
// the HTTP status line and headers with the body they announce, a run of FTP replies with
// their passive-mode ports, or the reflector's answer and the data after it.
#include "formats/StdioSocketFile.h"
#include "formats/URLNetProtos.h"
#include "formats/URLParser.h"
#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace Halcyne;

void Drain(CStdioSocketFile& file)
{
    char buffer[4096];
    while (file.Read(buffer, sizeof buffer) > 0) {
    }
}

void Http(CStdioSocketFile& file)
{
    std::string text;
    const int status = CURLHttpProto::ReadResponse(file, text);
    if (status < 200 || status > 299)
        return;
    if (const auto length = CURLHttpProto::ReadHeaders(file, text.size()))
        file.LimitData(*length);
    Drain(file);
}

void Ftp(CStdioSocketFile& file)
{
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if (CURLFTPProto::ReadResponse(file, text) == 800)
            return;
        CURLFTPProto::PassivePort(text);
    }
}

void Reflector(CStdioSocketFile& file)
{
    CURLRefProto::HandleResponse(file, CURLParser("jrf://host/models/a.pdb"));
    Drain(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    // The whole input fits the pair's buffer at libFuzzer's sizes; a larger one is cut there.
    size_t written = 1;
    while (written < size) {
        const ssize_t n = ::send(ends[1], data + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::shutdown(ends[1], SHUT_WR);
    CStdioSocketFile::SetTimeoutSeconds(1.0);
    try {
        CStdioSocketFile file(ends[0], 1024);
        file.SetDeadlineAfter(1.0);
        switch (data[0] % 3) {
        case 0: Http(file); break;
        case 1: Ftp(file); break;
        default: Reflector(file); break;
        }
    } catch (const CException&) {
        // Refusals and damaged replies raise the layer's exceptions; nothing else.
    }
    ::close(ends[1]);
    return 0;
}
