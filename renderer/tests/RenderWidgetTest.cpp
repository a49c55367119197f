// The renderer on screen: a RenderWidget under an Xvfb server that the suite starts on a free
// display. The widget shows what the off-screen path renders; drags reach the helper as the
// view tools' steps; Qt's buttons and modifiers become key-state bits.
#include "renderer/RenderWidget.h"

#include "core/DisplayList3D.h"
#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/SolidPrimitives.h"
#include "renderer/RenderAttributes.h"
#include "renderer/Trackball.h"
#include "renderer/tests/RenderTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Halcyne::Color;
using Halcyne::DisplayList3D;
using Halcyne::Matrix4x4;
using Halcyne::OIDArray;
using Halcyne::Point3d;
using Halcyne::SpherePrimitive;

namespace {

// An Xvfb server on a display it chooses itself (-displayfd), stopped with the suite.
class XServer {
public:
    // Forks a child that becomes Xvfb, then waits on a pipe for the display number the server
    // picks. Any failure leaves m_display empty, which the suite takes as "no server".
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // The child keeps only the write end. It stays open across exec, so its number can be
            // passed to Xvfb as text.
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit skips the exit handlers and stream buffers
            // copied from the parent, and closing the pipe ends the parent's wait.
            _exit(127);
        }
        // The parent must drop its copy of the write end, or read would never see the end of the
        // pipe when the child dies without writing.
        close(fds[1]);
        char buffer[32] = {};
        std::size_t got = 0;
        // A read may return part of the line, so pieces are joined until a newline, the end of the
        // pipe, an error or a full buffer.
        while (got < sizeof buffer - 1) {
            const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
            // n is tested first; with n at 0 or -1 the index would not point at a byte just read.
            if (n <= 0 || buffer[got + n - 1] == '\n') {
                got += n > 0 ? static_cast<std::size_t>(n) : 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        close(fds[0]);
        std::string number(buffer, got);
        while (!number.empty() && number.back() == '\n')
            number.pop_back();
        // Only plain digits are accepted: "99" and a newline become ":99".
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            m_display = ":" + number;
    }
    ~XServer()
    {
        // The guard matters: kill with -1 would signal every process the user may reach. waitpid
        // then reaps the child, so the server is gone before the destructor returns.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Stores the notifications a widget's helper receives, so that a test can send mouse events and
// afterwards compare what arrived and in which order.
class WidgetRecorder : public RenderHelper {
public:
    std::vector<Matrix4x4> matrices;
    std::vector<int> rawButtons;
    std::vector<OIDArray> picks;

protected:
    void OnMatrixChanged(const Matrix4x4& m) override { matrices.push_back(m); }
    // Presses and releases are passed over, so rawButtons holds one entry for each raw move.
    void OnRawEvent(unsigned, int button, CPoint, RawEventType type) override
    {
        if (type == RawMove)
            rawButtons.push_back(button);
    }
    void OnSelection(unsigned, SelectionEventType, const OIDArray& ids) override { picks.push_back(ids); }
};

// Shared by the widget and the off-screen reference, so both draw the same view. A view size of 10
// across 120 pixels gives 12 pixels a unit.
RenderAttributes WidgetAttributes()
{
    RenderAttributes a;
    a.SetWindowSize(CSize(120, 100));
    a.SetViewSize(10);
    a.SetAntialiasing(false);
    a.SetQuality(3);
    a.SetBackgroundColor(Color(0, 0, 80));
    return a;
}

// One X server and one QApplication serve the whole suite, while each test gets a fresh fixture
// and so its own display list. Without a server the application stays null and SetUp skips each
// test.
class RenderWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<XServer>();
        if (server->Display().empty())
            return;
        // Both variables must be set before the QApplication is built, since it picks its platform
        // and connects to the display at that moment.
        setenv("DISPLAY", server->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Qt makes a runtime folder in the temporary folder when the session names none: ours,
        // removed after the application.
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            runtime = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/gorvent_tests-XXXXXX"));
            setenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit().constData(), 1);
        }
        // QApplication takes argc by reference and needs argc and argv for its whole life, so they
        // are static rather than locals of this function.
        static int argc = 1;
        static char name[] = "gorvent_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite()
    {
        // The application goes first, while its display and runtime folder still exist; the server
        // stops last.
        application.reset();
        if (runtime) {
            // Unset only when the suite set it, so code running later does not find the name of a
            // deleted folder.
            unsetenv("XDG_RUNTIME_DIR");
            runtime.reset();
        }
        server.reset();
    }
    void SetUp() override
    {
        if (!application)
            GTEST_SKIP() << "no X server";
        // At 12 pixels a unit around (60, 50), the red centre falls on pixel (84, 50) and the
        // green one on (36, 38). The tests below probe these pixels.
        list.Add(SpherePrimitive(Point3d(2, 0, 0), 1.5, Color(255, 0, 0), 7));
        list.Add(SpherePrimitive(Point3d(-2, 1, 0), 1, Color(0, 255, 0), 8));
    }

    // Sends a mouse event as the window system would.
    static void Send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent delivers before it returns, so a test can read the recorder straight
        // afterwards without running an event loop.
        QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(&w, &event);
    }

    static std::unique_ptr<XServer> server;
    static std::unique_ptr<QTemporaryDir> runtime;
    static std::unique_ptr<QApplication> application;
    DisplayList3D list;
};

std::unique_ptr<XServer> RenderWidgetTest::server;
std::unique_ptr<QTemporaryDir> RenderWidgetTest::runtime;
std::unique_ptr<QApplication> RenderWidgetTest::application;

