// SaveImageDialog: asks for the size of a picture to save, as width and height in centimetres,
// inches, percent of the control's size or pixels, optionally keeping the aspect ratio. It
// opens in the units chosen last in the process. An edited side is taken up at the next idle
// moment, when the other side follows it; the arithmetic is SaveImageSizes'.
#pragma once

#include "control/dialogs/SmartDialogs.h"
#include "control/transfer/SaveImageSizes.h"

#include <cstdint>
#include <functional>
#include <string>

class CNumericEdit;
class QCheckBox;
class QComboBox;
class QTimer;

class SaveImageDialog : public CSmartDialog {
public:
    static constexpr unsigned kTemplateId = 172;
    static constexpr const char* kCaption = "Save Image";

    // The control's size in pixels; the screen's logical pixels per inch come from the dialog.
    // The controls show the sizes in the units chosen last from the start.
    SaveImageDialog(int32_t widthPixels, int32_t heightPixels, QWidget* parent = nullptr);

    // After OK: the chosen size in whole pixels, truncated.
    int64_t GetWidthPixels() const { return m_sizes.GetWidthPixels(); }
    int64_t GetHeightPixels() const { return m_sizes.GetHeightPixels(); }

    // How OK tells the user of a value out of range; a plain message box without it.
    void SetMessageSink(std::function<void(const std::string&)> sink) { m_messageSink = std::move(sink); }
    // "Enter a number between 0.01 and 1000." for the current units.
    std::string RangeMessage() const;

    // Takes up pending edits, then accepts only sizes within the range of the units.
    void accept() override;

    CNumericEdit* GetWidthEdit() const { return m_widthEdit; }
    CNumericEdit* GetHeightEdit() const { return m_heightEdit; }
    QComboBox* GetUnitsBox() const { return m_unitsBox; }
    QCheckBox* GetKeepAspectBox() const { return m_keepAspectBox; }
    const SaveImageSizes& GetSizes() const { return m_sizes; }

private:
    void OnUnitsSelected(int index);
    void OnKeepAspectToggled(bool on);
    void OnEditChanged(bool height);
    // Applies the pending edit: the height's first, the width's at the next round.
    void OnIdle();
    void ApplyPendingEdits();
    // Writes both values into the edits in the current units' format.
    void ShowValues();

    SaveImageSizes m_sizes;
    CNumericEdit* m_widthEdit = nullptr;
    CNumericEdit* m_heightEdit = nullptr;
    QComboBox* m_unitsBox = nullptr;
    QCheckBox* m_keepAspectBox = nullptr;
    QTimer* m_idleTimer = nullptr;
    bool m_heightChanged = false;
    bool m_widthChanged = false;
    // Set while the dialog writes its own controls; their change notices are not edits.
    bool m_writing = false;
    std::function<void(const std::string&)> m_messageSink;
};
