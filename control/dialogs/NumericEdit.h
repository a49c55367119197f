// CNumericEdit: an edit box that accepts and shows only a number with a fixed count of
// decimals. Typed and pasted text is checked character by character before it goes in; text
// set from outside is read as a number and shown again in the edit's format; every change of
// the text (the edit's own rewrites included) makes the value the number shown.
#pragma once

#include <QLineEdit>

#include <string>

// The value rounded half away from zero to the decimals (below 1: unchanged). A value whose
// scaled form does not fit in 32 bits, or that is not finite, stays as it is.
double RoundToDecimals(double value, int decimals);
// "%.*f" with the decimals; below 1 decimal the value cut towards zero as an integer.
std::string FormatDecimals(double value, int decimals);

class CNumericEdit : public QLineEdit {
public:
    // A negative initial value allows negative numbers whatever the flag says.
    CNumericEdit(double value, int decimals, bool negativeAllowed, QWidget* parent = nullptr);

    // Rounds to the decimals; a changed value is stored and shown. Non-finite values are
    // refused.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    std::string GetValueText() const { return FormatDecimals(m_value, m_decimals); }
    // A count that differs and is not negative is stored and the value shown again.
    void SetDecimals(int decimals);
    int GetDecimals() const { return m_decimals; }
    bool IsNegativeAllowed() const { return m_negativeAllowed; }
    // Shows the value in the edit's format.
    void Reformat() { RewriteText(); }

    // Text set from outside: an empty text sets 0, a number sets the value, anything else
    // changes nothing.
    void SetWindowText(const std::string& text);
    // Pastes the clipboard's text when the edit accepts all of it.
    void Paste();
    // Whether the text would be accepted in place of the current selection (or at the cursor).
    bool AcceptsInsertion(const std::string& text) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool AcceptsCharacter(char c, int position, bool hasDecimalPoint, bool hasMinus) const;
    void RewriteText();
    void OnTextChanged();

    bool m_hasDecimalPoint = false;
    bool m_hasMinus = false;
    bool m_ownUpdate = false;
    int m_decimals;
    bool m_negativeAllowed;
    std::string m_text;
    double m_value;
};
