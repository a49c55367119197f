// CqvxVeskPropPage: the control's property page. Containers reach the settings through the
// control's own menu and dialogs, so the page binds no property and shows nothing; it exists
// so that its class can be registered and created by its class identifier.
#pragma once

#include <memory>
#include <string>

class CqvxVeskPropPage {
public:
    static constexpr int kTemplateId = 200;
    static constexpr int kCaptionId = 200;

    int GetTemplateId() const { return kTemplateId; }
    int GetCaptionId() const { return kCaptionId; }
    int GetControlCount() const { return 0; }
    // Exchanges no property: applying changes nothing.
    void Apply() {}
};

// A page for the page's class identifier; null for any other.
std::unique_ptr<CqvxVeskPropPage> CreatePropertyPage(const std::string& classId);
