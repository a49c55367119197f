// The network schemes against scripted loopback peers (exact bytes, refusals, hostile timing)
// and against real servers started on 127.0.0.1 (python3's http.server, pyftpdlib).
#include "formats/StdioSocketFile.h"
#include "formats/URLHandler.h"
#include "formats/URLNetProtos.h"
#include "formats/URLParser.h"
#include "formats/tests/LoopbackPeer.h"
#include "formats/tests/ServerProcess.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace {

using namespace Halcyne;
using formats_test::LoopbackPeer;
using formats_test::ServerProcess;
using Step = LoopbackPeer::Step;
using Clock = std::chrono::steady_clock;

// Short bounds for the tests, and a private spool folder; all comes back afterwards.
class UrlNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        CStdioSocketFile::SetTimeoutSeconds(1.0);
        CStdioSocketFile::SetTransferSeconds(2.0);
        std::string pattern = ::testing::TempDir() + "urlnet-XXXXXX";
        m_folder = ::mkdtemp(pattern.data());
        const char* old = std::getenv("TMPDIR");
        m_oldTmp = old != nullptr ? old : "";
        ::setenv("TMPDIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        CStdioSocketFile::SetTimeoutSeconds(m_timeout);
        CStdioSocketFile::SetTransferSeconds(m_transfer);
        CStdioSocketFile::SetSpoolLimit(m_limit);
        EXPECT_EQ(FolderEntries(), 0) << "a spool or partial file stayed";
        std::system(("rm -rf '" + m_folder + "'").c_str());
        if (m_oldTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
    }

    int FolderEntries() const
    {
        int n = 0;
        if (DIR* d = ::opendir(m_folder.c_str())) {
            while (dirent* e = ::readdir(d))
                n += std::string(e->d_name) != "." && std::string(e->d_name) != ".." ? 1 : 0;
            ::closedir(d);
        }
        return n;
    }

    // Opens and spools the whole body, as the import command does; the bytes.
    static std::string Fetch(const std::string& url)
    {
        std::unique_ptr<CStdioFile> file = CURLHandler::GetURLHandler().OpenInputURL(url);
        if (auto* socket = dynamic_cast<CStdioSocketFile*>(file.get()))
            socket->UseTempFile();
        std::string bytes;
        char buffer[65536];
        for (unsigned n; (n = file->Read(buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        file->Close();
        return bytes;
    }

    // What a fetch gave: "ok:<bytes>", "url <code>: <message>" or "file <cause>: <message>".
    static std::string Outcome(const std::string& url)
    {
        try {
            return "ok:" + Fetch(url);
        } catch (const CURLException& e) {
            return "url " + std::to_string(e.GetCode()) + ": " + e.GetMessage();
        } catch (const CFileException& e) {
            return "file " + std::to_string(e.m_cause) + ": " + e.what();
        }
    }

    std::string m_folder;

private:
    std::string m_oldTmp;
    double m_timeout = CStdioSocketFile::GetTimeoutSeconds();
    double m_transfer = CStdioSocketFile::GetTransferSeconds();
    uint64_t m_limit = CStdioSocketFile::GetSpoolLimit();
};

std::string At(const LoopbackPeer& peer, const std::string& scheme, const std::string& path,
               const std::string& user = {})
{
    return scheme + "://" + user + "127.0.0.1:" + std::to_string(peer.Port()) + path;
}

// --- http ---------------------------------------------------------------------------------

TEST_F(UrlNet, HttpSendsTheExactRequestAndCredentialsOnlyWhenTheUrlNamesAUser)
{
    struct Case {
        std::string user, path, requestLine, authorization;
    };
    const std::vector<Case> cases = {
        {"", "/dir/x.pdb", "GET /dir/x.pdb HTTP/1.0", ""},
        // A blank cannot split the request line; escapes already written stay, a lone "%" not.
        {"", "/dir/x y%41%zz.pdb", "GET /dir/x%20y%41%25zz.pdb HTTP/1.0", ""},
        {"Aladdin:open sesame@", "/x.pdb", "GET /x.pdb HTTP/1.0", "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"},
        {"u@", "/x.pdb", "GET /x.pdb HTTP/1.0", "Authorization: Basic dTo=\r\n"},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer({LoopbackPeer::Receive("\r\n\r\n"), LoopbackPeer::Send("HTTP/1.0 200 OK\r\n\r\nbody"),
                           LoopbackPeer::Close()});
        EXPECT_EQ(Outcome(At(peer, "http", c.path, c.user)), "ok:body");
        peer.Finish();
        EXPECT_EQ(peer.Received(), c.requestLine + "\r\nUser-Agent: Tessaron Visualizer\r\nHost: 127.0.0.1:" +
                                       std::to_string(peer.Port()) + "\r\nAccept: */*\r\n" + c.authorization + "\r\n")
            << c.path;
    }
}

TEST_F(UrlNet, HttpRepliesAndTheirFailures)
{
    struct Case {
        std::vector<Step> reply;
        std::string outcome;
    };
    using P = LoopbackPeer;
    const std::vector<Case> cases = {
        {{P::Send("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"), P::Close()}, "ok:abc"},
        {{P::Send("HTTP/1.1 200 OK\r\ncontent-length:  0 \r\n\r\n"), P::Close()}, "ok:"},
        {{P::Send("HTTP/1.0 404 Not Found\r\n\r\n"), P::Close()}, "url 404: Unable to fetch data from server:\n Not Found\n"},
        {{P::Send("HTTP/1.0 302 Found\r\nLocation: http://elsewhere/\r\n\r\n"), P::Close()},
         "url 302: Unable to fetch data from server:\nNot Found\n"},
        {{P::Send("HTTP/1.0_200_OK\r\n\r\n"), P::Close()},
         "url 800: Unable to fetch data from server:\nServer sent a misformatted response line\n"},
        {{P::Close()}, "url 800: Unable to fetch data from server:\nServer did not send a response line\n"},
        {{P::Send("HTTP/1.0 200 OK\r\nServer: x\r\n"), P::Close()},
         "url 800: Unable to fetch data from server:\nServer closed the connection inside the response headers\n"},
        {{P::Send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n12345"), P::Close()},
         "file 14: socket read: the data ended 5 bytes early"},
        {{P::Send("HTTP/1.0 200 OK\r\nContent-Length: 1x\r\n\r\n"), P::Close()},
         "url 800: Unable to fetch data from server:\nServer sent a misformatted Content-Length\n"},
        {{P::Send(std::string("HTTP/1.0 4\0\0 Bad\x1b[2J\r\n\r\n", 23)), P::Close()},
         "url 4: Unable to fetch data from server:\n Bad?[2J\n"},
    };
    for (const Case& c : cases) {
        std::vector<Step> script{P::Receive("\r\n\r\n")};
        script.insert(script.end(), c.reply.begin(), c.reply.end());
        LoopbackPeer peer(script);
        const std::string outcome = Outcome(At(peer, "http", "/x.pdb"));
        EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << outcome;
    }
}

TEST_F(UrlNet, HostilePeersEndWithinTheirDeadlines)
{
    using P = LoopbackPeer;
    auto trickle = [](const std::string& head, const std::string& slow) {
        std::vector<Step> script{P::Receive("\r\n\r\n"), P::Send(head)};
        for (char c : slow) {
            script.push_back(P::Send(std::string(1, c)));
            script.push_back(P::Wait(300));
        }
        return script;
    };
    std::string endless = "HTTP/1.0 200 OK\r\n";
    while (endless.size() < 1100 * 1024)
        endless += "X-Filler: " + std::string(100, 'a') + "\r\n";
    CStdioSocketFile::SetSpoolLimit(4096);
    struct Case {
        const char* what;
        std::vector<Step> script;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        // The whole head within the read time-out (1 s) though every byte comes within it.
        {"slow status", trickle("", "HTTP/1.0 200 OK\r\n\r\n"), "file 1: socket read: the transfer did not finish in time"},
        {"slow headers", trickle("HTTP/1.0 200 OK\r\n", "Server: slow\r\n\r\n"),
         "file 1: socket read: the transfer did not finish in time"},
        // The body within the transfer deadline (2 s).
        {"slow body", trickle("HTTP/1.0 200 OK\r\n\r\n", "0123456789"),
         "file 1: socket read: the transfer did not finish in time"},
        {"endless headers", {P::Receive("\r\n\r\n"), P::Send(endless), P::Close()},
         "file 1: socket read: the server's reply is too long"},
        {"past the spool cap", {P::Receive("\r\n\r\n"), P::Send("HTTP/1.0 200 OK\r\n\r\n" + std::string(10000, 'x')), P::Close()},
         "file 13: the data exceeds the limit of 4096 bytes"},
        {"reset mid-body",
         {P::Receive("\r\n\r\n"), P::Send("HTTP/1.0 200 OK\r\nContent-Length: 9000\r\n\r\nabc"), P::Wait(100), P::Reset()},
         "file 1: socket read: Error: 104"},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer(c.script);
        const auto start = Clock::now();
        std::string outcome = Outcome(At(peer, "http", "/x.pdb"));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << c.what;
        EXPECT_LT(seconds, 3.5) << c.what;
    }
}

TEST_F(UrlNet, HttpPostAnnouncesItsLengthAndReportsTheVerdict)
{
    using P = LoopbackPeer;
    for (const auto& [status, refused] : std::vector<std::pair<std::string, bool>>{{"201 Created", false}, {"403 No", true}}) {
        LoopbackPeer peer({P::Receive("\r\n\r\n"), P::Receive("body!"), P::Send("HTTP/1.0 " + status + "\r\n\r\n"), P::Close()});
        std::unique_ptr<CStdioFile> file = CURLHandler::GetURLHandler().OpenOutputURL(At(peer, "http", "/in/y.pdb"));
        file->WriteString("body!");
        if (refused) {
            try {
                file->Close();
                ADD_FAILURE() << "a refusal passed";
            } catch (const CURLException& e) {
                EXPECT_EQ(e.GetCode(), 403);
                EXPECT_EQ(e.GetMessage(), "Unable to put data to server:\n No\n");
            }
        } else {
            EXPECT_NO_THROW(file->Close());
        }
        peer.Finish();
        EXPECT_EQ(peer.Received(), "POST /in/y.pdb HTTP/1.0\r\nUser-Agent: Tessaron Visualizer\r\nHost: 127.0.0.1:" +
                                       std::to_string(peer.Port()) + "\r\nContent-Length: 5\r\n\r\nbody!");
    }
}

// --- ftp ----------------------------------------------------------------------------------

std::string PasvReply(const std::string& address, int port)
{
    return "227 Entering Passive Mode (" + address + "," + std::to_string(port / 256) + "," +
           std::to_string(port % 256) + ")\r\n";
}

TEST_F(UrlNet, FtpRetrievalCountsOnlyWhenTheControlConnectionConfirmsIt)
{
    using P = LoopbackPeer;
    struct Case {
        const char* what;
        std::string greeting;
        std::vector<Step> login;     // after USER was received
        std::string afterData;       // the control's word once the data is sent and closed
        std::string outcome;
        std::string commands;        // what the control connection received
    };
    const std::string greeting3 = "220-Welcome\r\n220-to the\r\n220 server\r\n";
    const std::vector<Case> cases = {
        {"three-line greeting, no PASS after 230", greeting3, {P::Send("230 in\r\n")}, "226 done\r\n", "ok:DATA",
         "USER anonymous\r\nPASV\r\nTYPE I\r\nRETR /pub/x.pdb\r\nQUIT\r\n"},
        {"anonymous password", "220 hi\r\n", {P::Send("331 pass\r\n"), P::Receive(), P::Send("230 in\r\n")}, "250 ok\r\n",
         "ok:DATA", "USER anonymous\r\nPASS anonymous@\r\nPASV\r\nTYPE I\r\nRETR /pub/x.pdb\r\nQUIT\r\n"},
        {"426 after the data", "220 hi\r\n", {P::Send("230 in\r\n")}, "426 aborted\r\n",
         "file 14: The transfer of ftp://127.0.0.1:", ""},
        {"silence after the data", "220 hi\r\n", {P::Send("230 in\r\n")}, "", "file 1: socket read:", ""},
    };
    for (const Case& c : cases) {
        LoopbackPeer data({P::Wait(100), P::Send("DATA"), P::Close()});
        std::vector<Step> control{P::Send(c.greeting), P::Receive()};
        control.insert(control.end(), c.login.begin(), c.login.end());
        // The PASV reply names another address: the data still comes from the URL's host.
        control.insert(control.end(), {P::Receive(), P::Send(PasvReply("127,0,0,2", data.Port())), P::Receive(),
                                       P::Send("200 binary\r\n"), P::Receive(), P::Send("150 here it comes\r\n"),
                                       P::Wait(300), P::Send(c.afterData), P::Receive(), P::Wait(c.afterData.empty() ? 1500 : 0),
                                       P::Close()});
        LoopbackPeer peer(control);
        const std::string outcome = Outcome(At(peer, "ftp", "/pub/x.pdb"));
        EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << c.what << ": " << outcome;
        peer.Finish();
        if (!c.commands.empty()) {
            EXPECT_EQ(peer.Received(), c.commands) << c.what;
        }
    }
}

TEST_F(UrlNet, FtpRefusalsNameTheUrlWithoutItsPassword)
{
    using P = LoopbackPeer;
    struct Case {
        const char* what;
        std::vector<Step> after; // after the greeting and USER
        std::string code;
    };
    const std::vector<Case> cases = {
        {"530", {P::Send("530 go away\r\n")}, "530"},
        {"PASV port 0", {P::Send("230 in\r\n"), P::Receive(), P::Send(PasvReply("127,0,0,1", 0))}, "227"},
        {"PASV port 70000", {P::Send("230 in\r\n"), P::Receive(), P::Send("227 (127,0,0,1,273,112)\r\n")}, "227"},
        {"PASV without numbers", {P::Send("230 in\r\n"), P::Receive(), P::Send("227 passive\r\n")}, "227"},
        {"garbage", {P::Send(std::string("\0\0\0\r\n", 5))}, "0"},
    };
    for (const Case& c : cases) {
        std::vector<Step> script{P::Send("220 hi\r\n"), P::Receive()};
        script.insert(script.end(), c.after.begin(), c.after.end());
        script.insert(script.end(), {P::Wait(50), P::Close()});
        LoopbackPeer peer(script);
        const std::string outcome = Outcome("ftp://me:secret@127.0.0.1:" + std::to_string(peer.Port()) + "/x.pdb");
        const std::string expected = "url " + c.code + ": Can't open FTP connection to ftp://me:****@127.0.0.1:";
        EXPECT_EQ(outcome.substr(0, expected.size()), expected) << c.what << ": " << outcome;
        EXPECT_EQ(outcome.find("secret"), std::string::npos) << c.what;
    }
}

TEST_F(UrlNet, FtpRetrAndStorRefusedAndStoreVerdicts)
{
    using P = LoopbackPeer;
    auto session = [](int dataPort, const std::string& transferReply, const std::string& verdict) {
        return std::vector<Step>{P::Send("220 hi\r\n"), P::Receive(), P::Send("230 in\r\n"), P::Receive(),
                                 P::Send(PasvReply("127,0,0,1", dataPort)), P::Receive(), P::Send("200 ok\r\n"),
                                 P::Receive(), P::Send(transferReply), P::Wait(200), P::Send(verdict), P::Receive(),
                                 P::Close()};
    };
    {
        LoopbackPeer data({P::Wait(50), P::Close()});
        LoopbackPeer peer(session(data.Port(), "550 no such file\r\n", ""));
        EXPECT_EQ(Outcome(At(peer, "ftp", "/x.pdb")),
                  "file 2: Can't open ftp://127.0.0.1:" + std::to_string(peer.Port()) + "/x.pdb for read:\nno such file\n");
        peer.Finish();
        EXPECT_NE(peer.Received().find("QUIT\r\n"), std::string::npos);
    }
    for (const auto& [reply, verdict, refusal] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"553 no\r\n", "", "553"},
                                                                         {"150 go\r\n", "226 stored\r\n", ""},
                                                                         {"150 go\r\n", "451 disk full\r\n", "451"}}) {
        LoopbackPeer data({P::Receive("stored bytes"), P::Wait(50), P::Close()});
        LoopbackPeer peer(session(data.Port(), reply, verdict));
        std::string outcome = "ok";
        try {
            std::unique_ptr<CStdioFile> file = CURLHandler::GetURLHandler().OpenOutputURL(At(peer, "ftp", "/up/x.pdb"));
            file->WriteString("stored bytes");
            file->Close();
        } catch (const CURLException& e) {
            outcome = std::to_string(e.GetCode());
        }
        EXPECT_EQ(outcome, refusal.empty() ? "ok" : refusal) << reply << verdict;
        data.Finish();
        if (refusal != "553") {
            EXPECT_EQ(data.Received(), "stored bytes");
        }
        peer.Finish();
        const std::string& commands = peer.Received();
        EXPECT_NE(commands.find("STOR /up/x.pdb\r\n"), std::string::npos);
        EXPECT_EQ(commands.find("QUIT"), commands.rfind("QUIT")) << "one QUIT";
    }
}

// --- reflector ----------------------------------------------------------------------------

TEST_F(UrlNet, ReflectorCommandsAndAnswers)
{
    using P = LoopbackPeer;
    struct Case {
        std::string scheme, path, command;
        std::vector<Step> answer;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"jrf", "/models/a.pdb", "get /models/a.pdb\r\n", {P::Send("ok\r\nATOM"), P::Close()}, "ok:ATOM"},
        {"mirr", "/dir/view42", "mirrorid view42\r\n", {P::Send("ok\r\nVIEW"), P::Close()}, "ok:VIEW"},
        {"jrf", "/a.pdb", "get /a.pdb\r\n", {P::Send("OK\r\n"), P::Close()}, "url 1: Server can't get jrf://127.0.0.1:"},
        {"jrf", "/a.pdb", "get /a.pdb\r\n", {P::Close()}, "url 1: Server did not respond while trying to get jrf://127.0.0.1:"},
    };
    for (const Case& c : cases) {
        std::vector<Step> script{P::Receive()};
        script.insert(script.end(), c.answer.begin(), c.answer.end());
        LoopbackPeer peer(script);
        const std::string outcome = Outcome(At(peer, c.scheme, c.path));
        EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << outcome;
        peer.Finish();
        EXPECT_EQ(peer.Received(), c.command);
    }
    // Without a port the reflector's own.
    LoopbackPeer fixed({P::Receive(), P::Send("ok\r\nX"), P::Close()}, CURLRefProto::REFLECTOR_PORT);
    if (fixed.Port() == 0)
        GTEST_SKIP() << "port 1494 is taken";
    EXPECT_EQ(Outcome("jrf://127.0.0.1/models/a.pdb"), "ok:X");
}

// --- real servers -------------------------------------------------------------------------

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    return folder + "/" + name;
}

