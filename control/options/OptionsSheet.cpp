// The options sheet, its six pages and the Options command's opening.
#include "control/options/OptionsSheet.h"

#include "control/options/UiText.h"

#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/dialogs/ColorButton.h"
#include "control/options/LightDirectionCtrl.h"
#include "control/options/UltraWarningDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using Halcyne::Color;

namespace {

// Turns a numeric control id into the Qt object name that Named sets and FindControl searches for,
// so id 12 becomes "c12". The format has to stay the same for both. The search starts at one page,
// so an id has to be unique within its page but not across the whole sheet.
QString ControlName(unsigned id)
{
    return QStringLiteral("c%1").arg(id);
}

// Qt's toStdString gives UTF-8 bytes, the form in which typed text is handed to the page models.
std::string Std(const QString& text)
{
    return text.toStdString();
}

// For filling an edit from the model. Signals stay blocked until the function returns, so the
// refresh cannot be taken for typing and sent back to the model.
void SetTextQuietly(QLineEdit* edit, const std::string& text)
{
    const QSignalBlocker block(edit);
    edit->setText(QString::fromStdString(text));
}

// Signals are blocked while the state is set, so showing a stored value does not count as an edit.
// For radio buttons the callers pass true for the one to select and let Qt clear its siblings,
// because Qt ignores setChecked(false) on the checked button of an exclusive group.
void SetCheckedQuietly(QAbstractButton* button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
}

// The system colour dialog over the page; the chosen colour on OK.
std::optional<Color> ChooseColor(const Color& initial, QWidget* parent)
{
    // The dialog starts on the current colour, passed as red, green and blue with no alpha.
    const QColor chosen = QColorDialog::getColor(QColor(initial.GetR(), initial.GetG(), initial.GetB()), parent);
    // Qt returns an invalid QColor when the dialog is cancelled. That becomes nullopt, so callers
    // can tell a cancel from choosing the same colour again.
    if (!chosen.isValid())
        return std::nullopt;
    return Color(chosen.red(), chosen.green(), chosen.blue());
}

} // namespace

// ---- page base

COptionsPage::COptionsPage(OptionsContext& context, OptionsPageModel& model, const char* titleKey)
    : CSmartPropPage(model.GetDialogId()), m_context(context), m_model(model)
{
    // The window title is looked up from the page's text key.
    setWindowTitle(UiText((titleKey)));
    SetCurrentControl(context.Control());
}

// Tags a widget with its control id and returns the same pointer with its own type, so creation,
// naming and assignment fit in one expression. A control without this name cannot be reached by
// FindControl, and so cannot be focused after a refusal.
template <typename Widget>
Widget* COptionsPage::Named(Widget* widget, unsigned id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}

// findChild searches all descendants, so controls nested in group boxes are found too. The result
// is null when no widget on this page carries the id.
QWidget* COptionsPage::FindControl(unsigned id) const
{
    return findChild<QWidget*>(ControlName(id));
}

// A model is opened the first time its page is activated, so pages the user never visits can stay
// unopened. The controls are refilled on every activation, which picks up values changed while
// another page was in front. Opening has to come before ShowModel, which reads the model.
bool COptionsPage::OnSetActive()
{
    if (!m_model.IsOpened())
        m_model.Open();
    ShowModel();
    return CSmartPropPage::OnSetActive();
}

// Leaving a page checks its values first. On a refusal the message is shown, focus goes to the
// control named in it, and false is returned without calling the base. A model that was never
// opened is not checked.
bool COptionsPage::OnKillActive()
{
    if (m_model.IsOpened()) {
        if (const auto refusal = m_model.Validate()) {
            m_context.ShowMessage(refusal->message);
            FocusControl(refusal->controlId);
            return false;
        }
    }
    return CSmartPropPage::OnKillActive();
}

// Applies this page in three stages: validate the opened pages, hand the values to the model, then
// clear the changed marks. Validation covers more than this page, so a bad value elsewhere stops
// the apply before this model acts, and the sheet then brings that page forward.
bool COptionsPage::OnApply()
{
    if (!m_context.ValidateOpenedPages()) {
        if (m_optionsSheet)
            m_optionsSheet->ShowRefusal();
        return false;
    }
    // If the model fails to apply, the changed marks and the Cancel text are left as they were, so
    // the edits still count as pending.
    if (!m_model.OnApply())
        return false;
    m_model.ClearChanged();
    // The model's own changed state is cleared first, then the page's mark in the sheet, so the
    // two agree.
    SetChanged(0);
    if (m_optionsSheet)
        m_optionsSheet->UpdateCancelText();
    return true;
}

