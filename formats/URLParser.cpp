// CURLParser and CURLException.
#include "formats/URLParser.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace Halcyne {

namespace {

// Splits a URL into its parts inside the constructor, so a CURLParser that exists holds a parsed
// URL. The text is first searched for control characters; then UrlFSM pulls tokens from NextToken,
// which moves m_position forward, and parks words on m_stack until a later token tells what they
// were. Text that fits no transition ends in Fail, which throws CURLException. The parts are
// stored as written; PercentDecode is a separate step left to the caller.
bool IsSlash(char c)
{
    return c == '/' || c == '\\';
}

// The parameter is unsigned because a signed char from 0x80 up would be negative, compare below
// 0x20 and count as a control character.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// The -1 lets callers test both digits before combining them: '2' and 'F' give 2 * 16 + 15 = 47,
// while '2' and 'G' form no escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The offset of the first control character, raw or written as %XX; npos when none.
std::size_t FindControl(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsControl(static_cast<unsigned char>(text[i])))
            return i;
        // The same escape test as in PercentDecode, so one decoding pass over accepted text yields
        // no control character. In "a%0Ab" the digits at 2 and 3 give 10, and the offset of the
        // "%", 1, is returned.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0 && IsControl(static_cast<unsigned char>(high * 16 + low)))
                return i;
        }
    }
    return std::string::npos;
}

} // namespace

CURLException::CURLException(int code, const std::string& message) : CException(message), m_code(code) {}

CURLException::CURLException(const CException* cause, const std::string& message)
    : CException(message), m_code(-1)
{
    // The cause's text is copied, so the exception keeps no pointer to it. A null cause, or one
    // that reports false, leaves the message as given.
    char reason[1024];
    if (cause != nullptr && cause->GetErrorMessage(reason, sizeof reason))
        m_message += "\n" + std::string(reason);
}

bool CURLException::GetErrorMessage(char* buffer, unsigned max, unsigned*) const
{
    // Must precede the subtraction below: with max 0, max - 1 would wrap to the largest unsigned
    // value and the copy would overrun the buffer.
    if (buffer == nullptr || max == 0)
        return true;
    // One place is kept for the NUL: with max 5, "abcdefg" becomes "abcd". A shortened message
    // still returns true.
    const std::size_t n = std::min<std::size_t>(m_message.size(), max - 1);
    std::memcpy(buffer, m_message.data(), n);
    buffer[n] = '\0';
    return true;
}

CURLParser::CURLParser(const std::string& url) : m_url(url)
{
    // Done before any token is read, so the reported offset is that of the character itself, not
    // of the end of a token.
    const std::size_t control = FindControl(m_url);
    if (control != std::string::npos)
        Fail(control);
    UrlFSM();
}

std::string CURLParser::GetFullPath() const
{
    if ((m_scheme.empty() && m_host.empty() && m_directory.empty()) || (m_scheme == "file" && m_directory.empty()))
        return m_file;
    return m_directory + "/" + m_file;
}

std::string CURLParser::GetExtension() const
{
    // "a.tar.gz" gives "gz"; a name that ends in a dot gives an empty string, just like a name
    // without one.
    const std::size_t dot = m_file.rfind('.');
    return dot == std::string::npos ? std::string() : m_file.substr(dot + 1);
}

// Works on the raw text, not on the parsed parts, because Fail also calls it for URLs the state
// machine has refused.
std::string CURLParser::HidePassword(const std::string& url)
{
    // userinfo sits between "//" and the first "@" before the next slash.
    const std::size_t start = url.find("//");
    if (start == std::string::npos)
        return url;
    std::size_t at = std::string::npos;
    for (std::size_t i = start + 2; i < url.size() && !IsSlash(url[i]); ++i) {
        if (url[i] == '@')
            at = i; // the last one: a password may hold "@"
    }
    if (at == std::string::npos)
        return url;
    const std::size_t colon = url.find(':', start + 2);
    if (colon == std::string::npos || colon > at)
        return url;
    return url.substr(0, colon + 1) + "****" + url.substr(at);
}

std::string CURLParser::PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // With the loop's own increment this steps over all three characters, so decoded
                // text is not decoded again: "%2541" becomes "%41".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Sets word for TkWord alone; other tokens leave the previous text in it. At the end of the URL it
// keeps returning TkEnd.
CURLParser::URLTkType CURLParser::NextToken(std::string& word)
{
    if (m_position >= m_url.size())
        return TkEnd;
    const char c = m_url[m_position];
    if (c == ':') {
        ++m_position;
        return TkColon;
    }
    if (c == '@') {
        ++m_position;
        return TkAt;
    }
    if (IsSlash(c)) {
        ++m_position;
        // Two slashes are taken together where possible, so "///" reads as TkDoubleSlash and then
        // TkSlash, which the "file" case in UrlFSM relies on.
        if (m_position < m_url.size() && IsSlash(m_url[m_position])) {
            ++m_position;
            return TkDoubleSlash;
        }
        return TkSlash;
    }
    const std::size_t start = m_position;
    while (m_position < m_url.size() && !IsSlash(m_url[m_position]) && m_url[m_position] != ':' &&
           m_url[m_position] != '@')
        ++m_position;
    word = m_url.substr(start, m_position - start);
    return TkWord;
}

std::string CURLParser::PopValue()
{
    if (m_stack.empty())
        return {};
    std::string value = std::move(m_stack.back());
    m_stack.pop_back();
    return value;
}

