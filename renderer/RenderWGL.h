// CRenderWGL: the OpenGL renderer bound to a drawing target. Off screen the target is an
// OffscreenPicture: Create makes a Mesa surfaceless EGL context (compatibility profile) over a
// pbuffer of the picture's size, or over a framebuffer object above the pbuffer limit, and
// EndRender reads each frame into the picture. It owns the font lists of its context.
#pragma once

#include "renderer/FontManagerWGL.h"
#include "renderer/RenderGL.h"

#include <functional>
#include <memory>
#include <string>

class CRenderWGL : public CRenderGL {
    DECLARE_DYNAMIC(CRenderWGL)
public:
    // Error code of a renderer without a context (EGL's "bad context").
    static constexpr int kNoContext = 0x3006;

    CRenderWGL();
    ~CRenderWGL() override;

    // False (and no context) for an empty picture, a size beyond what OpenGL can draw, or no
    // EGL. A picture target is single-buffered whatever is asked. The picture must outlive the
    // renderer or the next Create.
    bool Create(OffscreenPicture* picture, int doubleBuffer) override;
    bool IsDoubleBuffered() const override { return m_doubleBuffered; }
    bool GetIsHardwareAccelerated() const override { return m_hardwareAccelerated; }
    // No target here offers stereo buffers.
    bool IsHardwareStereoAvailable() const override { return false; }

    // Receives the text of each new error; the owner shows it (no window is opened here).
    using ErrorHandler = std::function<void(const std::string& text)>;
    void SetErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }
    // Nothing for code 0; otherwise the handler, if any, gets ErrorText of the code.
    void ReportError() override;
    // The EGL name of a code ("EGL_BAD_CONTEXT"), else "WGL Error Code <code>".
    static std::string ErrorText(int code);

    void EndRender() override;
    bool SwapBuffers() override;
    void MakeCurrent(bool current) override;

    int GetFontHeight(const Halcyne::Font& font) override { return m_fonts.GetHeight(font); }
    int GetFontDescent(const Halcyne::Font& font) override { return m_fonts.GetDescent(font); }
    int GetFontAscent(const Halcyne::Font& font) override { return m_fonts.GetAscent(font); }
    void GetStringRectangle(const Halcyne::Font& font, const char* text, Halcyne::Point2d& lowerLeft,
                            Halcyne::Point2d& upperRight, float& scale) override
    {
        m_fonts.GetStringRectangle(font, text, lowerLeft, upperRight, scale);
    }
    unsigned GetBitmapDisplayList(const Halcyne::Font& font) override;
    unsigned GetPolygonDisplayList(const Halcyne::Font& font) override;
    CFontManagerWGL& GetFontManager() { return m_fonts; }

    // Class-wide switches kept for the control's stored options; off screen there is one kind
    // of context, so they change nothing here.
    static int GetDisableAcceleration() { return m_disableAcceleration; }
    static void SetDisableAcceleration(int on) { m_disableAcceleration = on; }
    static int GetEnableHardwareStereo() { return m_enableHardwareStereo; }
    static void SetEnableHardwareStereo(int on) { m_enableHardwareStereo = on; }

private:
    struct Context;

    // Makes the context current, releases the fonts and the context.
    void Destroy();
    // The fixed OpenGL defaults of a new context.
    static void SetDefaults();
    // Reads the frame into the picture.
    void ReadFrame();

    std::unique_ptr<Context> m_context;
    OffscreenPicture* m_picture = nullptr;
    bool m_doubleBuffered = false;
    CFontManagerWGL m_fonts;
    bool m_hardwareAccelerated = false;
    ErrorHandler m_errorHandler;

    static int m_disableAcceleration;
    static int m_enableHardwareStereo;
};
