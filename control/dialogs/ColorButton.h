// CColorButton: a push button that shows a colour in a framed swatch with its text on top
// (background and light colours on the option pages, colours on the style pages).
#pragma once

#include "core/Color.h"

#include <QPushButton>

class CColorButton : public QPushButton {
public:
    explicit CColorButton(QWidget* parent = nullptr);

    // A different colour is stored and the button repainted; the same colour changes nothing.
    void SetColor(const Halcyne::Color& color);
    const Halcyne::Color& GetColor() const { return m_color; }

protected:
    // Button face, a one-pixel 3-D frame (sunken and the rest one pixel right and down while
    // pressed), the focus rectangle 2 pixels in, the swatch 3 pixels in, the text centred.
    void paintEvent(QPaintEvent* event) override;

private:
    Halcyne::Color m_color; // black
};
