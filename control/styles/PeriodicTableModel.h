// The periodic table dialog and the element picker as plain models: where each of the 103
// element buttons sits (dialog units), which element a button stands for, the symbol's text
// colour on a button's colour, the focus tracking and the picker's title.
#pragma once

#include "core/Color.h"

#include <string>

namespace Halcyne {
class Element;
class ElementFactory;
} // namespace Halcyne

namespace PeriodicLayout {
inline constexpr int kFirstElementId = 1001;
inline constexpr int kElementCount = 103;
inline constexpr int kCloseButton = 1;
inline constexpr int kSecondButton = 3;
inline constexpr int kDialogWidth = 287;
inline constexpr int kDialogHeight = 201;
inline constexpr int kButtonSize = 14;
} // namespace PeriodicLayout

// A rectangle in dialog units.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Whether the identifier is an element button's: 0 <= id - 1001 < 103.
bool IsElementButtonId(int id);
// The table position of the element button of index 0 to 102 (atomic number index + 1).
DialogRect ElementButtonRect(int index);
// A group heading: its text and where it stands.
struct GroupHeading {
    const char* text;
    DialogRect rect;
};
// The headings over the columns, the word "Group" first.
const GroupHeading* GroupHeadings(int& count);
// Symbols on dark colours are white: (0.30 r + 0.59 g + 0.11 b) / 765 < 0.15.
bool UsesWhiteText(const Halcyne::Color& color);

class PeriodicTableModel {
public:
    // The process's element table; null is allowed and then no button has an element.
    explicit PeriodicTableModel(const Halcyne::ElementFactory* factory);
    virtual ~PeriodicTableModel() = default;

    // The element of an element button's identifier; null for any other identifier.
    const Halcyne::Element* ElementOfButton(int id) const;
    // The idle check: an identifier that is not an element button's counts as 0; a change from
    // the last one calls OnFocusElementChanged with its element (null for 0).
    void TrackFocus(int id);
    int GetFocusedControl() const { return m_focused; }
    virtual void OnFocusElementChanged(const Halcyne::Element*) {}

private:
    const Halcyne::ElementFactory* m_factory;
    int m_focused = 0;
};

class ChangeElementModel : public PeriodicTableModel {
public:
    static constexpr const char* kTitle = "Change Element";

    explicit ChangeElementModel(const Halcyne::ElementFactory* factory);

    // A click: the chosen element becomes the button's (null for another identifier); OK is
    // enabled exactly when one is chosen.
    void SelectElement(int id);
    // Button 3: nothing is chosen.
    void CancelChoice() { m_chosen = nullptr; }
    void OnFocusElementChanged(const Halcyne::Element* element) override;

    const Halcyne::Element* GetChosenElement() const { return m_chosen; }
    bool IsOkEnabled() const { return m_chosen != nullptr; }
    const std::string& GetTitle() const { return m_title; }

private:
    const Halcyne::Element* m_chosen = nullptr;
    std::string m_title = kTitle;
};
