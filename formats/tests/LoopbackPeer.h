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
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace formats_test {

class LoopbackPeer {
public:
    struct Step {
        enum Kind { Send, Wait, Close, Reset, Receive } kind;
        std::string bytes;  // Send; for Receive, what ends the reading
        int milliseconds = 0; // Wait
    };

    static Step Send(std::string bytes) { return {Step::Send, std::move(bytes), 0}; }
    static Step Wait(int ms) { return {Step::Wait, {}, ms}; }
    static Step Close() { return {Step::Close, {}, 0}; }
    // Closes with a TCP reset (linger zero).
    static Step Reset() { return {Step::Reset, {}, 0}; }
    // Reads what the client sent until a line feed (or the given end), into Received().
    static Step Receive(std::string end = "\n") { return {Step::Receive, std::move(end), 0}; }

    // On an ephemeral port, or on the given one (Port() is 0 when it is taken).
    explicit LoopbackPeer(std::vector<Step> script, int port = 0) : m_script(std::move(script))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_listener);
            m_listener = -1;
            return;
        }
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
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& scheme, const std::string& file) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + "/" + file;
    }
    // Waits for the script's end (at most its waits plus the bounded accept and reads).
    void Finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // After Finish.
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
        bool gone = false;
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
                gone = sent < step.bytes.size(); // the client has gone: the rest of the script is moot
                break;
            }
            case Step::Wait: std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds)); break;
            case Step::Receive: {
                char c = 0;
                pollfd r{fd, POLLIN, 0};
                std::string got;
                while (::poll(&r, 1, 5000) == 1 && ::recv(fd, &c, 1, 0) == 1) {
                    got += c;
                    if (got.size() >= step.bytes.size() && got.compare(got.size() - step.bytes.size(), step.bytes.size(), step.bytes) == 0)
                        break;
                }
                m_received += got;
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
            if (closed || gone)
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
