// The URL layer's parser and exception. CURLParser splits a URL into scheme, user, password,
// host, port, directory and file by a small state machine over five tokens (word, ":", "//",
// "/", "@"; "\" counts as "/"). CURLException carries a code and a message; every failure of
// the layer raises it. Messages never show a password.
#pragma once

#include "platform/Exceptions.h"

#include <string>
#include <vector>

namespace Halcyne {

class CURLException : public CException {
public:
    // Codes: 0 unsupported scheme or file failure, the offset for a badly formed URL, the
    // server's status for a refusal, -1 for a wrapped exception.
    CURLException(int code, const std::string& message);
    // Wraps another exception: the message, then a line feed and the cause's own message when
    // it has one.
    CURLException(const CException* cause, const std::string& message);

    int GetCode() const { return m_code; }
    const std::string& GetMessage() const { return m_message; }
    // At most max - 1 characters and a NUL; true, also for a null buffer (nothing copied).
    bool GetErrorMessage(char* buffer, unsigned max, unsigned* helpContext = nullptr) const;

private:
    int m_code;
};

class CURLParser {
public:
    // Parses at once; a badly formed text raises CURLException with the offset where the scan
    // stopped. Control characters (below 0x20 and 0x7F), also written as %XX, and ports
    // outside 0..65535 are badly formed.
    explicit CURLParser(const std::string& url);
    virtual ~CURLParser() = default;

    std::string GetURL() const { return m_url; }
    std::string GetProtocol() const { return m_scheme; }
    std::string GetUser() const { return m_user; }
    std::string GetPassword() const { return m_password; }
    std::string GetHost() const { return m_host; }
    // -1 when the URL names none.
    int GetPort() const { return m_port; }
    std::string GetDirectory() const { return m_directory; }
    std::string GetFile() const { return m_file; }
    // The file alone for a plain name (or a "file" URL without directory), else directory "/"
    // file.
    std::string GetFullPath() const;
    // The text after the last "." of the file name, as written.
    std::string GetExtension() const;

    // The URL with any password replaced by "****", for messages.
    static std::string HidePassword(const std::string& url);
    // %XX sequences decoded; a "%" without two hex digits stays as written.
    static std::string PercentDecode(const std::string& text);

private:
    enum URLTkType { TkWord = 0, TkColon = 1, TkDoubleSlash = 2, TkSlash = 3, TkAt = 4, TkEnd = 5 };

    URLTkType NextToken(std::string& word);
    void PushValue(const std::string& word) { m_stack.push_back(word); }
    std::string PopValue();
    void UrlFSM();
    [[noreturn]] void Fail(std::size_t offset) const;
    // atoi's reading of a port word, checked against 0..65535.
    int PortNumber(const std::string& word) const;

    std::string m_scheme;
    std::string m_user;
    std::string m_password;
    std::string m_host;
    std::string m_directory;
    std::string m_file;
    int m_port = -1;
    std::string m_url;
    std::size_t m_position = 0;
    std::vector<std::string> m_stack;
};

} // namespace Halcyne
