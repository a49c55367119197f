// A real server for the URL tests, run as a child process on 127.0.0.1 with an ephemeral port
// (python3's http.server, pyftpdlib). The port is read from the server's start-up output; the
// process is killed when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace formats_test {

class ServerProcess {
public:
    // Starts argv and waits (at most 15 s) for its output to show the marker followed by the
    // port's digits.
    ServerProcess(const std::vector<std::string>& argv, const std::string& portMarker)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_output = out[0];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        std::string text;
        while (m_port == 0 && std::chrono::steady_clock::now() < end) {
            pollfd p{m_output, POLLIN, 0};
            if (::poll(&p, 1, 200) != 1)
                continue;
            char buffer[512];
            const ssize_t n = ::read(m_output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            m_port = PortAfter(text, portMarker);
        }
        m_log = text;
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }

    // 0 when the server did not start.
    int Port() const { return m_port; }
    const std::string& Log() const { return m_log; }

private:
    // The number after the first marker that digits follow, or 0.
    static int PortAfter(const std::string& text, const std::string& marker)
    {
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            std::size_t end = at + marker.size();
            int port = 0;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9' && port < 65536)
                port = port * 10 + (text[end++] - '0');
            if (end > at + marker.size() && end < text.size())
                return port;
        }
        return 0;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    int m_port = 0;
    std::string m_log;
};

} // namespace formats_test
