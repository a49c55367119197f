// ImportPharlane::CPDTokenReader: the lexical level of the Pharlane format over one text
// parser. "!" starts a comment up to the line end, a double quote a string up to the next one
// (no escapes, line breaks kept), the seven punctuation characters stand alone, and anything
// else is a word up to the next white space: a keyword, a number when it reads whole as one, or
// a plain word. Lines and tokens are taken whole, whatever their length.
#pragma once

#include "formats/ImportPharlane.h"

#include <string>

namespace Halcyne {

class CTextArchiveParser;

class ImportPharlane::CPDTokenReader {
public:
    // The parser is not owned.
    explicit CPDTokenReader(CTextArchiveParser& parser) : m_parser(&parser) {}

    // The kind of the next token; its text becomes current.
    CPDTokenType NextToken();
    // The next NextToken answers the same token again.
    void UngetToken() { m_pushedBack = true; }
    const std::string& GetText() const
    {
        TakeText();
        return m_text;
    }
    void GetText(std::string& text) const { text = GetText(); }
    // The text as a number: its value when it is a number token, else 0.
    void GetNumber(double& value) const;
    int GetLineNumber() const { return m_lineNumber; }
    // Reads "x , y , z ;" of short numbers when the whole group lies in one line, as NextToken
    // would read it token by token; false in every other case, having passed over no more than
    // the blanks and line ends before the group.
    bool ReadNumberTriple(double values[3]);

private:
    // The next character, reading a line (with a line feed appended) when the last is used up;
    // false at the end of the input.
    bool NextChar(char& c)
    {
        if (m_position >= m_line.size() && !NextLine())
            return false;
        c = m_line[m_position++];
        return true;
    }
    bool NextLine();
    // Most tokens' texts are never asked for: a word or punctuation stays a place in the line
    // until it is, and is copied before the line is replaced.
    void SetText(const char* text, std::size_t size)
    {
        m_pending = text;
        m_pendingSize = size;
    }
    void TakeText() const
    {
        if (m_pending != nullptr) {
            m_text.assign(m_pending, m_pendingSize);
            m_pending = nullptr;
        }
    }
    // The rest of a string token, its opening quote read.
    CPDTokenType ReadString();
    // The C library's isspace in the C locale.
    static bool IsWordEnd(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // What is passed over between tokens within a line.
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

    CTextArchiveParser* m_parser;
    int m_lineNumber = 0;
    std::string m_line;
    std::size_t m_position = 0;
    CPDTokenType m_kind = tkEnd;
    mutable std::string m_text;
    mutable const char* m_pending = nullptr; // the text, in m_line, when not yet in m_text
    std::size_t m_pendingSize = 0;
    // The value of the current token when it is a number.
    double m_number = 0;
    bool m_pushedBack = false;
    bool m_ended = false;
};

} // namespace Halcyne