std::string RandomBytes(std::size_t n)
{
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

const std::string kPdb = "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N\n"
                         "ATOM      2  CA  ALA A   1      11.639   6.071  -5.147  1.00  0.00           C\n"
                         "END\n";

class UrlServers : public UrlNet {
protected:
    void SetUp() override
    {
        UrlNet::SetUp();
        CStdioSocketFile::SetTimeoutSeconds(10.0);
        CStdioSocketFile::SetTransferSeconds(20.0);
        std::string pattern = ::testing::TempDir() + "served-XXXXXX";
        m_served = ::mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + m_served + "'").c_str());
        UrlNet::TearDown();
    }
    std::string m_served;
};

TEST_F(UrlServers, HttpServerFilesArriveWhole)
{
    WriteFile(m_served, "x.pdb", kPdb);
    const std::string binary = RandomBytes(1 << 20);
    WriteFile(m_served, "blob.bin", binary);
    ServerProcess server({"/usr/bin/python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", m_served, "0"},
                         "port ");
    ASSERT_NE(server.Port(), 0) << server.Log();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    EXPECT_EQ(Fetch(base + "x.pdb"), kPdb);
    EXPECT_TRUE(Fetch(base + "blob.bin") == binary);
    EXPECT_EQ(Outcome(base + "missing.pdb").substr(0, 8), "url 404:");
}