// Runs after a user edit has reached the model. The page's changed mark is copied from the model
// rather than simply set, so an edit that leaves the model unchanged also clears the mark. The
// sheet is then told, so it can update the Restore Defaults button.
void COptionsPage::AfterEdit()
{
    SetChanged(m_model.IsChanged() ? 1 : 0);
    // The sheet pointer is filled in by AddOptionsPage, so a page that has not been added yet
    // skips this step.
    if (m_optionsSheet)
        m_optionsSheet->OnOptionChanged();
}

// An id with no matching widget is ignored. The lookup is virtual, which lets a page supply a
// control that is not among its children.
void COptionsPage::FocusControl(unsigned id)
{
    if (QWidget* control = FindControl(id))
        control->setFocus();
}

// ---- the six pages

class CGeneralOptionsPage : public COptionsPage {
public:
    using M = GeneralOptionsModel;
    // The model is passed to the base through its general interface and kept again as m with its
    // full type, so the handlers can call its own setters. The handlers listen to clicked and
    // textEdited, which Qt emits for user actions and not for setChecked or setText.
    CGeneralOptionsPage(OptionsContext& context)
        : COptionsPage(context, context.Get<M>(), "options.page.general"), m(context.Get<M>())
    {
        auto* layout = new QVBoxLayout(this);
        // Each pair of radio buttons has its own group box as parent. Qt makes radio buttons
        // exclusive among siblings, so choosing a selection tool does not clear the rotation tool.
        auto* select = new QGroupBox(UiText(("options.group.selectTool")), this);
        auto* selectRow = new QHBoxLayout(select);
        m_lasso = Named(new QRadioButton(UiText(("options.select.lasso")), select), M::kLasso);
        m_box = Named(new QRadioButton(UiText(("options.select.box")), select), M::kBox);
        selectRow->addWidget(m_lasso);
        selectRow->addWidget(m_box);
        auto* rotate = new QGroupBox(UiText(("options.group.rotateTool")), this);
        auto* rotateRow = new QHBoxLayout(rotate);
        m_trackBall = Named(new QRadioButton(UiText(("options.rotate.trackBall")), rotate), M::kTrackBall);
        m_trackSurface =
            Named(new QRadioButton(UiText(("options.rotate.trackSurface")), rotate), M::kTrackSurface);
        rotateRow->addWidget(m_trackBall);
        rotateRow->addWidget(m_trackSurface);
        auto* toleranceRow = new QHBoxLayout;
        toleranceRow->addWidget(new QLabel(UiText(("options.tolerance")), this));
        m_tolerance = Named(new QLineEdit(this), M::kTolerance);
        m_tolerance->setMaximumWidth(60);
        toleranceRow->addWidget(m_tolerance);
        toleranceRow->addStretch();
        m_synchronize = Named(new QCheckBox(UiText(("options.synchronize")), this), M::kSynchronize);
        // The box is hidden but still filled by ShowModel and connected, so the model's value is
        // kept in step with it.
        m_synchronize->hide();
        m_acceleration =
            Named(new QCheckBox(UiText(("options.disableAcceleration")), this), M::kDisableAcceleration);
        layout->addWidget(select);
        layout->addWidget(rotate);
        layout->addLayout(toleranceRow);
        layout->addWidget(m_synchronize);
        layout->addWidget(m_acceleration);
        layout->addStretch();

        // The numbers are the model's mode values: lasso is 1 and box is 0, and likewise track
        // ball is 1 and track surface is 0. ShowModel uses the same mapping in reverse.
        connect(m_lasso, &QRadioButton::clicked, this, [this] { Edit([&] { m.SetSelectMode(1); }); });
        connect(m_box, &QRadioButton::clicked, this, [this] { Edit([&] { m.SetSelectMode(0); }); });
        connect(m_trackBall, &QRadioButton::clicked, this, [this] { Edit([&] { m.SetRotateMode(1); }); });
        connect(m_trackSurface, &QRadioButton::clicked, this, [this] { Edit([&] { m.SetRotateMode(0); }); });
        // The tolerance goes to the model as raw text on each keystroke, so a half-typed number is
        // not rejected here. The check comes when the page is left or applied.
        connect(m_tolerance, &QLineEdit::textEdited, this,
                [this](const QString& text) { Edit([&] { m.SetToleranceText(Std(text)); }); });
        connect(m_synchronize, &QCheckBox::clicked, this, [this](bool on) { Edit([&] { m.SetSynchronize(on); }); });
        connect(m_acceleration, &QCheckBox::clicked, this,
                [this](bool on) { Edit([&] { m.SetDisableAcceleration(on); }); });
    }

