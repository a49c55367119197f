// Where the control asks its two option dialogs: the question before ultra quality when the
// model has surfaces, and the options sheet. The dialogs install themselves here (tests install
// scripted answers); without them the question is answered Yes and the sheet is cancelled.
#pragma once

#include <functional>

class CqvxVeskCtrl;
class ViewerSettings;

struct UltraQualityAnswer {
    bool proceed = true;
    // Read only when proceeding.
    bool doNotShowAgain = false;
};

using UltraQualityQuestion = std::function<UltraQualityAnswer(CqvxVeskCtrl&)>;
// Runs the options sheet over the record; true when it closed with OK.
using OptionsSheetRunner = std::function<bool(CqvxVeskCtrl&, ViewerSettings&)>;

// Null goes back to the plain answers.
void SetUltraQualityQuestion(UltraQualityQuestion question);
void SetOptionsSheetRunner(OptionsSheetRunner runner);
UltraQualityAnswer AskUltraQuality(CqvxVeskCtrl& control);
bool RunOptionsSheet(CqvxVeskCtrl& control, ViewerSettings& settings);