TEST_F(UrlServers, FtpServerRetrievesAndStores)
{
    WriteFile(m_served, "x.pdb", kPdb);
    {
        ServerProcess anonymous({"/usr/bin/python3", "-u", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-d", m_served},
                                "127.0.0.1:");
        ASSERT_NE(anonymous.Port(), 0) << anonymous.Log();
        EXPECT_EQ(Fetch("ftp://127.0.0.1:" + std::to_string(anonymous.Port()) + "/x.pdb"), kPdb);
    }
    ServerProcess user({"/usr/bin/python3", "-u", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-d", m_served, "-w",
                        "-u", "me", "-P", "pw"},
                       "127.0.0.1:");
    ASSERT_NE(user.Port(), 0) << user.Log();
    const std::string base = "ftp://me:pw@127.0.0.1:" + std::to_string(user.Port()) + "/";
    {
        std::unique_ptr<CStdioFile> file = CURLHandler::GetURLHandler().OpenOutputURL(base + "stored.pdb");
        file->WriteString(kPdb.c_str());
        file->Close();
    }
    std::ifstream stored(m_served + "/stored.pdb", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), kPdb);
    EXPECT_EQ(Fetch(base + "stored.pdb"), kPdb);
    EXPECT_EQ(Outcome("ftp://me:wrong@127.0.0.1:" + std::to_string(user.Port()) + "/x.pdb").substr(0, 8), "url 530:");
}

} // namespace
