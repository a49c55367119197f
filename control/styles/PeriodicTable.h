// CPeriodicTable, CElementButton and CChangeElementDlg: the periodic table dialog with one
// button per element in its element colour, and the element picker built on it, as widgets
// over PeriodicTableModel. The idle focus check follows QApplication::focusChanged.
#pragma once

#include "control/dialogs/ColorButton.h"
#include "control/dialogs/SmartDialogs.h"
#include "control/styles/PeriodicTableModel.h"

#include <memory>
#include <vector>

class QPushButton;

// Dialog units to pixels, for the periodic table's fixed layout.
int DialogUnitsX(int units);
int DialogUnitsY(int units);

class CElementButton : public CColorButton {
public:
    CElementButton(int id, QWidget* parent);
    int GetControlId() const { return m_id; }
    // The symbol's colour on the button's colour.
    QColor TextColor() const;

protected:
    // Colour fill, a raised or (pressed) sunken one-pixel frame, the focus rectangle one pixel
    // in, the symbol centred in white on dark colours and black otherwise.
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_id;
};

class CPeriodicTable : public CSmartDialog {
public:
    static constexpr unsigned kTemplateId = 1000;

    // The title, when not empty, becomes the window title on opening.
    explicit CPeriodicTable(std::unique_ptr<PeriodicTableModel> model, const std::string& title = {},
                            QWidget* parent = nullptr);
    ~CPeriodicTable() override;

    bool OnInitDialog() override;

    // Sets and repaints a button whose colour differs.
    virtual void SetButtonColor(CElementButton& button, const Halcyne::Color& color);
    virtual void SetElementColor(int index, const Halcyne::Color& color);
    // The idle check with the identifier of the control that has the focus (0 for none).
    virtual void TrackFocus(int id);
    // Every button takes its element's colour.
    virtual void ColorElementButtons();

    CElementButton* GetElementButton(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }
    QPushButton* GetButton1() const { return m_button1; }
    QPushButton* GetButton3() const { return m_button3; }
    PeriodicTableModel& GetModel() { return *m_model; }
    const std::string& GetTitle() const { return m_title; }

protected:
    // An element button was clicked or double-clicked.
    virtual void OnElementClicked(int) {}
    virtual void OnElementDoubleClicked(int) {}
    virtual void OnButton3() {}

private:
    friend class CElementButton;
    void OnFocusChanged(QWidget* now);

    std::unique_ptr<PeriodicTableModel> m_model;
    std::vector<CElementButton*> m_buttons;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button3 = nullptr;
    std::string m_title;
    QMetaObject::Connection m_focusWatch;
};

class CChangeElementDlg : public CPeriodicTable {
public:
    explicit CChangeElementDlg(QWidget* parent = nullptr);

    // Button 1 reads "OK" and starts disabled, button 3 "Cancel".
    bool OnInitDialog() override;
    void TrackFocus(int id) override;
    // The chosen element: OK enabled exactly when there is one; the title follows.
    void SelectElement(int id);
    // SelectElement, then OK.
    void ChooseElement(int id);

    const Halcyne::Element* GetChosenElement() const { return Picker().GetChosenElement(); }

protected:
    void OnElementClicked(int id) override { SelectElement(id); }
    void OnElementDoubleClicked(int id) override { ChooseElement(id); }
    void OnButton3() override;

private:
    ChangeElementModel& Picker() const;
    void ShowTitle();
};
