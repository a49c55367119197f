// The "http", "ftp", "jrf" and "mirr" schemes over CStdioSocketFile.
#include "formats/URLNetProtos.h"

#include "formats/URLParser.h"
#include "platform/Exceptions.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

namespace Halcyne {

namespace {

// Speaks the client side of the network schemes over CStdioSocketFile. Opening for input connects,
// sends a request, reads the server's answer and hands over a socket file whose deadline has moved
// from the reply time-out to the transfer limit. Two returned files do more: the HTTP POST file
// holds its data and does the whole exchange in Close, and the FTP file is a second connection
// that owns the control connection and asks it for the verdict. Refusals become exceptions, with
// server text passed through Printable and URLs through ShownUrl. The match functions at the end
// offer the schemes to the handler's table.
constexpr const char* kCrLf = "\r\n";

// A file exception whose text is the URL layer's message alone (no system text appended).
class CURLFileException : public CFileException {
public:
    // The base gets a system error code of 0, and its message is then replaced as a whole.
    CURLFileException(int cause, std::string fileName, std::string message)
        : CFileException(cause, 0, std::move(fileName))
    {
        m_message = std::move(message);
    }
};

// Server text inside a message: control bytes (NUL included) become "?", so a reply cannot
// cut or forge the lines a user reads.
std::string Printable(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return shown;
}

std::string ShownUrl(const CURLParser& url)
{
    return Printable(CURLParser::HidePassword(url.GetURL()));
}

// A head or reply line; a connection that ends first gives false.
bool ReadHeadLine(CStdioSocketFile& file, std::string& line, std::size_t& headBytes, std::size_t maxHead)
{
    if (!file.ReadString(line))
        return false;
    // The 2 stands for the line break. headBytes belongs to the caller and grows across calls, so
    // the limit covers a whole head or multi-line reply: three lines of 10 characters count 36.
    headBytes += line.size() + 2;
    if (headBytes > maxHead)
        throw CURLFileException(CFileException::generic, {}, "socket read: the server's reply is too long");
    return true;
}

bool IsPathByte(unsigned char c)
{
    // "/" and "?" are on the list, so separators and a query stay as they are. "%" is not;
    // RequestTarget decides about it.
    return std::isalnum(c) != 0 || std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr;
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int Status(const std::string& digits)
{
    // atoi of at most three characters.
    char buffer[4] = {};
    // With at most three characters copied, the last zero of the buffer ends the string. Text
    // without leading digits gives 0, which no caller takes for success.
    std::memcpy(buffer, digits.data(), std::min<std::size_t>(digits.size(), 3));
    return std::atoi(buffer);
}

std::string Fill(const char* format, const std::string& a, const std::string& b = {})
{
    std::string text = format;
    for (const std::string* value : {&a, &b}) {
        const std::size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *value);
    }
    return text;
}

// The body of a POST, held until Close so that its length can be announced.
class CHttpPostFile : public CStdioSocketFile {
public:
    CHttpPostFile(const std::string& host, int port, std::string head)
        : CStdioSocketFile(host, port, 1024), m_head(std::move(head))
    {
    }

    void Write(const void* buffer, unsigned count) override
    {
        // Subtracting the clamped size keeps the unsigned difference from wrapping. With a limit
        // of 100 and 90 bytes held, 10 are left, so a write of 20 fails and leaves the body as it
        // was.
        if (count > GetSpoolLimit() - std::min<uint64_t>(m_body.size(), GetSpoolLimit()))
            throw CFileException(CFileException::diskFull, EFBIG, "the data exceeds the limit of " +
                                                                      std::to_string(GetSpoolLimit()) + " bytes");
        m_body.append(static_cast<const char*>(buffer), count);
    }
    // Nothing may go out before Close, because the head with the length has to come first.
    void Flush() override {}

