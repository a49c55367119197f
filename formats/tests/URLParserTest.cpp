// The URL grammar: the parts of good URLs, the offsets of bad ones, what the handler accepts,
// and the safety rules (control characters, ports, foreign file hosts, hidden passwords).
#include "formats/URLHandler.h"
#include "formats/URLParser.h"
#include "platform/StdioFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace Halcyne;

TEST(URLParser, Parts)
{
    struct Case {
        const char* url;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        int port;
        const char* directory;
        const char* file;
        const char* fullPath;
    };
    const Case cases[] = {
        {"a.pdb", "", "", "", "", -1, "", "a.pdb", "a.pdb"},
        {"http://host", "http", "", "", "host", -1, "", "", "/"},
        {"http://host:8080", "http", "", "", "host", 8080, "", "", "/"},
        {"http://host:8080/", "http", "", "", "host", 8080, "", "", "/"},
        {"http://h/a/b.pdb", "http", "", "", "h", -1, "/a", "b.pdb", "/a/b.pdb"},
        {"ftp://user@host/x", "ftp", "user", "", "host", -1, "", "x", "/x"},
        {"ftp://user:pw@host:2121/d/x", "ftp", "user", "pw", "host", 2121, "/d", "x", "/d/x"},
        {"file:/C:/dir/a.pdb", "file", "", "", "", -1, "/C:/dir", "a.pdb", "/C:/dir/a.pdb"},
        {"file:///tmp/x%20y.pdb", "file", "", "", "", -1, "/tmp", "x%20y.pdb", "/tmp/x%20y.pdb"},
        {"file://localhost/tmp/a.xyz", "file", "", "", "localhost", -1, "/tmp", "a.xyz", "/tmp/a.xyz"},
        {"C:\\dir\\a.pdb", "C", "", "", "", -1, "/dir", "a.pdb", "/dir/a.pdb"},
        {"jrf://server:1494/mol", "jrf", "", "", "server", 1494, "", "mol", "/mol"},
        {"http://host:port/x", "http", "", "", "host", 0, "", "x", "/x"}, // atoi's reading
        {"http://h/a:/b", "http", "", "", "h", -1, "/a:", "b", "/a:/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CURLParser url(c.url);
        EXPECT_EQ(url.GetURL(), c.url);
        EXPECT_EQ(url.GetProtocol(), c.scheme);
        EXPECT_EQ(url.GetUser(), c.user);
        EXPECT_EQ(url.GetPassword(), c.password);
        EXPECT_EQ(url.GetHost(), c.host);
        EXPECT_EQ(url.GetPort(), c.port);
        EXPECT_EQ(url.GetDirectory(), c.directory);
        EXPECT_EQ(url.GetFile(), c.file);
        EXPECT_EQ(url.GetFullPath(), c.fullPath);
    }
}

TEST(URLParser, BadlyFormedURLsGiveTheOffset)
{
    struct Case {
        std::string url;
        int code;
    };
    const Case cases[] = {
        {"/x.pdb", 1},
        {"dir/x.pdb", 4},
        {"", 0},
        {"http:x", 6},
        {"http://host:70000/x", 18},
        {"http://host:65536", 17},
        {"http://u@host:99999/", 20},
        {"a\tb.pdb", 1},
        {"http://host/a\x7f.pdb", 13},
        {"file:///tmp/a%0Ab.pdb", 13},
        {"file:///tmp/a%7fb.pdb", 13},
        {std::string("a\0b", 3), 1},
        {"http:///x", 8}, // an empty host only for "file"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        try {
            CURLParser url(c.url);
            ADD_FAILURE() << "accepted";
        } catch (const CURLException& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(e.GetMessage().rfind("Badly formatted Uniform Resource Locator:\n", 0), 0u);
        }
    }
}

TEST(URLParser, PortLimits)
{
    EXPECT_EQ(CURLParser("http://h:65535/").GetPort(), 65535);
    EXPECT_EQ(CURLParser("http://h:0/").GetPort(), 0);
}