    void ShowModel() override
    {
        // Any mode other than 1 selects the box button, so one button of the pair is always
        // checked.
        SetCheckedQuietly(m.GetSelectMode() == 1 ? m_lasso : m_box, true);
        SetCheckedQuietly(m.GetRotateMode() == 1 ? m_trackBall : m_trackSurface, true);
        SetTextQuietly(m_tolerance, m.GetToleranceText());
        SetCheckedQuietly(m_synchronize, m.GetSynchronize());
        SetCheckedQuietly(m_acceleration, m.GetDisableAcceleration());
    }

private:
    M& m;
    QRadioButton* m_lasso;
    QRadioButton* m_box;
    QRadioButton* m_trackBall;
    QRadioButton* m_trackSurface;
    QLineEdit* m_tolerance;
    QCheckBox* m_synchronize;
    QCheckBox* m_acceleration;
};

// The graphics page. Some choices here affect other controls or can be turned down by the user, so
// those handlers call ShowModel after the edit and let the model decide what is shown.
class CGraphicsOptionsPage : public COptionsPage {
public:
    using M = GraphicsOptionsModel;
    CGraphicsOptionsPage(OptionsContext& context)
        : COptionsPage(context, context.Get<M>(), "options.page.graphics"), m(context.Get<M>())
    {
        auto* layout = new QGridLayout(this);
        auto* projection = new QGroupBox(UiText(("options.group.projection")), this);
        auto* projectionLayout = new QGridLayout(projection);
        m_ortho = Named(new QRadioButton(UiText(("options.projection.orthographic")), projection),
                        M::kOrthographic);
        m_perspective =
            Named(new QRadioButton(UiText(("options.projection.perspective")), projection), M::kPerspective);
        m_angle = Named(new QLineEdit(projection), M::kAngle);
        m_angle->setMaximumWidth(60);
        projectionLayout->addWidget(m_ortho, 0, 0, 1, 2);
        projectionLayout->addWidget(m_perspective, 1, 0, 1, 2);
        projectionLayout->addWidget(new QLabel(UiText(("options.perspectiveAngle")), projection), 2, 0);
        projectionLayout->addWidget(m_angle, 2, 1);

        auto* quality = new QGroupBox(UiText(("options.group.quality")), this);
        auto* qualityLayout = new QVBoxLayout(quality);
        // The keys are listed in the order of the quality numbers 0 to 3, because the loop index
        // serves as key index, array index and model value at once.
        const char* qualityKeys[] = {"options.quality.low", "options.quality.medium", "options.quality.high",
                                     "options.quality.ultra"};
        for (int q = 0; q < 4; ++q) {
            // Ids are counted up from kLow, so quality 2 gets the id kLow + 2. ShowModel depends
            // on these four ids being consecutive.
            m_quality[q] = Named(new QRadioButton(UiText((qualityKeys[q])), quality), M::kLow + unsigned(q));
            qualityLayout->addWidget(m_quality[q]);
            // q is captured by value because the loop variable is gone by the time the button is
            // clicked.
            connect(m_quality[q], &QRadioButton::clicked, this, [this, q] {
                Edit([&] { m.SetQuality(q); });
                ShowModel(); // No puts the previous quality back
            });
        }

        m_depthCue = Named(new QCheckBox(UiText(("options.depthCue")), this), M::kDepthCue);
        m_fastRender = Named(new QCheckBox(UiText(("options.fastRender")), this), M::kFastRender);
        auto* lineRow = new QHBoxLayout;
        lineRow->addWidget(new QLabel(UiText(("options.lineWidth")), this));
        m_lineWidth = Named(new QLineEdit(this), M::kLineWidth);
        m_lineWidth->setMaximumWidth(60);
        lineRow->addWidget(m_lineWidth);
        lineRow->addStretch();
        auto* background = new QGroupBox(UiText(("options.group.background")), this);
        auto* backgroundLayout = new QHBoxLayout(background);
        m_background = Named(new CColorButton(background), M::kBackground);
        m_background->setMinimumSize(90, 26);
        backgroundLayout->addWidget(m_background);
        backgroundLayout->addStretch();

        layout->addWidget(projection, 0, 0);
        layout->addWidget(quality, 0, 1, 2, 1);
        layout->addWidget(background, 1, 0);
        layout->addWidget(m_depthCue, 2, 0);
        layout->addWidget(m_fastRender, 3, 0);
        layout->addLayout(lineRow, 2, 1);
        layout->setRowStretch(4, 1);

        connect(m_ortho, &QRadioButton::clicked, this, [this] {
            Edit([&] { m.SetProjection(0); });
            ShowModel(); // the angle edit follows the projection
        });
        connect(m_perspective, &QRadioButton::clicked, this, [this] {
            Edit([&] { m.SetProjection(1); });
            ShowModel();
        });
        connect(m_angle, &QLineEdit::textEdited, this,
                [this](const QString& text) { Edit([&] { m.SetAngleText(Std(text)); }); });
        connect(m_lineWidth, &QLineEdit::textEdited, this,
                [this](const QString& text) { Edit([&] { m.SetLineWidthText(Std(text)); }); });
        connect(m_depthCue, &QCheckBox::clicked, this, [this](bool on) { Edit([&] { m.SetDepthCue(on); }); });
        connect(m_fastRender, &QCheckBox::clicked, this, [this](bool on) { Edit([&] { m.SetFastRender(on); }); });
        connect(m_background, &QPushButton::clicked, this, [this] {
            // A cancelled dialog changes nothing and does not mark the page. After a choice the
            // button is painted from the model, so it shows the stored colour.
            if (const auto chosen = ChooseColor(m.GetBackground(), this)) {
                Edit([&] { m.SetBackground(*chosen); });
                m_background->SetColor(m.GetBackground());
            }
        });
    }

