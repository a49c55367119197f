// CLightDirectionCtrl: the lighting page's picture of the four lights' directions: a
// translucent blue sphere and, for each enabled light, an arrow in the light's colour pointing
// at it, numbered. Pressing an arrow or its number and dragging turns that light around the
// sphere; at the release (a click included) the control emits lightMoved with the light's
// index. It draws with its own RenderHelper into a picture that the OpenGL widget shows, so
// the drawing and the mouse protocol also run without a screen (RenderFrame and the Press,
// Move and Release steps).
#pragma once

#include "core/DisplayList3D.h"
#include "core/OIDArray.h"
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderAttributes.h"
#include "renderer/RenderHelper.h"

#include <QOpenGLWidget>

class CLightDirectionCtrl;

class CLightDirectionHelper : public RenderHelper {
public:
    // Starts with the picking tool.
    explicit CLightDirectionHelper(CLightDirectionCtrl& owner);

protected:
    void OnSelection(unsigned flags, SelectionEventType type, const Halcyne::OIDArray& selection) override;
    void OnLightPositionChanged(int light, const Halcyne::Point3d& position) override;

private:
    CLightDirectionCtrl& m_owner;
};

class CLightDirectionCtrl : public QOpenGLWidget, public RenderWindow {
    Q_OBJECT

public:
    static constexpr unsigned kSphereId = 1000;
    static constexpr unsigned kLightIdBase = 5000;

    explicit CLightDirectionCtrl(QWidget* parent = nullptr);
    ~CLightDirectionCtrl() override;

    // Indices outside 0 to GetMaxLights() - 1 are ignored, and read black, (0, 0, 0) or false.
    // Each setter hands the attributes to the helper and redraws.
    void SetLightColor(int light, const Halcyne::Color& color);
    Halcyne::Color GetLightColor(int light) const;
    void SetLightPosition(int light, const Halcyne::Point3d& position);
    Halcyne::Point3d GetLightPosition(int light) const;
    void SetLightEnabled(int light, bool on);
    bool GetLightEnabled(int light) const;
    int GetMaxLights() const { return m_attributes.GetMaxLights(); }

    // The scene: the sphere and each enabled light's cone, shaft and number. A light whose
    // direction is zero or not finite has no arrow.
    void BuildScene();
    const Halcyne::DisplayList3D& GetDisplayList() const { return m_list; }
    // Draws a frame into the picture at the widget's size, creating the rendering context
    // first; false when it cannot be created.
    bool RenderFrame();
    const OffscreenPicture& GetFrame() const { return m_picture; }
    RenderHelper& GetHelper() { return m_helper; }

    // The mouse protocol in window pixels, as the widget's events run it.
    void Press(unsigned flags, const CPoint& point);
    void Move(unsigned flags, const CPoint& point);
    void Release(unsigned flags, const CPoint& point);

    // RenderWindow
    CSize GetClientSize() const override { return CSize(width(), height()); }
    OffscreenPicture* GetPicture() override { return &m_picture; }
    void SetCapture(bool) override {}
    void FeedbackChanged() override { update(); }

    // The first picked light (5000 + i) becomes the light that a drag turns.
    virtual void OnLightsPicked(unsigned flags, RenderHelper::SelectionEventType type,
                                const Halcyne::OIDArray& selection);
    virtual void OnLightMoved(int light, const Halcyne::Point3d& position);

signals:
    // A press on a light ended (after a drag or a plain click).
    void lightMoved(int light);
    // The scene changed and wants drawing again.
    void frameChanged();

protected:
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool InRange(int light) const { return light >= 0 && light < GetMaxLights(); }
    // Whether the light has a direction an arrow can show.
    bool HasDirection(int light) const;
    void Redraw();
    // Hands the thread's context back to the window system after the renderer used it.
    void ReleaseRenderer();

    CLightDirectionHelper m_helper;
    RenderAttributes m_attributes;
    Halcyne::DisplayList3D m_list;
    // What presses pick from: the scene with each number as a disc over its box (picking
    // through the glyphs of some digits crashes Mesa's selection mode).
    Halcyne::DisplayList3D m_pickList;
    bool m_showNumbers = true;
    OffscreenPicture m_picture;
};