TEST(URLParser, MessagesNeverShowThePassword)
{
    try {
        CURLParser url("ftp://user:secret@host:99999/x");
        ADD_FAILURE() << "accepted";
    } catch (const CURLException& e) {
        EXPECT_EQ(e.GetMessage().find("secret"), std::string::npos);
        EXPECT_NE(e.GetMessage().find("user:****@host"), std::string::npos);
    }
    EXPECT_EQ(CURLParser::HidePassword("ftp://u:p@w@host/x"), "ftp://u:****@host/x");
    EXPECT_EQ(CURLParser::HidePassword("http://host/a:b@c"), "http://host/a:b@c");
}

TEST(URLParser, Extension)
{
    EXPECT_EQ(CURLParser("http://h/x.tar.pdb").GetExtension(), "pdb");
    EXPECT_EQ(CURLParser("http://h/x").GetExtension(), "");
    EXPECT_EQ(CURLParser("http://h/X.PDB").GetExtension(), "PDB");
}

TEST(URLParser, PercentDecoding)
{
    EXPECT_EQ(CURLParser::PercentDecode("a%20b%2Fc%zz%4"), "a b/c%zz%4");
}

TEST(URLHandler, ValidURLs)
{
    CURLHandler& handler = CURLHandler::GetURLHandler();
    EXPECT_TRUE(handler.IsValidInputURL("a.pdb"));
    EXPECT_TRUE(handler.IsValidOutputURL("a.pdb"));
    EXPECT_FALSE(handler.IsValidInputURL("C:\\dir\\a.pdb"));
    EXPECT_FALSE(handler.IsValidOutputURL("C:\\dir\\a.pdb"));
    EXPECT_FALSE(handler.IsValidInputURL("FILE:///tmp/a.pdb")); // schemes match case-sensitively
    EXPECT_FALSE(handler.IsValidInputURL("/tmp/a.pdb"));
    EXPECT_TRUE(handler.IsValidInputURL("file:///tmp/a.pdb"));
    try {
        handler.OpenInputURL("C:\\dir\\a.pdb");
        ADD_FAILURE() << "opened";
    } catch (const CURLException& e) {
        EXPECT_EQ(e.GetMessage(), "Unsupported URL Protocol: C");
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(URLHandler, FileURLsOpenLocalFilesOnly)
{
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "url test.xyz";
    std::ofstream(path) << "line one\r\nline two\n";
    std::string encoded = "file://" + path;
    encoded.replace(encoded.find(' '), 1, "%20");
    std::unique_ptr<CStdioFile> file = CURLHandler::GetURLHandler().OpenInputURL(encoded);
    std::string line;
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line, "line one");
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line, "line two");
    EXPECT_FALSE(file->ReadString(line));
    file.reset();

    try {
        CURLHandler::GetURLHandler().OpenInputURL("file://elsewhere" + path);
        ADD_FAILURE() << "opened a file of another host";
    } catch (const CURLException& e) {
        EXPECT_NE(e.GetMessage().find("elsewhere"), std::string::npos);
    }
    EXPECT_NO_THROW(CURLHandler::GetURLHandler().OpenInputURL("file://localhost" + encoded.substr(7)));
    try {
        CURLHandler::GetURLHandler().OpenInputURL("file://" + dir + "missing.xyz");
        ADD_FAILURE() << "opened a missing file";
    } catch (const CURLException& e) {
        EXPECT_EQ(e.GetMessage().rfind("Cannot open file " + dir + "missing.xyz for reading:\n", 0), 0u);
    }
    std::remove(path.c_str());
}

TEST(URLException, WrapsAndCopiesMessages)
{
    const CFileException cause(CFileException::fileNotFound, 2, "x");
    const CURLException wrapped(&cause, "outer");
    EXPECT_EQ(wrapped.GetCode(), -1);
    EXPECT_EQ(wrapped.GetMessage().rfind("outer\n", 0), 0u);
    char buffer[4];
    EXPECT_TRUE(wrapped.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "out");
    EXPECT_TRUE(wrapped.GetErrorMessage(nullptr, 10));
}

} // namespace
