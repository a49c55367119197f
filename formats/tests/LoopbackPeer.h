// A scripted TCP peer on the loopback interface for the socket tests: it accepts one
// connection, then sends, waits, closes in order or resets, as its script says. Every wait is
// bounded, so a failing test cannot hang.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace formats_test {

class LoopbackPeer {
public:
    struct Step {
        enum Kind { Send, Wait, Close, Reset, Receive } kind;
        std::string bytes;  // Send
        int milliseconds = 0; // Wait
    };

    static Step Send(std::string bytes) { return {Step::Send, std::move(bytes), 0}; }
    static Step Wait(int ms) { return {Step::Wait, {}, ms}; }
    static Step Close() { return {Step::Close, {}, 0}; }
    // Closes with a TCP reset (linger zero).
    static Step Reset() { return {Step::Reset, {}, 0}; }
    // Reads what the client sent until a line feed, into Received().
    static Step Receive() { return {Step::Receive, {}, 0}; }

    explicit LoopbackPeer(std::vector<Step> script) : m_script(std::move(script))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    ~LoopbackPeer()
    {
        m_thread.join();
        ::close(m_listener);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& scheme, const std::string& file) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + "/" + file;
    }
    // After the peer is done (the destructor, or a test that waits for the script's end).
    const std::string& Received() const { return m_received; }

private:
    void Run()
    {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return; // nobody came
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        bool closed = false;
        for (const Step& step : m_script) {
            switch (step.kind) {
            case Step::Send: {
                std::size_t sent = 0;
                while (sent < step.bytes.size()) {
                    const ssize_t n = ::send(fd, step.bytes.data() + sent, step.bytes.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += static_cast<std::size_t>(n);
                }
                break;
            }
            case Step::Wait: std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds)); break;
            case Step::Receive: {
                char c = 0;
                pollfd r{fd, POLLIN, 0};
                while (::poll(&r, 1, 5000) == 1 && ::recv(fd, &c, 1, 0) == 1) {
                    m_received += c;
                    if (c == '\n')
                        break;
                }
                break;
            }
            case Step::Reset: {
                linger l{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(fd);
                closed = true;
                break;
            }
            case Step::Close:
                ::shutdown(fd, SHUT_WR);
                ::close(fd);
                closed = true;
                break;
            }
            if (closed)
                break;
        }
        if (!closed)
            ::close(fd);
    }

    std::vector<Step> m_script;
    int m_listener = -1;
    int m_port = 0;
    std::string m_received;
    std::thread m_thread;
};

} // namespace formats_test
