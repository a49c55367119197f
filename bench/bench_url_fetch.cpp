// links: corlith
// UrlFetch: a PDB text of up to 10^6 atoms (about 80 MB) fetched over loopback from in-process
// servers and spooled into the anonymous local file, as the import command does:
// - UrlFetchHttp: an HTTP/1.0 GET with Content-Length;
// - UrlFetchFtp: a passive-mode FTP retrieval confirmed by 226 on the control connection.
// Counter: bytes per second.
#include "formats/StdioSocketFile.h"
#include "formats/URLHandler.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace Halcyne;

// Protein-like PDB lines, cut at the size asked for.
const std::string& Body(std::size_t bytes)
{
    static std::string text;
    // The text is rebuilt only when a larger size is asked for; smaller sizes are a prefix of it.
    // The extra 100 bytes reserved hold the last line's overshoot, as a line is 79 characters with
    // its newline.
    if (text.size() < bytes) {
        text.clear();
        text.reserve(bytes + 100);
        char line[100];
        static const char* const kNames[] = {" N  ", " CA ", " C  ", " O  ", " CB "};
        // The remainders keep the numbers within their fixed columns. Atom 50007 gets serial
        // 50007, name C, chain B and residue 10001 % 10000 = 1.
        for (int i = 0; text.size() < bytes; ++i) {
            std::snprintf(line, sizeof line, "ATOM  %5d %s ALA %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           %c\n",
                          i % 100000, kNames[i % 5], 'A' + (i / 50000) % 26, (i / 5) % 10000, (i % 97) * 1.1,
                          (i % 89) * -0.7, (i % 83) * 0.9, kNames[i % 5][1]);
            text += line;
        }
    }
    static std::string cut;
    // Exactly bytes long, even if that splits a line, since Spool compares lengths. The next call
    // overwrites it, so the reference is good until then.
    cut.assign(text, 0, bytes);
    return cut;
}

int Listen(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 8);
    // The port was left at zero, which lets the system choose a free one; getsockname reads back
    // which.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Waits at most 10 seconds and returns -1 if nobody connects, so a server thread can end and be
// joined.
int Accept(int listener)
{
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1)
        return -1;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // Replies go out at once, as servers send them (no wait for the client's delayed ACK).
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

// send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into an error
// return, which ends the sending, instead of a SIGPIPE that would kill the process.
void SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Reads byte by byte so that nothing after the terminator is consumed. If the peer closes first,
// it returns what has come so far.
std::string ReadUntil(int fd, const std::string& end)
{
    std::string got;
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
        got += c;
        if (got.size() >= end.size() && got.compare(got.size() - end.size(), end.size(), end) == 0)
            break;
    }
    return got;
}

// One connection served per fetch, on a thread of its own.
class Server {
public:
    explicit Server(std::function<void(int listener)> serve) : m_listener(Listen(m_port))
    {
        m_thread = std::thread([this, serve] { serve(m_listener); });
    }
    ~Server()
    {
        // The thread still uses the listener, so it is joined before the socket is closed.
        m_thread.join();
        ::close(m_listener);
    }
    int Port() const { return m_port; }

private:
    // Must stay declared before m_listener: Listen writes the port while m_listener is
    // initialised, and a later initialiser would reset it to 0.
    int m_port = 0;
    int m_listener;
    std::thread m_thread;
};

// False (and the benchmark skipped) when the transfer came up short.
bool Spool(const std::string& url, benchmark::State& state)
{
    std::unique_ptr<CStdioFile> file = CURLHandler::GetURLHandler().OpenInputURL(url);
    auto* socket = dynamic_cast<CStdioSocketFile*>(file.get());
    socket->UseTempFile();
    const bool whole = socket->GetLength() == static_cast<uint64_t>(state.range(0));
    if (!whole)
        state.SkipWithError("short transfer");
    file->Close();
    return whole;
}

void UrlFetchHttp(benchmark::State& state)
{
    const std::string& body = Body(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The socket already listens when the constructor returns, so the client may connect
        // before the thread reaches Accept. The thread borrows body, which is sound because the
        // server is joined at the end of each pass, also on break.
        Server server([&body](int listener) {
            const int fd = Accept(listener);
            if (fd < 0)
                return;
            ReadUntil(fd, "\r\n\r\n");
            SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
            SendAll(fd, body);
            ::close(fd);
        });
        if (!Spool("http://127.0.0.1:" + std::to_string(server.Port()) + "/big.pdb", state))
            break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void UrlFetchFtp(benchmark::State& state)
{
    const std::string& body = Body(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        int dataPort = 0;
        // Opened before the control server starts, so that its port is known for the 227 reply.
        const int dataListener = Listen(dataPort);
        Server server([&body, dataListener, dataPort](int listener) {
            const int control = Accept(listener);
            if (control < 0)
                return;
            // The replies are a fixed script: a line is read before each next step but its content
            // is not examined, so the client has to log in, ask for passive mode, set the type and
            // retrieve, in that order.
            SendAll(control, "220 ready\r\n");
            ReadUntil(control, "\n");
            SendAll(control, "230 in\r\n");
            ReadUntil(control, "\n");
            // FTP sends the port as two bytes: 40000 becomes 156,64, as 156 * 256 + 64 = 40000.
            SendAll(control, "227 Entering Passive Mode (127,0,0,1," + std::to_string(dataPort / 256) + "," +
                                 std::to_string(dataPort % 256) + ")\r\n");
            ReadUntil(control, "\n");
            SendAll(control, "200 binary\r\n");
            const int data = Accept(dataListener);
            ReadUntil(control, "\n");
            SendAll(control, "150 here\r\n");
            SendAll(data, body);
            ::close(data);
            // Sent after the data socket is closed, as that close marks the end of the file in
            // this mode.
            SendAll(control, "226 done\r\n");
            ReadUntil(control, "\n");
            ::close(control);
        });
        const bool whole = Spool("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/big.pdb", state);
        ::close(dataListener);
        if (!whole)
            break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

// Wall time is used because much of the work is done on the server's thread or spent waiting on
// sockets, which the main thread's CPU time would miss.
BENCHMARK(UrlFetchHttp)->Arg(1 << 20)->Arg(8 << 20)->Arg(80 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UrlFetchFtp)->Arg(1 << 20)->Arg(8 << 20)->Arg(80 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