    void ShowModel() override
    {
        SetCheckedQuietly(m.GetProjection() == 1 ? m_perspective : m_ortho, true);
        // The model decides whether the angle can be edited. That is why both projection handlers
        // refresh the page.
        m_angle->setEnabled(m.IsAngleEnabled());
        SetTextQuietly(m_angle, m.GetAngleText());
        // The model maps its quality to a button id, and subtracting kLow turns that into an array
        // index: kLow + 2 gives m_quality[2]. The id must lie between kLow and kLow + 3 to stay
        // inside the four-element array.
        const unsigned button = M::QualityButton(m.GetQuality());
        SetCheckedQuietly(m_quality[button - M::kLow], true);
        SetCheckedQuietly(m_depthCue, m.GetDepthCue());
        SetCheckedQuietly(m_fastRender, m.GetFastRender());
        SetTextQuietly(m_lineWidth, m.GetLineWidthText());
        m_background->SetColor(m.GetBackground());
    }

private:
    M& m;
    QRadioButton* m_ortho;
    QRadioButton* m_perspective;
    QLineEdit* m_angle;
    QRadioButton* m_quality[4];
    QCheckBox* m_depthCue;
    QCheckBox* m_fastRender;
    QLineEdit* m_lineWidth;
    CColorButton* m_background;
};

// The stereo page. The split stereo group is offered to the user, while the hardware values are
// still loaded into hidden edits and wired to the model.
class CStereoOptionsPage : public COptionsPage {
public:
    using M = StereoOptionsModel;
    CStereoOptionsPage(OptionsContext& context)
        : COptionsPage(context, context.Get<M>(), "options.page.stereo"), m(context.Get<M>())
    {
        auto* layout = new QVBoxLayout(this);
        auto* split = new QGroupBox(UiText(("options.group.splitStereo")), this);
        auto* splitLayout = new QGridLayout(split);
        m_relaxed = Named(new QRadioButton(UiText(("options.stereo.relaxed")), split), M::kRelaxed);
        m_crossed = Named(new QRadioButton(UiText(("options.stereo.crossed")), split), M::kCrossed);
        m_angle = Named(new QLineEdit(split), M::kAngle);
        m_angle->setMaximumWidth(60);
        splitLayout->addWidget(m_relaxed, 0, 0, 1, 2);
        splitLayout->addWidget(m_crossed, 1, 0, 1, 2);
        splitLayout->addWidget(new QLabel(UiText(("options.stereo.angle")), split), 2, 0);
        splitLayout->addWidget(m_angle, 2, 1);
        auto* hardware = new QGroupBox(UiText(("options.group.hardwareStereo")), this);
        auto* hardwareLayout = new QGridLayout(hardware);
        // These edits are created although their group is hidden, because ShowModel fills both
        // without checking for null.
        m_separation = Named(new QLineEdit(hardware), M::kSeparation);
        m_skew = Named(new QLineEdit(hardware), M::kSkew);
        hardwareLayout->addWidget(m_separation, 0, 1);
        hardwareLayout->addWidget(m_skew, 1, 1);
        hardware->hide(); // the hardware group's edits are hidden
        layout->addWidget(split);
        layout->addWidget(hardware);
        layout->addStretch();

        connect(m_relaxed, &QRadioButton::clicked, this, [this] { Edit([&] { m.SetCrossed(false); }); });
        connect(m_crossed, &QRadioButton::clicked, this, [this] { Edit([&] { m.SetCrossed(true); }); });
        connect(m_angle, &QLineEdit::textEdited, this,
                [this](const QString& text) { Edit([&] { m.SetAngleText(Std(text)); }); });
        connect(m_separation, &QLineEdit::textEdited, this,
                [this](const QString& text) { Edit([&] { m.SetSeparationText(Std(text)); }); });
        connect(m_skew, &QLineEdit::textEdited, this,
                [this](const QString& text) { Edit([&] { m.SetSkewText(Std(text)); }); });
    }