TEST_F(RenderWidgetTest, ShowsTheFrameOfTheOffscreenPath)
{
    WidgetRecorder helper;
    RenderWidget widget(helper, 120, 100);
    ASSERT_TRUE(helper.Create(&widget, true, false));
    helper.SetRenderAttributes(WidgetAttributes());
    widget.SetDisplayList(&list);
    widget.show();
    const QImage frame = widget.grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    std::filesystem::create_directories("renderer_pictures");
    frame.save("renderer_pictures/widget_frame.png");

    // Starts at 1 × 1, so the size checks below also fail unless RenderToDib gives it the size in
    // the attributes.
    OffscreenPicture reference(1, 1);
    ASSERT_TRUE(RenderHelper::RenderToDib(&list, WidgetAttributes(), reference, 24));
    ASSERT_EQ(frame.width(), reference.GetWidth());
    ASSERT_EQ(frame.height(), reference.GetHeight());
    // One worst difference is kept, so a wrong frame gives one failure instead of one for each of
    // 12000 pixels.
    int worst = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb shown = frame.pixel(x, y);
            worst = std::max(worst, rendertest::ColorDistance(Color(qRed(shown), qGreen(shown), qBlue(shown)),
                                                              reference.GetPixel(x, y)));
        }
    }
    EXPECT_LE(worst, 1);
    // The scene is there: red on the right, green on the left, background in a corner.
    EXPECT_GT(qRed(frame.pixel(84, 50)), 100);
    EXPECT_GT(qGreen(frame.pixel(36, 38)), 100);
    EXPECT_EQ(frame.pixel(2, 2), qRgb(0, 0, 80));
}

// A trackball drag: each step reports M × Rx × Ry × Rz of that step, so the last report is the
// product of all steps.
TEST_F(RenderWidgetTest, RotationDragReportsTheProductOfItsSteps)
{
    WidgetRecorder helper;
    RenderWidget widget(helper, 120, 100);
    ASSERT_TRUE(helper.Create(&widget, true, false));
    helper.SetRenderAttributes(WidgetAttributes());
    helper.SetTool(RenderHelper::RotationTool);
    widget.SetDisplayList(&list);
    widget.show();

    // Four points make three moves. The press reports no matrix, so three reports are expected.
    const std::vector<QPoint> path{{60, 50}, {70, 50}, {80, 56}, {84, 70}};
    Send(widget, QEvent::MouseButtonPress, path[0], Qt::LeftButton, Qt::LeftButton);
    for (std::size_t i = 1; i < path.size(); ++i)
        Send(widget, QEvent::MouseMove, path[i], Qt::NoButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, path.back(), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(helper.matrices.size(), path.size() - 1);

    Matrix4x4 expected(Matrix4x4::IdentityMatrix);
    // Half the smaller window side times 0.8, here 40 pixels. The whole path stays within that
    // distance of (60, 50).
    const int radius = static_cast<int>((100 / 2) * 0.8);
    for (std::size_t i = 1; i < path.size(); ++i) {
        float rx = 0, ry = 0, rz = 0;
        Trackball::GetRotationAngles(true, CPoint(60, 50), radius, CPoint(path[i].x(), path[i].y()),
                                     CPoint(path[i - 1].x(), path[i - 1].y()), RenderHelper::kLeftButton, rx, ry, rz);
        // Rotations do not commute, so the factors must be multiplied in the order of the steps,
        // and x, y, z within a step.
        expected = expected * Matrix4x4(Halcyne::XAxis, rx) * Matrix4x4(Halcyne::YAxis, ry) *
                   Matrix4x4(Halcyne::ZAxis, rz);
    }
    Matrix4x4 model(Matrix4x4::IdentityMatrix);
    helper.GetRenderer().GetModelMatrix(&model);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The last report and the renderer's own matrix are both compared, so neither can
            // drift from the other.
            EXPECT_NEAR(helper.matrices.back()(r, c), expected(r, c), 1e-9);
            EXPECT_NEAR(model(r, c), expected(r, c), 1e-9);
        }
    }
    EXPECT_FALSE(widget.HasCapture());
}

TEST_F(RenderWidgetTest, RawMoveWithoutButtonsAndClicksThroughTheWidget)
{
    WidgetRecorder helper;
    RenderWidget widget(helper, 120, 100);
    ASSERT_TRUE(helper.Create(&widget, true, false));
    helper.SetRenderAttributes(WidgetAttributes());
    widget.SetDisplayList(&list);
    widget.show();
    helper.SetTool(RenderHelper::RawTool);
    Send(widget, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    // A move carries -1 as its button even while the right button is held.
    Send(widget, QEvent::MouseMove, QPoint(12, 10), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(helper.rawButtons, (std::vector<int>{-1, -1}));

    // The selection tool picks the red sphere at its centre, on press and on release.
    helper.SetTool(RenderHelper::SelectionTool);
    Send(widget, QEvent::MouseButtonPress, QPoint(84, 50), Qt::LeftButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, QPoint(84, 50), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(helper.picks.size(), 2u);
    EXPECT_EQ(helper.picks[1], OIDArray{7});
}

// KeyState is called without a widget, so this test stands outside the fixture and runs even where
// no X server is found.
TEST(RenderWidgetKeyState, QtButtonsAndModifiersBecomeKeyStateBits)
{
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        unsigned flags;
    };
    // Flags add up: left 1, right 2 and Shift 4 give 7. The back button and Alt have no bit and
    // give 0.
    const Case cases[] = {
        {Qt::NoButton, Qt::NoModifier, 0},
        {Qt::LeftButton, Qt::NoModifier, 1},
        {Qt::RightButton, Qt::NoModifier, 2},
        {Qt::MiddleButton, Qt::NoModifier, 16},
        {Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier, 1 | 2 | 4},
        {Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier, 4 | 8},
        {Qt::BackButton, Qt::AltModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderWidget::KeyState(c.buttons, c.modifiers), c.flags);
}

} // namespace
