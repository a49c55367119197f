// The colour button's drawing.
#include "control/dialogs/ColorButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

// Paints the whole button from one stored colour, using the style only for the focus rectangle.
// SetColor records a different colour and asks for a repaint. The paint event that follows reads
// the colour, palette, text, pressed state and focus afresh and draws from the outer edge inwards,
// each layer covering part of the one before.
CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {}

void CColorButton::SetColor(const Halcyne::Color& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = palette();
    QRect area = rect();
    painter.fillRect(area, colors.button());

    // A frame lit from the top left: white and the window frame outside, the button shadow
    // inside; pressed, the same frame turned over.
    const bool pressed = isDown();
    const QColor light = Qt::white;
    const QColor frame = colors.color(QPalette::Shadow);
    const QColor shadow = colors.color(QPalette::Dark);
    const QColor topLeft = pressed ? frame : light;
    const QColor bottomRight = pressed ? light : frame;
    // QRect::right() is left + width - 1, so a button 20 pixels wide gives 19, the last column
    // inside it.
    const int right = area.right();
    const int bottom = area.bottom();
    painter.setPen(topLeft);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    // Drawn after the top and left lines, so the top right and bottom left corner pixels take this
    // colour.
    painter.setPen(bottomRight);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
    painter.setPen(shadow);
    if (pressed) {
        painter.drawLine(1, 1, right - 1, 1);
        painter.drawLine(1, 1, 1, bottom - 1);
        area.translate(1, 1);
    } else {
        painter.drawLine(1, bottom - 1, right - 1, bottom - 1);
        painter.drawLine(right - 1, 1, right - 1, bottom - 1);
    }

    area.adjust(2, 2, -2, -2);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }

    area.adjust(1, 1, -1, -1);
    painter.setPen(colors.color(QPalette::WindowText));
    painter.setBrush(QColor(m_color.GetR(), m_color.GetG(), m_color.GetB()));
    // The one-pixel outline adds a pixel to the width and height given.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setPen(colors.color(QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter, text());
}