    void ShowModel() override
    {
        SetCheckedQuietly(m.GetCrossed() ? m_crossed : m_relaxed, true);
        SetTextQuietly(m_angle, m.GetAngleText());
        SetTextQuietly(m_separation, m.GetSeparationText());
        SetTextQuietly(m_skew, m.GetSkewText());
    }

private:
    M& m;
    QRadioButton* m_relaxed;
    QRadioButton* m_crossed;
    QLineEdit* m_angle;
    QLineEdit* m_separation;
    QLineEdit* m_skew;
};

// The lighting page. It keeps two things in step with the model: the buttons and check boxes, and
// the direction control that draws the lights. A change therefore goes to the model and to
// m_direction. The control lives either on the page or off screen, and m_direction points to it in
// both cases, so the rest of the class need not know which.
class CLightingOptionsPage : public COptionsPage {
public:
    using M = LightingOptionsModel;
    CLightingOptionsPage(OptionsContext& context)
        : COptionsPage(context, context.Get<M>(), "options.page.lighting"), m(context.Get<M>())
    {
        auto* layout = new QGridLayout(this);
        if (ScreenHasOpenGL()) {
            // Here the page is the control's Qt parent and deletes it, so m_offscreenDirection
            // stays empty.
            m_direction = Named(new CLightDirectionCtrl(this), M::kLightDirection);
            m_direction->setFixedSize(180, 180);
            layout->addWidget(m_direction, 0, 1, 5, 1);
        } else {
            // Without OpenGL on the screen (Qt's offscreen platform) an OpenGL widget cannot sit
            // in a shown window: the control draws off screen only, outside the page, and the
            // page shows its frame as a picture.
            m_offscreenDirection = std::make_unique<CLightDirectionCtrl>();
            // This control has no parent, so the unique_ptr owns it and m_direction only borrows
            // it. Naming it does not make it findable from the page, which is why FindControl is
            // overridden.
            m_direction = Named(m_offscreenDirection.get(), M::kLightDirection);
            m_direction->resize(180, 180);
            m_picture = new QLabel(this);
            m_picture->setObjectName("lightPicture");
            m_picture->setFixedSize(180, 180);
            layout->addWidget(m_picture, 0, 1, 5, 1);
            // The label is the connection's context object, so Qt drops the connection if the
            // label goes away.
            connect(m_direction, &CLightDirectionCtrl::frameChanged, m_picture, [this] { ShowFrame(); });
        }
        const char* lightKeys[] = {"options.light1", "options.light2", "options.light3", "options.light4"};
        // lightKeys holds four texts, so this loop relies on M::kLights being no greater than
        // four.
        for (int i = 0; i < M::kLights; ++i) {
            m_enabled[i] = Named(new QCheckBox(UiText((lightKeys[i])), this), M::kEnableBoxes[size_t(i)]);
            m_color[i] = Named(new CColorButton(this), M::kColorButtons[size_t(i)]);
            m_color[i]->setMinimumSize(90, 26);
            // Every light takes two rows in column 0: light index 0 uses rows 0 and 1, index 1
            // uses rows 2 and 3. Index 2 reaches row 5, where the hint also sits, which works
            // while that light is hidden because hidden widgets take no space in a layout.
            layout->addWidget(m_enabled[i], 2 * i, 0);
            layout->addWidget(m_color[i], 2 * i + 1, 0);
            if (i > 0) { // only light 1 is offered
                m_enabled[i]->hide();
                m_color[i]->hide();
            }
            // The model is updated first and the drawing second, both with the new state.
            connect(m_enabled[i], &QCheckBox::clicked, this, [this, i](bool on) {
                Edit([&] { m.SetEnabled(i, on); });
                m_direction->SetLightEnabled(i, on);
            });
            connect(m_color[i], &QPushButton::clicked, this, [this, i] {
                if (const auto chosen = ChooseColor(m.GetColor(i), this)) {
                    // The button and the drawing both read the colour back from the model, so all
                    // three agree. AfterEdit comes last, once the model holds the new colour.
                    m.SetColor(i, *chosen);
                    m_color[i]->SetColor(m.GetColor(i));
                    m_direction->SetLightColor(i, m.GetColor(i));
                    AfterEdit();
                }
            });
        }
        layout->addWidget(new QLabel(UiText(("options.lightHint")), this), 5, 0, 1, 2);
        layout->setRowStretch(6, 1);
        // Posted in the original: the page reads the moved light after the control is done.
        connect(m_direction, &CLightDirectionCtrl::lightMoved, this,
                [this](int light) {
                    m.OnLightMoved(light, m_direction->GetLightPosition(light));
                    AfterEdit();
                },
                Qt::QueuedConnection);
    }

