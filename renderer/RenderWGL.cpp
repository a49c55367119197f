// Off-screen OpenGL contexts from Mesa's surfaceless EGL platform.
#include "renderer/RenderWGL.h"

#include "renderer/OffscreenPicture.h"
#include "renderer/PixelFormat.h"

#include <QOpenGLContext>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Renders without a window: each renderer owns a private EGL context, and finished frames are
// copied into the caller's picture. Create builds the context at the picture's size and leaves it
// current; EndRender makes it current again, lets the base class finish and then reads the pixels
// back. MakeCurrent reports its outcome through m_error, and the frame read and the font lists are
// given up while that is nonzero. A context is tied to one picture size, so another size needs
// another Create, which tears the old context down first.
IMPLEMENT_DYNAMIC(CRenderWGL, CRenderGL)

int CRenderWGL::m_disableAcceleration = 0;
int CRenderWGL::m_enableHardwareStereo = 0;

namespace {
// A lower bound: eglChooseConfig may pick a config with more depth bits. The framebuffer object
// path does not use it and asks for 24 bits itself.
constexpr EGLint kMinDepthBits = 16;

// One surfaceless display for the process, initialised on first use and never terminated:
// terminating it would pull the contexts from under every other renderer.
EGLDisplay Display()
{
    // The lambda runs once, even when several threads arrive together. A failure is kept as well:
    // later calls get EGL_NO_DISPLAY without another attempt.
    static const EGLDisplay display = [] {
        EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY)
            return EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor))
            return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}
// A window's context current on the thread (Qt's, over GLX) keeps EGL from making one of
// ours current: the window's is let go first; Qt makes it current again when it paints.
void ReleaseWindowContext()
{
    if (QOpenGLContext* window = QOpenGLContext::currentContext())
        window->doneCurrent();
}
} // namespace

// What Create made and Destroy has to give back; the struct frees nothing by itself. The three
// object names stay 0 when the pbuffer holds the frame, and a nonzero framebuffer tells Destroy
// that there are renderbuffers to delete.
struct CRenderWGL::Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // Above the pbuffer limit the frame lives in a framebuffer object.
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    // The size the buffers were made for. ReadFrame clips to it, since the picture can be given
    // another size while this context lives.
    int width = 0;
    int height = 0;
};

CRenderWGL::CRenderWGL() = default;

// The call belongs in the body: members are destroyed after it, so m_fonts still exists when
// Destroy releases the font lists.
CRenderWGL::~CRenderWGL() { Destroy(); }

// Does nothing without a context, so Create can call it first whatever the state. Afterwards
// m_context is null and MakeCurrent reports kNoContext.
void CRenderWGL::Destroy()
{
    if (!m_context)
        return;
    Context& c = *m_context;
    if (eglGetCurrentContext() != c.context)
        ReleaseWindowContext();
    // OpenGL deletes objects of the current context only, so this one must be current before the
    // fonts, mesh buffers and framebuffer go.
    if (eglMakeCurrent(c.display, c.surface, c.surface, c.context)) {
        m_fonts.Reset();
        ReleaseMeshBuffers(true);
        if (c.framebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &c.framebuffer);
            glDeleteRenderbuffers(1, &c.colorBuffer);
            glDeleteRenderbuffers(1, &c.depthBuffer);
        }
        // EGL merely marks a context for deletion while it is current. Letting it go here makes
        // eglDestroyContext take effect at once.
        eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        // Without the context current its objects cannot be deleted one by one. It shares them
        // with no other context, so they go when it is destroyed below.
        m_fonts.Forget();
        ReleaseMeshBuffers(false);
    }
    eglDestroyContext(c.display, c.context);
    if (c.surface != EGL_NO_SURFACE)
        eglDestroySurface(c.display, c.surface);
    m_context.reset();
    m_picture = nullptr;
}