    void Close() override
    {
        if (m_sent)
            return CStdioSocketFile::Close();
        // Set before anything is sent, so a Close after a failed one only closes the socket and
        // does not post the data again.
        m_sent = true;
        // m_head comes without its closing empty line, so the length can still join it; the second
        // break is that empty line.
        const std::string head = m_head + "Content-Length: " + std::to_string(m_body.size()) + kCrLf + kCrLf;
        CStdioSocketFile::Write(head.data(), static_cast<unsigned>(head.size()));
        std::size_t at = 0;
        while (at < m_body.size()) {
            // Write takes an unsigned count, so the body goes out in pieces of at most 1 MiB: 2.5
            // MiB makes two full pieces and a half one.
            const auto n = static_cast<unsigned>(std::min<std::size_t>(m_body.size() - at, 1u << 20));
            CStdioSocketFile::Write(m_body.data() + at, n);
            at += n;
        }
        CStdioSocketFile::Flush();
        // The time-out starts only after the upload, so a large body does not use up the time
        // meant for the answer.
        SetDeadlineAfter(GetTimeoutSeconds());
        std::string text;
        const int status = CURLHttpProto::ReadResponse(*this, text);
        CStdioSocketFile::Close();
        if (status < 200 || status > 299)
            throw CURLException(status, Fill("Unable to put data to server:\n%s\n", Printable(text)));
    }

    void Abort() override
    {
        // Marks the post as done, so a later Close does not send the data given up here.
        m_sent = true;
        m_body.clear();
        CStdioSocketFile::Abort();
    }

private:
    std::string m_head;
    std::string m_body;
    bool m_sent = false;
};

// The data connection of an FTP transfer; it owns the control connection and ends the login
// with one QUIT.
class CFTPDataFile : public CStdioSocketFile {
public:
    CFTPDataFile(const std::string& host, int port, std::unique_ptr<CStdioSocketFile> control, std::string shownUrl,
                 bool storing)
        : CStdioSocketFile(host, port, 1024), m_control(std::move(control)), m_shownUrl(std::move(shownUrl)),
          m_storing(storing)
    {
    }
    ~CFTPDataFile() override
    {
        try {
            // In a destructor this call reaches this class's own Close, while m_control is still
            // there to be asked. After an earlier Close or Abort it returns at once.
            Close();
        } catch (const CException&) {
            // Destruction cannot report; a caller that cares closes first.
        }
    }

    // The retrieval's reply already said the transfer is complete.
    void SetConfirmed() { m_confirmed = true; }

    void Close() override
    {
        if (m_control == nullptr)
            return;
        std::optional<CURLException> refusal;
        try {
            // The data connection closes first: in a store that is how the server learns that the
            // data has ended, and only then can it give its verdict. A retrieval asks for none
            // here, since OnDataEnd does.
            CStdioSocketFile::Close();
            if (m_storing) {
                std::string text;
                const int code = Verdict(text);
                // The refusal waits in the optional until QUIT has gone out, and is thrown after
                // it.
                if (code != 226 && code != 250)
                    refusal.emplace(code, Fill("Can't open %s for write:\n%s\n", m_shownUrl, Printable(text)));
            }
        } catch (...) {
            Quit();
            throw;
        }
        Quit();
        if (refusal)
            throw *refusal;
    }

    void Abort() override
    {
        CStdioSocketFile::Abort();
        // Quit also clears m_control, which makes the destructor's Close do nothing instead of
        // waiting for a verdict.
        Quit();
    }

protected:
    void OnDataEnd() override
    {
        // A store is judged in Close. A confirmed retrieval has no further reply coming, so asking
        // again would wait in vain.
        if (m_storing || m_confirmed || m_control == nullptr)
            return;
        std::string text;
        const int code = Verdict(text);
        // The end of the data connection does not prove that the whole file came, since a server
        // that breaks off closes it too. A 426 here, for instance, raises endOfFile.
        if (code != 226 && code != 250)
            throw CURLFileException(CFileException::endOfFile, m_shownUrl,
                                    Fill("The transfer of %s was not completed:\n%s\n", m_shownUrl, Printable(text)));
        m_confirmed = true;
    }

private:
    int Verdict(std::string& text)
    {
        // The control connection was idle during the transfer and its earlier deadline may have
        // passed, so it gets new time.
        m_control->SetDeadlineAfter(GetTimeoutSeconds());
        return CURLFTPProto::ReadResponse(*m_control, text);
    }

