// SceneText: the text of a written scene, gathered in a buffer and handed to the archive in
// large pieces (a mesh of a million triangles is millions of short writes otherwise).
#pragma once

#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace Halcyne {

class SceneText {
public:
    explicit SceneText(CArchive& ar) : m_ar(ar) {}
    SceneText(const SceneText&) = delete;
    SceneText& operator=(const SceneText&) = delete;

    void Text(std::string_view text)
    {
        m_buffer += text;
        if (m_buffer.size() >= kFlushSize)
            Flush();
    }
    void Line(std::string_view text)
    {
        Text(text);
        Text("\n");
    }
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        Line(FormatTextV(format, args));
        va_end(args);
    }
    // "%f" of one number, without the printf machinery.
    void Fixed(double value)
    {
        char text[48];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
        if (ec == std::errc())
            Text(std::string_view(text, static_cast<std::size_t>(end - text)));
        else
            Text(FormatText("%f", value));
    }
    void Flush()
    {
        m_ar.WriteString(m_buffer);
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kFlushSize = 1 << 16;

    CArchive& m_ar;
    std::string m_buffer;
};

} // namespace Halcyne