// An earlier context is gone even when this call fails. On success the new context stays current
// on the calling thread.
bool CRenderWGL::Create(OffscreenPicture* picture, int /*doubleBuffer*/)
{
    Destroy();
    m_doubleBuffered = false;
    m_hardwareAccelerated = false;
    if (!picture || picture->IsEmpty())
        return false;
    const EGLDisplay display = Display();
    // The bound API decides what eglCreateContext makes. EGL starts out with OpenGL ES, which has
    // no compatibility profile.
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
        return false;

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                       EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, kMinDepthBits,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint numConfigs = 0;
    // eglChooseConfig also succeeds when no config matches, so the count is tested too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &numConfigs) || numConfigs < 1)
        return false;
    EGLint maxWidth = 0, maxHeight = 0;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &maxWidth);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &maxHeight);

    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    // Both sides must fit. If the limits were 4096, a 4000 x 3000 picture would be drawn in the
    // pbuffer; a 5000 x 3000 one would get a 1 x 1 pbuffer, there only to make the context
    // current, and its frame would go to the framebuffer object.
    const bool pbufferFits = width <= maxWidth && height <= maxHeight;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, pbufferFits ? width : 1, EGL_HEIGHT, pbufferFits ? height : 1,
                                        EGL_NONE};
    // The fixed-function calls in SetDefaults, such as glMatrixMode and glLightfv, do not exist in
    // a core profile.
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};

    auto context = std::make_unique<Context>();
    context->display = display;
    context->width = width;
    context->height = height;
    context->surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    context->context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // Failures from here on must leave through this lambda, or the EGL handles would leak. It
    // copes with either handle missing and returns false, so a caller can return its result
    // directly.
    const auto fail = [&] {
        if (context->context != EGL_NO_CONTEXT) {
            if (eglGetCurrentContext() == context->context)
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context->context);
        }
        if (context->surface != EGL_NO_SURFACE)
            eglDestroySurface(display, context->surface);
        return false;
    };
    ReleaseWindowContext();
    if (context->surface == EGL_NO_SURFACE || context->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, context->surface, context->surface, context->context))
        return fail();

    GLint viewportMax[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportMax);
    // glViewport silently clamps a larger size, which would leave part of the picture undrawn, so
    // such a size is refused.
    if (width > viewportMax[0] || height > viewportMax[1])
        return fail();
    if (!pbufferFits) {
        GLint renderbufferMax = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferMax);
        if (width > renderbufferMax || height > renderbufferMax)
            return fail();
        glGenFramebuffers(1, &context->framebuffer);
        glGenRenderbuffers(1, &context->colorBuffer);
        glGenRenderbuffers(1, &context->depthBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, context->framebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, context->colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, context->colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, context->depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, context->depthBuffer);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Running out of memory for the storage is reported through glGetError, so completeness
        // alone is not enough.
        if (!complete || glGetError() != GL_NO_ERROR) {
            // These objects are deleted while the context is still current; fail then takes the
            // context away.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &context->framebuffer);
            glDeleteRenderbuffers(1, &context->colorBuffer);
            glDeleteRenderbuffers(1, &context->depthBuffer);
            return fail();
        }
        // The framebuffer stays bound from now on, so both drawing and glReadPixels use its colour
        // attachment instead of the 1 x 1 pbuffer.
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }

    EGLint red = 0, green = 0, blue = 0;
    eglGetConfigAttrib(display, config, EGL_RED_SIZE, &red);
    eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &green);
    eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &blue);
    // Both sides need more than 8 bits. The config asked for gives at least 8 + 8 + 8 = 24, so the
    // picture decides: 24 bits give true, 8 bits give false.
    m_trueColor = red + green + blue > 8 && picture->GetBitsPerPixel() > 8;

    // No step below returns failure, so the members take over the result here. Up to this point
    // m_context was null.
    m_context = std::move(context);
    m_picture = picture;
    m_error = 0;
    SetWindowSize(width, height);
    SetDefaults();
    return true;
}