    void Quit() noexcept
    {
        if (m_control == nullptr)
            return;
        // Error paths and the destructor come through here, so a failed send must not raise a
        // second exception. No answer to QUIT is awaited.
        try {
            m_control->WriteString("QUIT");
            m_control->WriteString(kCrLf);
            m_control->Flush();
        } catch (const CException&) {
            // The server has gone; the login ends with the connection.
        }
        m_control.reset();
    }

    std::unique_ptr<CStdioSocketFile> m_control;
    std::string m_shownUrl;
    bool m_storing;
    bool m_confirmed = false;
};

void SendLine(CStdioSocketFile& file, const std::string& line)
{
    file.WriteString((line + kCrLf).c_str());
    // Callers go on to read the answer; a command still in the buffer would leave both sides
    // waiting.
    file.Flush();
}

} // namespace

// --- http ---------------------------------------------------------------------------------

std::string CURLHttpProto::Base64(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each group of up to three bytes gives four characters: 5 bytes need (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        // Missing bytes count as zero and their places become "=". "Ma" gives 0x4D6100, whose
        // six-bit values 19, 22 and 4 print as "TWE=".
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::string CURLHttpProto::RequestTarget(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // An escape with two hex digits is kept so that it is not encoded twice, while a stray "%"
        // becomes "%25": "a b%2" ends as "/a%20b%252".
        const bool keptEscape = c == '%' && i + 2 < path.size() && IsHexDigit(path[i + 1]) && IsHexDigit(path[i + 2]);
        if (IsPathByte(c) || keptEscape) {
            target += static_cast<char>(c);
        } else {
            target += '%';
            target += kHex[c >> 4];
            target += kHex[c & 15];
        }
    }
    // A path that starts with its query gets the slash too: "?q=1" becomes "/?q=1".
    if (target.empty() || target[0] != '/')
        target.insert(0, "/");
    return target;
}

std::string CURLHttpProto::GetRequest(const CURLParser& url)
{
    // A port of -1 means that the URL names none. The Host line below carries the port even when
    // it is the default.
    const int port = url.GetPort() == -1 ? DEFAULT_HTTP_PORT : url.GetPort();
    std::string request = "GET " + RequestTarget(url.GetFullPath()) + " HTTP/1.0" + kCrLf;
    request += std::string("User-Agent: Tessaron Visualizer") + kCrLf;
    request += "Host: " + url.GetHost() + ":" + std::to_string(port) + kCrLf;
    request += std::string("Accept: */*") + kCrLf;
    if (!url.GetUser().empty())
        request += "Authorization: Basic " + Base64(url.GetUser() + ":" + url.GetPassword()) + kCrLf;
    request += kCrLf;
    return request;
}

int CURLHttpProto::ReadResponse(CStdioSocketFile& file, std::string& text)
{
    text.clear();
    std::string line;
    if (!file.ReadString(line)) {
        text = "Server did not send a response line";
        // 800 lies above the ranges that callers accept, so a missing answer takes the same way as
        // a refusal.
        return 800;
    }
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        text = "Server sent a misformatted response line";
        return 800;
    }
    // In "HTTP/1.0 200 OK" the blank is at 8, the digits are "200" and the text is " OK", blank
    // included. A line that ends after the digits gives an empty text.
    const std::string digits = line.substr(blank + 1, 3);
    text = blank + 4 <= line.size() ? line.substr(blank + 4) : std::string();
    return Status(digits);
}

std::optional<uint64_t> CURLHttpProto::ReadHeaders(CStdioSocketFile& file, std::size_t headBytesSoFar)
{
    std::optional<uint64_t> length;
    std::string line;
    for (;;) {
        if (!ReadHeadLine(file, line, headBytesSoFar, kMaxHead))
            throw CURLException(800, Fill("Unable to fetch data from server:\n%s\n",
                                          "Server closed the connection inside the response headers"));
        if (line.empty())
            return length;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        // Header names are case-insensitive, so "CONTENT-LENGTH" has to match as well.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != "content-length")
            continue;
        std::size_t i = colon + 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t end = line.size();
        while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t'))
            --end;
        uint64_t value = 0;
        // At most 18 digits keep the value below 10^18, well inside uint64_t, so the sum cannot
        // overflow. An empty value is refused too.
        bool valid = end > i && end - i <= 18;
        for (std::size_t k = i; valid && k < end; ++k) {
            valid = std::isdigit(static_cast<unsigned char>(line[k])) != 0;
            value = value * 10 + static_cast<uint64_t>(line[k] - '0');
        }
        // A repeated header passes when it gives the same length. Two different lengths would
        // leave the end of the body undecided.
        if (!valid || (length && *length != value))
            throw CURLException(800, Fill("Unable to fetch data from server:\n%s\n",
                                          "Server sent a misformatted Content-Length"));
        length = value;
    }
}

std::unique_ptr<CStdioFile> CURLHttpProto::OpenInputURL(const CURLParser& url)
{
    const int port = url.GetPort() == -1 ? DEFAULT_HTTP_PORT : url.GetPort();
    auto file = std::make_unique<CStdioSocketFile>(url.GetHost(), port, 1024);
    file->WriteString(GetRequest(url).c_str());
    file->Flush();
    // One time-out covers the status line and the headers together.
    file->SetDeadlineAfter(CStdioSocketFile::GetTimeoutSeconds());
    std::string text;
    const int status = ReadResponse(*file, text);
    if (status >= 200 && status <= 299) {
        const std::optional<uint64_t> length = ReadHeaders(*file, text.size() + 16);
        // Without a length the file is not limited, and the body ends with the connection.
        if (length)
            file->LimitData(*length);
        file->SetDeadlineAfter(CStdioSocketFile::GetTransferSeconds());
        return file;
    }
    // Redirects are not followed: a 3xx status is an error, with "Not Found" in place of the
    // server's text.
    if (status >= 300 && status <= 399)
        throw CURLException(status, Fill("Unable to fetch data from server:\n%s\n", "Not Found"));
    throw CURLException(status, Fill("Unable to fetch data from server:\n%s\n", Printable(text)));
}

std::unique_ptr<CStdioFile> CURLHttpProto::OpenOutputURL(const CURLParser& url)
{
    const int port = url.GetPort() == -1 ? DEFAULT_HTTP_PORT : url.GetPort();
    // This head stays open: CHttpPostFile::Close adds Content-Length and the empty line once the
    // body's size is known. A refusal by the server therefore shows at Close and not here.
    std::string head = "POST " + RequestTarget(url.GetFullPath()) + " HTTP/1.0" + kCrLf;
    head += std::string("User-Agent: Tessaron Visualizer") + kCrLf;
    head += "Host: " + url.GetHost() + ":" + std::to_string(port) + kCrLf;
    if (!url.GetUser().empty())
        head += "Authorization: Basic " + Base64(url.GetUser() + ":" + url.GetPassword()) + kCrLf;
    return std::make_unique<CHttpPostFile>(url.GetHost(), port, std::move(head));
}

// --- ftp ----------------------------------------------------------------------------------

int CURLFTPProto::ReadResponse(CStdioSocketFile& control, std::string& text)
{
    text.clear();
    std::string line;
    std::size_t replyBytes = 0;
    if (!ReadHeadLine(control, line, replyBytes, CURLHttpProto::kMaxHead)) {
        text = "No response from FTP server";
        return 800;
    }
    const std::string code = line.substr(0, 3);
    text = line.size() > 4 ? line.substr(4) : std::string();
    // A "-" after the code starts a multi-line reply: "220-Hello" runs on until a line such as
    // "220 Ready". Shorter lines return here, so code has its three characters in the loop below.
    if (line.size() < 4 || line[3] != '-')
        return Status(code);
    while (ReadHeadLine(control, line, replyBytes, CURLHttpProto::kMaxHead)) {
        // A line with the same code and another "-" does not end the reply, nor does one with a
        // different code.
        const bool last = line.compare(0, 3, code) == 0 && (line.size() == 3 || line[3] == ' ');
        text += kCrLf;
        text += last ? (line.size() > 4 ? line.substr(4) : std::string()) : line;
        if (last)
            break;
    }
    return Status(code);
}

std::optional<int> CURLFTPProto::PassivePort(const std::string& replyText)
{
    const std::size_t open = replyText.find('(');
    if (open == std::string::npos)
        return std::nullopt;
    int n[6] = {};
    // The first four numbers, the address, are read but not used. "(10,0,0,5,4,1)" gives port 4 *
    // 256 + 1 = 1025.
    if (std::sscanf(replyText.c_str() + open + 1, "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6)
        return std::nullopt;
    if (n[4] < 0 || n[4] > 255 || n[5] < 0 || n[5] > 255)
        return std::nullopt;
    const int port = n[4] * 256 + n[5];
    // With both numbers at most 255 the port cannot exceed 65535, so only 0 is left to refuse.
    if (port < 1)
        return std::nullopt;
    return port;
}

std::unique_ptr<CStdioSocketFile> CURLFTPProto::OpenControl(const CURLParser& url)
{
    const int port = url.GetPort() == -1 ? FTP_PORT : url.GetPort();
    std::string user = url.GetUser();
    std::string password = url.GetPassword();
    // A password given without a user is kept and goes with the anonymous name. A named user
    // without a password sends an empty PASS if the server asks for one.
    if (user.empty()) {
        user = ANON_USER;
        if (password.empty())
            password = ANON_PASS;
    }
    auto control = std::make_unique<CStdioSocketFile>(url.GetHost(), port, 1024);
    auto reply = [&control](std::string& text) {
        control->SetDeadlineAfter(CStdioSocketFile::GetTimeoutSeconds());
        return ReadResponse(*control, text);
    };
    std::string text;
    int code = reply(text);
    if (code == 220) {
        SendLine(*control, "USER " + user);
        code = reply(text);
        // 230 straight after USER means that no password is wanted, so none is sent.
        if (code == 230)
            return control;
        if (code == 331) {
            SendLine(*control, "PASS " + password);
            code = reply(text);
            if (code == 230 || code == 202)
                return control;
        }
    }
    // The code and text are those of the last reply read, whichever step it belonged to.
    throw CURLException(code, Fill("Can't open FTP connection to %s:\n%s\n", ShownUrl(url), Printable(text)));
}

std::unique_ptr<CStdioFile> CURLFTPProto::OpenTransfer(const CURLParser& url, bool storing)
{
    std::unique_ptr<CStdioSocketFile> control = OpenControl(url);
    // The reference stays good after control moves into the data file, since only the ownership
    // moves. It ends when data->Abort() drops the connection.
    CStdioSocketFile& c = *control;
    auto reply = [&c](std::string& text) {
        c.SetDeadlineAfter(CStdioSocketFile::GetTimeoutSeconds());
        return ReadResponse(c, text);
    };
    std::string text;
    SendLine(c, "PASV");
    const int pasv = reply(text);
    // A 227 reply whose text holds no usable port fails in the same way as a refused PASV.
    const std::optional<int> port = pasv == 227 ? PassivePort(text) : std::nullopt;
    if (!port)
        throw CURLException(pasv, Fill("Can't open FTP connection to %s:\n%s\n", ShownUrl(url), Printable(text)));
    SendLine(c, "TYPE I");
    // The answer is not judged but has to be read, or the next call would take it for the answer
    // to STOR or RETR.
    reply(text);
    // The data comes from the URL's host, whatever address the reply named.
    auto data = std::make_unique<CFTPDataFile>(url.GetHost(), *port, std::move(control), ShownUrl(url), storing);
    SendLine(c, (storing ? "STOR " : "RETR ") + url.GetFullPath());
    const int code = reply(text);
    // 1xx says that the transfer starts and 2xx that it has been carried out, so both go on. The
    // 800 of a lost connection counts as a refusal.
    if (code < 100 || code >= 300) {
        // Aborting drops the control connection, so destroying data during the throw does not wait
        // for a verdict.
        data->Abort();
        if (storing)
            throw CURLException(code, Fill("Can't open %s for write:\n%s\n", ShownUrl(url), Printable(text)));
        throw CURLFileException(CFileException::fileNotFound, ShownUrl(url),
                                Fill("Can't open %s for read:\n%s\n", ShownUrl(url), Printable(text)));
    }
    // A short file can be complete before this first reply is read. No second reply follows then,
    // so OnDataEnd must not wait for one.
    if (!storing && (code == 226 || code == 250))
        data->SetConfirmed();
    data->SetDeadlineAfter(CStdioSocketFile::GetTransferSeconds());
    return data;
}

std::unique_ptr<CStdioFile> CURLFTPProto::OpenInputURL(const CURLParser& url)
{
    return OpenTransfer(url, false);
}

std::unique_ptr<CStdioFile> CURLFTPProto::OpenOutputURL(const CURLParser& url)
{
    return OpenTransfer(url, true);
}

// --- reflector ----------------------------------------------------------------------------

std::unique_ptr<CStdioSocketFile> CURLRefProto::OpenServer(const CURLParser& url)
{
    const int port = url.GetPort() == -1 ? REFLECTOR_PORT : url.GetPort();
    try {
        return std::make_unique<CStdioSocketFile>(url.GetHost(), port, 1024);
    } catch (const CFileException& e) {
        // Changes the socket's file exception into the URL layer's type, so a failed connection
        // and a refused command both reach the caller as CURLException.
        throw CURLException(&e, Fill("Can't connect to %s", ShownUrl(url)));
    }
}

void CURLRefProto::HandleResponse(CStdioSocketFile& file, const CURLParser& url)
{
    std::string line;
    std::size_t bytes = 0;
    file.SetDeadlineAfter(CStdioSocketFile::GetTimeoutSeconds());
    if (!ReadHeadLine(file, line, bytes, CURLHttpProto::kMaxHead))
        throw CURLException(1, Fill("Server did not respond while trying to get %s", ShownUrl(url)));
    // The comparison is exact: "OK" or "ok " is a refusal, and the line itself becomes the reason
    // shown.
    if (line != "ok")
        throw CURLException(1, Fill("Server can't get %s:\n%s\n", ShownUrl(url), Printable(line)));
}

std::unique_ptr<CStdioFile> CURLRefProto::SendCommand(const CURLParser& url, const std::string& command,
                                                      const std::string& argument)
{
    std::unique_ptr<CStdioSocketFile> file = OpenServer(url);
    SendLine(*file, command + " " + argument);
    HandleResponse(*file, url);
    // After "ok" the same connection carries the data, so the reply time-out gives way to the
    // transfer limit.
    file->SetDeadlineAfter(CStdioSocketFile::GetTransferSeconds());
    return file;
}

std::unique_ptr<CStdioFile> CURLJrfProto::OpenInputURL(const CURLParser& url)
{
    return SendCommand(url, "get", url.GetFullPath());
}

std::unique_ptr<CStdioFile> CURLJrfProto::OpenOutputURL(const CURLParser& url)
{
    return SendCommand(url, "put", url.GetFullPath());
}

std::unique_ptr<CStdioFile> CURLMirrProto::OpenMirror(const CURLParser& url)
{
    // Sends what GetFile gives instead of the full path. Both open directions use this one
    // command, whereas "jrf" has separate ones for get and put.
    return SendCommand(url, "mirrorid", url.GetFile());
}

// --- the handler's table ------------------------------------------------------------------

std::unique_ptr<CURLProtocol> MatchHttpProto(const std::string& scheme)
{
    // Null sends MakeProtocol on to the next maker in the table.
    return scheme == "http" ? std::make_unique<CURLHttpProto>() : nullptr;
}

std::unique_ptr<CURLProtocol> MatchFtpProto(const std::string& scheme)
{
    return scheme == "ftp" ? std::make_unique<CURLFTPProto>() : nullptr;
}

std::unique_ptr<CURLProtocol> MatchMirrProto(const std::string& scheme)
{
    return scheme == "mirr" ? std::make_unique<CURLMirrProto>() : nullptr;
}

std::unique_ptr<CURLProtocol> MatchJrfProto(const std::string& scheme)
{
    return scheme == "jrf" ? std::make_unique<CURLJrfProto>() : nullptr;
}

} // namespace Halcyne
