// CompactText: a text in one machine word. Texts of up to seven bytes (atom names, chain
// letters) sit in the word itself; a longer one lives in a string of its own, unless it is one
// of the few shared texts that code repeats by the hundred thousand (the names of the groups
// that every imported model gets), which all point at one string that is never freed.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace Halcyne {

class CompactText {
public:
    CompactText() = default;
    CompactText(const CompactText& other)
    {
        if (other.IsShort() || other.IsShared())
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
    ~CompactText() { delete Owned(); }

    std::string_view View() const
    {
        if (IsShort())
            return {m_bytes + 1, static_cast<std::size_t>(m_bytes[0] >> 1)};
        const std::string* text = Pointer();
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
            delete Owned();
            std::memset(m_bytes, 0, sizeof m_bytes);
            if (!text.empty()) {
                m_bytes[0] = static_cast<char>((text.size() << 1) | 1u);
                std::memcpy(m_bytes + 1, bytes, text.size());
            }
            return;
        }
        if (const std::string* shared = FindShared(text)) {
            delete Owned();
            const uintptr_t word = reinterpret_cast<uintptr_t>(shared) | kSharedTag;
            std::memcpy(m_bytes, &word, sizeof word);
            return;
        }
        std::string* replacement = new std::string(text);
        delete Owned();
        std::memcpy(m_bytes, &replacement, sizeof replacement);
    }

    // Makes the text one of the shared ones: texts assigned later that equal it point at one
    // string. For a handful of fixed names; each is kept for the life of the process.
    static void Share(std::string_view text)
    {
        if (text.size() > kShortMax && FindShared(text) == nullptr)
            SharedTexts().emplace_back(text);
    }

private:
    static_assert(std::endian::native == std::endian::little && sizeof(std::string*) == 8,
                  "the tag bit is the low bit of a pointer's first byte");
    static constexpr std::size_t kShortMax = 7;

    static constexpr uintptr_t kSharedTag = 2;

    // A short text has the low bit of its first byte set (length above it); a pointer to a
    // string, aligned, never has, and has the next bit set when the string is a shared one;
    // all zero is the empty text.
    bool IsShort() const { return (m_bytes[0] & 1) != 0; }
    bool IsShared() const { return (m_bytes[0] & 3) == kSharedTag; }
    std::string* Pointer() const
    {
        if (IsShort())
            return nullptr;
        uintptr_t word = 0;
        std::memcpy(&word, m_bytes, sizeof word);
        return reinterpret_cast<std::string*>(word & ~kSharedTag);
    }
    // The string this text owns, if any.
    std::string* Owned() const { return IsShared() ? nullptr : Pointer(); }

    // A deque keeps its strings where they are as it grows.
    static std::deque<std::string>& SharedTexts()
    {
        static std::deque<std::string> texts;
        return texts;
    }
    static const std::string* FindShared(std::string_view text)
    {
        for (const std::string& shared : SharedTexts()) {
            if (shared == text)
                return &shared;
        }
        return nullptr;
    }

    alignas(std::string*) char m_bytes[8] = {};
};

} // namespace Halcyne