    // Pushes the state of every light into the direction control, including the lights whose boxes
    // are hidden, so the drawing matches the whole model and not just the visible controls.
    void ShowModel() override
    {
        for (int i = 0; i < M::kLights; ++i) {
            SetCheckedQuietly(m_enabled[i], m.GetEnabled(i));
            m_direction->SetLightEnabled(i, m.GetEnabled(i));
            m_color[i]->SetColor(m.GetColor(i));
            m_direction->SetLightColor(i, m.GetColor(i));
            m_direction->SetLightPosition(i, m.GetDirection(i));
        }
    }

    // The off-screen direction control is not a child of the page, so the base search would miss
    // it. Its id is answered directly and all others go to the base.
    QWidget* FindControl(unsigned id) const override
    {
        return id == M::kLightDirection ? m_direction : COptionsPage::FindControl(id);
    }

private:
    // Tests for OpenGL by trying to create a context. The answer is kept in a static, so the test
    // runs once per process and a failure is remembered too. The application object must exist
    // before the first call, as Qt needs it to create a context.
    static bool ScreenHasOpenGL()
    {
        static const bool hasOpenGL = [] {
            QOpenGLContext context;
            return context.create();
        }();
        return hasOpenGL;
    }
    // Renders the direction control and copies the result into the label. If rendering fails, the
    // label keeps its previous picture.
    void ShowFrame()
    {
        if (!m_picture || !m_direction->RenderFrame())
            return;
        const OffscreenPicture& frame = m_direction->GetFrame();
        // This QImage wraps the frame's memory without copying it, so the frame must stay
        // untouched until the mirrored copy is made. The stride is passed explicitly because rows
        // may be padded, and the format reads the bytes as blue, green, red.
        const QImage rows(frame.GetBits(), frame.GetWidth(), frame.GetHeight(), frame.GetStride(),
                          QImage::Format_BGR888);
        // Flips the rows top to bottom, since the frame's first row is the bottom of the picture
        // while QImage starts at the top. The flip also produces an image with its own memory, so
        // the pixmap no longer depends on the frame.
        m_picture->setPixmap(QPixmap::fromImage(rows.mirrored(false, true)));
    }

    M& m;
    std::unique_ptr<CLightDirectionCtrl> m_offscreenDirection;
    CLightDirectionCtrl* m_direction = nullptr;
    QLabel* m_picture = nullptr;
    QCheckBox* m_enabled[M::kLights];
    CColorButton* m_color[M::kLights];
};

// The import page: a column of check boxes, one per model flag. The position in the list ties
// everything together, as text, control id, widget and flag all share one index.
class CImportOptionsPage : public COptionsPage {
public:
    using M = ImportOptionsModel;
    CImportOptionsPage(OptionsContext& context)
        : COptionsPage(context, context.Get<M>(), "options.page.import"), m(context.Get<M>())
    {
        auto* layout = new QVBoxLayout(this);
        auto* group = new QGroupBox(UiText(("options.group.onImport")), this);
        auto* groupLayout = new QVBoxLayout(group);
        // The order must follow M::Flag and M::kBoxes, because the index is cast straight to a
        // flag. Moving one key alone would put its text on a box that sets a different flag.
        const char* keys[] = {"options.import.convert2D", "options.import.addHydrogens", "options.import.unitCell",
                              "options.import.charges",   "options.import.animation",    "options.import.secondary",
                              "options.import.aromaticity"};
        for (size_t i = 0; i < M::kBoxes.size(); ++i) {
            m_boxes[i] = Named(new QCheckBox(UiText((keys[i])), group), M::kBoxes[i]);
            groupLayout->addWidget(m_boxes[i]);
            const auto flag = static_cast<M::Flag>(i);
            // This flag's box is hidden, yet it is still created and filled, so ShowModel can run
            // over the whole array without a special case.
            if (flag == M::Flag::CreateAnimation)
                m_boxes[i]->hide();
            connect(m_boxes[i], &QCheckBox::clicked, this, [this, flag](bool on) {
                m.Set(flag, on);
                AfterEdit();
            });
        }
        layout->addWidget(group);
        layout->addStretch();
    }

