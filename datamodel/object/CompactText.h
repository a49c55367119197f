// CompactText: a text in one machine word. Texts of up to seven bytes (atom names, chain
// letters) sit in the word itself; a longer one lives in a string of its own.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Halcyne {

class CompactText {
public:
    CompactText() = default;
    CompactText(const CompactText& other)
    {
        if (other.IsShort())
            std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        else
            Assign(other.View());
    }
    CompactText& operator=(const CompactText& other)
    {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    ~CompactText() { delete Long(); }

    std::string_view View() const
    {
        if (IsShort())
            return {m_bytes + 1, static_cast<std::size_t>(m_bytes[0] >> 1)};
        const std::string* text = Long();
        return text != nullptr ? std::string_view(*text) : std::string_view();
    }
    std::string Str() const { return std::string(View()); }

    void Assign(std::string_view text)
    {
        if (text.size() <= kShortMax) {
            // Copied out first: the text may be this one's own.
            char bytes[kShortMax];
            if (!text.empty()) // an empty view may hold no pointer at all
                std::memcpy(bytes, text.data(), text.size());
            delete Long();
            std::memset(m_bytes, 0, sizeof m_bytes);
            if (!text.empty()) {
                m_bytes[0] = static_cast<char>((text.size() << 1) | 1u);
                std::memcpy(m_bytes + 1, bytes, text.size());
            }
            return;
        }
        std::string* replacement = new std::string(text);
        delete Long();
        std::memcpy(m_bytes, &replacement, sizeof replacement);
    }

private:
    static_assert(std::endian::native == std::endian::little && sizeof(std::string*) == 8,
                  "the tag bit is the low bit of a pointer's first byte");
    static constexpr std::size_t kShortMax = 7;

    // A short text has the low bit of its first byte set (length above it); a pointer to a
    // string, aligned, never has; all zero is the empty text.
    bool IsShort() const { return (m_bytes[0] & 1) != 0; }
    std::string* Long() const
    {
        if (IsShort())
            return nullptr;
        std::string* text = nullptr;
        std::memcpy(&text, m_bytes, sizeof text);
        return text;
    }

    alignas(std::string*) char m_bytes[8] = {};
};

} // namespace Halcyne