void CRenderWGL::SetDefaults()
{
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // A light position is transformed by the modelview matrix in force when it is set, so the
    // identity is loaded first. Its w of 0 makes the light directional, coming from +z.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float lightPosition[4] = {0, 0, 1, 0};
    const float lightDiffuse[4] = {0.7f, 0.7f, 0.7f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // For a surface white in ambient and diffuse that faces both light and eye, the terms add up
    // to 0.2 + 0.7 + 0.08 = 0.98, just below saturation.
    const float specular[4] = {0.08f, 0.08f, 0.08f, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 50);
    // The fog mode and the blend function are only prepared: neither fog nor blending is enabled
    // here.
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
}

void CRenderWGL::MakeCurrent(bool current)
{
    if (!m_context) {
        SetError(kNoContext);
        return;
    }
    const Context& c = *m_context;
    if (!current) {
        // Only this renderer's own context is let go; one that another renderer made current
        // stays.
        if (eglGetCurrentContext() == c.context)
            eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        return;
    }
    if (eglGetCurrentContext() != c.context)
        ReleaseWindowContext();
    if (eglGetCurrentContext() != c.context && !eglMakeCurrent(c.display, c.surface, c.surface, c.context)) {
        // eglGetError resets EGL's stored code as it returns it, so it is read once, straight
        // after the failed call.
        SetError(eglGetError());
        return;
    }
    // Success clears an earlier error, so a renderer can recover at the next call that works.
    SetError(0);
}

bool CRenderWGL::SwapBuffers()
{
    // Pictures are single-buffered: the frame is read, not shown.
    return m_context != nullptr;
}

// When an error stands or the context cannot be made current, the frame is dropped and the picture
// keeps its former pixels.
void CRenderWGL::EndRender()
{
    // The frame is read from this renderer's own context, whichever was made current since.
    if (m_error != 0)
        return;
    MakeCurrent(true);
    if (m_error != 0)
        return;
    CRenderGL::EndRender();
    ReadFrame();
}

// OpenGL delivers the bottom row first, which is also the picture's row order, so nothing is
// flipped here.
void CRenderWGL::ReadFrame()
{
    if (!m_picture || !m_context)
        return;
    const int width = std::min(m_picture->GetWidth(), m_context->width);
    const int height = std::min(m_picture->GetHeight(), m_context->height);
    if (m_picture->GetBitsPerPixel() == 8) {
        // Drawn at 24 bits; each pixel takes the 3-3-2 index of its nearest levels.
        std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < height; ++y) {
            glReadPixels(0, y, width, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            // Rows are a stride apart, which can exceed the width because of padding. The product
            // is formed in size_t so that a large picture does not overflow int.
            uint8_t* row = m_picture->GetBits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_picture->GetStride());
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgb[3 * static_cast<std::size_t>(x)];
                row[x] = Palette332::IndexOf(Halcyne::Color(p[0], p[1], p[2]));
            }
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return;
    }
    const GLenum format = m_picture->GetBitsPerPixel() == 32 ? GL_BGRA : GL_BGR;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The row length is the picture's width even when fewer pixels are read, so that rows land
    // where the picture expects them. With alignment 4, a 24-bit row of 5 pixels takes 15 bytes
    // and the next starts at byte 16.
    glPixelStorei(GL_PACK_ROW_LENGTH, m_picture->GetWidth());
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, m_picture->GetBits());
    // Pack settings stay with the context; left in place, this one would space out the rows of
    // later reads.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// Display lists belong to a context, so this one must be current before CreateFont and the lookup.
// The 0 returned on failure is never a valid list name.
unsigned CRenderWGL::GetBitmapDisplayList(const Halcyne::Font& font)
{
    MakeCurrent(true);
    if (m_error != 0)
        return 0;
    m_fonts.CreateFont(font, GetFontScale());
    return m_fonts.GetBitmapDisplayList(font);
}

unsigned CRenderWGL::GetPolygonDisplayList(const Halcyne::Font& font)
{
    MakeCurrent(true);
    if (m_error != 0)
        return 0;
    m_fonts.CreateFont(font, GetFontScale());
    return m_fonts.GetPolygonDisplayList(font);
}

std::string CRenderWGL::ErrorText(int code)
{
    static constexpr const char* kNames[] = {
        "EGL_SUCCESS",         "EGL_NOT_INITIALIZED",  "EGL_BAD_ACCESS",         "EGL_BAD_ALLOC",
        "EGL_BAD_ATTRIBUTE",   "EGL_BAD_CONFIG",       "EGL_BAD_CONTEXT",        "EGL_BAD_CURRENT_SURFACE",
        "EGL_BAD_DISPLAY",     "EGL_BAD_MATCH",        "EGL_BAD_NATIVE_PIXMAP",  "EGL_BAD_NATIVE_WINDOW",
        "EGL_BAD_PARAMETER",   "EGL_BAD_SURFACE",      "EGL_CONTEXT_LOST"};
    // The names follow EGL's codes without a gap, so their order must be kept: kNoContext, 0x3006,
    // gives index 6, EGL_BAD_CONTEXT.
    constexpr int kFirst = 0x3000;
    constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
    if (code >= kFirst && code < kFirst + kCount)
        return kNames[code - kFirst];
    char text[48];
    // Going through uint32_t keeps a negative code from being sign-extended where long has 64
    // bits: -1 prints as 4294967295.
    std::snprintf(text, sizeof(text), "WGL Error Code %lu", static_cast<unsigned long>(static_cast<uint32_t>(code)));
    return text;
}

// The code is not cleared here, so a second call reports it again.
void CRenderWGL::ReportError()
{
    if (m_error == 0 || !m_errorHandler)
        return;
    m_errorHandler(ErrorText(m_error));
}