    void ShowModel() override
    {
        for (size_t i = 0; i < M::kBoxes.size(); ++i)
            SetCheckedQuietly(m_boxes[i], m.Get(static_cast<M::Flag>(i)));
    }

private:
    M& m;
    std::array<QCheckBox*, 7> m_boxes{};
};

// The default styles page: three combo boxes filled from the model's entry lists. A choice goes
// back to the model as text, while the model's current value comes in as an index.
class CDefaultStylesOptionsPage : public COptionsPage {
public:
    using M = DefaultStylesOptionsModel;
    CDefaultStylesOptionsPage(OptionsContext& context)
        : COptionsPage(context, context.Get<M>(), "options.page.styles"), m(context.Get<M>())
    {
        auto* layout = new QVBoxLayout(this);
        auto* group = new QGroupBox(UiText(("options.group.styles")), this);
        auto* grid = new QGridLayout(group);
        const struct {
            M::List list;
            unsigned id;
            const char* label;
        } lists[] = {{M::List::Atom, M::kAtomList, "options.styles.atom"},
                     {M::List::Protein, M::kProteinList, "options.styles.protein"},
                     {M::List::DnaRna, M::kDnaRnaList, "options.styles.dnaRna"}};
        for (int row = 0; row < 3; ++row) {
            const auto list = lists[row].list;
            auto* box = Named(new QComboBox(group), lists[row].id);
            // Items are added in the order of the model's entries, so that the index from GetIndex
            // points to the right item.
            for (const M::Entry& entry : M::Entries(list))
                box->addItem(QString::fromLatin1(entry.text));
            m_lists[size_t(row)] = box;
            grid->addWidget(new QLabel(UiText((lists[row].label)), group), row, 0);
            grid->addWidget(box, row, 1);
            // activated fires when the user picks an item, even the current one again, and not
            // when setCurrentIndex is called, so filling the page does not write to the model.
            connect(box, &QComboBox::activated, this, [this, list, box](int index) {
                m.SelectText(list, Std(box->itemText(index)));
                AfterEdit();
            });
        }
        auto* note = new QLabel(UiText(("options.styles.note")), this);
        note->setWordWrap(true);
        layout->addWidget(group);
        layout->addWidget(note);
        layout->addStretch();
    }

    void ShowModel() override
    {
        // The same order as the rows built in the constructor: m_lists[0] is the atom box, [1]
        // protein, [2] DNA and RNA. A change to one order needs the same change in the other.
        const M::List lists[] = {M::List::Atom, M::List::Protein, M::List::DnaRna};
        for (size_t i = 0; i < 3; ++i) {
            const QSignalBlocker block(m_lists[i]);
            m_lists[i]->setCurrentIndex(m.GetIndex(lists[i]));
        }
    }

private:
    M& m;
    std::array<QComboBox*, 3> m_lists{};
};

// ---- sheet

COptionsSheet::COptionsSheet(OptionsContext& context, CqvxVeskCtrl* control)
    : CSmartPropSheet(ResourceText{OptionsDialogs::kSheetCaption, std::string(EnglishText("options.caption"))},
                      nullptr, 0, control),
      m_context(context)
{
    setMinimumWidth(560); // all six tabs in view
}

// Gives the page its link back to the sheet before the sheet takes it, so page callbacks can reach
// the sheet. The sheet stores plain pointers and does not own the pages. Their position in m_pages
// is used as the page order in ShowRefusal, so pages must be added in the order the context counts
// them.
void COptionsSheet::AddOptionsPage(COptionsPage& page)
{
    page.m_optionsSheet = this;
    m_pages.push_back(&page);
    AddPage(&page);
}