void CURLParser::Fail(std::size_t offset) const
{
    // Masking comes first, then raw control characters become "?" to keep the message printable.
    // The offset counts in m_url, so it need not match a position in the masked text.
    std::string shown = HidePassword(m_url);
    for (char& c : shown) {
        if (IsControl(static_cast<unsigned char>(c)))
            c = '?';
    }
    throw CURLException(static_cast<int>(offset), "Badly formatted Uniform Resource Locator:\n" + shown + "\n");
}

int CURLParser::PortNumber(const std::string& word) const
{
    // atoi's reading (leading blanks, a sign, digits), saturated instead of overflowing.
    std::size_t i = 0;
    while (i < word.size() && std::isspace(static_cast<unsigned char>(word[i])))
        ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    long long value = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i) {
        value = value * 10 + (word[i] - '0');
        // Clamping after each digit keeps the next multiplication within long long, and a clamped
        // value still fails the range check below.
        if (value > INT_MAX)
            value = INT_MAX;
    }
    if (negative)
        value = -value;
    // "+80" and "80x" both give 80, and a word without leading digits gives 0. A failure reports
    // the position after the token that followed the port, since conversion waits for that token.
    if (value < 0 || value > 65535)
        Fail(m_position);
    return static_cast<int>(value);
}

void CURLParser::UrlFSM()
{
    enum State { Start = 0, AfterWord = 1, AfterScheme = 2, AfterDoubleSlash = 3, Path = 4, PathWord = 5,
                 PathWordColon = 6, HostWord = 7, HostColon = 8, HostColonWord = 9, AfterAt = 10,
                 HostAfterAt = 11, HostAfterAtColon = 12, PortAfterAt = 13, Done = 16 };
    State state = Start;
    std::string word;
    while (state != Done) {
        const URLTkType token = NextToken(word);
        switch (state) {
        case Start:
            if (token != TkWord)
                Fail(m_position);
            PushValue(word);
            state = AfterWord;
            break;
        case AfterWord:
            if (token == TkColon) {
                m_scheme = PopValue();
                state = AfterScheme;
            } else if (token == TkEnd) {
                m_file = PopValue();
                state = Done;
            } else {
                Fail(m_position);
            }
            break;
        case AfterScheme:
            if (token == TkDoubleSlash)
                state = AfterDoubleSlash;
            else if (token == TkSlash)
                state = Path;
            else
                Fail(m_position);
            break;
        case AfterDoubleSlash:
            if (token == TkWord) {
                PushValue(word);
                state = HostWord;
            } else if (token == TkSlash && m_scheme == "file") {
                state = Path; // file:///path: an empty host
            } else {
                Fail(m_position);
            }
            break;
        case Path:
            if (token == TkWord) {
                PushValue(word);
                state = PathWord;
            } else if (token == TkEnd) {
                state = Done;
            } else {
                Fail(m_position);
            }
            break;
        case PathWord:
            if (token == TkColon) {
                state = PathWordColon;
            } else if (token == TkSlash) {
                m_directory += "/" + PopValue();
                state = Path;
            } else if (token == TkEnd) {
                m_file = PopValue();
                state = Done;
            } else {
                Fail(m_position);
            }
            break;
        case PathWordColon:
            if (token == TkSlash) {
                m_directory += "/" + PopValue() + ":";
                state = Path;
            } else if (token == TkEnd) {
                m_file = PopValue() + ":";
                state = Done;
            } else {
                Fail(m_position);
            }
            break;
        case HostWord:
            // The word may still be a host or a user name, so it stays on the stack.
            if (token == TkColon) {
                state = HostColon;
            } else if (token == TkSlash) {
                m_host = PopValue();
                state = Path;
            } else if (token == TkAt) {
                m_user = PopValue();
                state = AfterAt;
            } else if (token == TkEnd) {
                m_host = PopValue();
                state = Done;
            } else {
                Fail(m_position);
            }
            break;
        case HostColon:
            if (token != TkWord)
                Fail(m_position);
            PushValue(word);
            state = HostColonWord;
            break;
        case HostColonWord:
            // The token after the second word decides: a slash or the end makes the pair host and
            // port, an "@" makes it user and password. The stack returns the second word first, so
            // the order of the two pops matters.
            if (token == TkSlash || token == TkEnd) {
                m_port = PortNumber(PopValue());
                m_host = PopValue();
                state = token == TkSlash ? Path : Done;
            } else if (token == TkAt) {
                m_password = PopValue();
                m_user = PopValue();
                state = AfterAt;
            } else {
                Fail(m_position);
            }
            break;
        case AfterAt:
            if (token != TkWord)
                Fail(m_position);
            PushValue(word);
            state = HostAfterAt;
            break;
        case HostAfterAt:
            if (token == TkColon) {
                // Behind the "@" a word can only be the host, so it is stored at once and just the
                // port remains to be stacked.
                m_host = PopValue();
                state = HostAfterAtColon;
            } else if (token == TkSlash || token == TkEnd) {
                m_host = PopValue();
                state = token == TkSlash ? Path : Done;
            } else {
                Fail(m_position);
            }
            break;
        case HostAfterAtColon:
            if (token != TkWord)
                Fail(m_position);
            PushValue(word);
            state = PortAfterAt;
            break;
        case PortAfterAt:
            if (token == TkSlash || token == TkEnd) {
                m_port = PortNumber(PopValue());
                state = token == TkSlash ? Path : Done;
            } else {
                Fail(m_position);
            }
            break;
        case Done:
            break;
        }
    }
}

} // namespace Halcyne