bool COptionsSheet::OnInitDialog()
{
    if (!CSmartPropSheet::OnInitDialog())
        return false;
    // The button is created once and kept, so a repeated initialisation does not add a second one.
    if (!m_restore) {
        m_restore = GetButtonBox()->addButton(UiText(("options.restoreDefaults")),
                                              QDialogButtonBox::ResetRole);
        // Uses the same name form as ControlName.
        m_restore->setObjectName(QStringLiteral("c%1").arg(kRestoreDefaultsId));
        m_restore->setFont(GetOkButton()->font());
        // One and a half times the OK button's preferred width, in whole pixels: a hint of 75
        // gives 112.
        m_restore->setMinimumWidth(GetOkButton()->sizeHint().width() * 3 / 2);
        connect(m_restore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
    }
    m_restore->setEnabled(true);
    return true;
}

// Restores the defaults through the context, then refreshes the pages from their models. Pages
// whose model is not yet opened are skipped, as they fill themselves when first activated. The
// active page is then marked as changed so the restored values can be applied.
void COptionsSheet::OnRestoreDefaults()
{
    const int active = GetActiveIndex();
    CSmartPropPage* activePage = dynamic_cast<CSmartPropPage*>(GetActivePage());
    // Passes the active page's order to the context, or -1 when there is no active page.
    m_context.RestoreDefaults(activePage ? GetPageOrder(activePage) : -1);
    for (COptionsPage* page : m_pages)
        if (page->GetModel().IsOpened())
            page->ShowModel();
    if (active >= 0 && activePage)
        activePage->SetChanged(1);
    if (m_restore)
        m_restore->setEnabled(m_context.IsRestoreEnabled());
}

// Called from a page's AfterEdit. The context decides whether there is something to restore.
void COptionsSheet::OnOptionChanged()
{
    if (m_restore)
        m_restore->setEnabled(m_context.IsRestoreEnabled());
}

// Takes the user to the value that failed validation. The context remembers the page and the
// control, and a negative page means nothing was refused.
void COptionsSheet::ShowRefusal()
{
    const int order = m_context.GetRefusedPage();
    if (order < 0)
        return;
    // The context counts pages by order while the tabs go by index, so the order is translated
    // before the active tab is compared.
    const int index = GetPageIndex(order);
    if (GetActiveIndex() != index)
        SetActivePage(index);
    // Focus is set after the tab has been switched, so that it lands on the page in front. An
    // order beyond the known pages still switches the tab but sets no focus.
    if (order < static_cast<int>(m_pages.size()))
        m_pages[static_cast<size_t>(order)]->FocusControl(m_context.GetRefusedControl());
}

void COptionsSheet::UpdateCancelText()
{
    GetCancelButton()->setText(QString::fromStdString(m_context.GetCancelText()));
}

// ---- opening

OptionsSheetWindow::OptionsSheetWindow(CqvxVeskCtrl* control, CProfileStore* profile)
{
    // The record is filled before the context is built on it: from the control's document when
    // there is a control, otherwise from the defaults.
    if (control)
        m_record.Capture(control->GetDoc());
    else
        m_record.CaptureDefaults();
    m_context = std::make_unique<OptionsContext>(m_record, control, profile);
    // Supplies the question the models may need to ask the user, which keeps the dialog itself out
    // of the context.
    m_context->SetUltraAsker([](const std::string& message) { return AskUltraWarning(message); });
    m_sheet = std::make_unique<COptionsSheet>(*m_context, control);
    // The context has to exist before the pages, as they keep references to it and to its models.
    // This order is also the tab order and the numbering used for refusals: graphics is 0, stereo
    // 1, general 2, lighting 3, import 4 and styles 5.
    m_pages.push_back(std::make_unique<CGraphicsOptionsPage>(*m_context));
    m_pages.push_back(std::make_unique<CStereoOptionsPage>(*m_context));
    m_pages.push_back(std::make_unique<CGeneralOptionsPage>(*m_context));
    m_pages.push_back(std::make_unique<CLightingOptionsPage>(*m_context));
    m_pages.push_back(std::make_unique<CImportOptionsPage>(*m_context));
    m_pages.push_back(std::make_unique<CDefaultStylesOptionsPage>(*m_context));
    for (auto& page : m_pages)
        m_sheet->AddOptionsPage(*page);
}

// The pages belong to the unique_ptrs in m_pages. Taking them out of the sheet first means neither
// side still refers to the other when the members are destroyed, whichever goes first.
OptionsSheetWindow::~OptionsSheetWindow()
{
    m_sheet->RemoveAllPages();
}

// Shows the sheet and waits for it to close. The record's defaults are applied only when the
// result is OK, so a sheet closed with another result skips this step even if Apply was used
// before.
int OptionsSheetWindow::Run()
{
    const int result = m_sheet->DoModal();
    if (result == kIdOk)
        m_record.ApplyDefaults();
    return result;
}

// The window lives on the stack, so the record, context, sheet and pages last exactly as long as
// this call. A null control is allowed and makes the sheet start from the defaults.
int OpenOptionsSheet(CqvxVeskCtrl* control)
{
    OptionsSheetWindow window(control, GetControlApp().GetProfile());
    return window.Run();
}
